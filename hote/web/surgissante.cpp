#include "hote/web/surgissante.h"

#include "hote/vue_web.h"
#include "hote/web/papier.h"
#include "hote/web/portee.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QPageLayout>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <utility>

namespace portee {

FenetreSurgissante::FenetreSurgissante(QWebEnginePage *page, QWidget *parent,
                                       std::function<void(FenetreSurgissante *, bool)> impression)
    : QWidget(parent, Qt::Window), vueWeb(new QWebEngineView(this)), impression(std::move(impression))
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(vueWeb);
    page->setParent(vueWeb);
    vueWeb->setPage(page);
    // The keyboard goes back to the page once a card over it went.
    setFocusProxy(vueWeb);
    resize(900, 700);

    QObject::connect(page, &QWebEnginePage::titleChanged, this, [this](const QString &titre) { setWindowTitle(titre); });
    QObject::connect(page, &QWebEnginePage::windowCloseRequested, this, [this] { fermerPourLaPage(); });
    QObject::connect(page, &QWebEnginePage::printRequested, this, [this] { this->impression(this, true); });
    for (const QKeySequence &touches : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close),
                                        QKeySequence(QStringLiteral("Ctrl+W"))}) {
        auto *raccourci = new QShortcut(touches, this);
        QObject::connect(raccourci, &QShortcut::activated, this, &QWidget::close);
        QObject::connect(raccourci, &QShortcut::activatedAmbiguously, this, &QWidget::close);
    }
    // The program's quit key quits from here too: every window is asked to close, the program's
    // own included, which ends it.
    for (const QKeySequence &touches : QKeySequence::keyBindings(QKeySequence::Quit)) {
        auto *raccourci = new QShortcut(touches, this);
        QObject::connect(raccourci, &QShortcut::activated, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    auto *touchesImpression = new QShortcut(QKeySequence(QKeySequence::Print), this);
    QObject::connect(touchesImpression, &QShortcut::activated, this, [this] { this->impression(this, false); });
}

FenetreSurgissante::~FenetreSurgissante()
{
    vie.terminer();
    // Told once this window is gone, not from inside its going.
    if (auto fin = std::exchange(finPdf, nullptr))
        QMetaObject::invokeMethod(QCoreApplication::instance(), [fin] { fin(false); }, Qt::QueuedConnection);
}

void FenetreSurgissante::imprimerPdf(const QString &chemin, const QPageLayout &mise, std::function<void(bool)> fin)
{
    QWebEnginePage *page = vueWeb->page();
    if (finPdf || !page) {
        fin(false);
        return;
    }
    finPdf = std::move(fin);
    auto parti = std::make_shared<bool>(false);
    const auto lancer = [this, chemin, mise, parti, temoin = vie.temoin()](const QVariant &avant) {
        if (!plateforme::vivant(temoin) || *parti || !finPdf)
            return;
        *parti = true;
        ecranAvant = avant.typeId() == QMetaType::QString ? avant.toString() : QString();
        // Written by us, and only while this window is there.
        vueWeb->page()->printToPdf(
            [this, chemin, temoin](const QByteArray &pdf) {
                if (plateforme::vivant(temoin))
                    finir(web::ecrirePdf(chemin, pdf));
            },
            mise);
    };
    page->runJavaScript(web::scriptPapier(), QWebEngineScript::ApplicationWorld, lancer);
    QTimer::singleShot(web::delaiPapierMs, this, [lancer] { lancer(QVariant()); });
}

namespace {

struct Tenue {
    explicit Tenue(std::function<void()> lacher) : lacher(std::move(lacher)) {}
    ~Tenue() { lacher(); }
    std::function<void()> lacher;
};

} // namespace

std::shared_ptr<void> FenetreSurgissante::tenirPourImpression()
{
    ++impressionsTenues;
    return std::make_shared<Tenue>([f = QPointer<FenetreSurgissante>(this)] {
        // Let go from inside the print's end: the window closes after it, not within it.
        if (f && --f->impressionsTenues == 0 && f->fermetureDemandee)
            QMetaObject::invokeMethod(f, &QWidget::close, Qt::QueuedConnection);
    });
}

void FenetreSurgissante::fermerPourLaPage()
{
    fermetureDemandee = true;
    if (impressionsTenues == 0)
        close();
}

void FenetreSurgissante::finir(bool reussi)
{
    if (const QString avant = std::exchange(ecranAvant, QString()); !avant.isEmpty())
        vueWeb->page()->runJavaScript(web::scriptEcran(avant), QWebEngineScript::ApplicationWorld);
    if (auto fin = std::exchange(finPdf, nullptr))
        fin(reussi);
}

Surgissantes::Surgissantes(hote::SuiviVue &suivi, GuetteurGestes &guetteur, FabriquePage fabrique)
    : suivi(suivi), guetteur(guetteur), fabrique(std::move(fabrique))
{
}

Surgissantes::~Surgissantes() { fermerTout(); }

void Surgissantes::demander(QWebEngineNewWindowRequest &demande, const QUrl &origine)
{
    // The engine already blocks windows the page opens on its own; when let through, they are
    // the ones it marks as not the user's.
    if (!demande.isUserInitiated())
        return;
    const QUrl adresse = demande.requestedUrl();
    if (!hote::memeOrigine(adresse, origine)) {
        suivi.versDehors(adresse);
        return;
    }
    // Parentless: a top-level window of its own, which the window manager places and lists.
    QWebEnginePage *page = fabrique(nullptr);
    hote::SuiviVue *s = &suivi;
    auto *fenetre = new FenetreSurgissante(page, nullptr, [s](FenetreSurgissante *f, bool parLaPage) {
        // Held as long as the host keeps this print: refused, done or put away, it lets go.
        std::shared_ptr<void> tenue = f->tenirPourImpression();
        s->impressionSurgissante(f, parLaPage,
                                 [f = QPointer<FenetreSurgissante>(f), tenue](const QString &chemin, const QPageLayout &mise,
                                                                             std::function<void(bool)> fin) {
                                     if (!f)
                                         return fin(false);
                                     f->imprimerPdf(chemin, mise, std::move(fin));
                                 });
    });
    QObject::connect(page, &QWebEnginePage::newWindowRequested, page,
                     [this, origine](QWebEngineNewWindowRequest &autre) { demander(autre, origine); });
    guetteur.guetter(fenetre->vue());
    if (surNouvelleVue)
        surNouvelleVue(fenetre->vue());
    std::erase(fenetres, nullptr);
    fenetres.push_back(fenetre);
    demande.openIn(page);
    fenetre->show();
}

void Surgissantes::fermerTout()
{
    for (const QPointer<FenetreSurgissante> &fenetre : std::exchange(fenetres, {}))
        delete fenetre.data();
}

} // namespace portee
