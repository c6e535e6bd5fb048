#include "hote/web/surgissante.h"

#include "hote/vue_web.h"
#include "hote/web/portee.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <utility>

namespace portee {

FenetreSurgissante::FenetreSurgissante(QWebEnginePage *page, QWidget *parent, std::function<bool()> impressionAdmise)
    : QWidget(parent, Qt::Window), vueWeb(new QWebEngineView(this)), impressionAdmise(std::move(impressionAdmise))
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(vueWeb);
    page->setParent(vueWeb);
    vueWeb->setPage(page);
    resize(900, 700);

    QObject::connect(page, &QWebEnginePage::titleChanged, this, [this](const QString &titre) { setWindowTitle(titre); });
    QObject::connect(page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    QObject::connect(page, &QWebEnginePage::printRequested, this, [this] {
        if (!impressionEnCours && this->impressionAdmise())
            imprimer();
    });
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
    auto *impression = new QShortcut(QKeySequence(QKeySequence::Print), this);
    QObject::connect(impression, &QShortcut::activated, this, [this] { imprimer(); });
    QObject::connect(vueWeb, &QWebEngineView::printFinished, this, [this](bool) { impressionEnCours = false; });
}

void FenetreSurgissante::imprimer()
{
    if (impressionEnCours)
        return;
    impressionEnCours = true;
    imprimante = std::make_unique<QPrinter>(QPrinter::HighResolution);
    auto *dialogue = new QPrintDialog(imprimante.get(), this);
    dialogue->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialogue, &QDialog::finished, this, [this](int resultat) {
        if (resultat == QDialog::Accepted)
            vueWeb->print(imprimante.get());
        else
            impressionEnCours = false;
    });
    dialogue->open();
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
    auto *fenetre = new FenetreSurgissante(page, nullptr, [s] { return s->impressionAdmise(); });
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
