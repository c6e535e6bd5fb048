// A bare window for scripts/mesurer-demarrage.sh, with the same first-frame detection and the same
// "premiere-image" / "pret" lines as the program (KORVA_MESURE=1).
//
//   korva-fenetre-nue [--animer]
//   korva-fenetre-web ADRESSE [--donnees DOSSIER] [--inscrire NOM] [--quitter-apres SECONDES]
//                     [--repos] [--sonder] [--animer]
//
// --animer repaints the window at 60 frames a second (and keeps the view covered), the floor of
// scripts/mesurer-fluidite.sh.
// The web variant makes a web view in a named disk profile after its first frame, like the
// program's component. --inscrire signs a shop up from inside the page and goes to /gestion, so
// that the shop is shown ("boutique" line); the profile then holds its session.
// --repos hides the view 10 s after its load ("vue-repos" line), as the program lets a covered
// page rest; --sonder runs the program's probe script every 1200 ms, as its page model does.
// Together they give the engine's own floor for scripts/mesurer-repos.sh.

#include "hote/fenetre.h"
#include "hote/hote.h"
#include "hote/mesure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

#ifdef KORVA_FENETRE_WEB
#include <QDir>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "src/site.h"
#endif

namespace {

// A bar crossing the window, repainted on every tick: any pause of the GUI thread shows.
class Anime : public QWidget {
public:
    Anime()
    {
        chrono.start();
        connect(&tic, &QTimer::timeout, this, [this] { update(); });
        tic.start(16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x08, 0x12, 0x26));
        const int x = int(chrono.elapsed() / 4 % std::max(1, width()));
        p.fillRect(x, height() / 2 - 20, 80, 40, QColor(0xF2, 0x8C, 0x18));
    }

private:
    QTimer tic;
    QElapsedTimer chrono;
};

} // namespace

int main(int argc, char **argv)
{
#ifdef KORVA_FENETRE_WEB
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    hote::Hote::preparerProcessus();
#endif
    QApplication application(argc, argv);
    hote::FenetreHote fenetre;
    const bool animer = application.arguments().contains(QStringLiteral("--animer"));
    QWidget *contenu = animer ? new Anime : new QWidget;
    contenu->setAutoFillBackground(true);
    QPalette palette = contenu->palette();
    palette.setColor(QPalette::Window, QColor(0x08, 0x12, 0x26));
    contenu->setPalette(palette);
    fenetre.poserProgramme(contenu);

#ifdef KORVA_FENETRE_WEB
    const QStringList arguments = application.arguments();
    auto option = [&](const QString &nom) {
        const qsizetype i = arguments.indexOf(nom);
        return i > 0 && i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
    };
    const QUrl adresse(arguments.value(1));
    const QString dossier = option(QStringLiteral("--donnees")).isEmpty() ? QDir::tempPath() + QStringLiteral("/korva-fenetre-web")
                                                                            : option(QStringLiteral("--donnees"));
    const QString inscrire = option(QStringLiteral("--inscrire"));
    const int quitterApres = option(QStringLiteral("--quitter-apres")).toInt();
    const bool repos = arguments.contains(QStringLiteral("--repos"));
    QWebEngineProfile *profil = nullptr;
    QWebEngineView *vue = nullptr;
    QTimer sondage;
    if (arguments.contains(QStringLiteral("--sonder"))) {
        QObject::connect(&sondage, &QTimer::timeout, &sondage, [&] {
            if (vue)
                vue->page()->runJavaScript(korva::Site::scriptSonde, [](const QVariant &) {});
        });
        sondage.start(1200);
    }
    auto quitter = [&] {
        // Pages before their profile, so that the session is written.
        delete vue;
        vue = nullptr;
        delete profil;
        profil = nullptr;
        application.quit();
    };
    fenetre.surPremiereImage = [&] {
        hote::noterMesure("premiere-image");
        // The page drawn as the program draws it: the engine's software frames, painted like any
        // widget, in the window's own way of drawing.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        profil = new QWebEngineProfile(QStringLiteral("korvalune"));
        profil->setPersistentStoragePath(dossier + QStringLiteral("/web"));
        profil->setCachePath(dossier + QStringLiteral("/cache"));
        profil->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        vue = new QWebEngineView;
        auto *page = new QWebEnginePage(profil, vue);
        vue->setPage(page);
        fenetre.poserVue(vue);
        fenetre.montrerVue(!animer);
        QObject::connect(page, &QWebEnginePage::loadFinished, page, [&, page, etape = 0](bool ok) mutable {
            if (!ok)
                return;
            if (etape++ == 0) {
                hote::noterMesure("pret");
                if (repos) {
                    fenetre.montrerVue(false);
                    QTimer::singleShot(10000, vue, [&] {
                        vue->setVisible(false);
                        hote::noterMesure("vue-repos");
                    });
                }
                if (!inscrire.isEmpty()) {
                    const QString formulaire = QStringLiteral(R"({"nom":"%1","code":"1234","tel":"0700000000","pays":"Sénégal"})").arg(inscrire);
                    page->runJavaScript(QStringLiteral(
                        "(function(){var f=%1;['/api/signup','/api/login'].some(function(c){var x=new XMLHttpRequest();"
                        "x.open('POST',c,false);x.setRequestHeader('Content-Type','application/json');"
                        "x.send(JSON.stringify(f));return x.status==200;});location.replace('/gestion');return 1;})()")
                                            .arg(formulaire));
                    return;
                }
            } else {
                page->runJavaScript(QStringLiteral("!!document.querySelector('.shell')"), [](const QVariant &v) {
                    if (v.toBool())
                        hote::noterMesure("boutique");
                });
            }
            if (quitterApres > 0)
                QTimer::singleShot(quitterApres * 1000, &application, quitter);
        });
        page->load(adresse);
    };
#else
    fenetre.surPremiereImage = [] { hote::noterMesure("premiere-image"); };
#endif
    fenetre.show();
    return application.exec();
}
