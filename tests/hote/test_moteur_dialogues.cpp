// The page's alert, confirm, prompt and leave question with the real web engine: shown as the
// program's own card in the host's window, whether the page is behind our screens or shown,
// answered with real keys, and the engine's call out from under a host that goes.

#include "apparence/palette.h"
#include "hote/dialogue_page.h"
#include "hote/hote.h"
#include "plateforme/canal.h"
#include "plateforme/horloge.h"
#include "tests/hote/serveur_essai.h"
#include "tests/support/impression.h"
#include "tests/support/suivi.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>


using essai::ServeurEssai;

namespace {

// Under the veil, something of a shop page to see through it.
const QByteArray pageVentes = R"K(<!doctype html><html><head><meta charset="utf-8"><title>Ventes</title></head>
<body style="margin:0;font-family:sans-serif;background:#f5f7fb">
<header style="height:64px;background:#0d2a5c;color:white;font-size:22px;padding:18px 24px;box-sizing:border-box">
Boutique Awa</header>
<main style="padding:24px"><h1 style="color:#0f1e3a">Ventes du jour</h1>
<p style="color:#4a5875">Pagne wax × 3 — 15 000 FCFA</p><p style="color:#4a5875">Savon noir × 2 — 1 000 FCFA</p>
<form class="login"></form></main></body></html>)K";

QString dossierArtefacts()
{
    const QString dossier = qEnvironmentVariable("KORVA_ARTEFACTS", QDir::tempPath() + QStringLiteral("/korva-artefacts"))
        + QStringLiteral("/dialogues");
    QDir().mkpath(dossier);
    return dossier;
}

class DialoguesMoteurTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        serveur = new ServeurEssai;
        ASSERT_TRUE(serveur->ecouter());
        serveur->page("/ventes", pageVentes);
        serveur->page("/ailleurs", "<!doctype html><body><p>ailleurs</p></body>");
        serveur->page("/depart", R"K(<!doctype html><body style="margin:0">
            <div style="width:100vw;height:100vh;background:#eef3fc">brouillon de vente</div>
            <script>addEventListener('beforeunload', function (e) {
              e.preventDefault(); e.returnValue = 'Vente non enregistrée'; return e.returnValue; });
            </script></body>)K");
    }
    static void TearDownTestSuite()
    {
        delete serveur;
        serveur = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(dossier.isValid());
        canal.definirGestionnaireProgramme([this](QString methode, QVariant argument) -> QCoro::Task<QVariant> {
            if (methode == QStringLiteral("etat"))
                evenements << argument.toMap().value(QStringLiteral("evenement")).toString();
            co_return QVariant();
        });
    }

    void TearDown() override
    {
        // A test's late timers capture its locals: they go with it, before anything else runs.
        portee.reset();
        fermer();
        for (int essai = 0; essai < 40 && !QDir(dossier.path()).removeRecursively(); ++essai)
            QTest::qWait(50);
    }

    hote::OptionsHote options()
    {
        hote::OptionsHote o;
        o.fichierReglages = dossier.filePath(QStringLiteral("config/reglages.json"));
        o.dossierDonnees = dossier.filePath(QStringLiteral("donnees"));
        o.dossierCache = dossier.filePath(QStringLiteral("cache"));
        o.composant = QStringLiteral(KORVA_DOSSIER_BIN "/korvaweb");
        o.delaiScriptUs = 2'000'000;
        o.quitter = [this] { ++quittes; };
        return o;
    }

    // The host with our screens over the page (a plain one in the program's background colour).
    void ouvrir(const QString &chemin, const korva::Palette &palette = korva::paletteClaire,
                std::optional<hote::OptionsHote> autres = std::nullopt)
    {
        fermer();
        evenements.clear();
        quittes = 0;
        hote = std::make_unique<hote::Hote>(canal, autres ? std::move(*autres) : options());
        racine = new QWidget;
        racine->setAutoFillBackground(true);
        QPalette p = racine->palette();
        p.setColor(QPalette::Window, QColor::fromRgba(palette.fond));
        racine->setPalette(p);
        hote->installerProgramme(racine);
        QVariantMap theme;
        theme.insert(QStringLiteral("cle"), QStringLiteral("theme"));
        theme.insert(QStringLiteral("valeur"), palette.clair ? QStringLiteral("light") : QStringLiteral("dark"));
        QCoro::waitFor(canal.appeler(QStringLiteral("retenir"), theme));
        hote->montrer();
        QVariantMap m;
        m.insert(QStringLiteral("adresse"), serveur->adresse(chemin).toString());
        m.insert(QStringLiteral("agent"), QStringLiteral("KorvaLuneApp/1.2.2"));
        canal.envoyer(QStringLiteral("demarrer"), m);
    }

    void fermer()
    {
        hote.reset();
        QCoreApplication::processEvents();
    }

    bool attendreEvenement(const QString &evenement, int combien = 1, int ms = 20000)
    {
        const bool venu = QTest::qWaitFor([&] { return evenements.count(evenement) >= combien; }, ms);
        if (!venu)
            ADD_FAILURE() << "events: " << evenements.join(QLatin1Char(',')).toStdString();
        return venu;
    }

    QVariant executer(const QString &script) { return QCoro::waitFor(canal.appeler(QStringLiteral("executer"), script)); }

    QWebEngineView *vueWeb() const
    {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *vue = qobject_cast<QWebEngineView *>(w))
                return vue;
        return nullptr;
    }
    bool couverte() const
    {
        if (!vueWeb() || vueWeb()->updatesEnabled())
            return false;
        QWidget *touche = hote->fenetre()->childAt(hote->fenetre()->rect().center());
        return touche && touche != vueWeb() && !vueWeb()->isAncestorOf(touche);
    }

    // The dialog shown, over the program's window or over a pop-up of its own.
    hote::DialoguePage *dialogue() const
    {
        if (!hote)
            return nullptr;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *d = qobject_cast<hote::DialoguePage *>(w); d && d->isVisible())
                return d;
        return nullptr;
    }

    // The engine's call does not return while its dialog is up, and the test's own waits run
    // inside it: what the user does is done from a timer, once the dialog has been on screen a moment.
    // The watch goes with its gesture; one that saw no dialog is deleted by the caller.
    QPointer<QTimer> quandDialogue(std::function<void(hote::DialoguePage *)> geste, int apresMs = 300)
    {
        auto *guet = new QTimer;
        guet->setInterval(30);
        QObject::connect(guet, &QTimer::timeout, guet, [this, guet, geste, apresMs] {
            if (!dialogue())
                return;
            guet->stop();
            guet->deleteLater();
            QTimer::singleShot(apresMs, portee.get(), [this, geste] {
                if (hote::DialoguePage *d = dialogue())
                    geste(d);
            });
        });
        guet->start();
        return guet;
    }

    // Answers a card with its refusal, wherever it is (its window may be hidden).
    static void refuser(hote::DialoguePage *d) { (d->boutonAnnuler() ? d->boutonAnnuler() : d->boutonOk())->click(); }

    void touche(Qt::Key cle)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : hote->fenetre()->focusWidget(), cle);
    }

    // The window as the X server shows it.
    QImage capture(const QString &nom)
    {
        const QPixmap image = hote->fenetre()->screen()->grabWindow(hote->fenetre()->winId());
        image.save(dossierArtefacts() + QLatin1Char('/') + nom + QStringLiteral(".png"));
        return image.toImage();
    }

    void activer()
    {
        hote->fenetre()->activateWindow();
        QApplication::setActiveWindow(hote->fenetre());
        ASSERT_TRUE(QTest::qWaitForWindowActive(hote->fenetre()));
    }

    // The pop-up a click on the shop's link opened, once it has loaded.
    QWidget *surgissante(const QString &titre)
    {
        QWidget *trouvee = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w != hote->fenetre() && w->windowType() != Qt::Tool && w->isVisible() && w->windowTitle() == titre)
                        trouvee = w;
                return trouvee != nullptr;
            },
            10000);
        return trouvee;
    }

    // The shop shown, the keyboard in the window, a click in the page at `ou` (a link, a button).
    void cliquerDansLaBoutique(QPoint ou)
    {
        QCoro::waitFor(canal.appeler(QStringLiteral("afficherSite"), true));
        activer();
        QTest::qWait(300);
        QWidget *surface = vueWeb()->focusProxy() ? vueWeb()->focusProxy() : vueWeb();
        QTest::mouseClick(surface, Qt::LeftButton, {}, ou);
    }

    QString nomDuService() const { return QStringLiteral("127.0.0.1:%1").arg(serveur->port()); }

    static ServeurEssai *serveur;
    int quittes = 0;
    QTemporaryDir dossier;
    plateforme::HorlogeQt horloge;
    plateforme::Canal canal{QStringLiteral("korvalune/fenetre"), horloge};
    QStringList evenements;
    std::unique_ptr<hote::Hote> hote;
    QWidget *racine = nullptr;
    std::unique_ptr<QObject> portee = std::make_unique<QObject>();
};

ServeurEssai *DialoguesMoteurTest::serveur = nullptr;

bool proche(QRgb a, QRgb b, int tolerance = 4)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST_F(DialoguesMoteurTest, LaPageCouverteDemandeEtLaReponseDuClavierLuiParvient)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "on screen: needs the X server the test command gives";
    ouvrir(QStringLiteral("/ventes"));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    activer();
    struct Cas {
        const char *nom;
        QString script;
        hote::GenreDialogue genre;
        std::function<void(DialoguesMoteurTest &, hote::DialoguePage *)> geste;
        QVariant attendu;
    };
    const std::vector<Cas> cas = {
        {"confirm, Enter", QStringLiteral("confirm('Supprimer <b>la vente</b> ?')"), hote::GenreDialogue::confirmation,
         [](DialoguesMoteurTest &t, hote::DialoguePage *) { t.touche(Qt::Key_Return); }, QStringLiteral("true")},
        {"confirm, Escape", QStringLiteral("confirm('Supprimer la vente ?')"), hote::GenreDialogue::confirmation,
         [](DialoguesMoteurTest &t, hote::DialoguePage *) { t.touche(Qt::Key_Escape); }, QStringLiteral("false")},
        {"alert, then the script goes on", QStringLiteral("alert('Vente enregistrée.'); 'vu'"), hote::GenreDialogue::alerte,
         [](DialoguesMoteurTest &t, hote::DialoguePage *) { t.touche(Qt::Key_Return); }, QStringLiteral("vu")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        std::optional<hote::GenreDialogue> genre;
        bool couverteAlors = false, dansLaFenetre = false;
        QImage image;
        QRect carte;
        quandDialogue([&](hote::DialoguePage *d) {
            genre = d->genre();
            carte = d->carte()->geometry();
            couverteAlors = couverte();
            dansLaFenetre = d->window() == hote->fenetre() && d->geometry() == hote->fenetre()->rect();
            if (image.isNull())
                image = capture(QStringLiteral("moteur-%1-couverte").arg(int(d->genre())));
            c.geste(*this, d);
        });
        EXPECT_EQ(executer(c.script), c.attendu);
        EXPECT_EQ(genre, c.genre);
        EXPECT_TRUE(couverteAlors) << "the page stayed behind our screens";
        EXPECT_TRUE(dansLaFenetre);
        EXPECT_EQ(dialogue(), nullptr);
        // On screen, over our screen: the veil and the page's card, not the screen alone.
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(proche(image.pixel(carte.right() - 8, carte.bottom() - 4), korva::couleursPageClaire.fond));
        EXPECT_FALSE(proche(image.pixel(5, image.height() - 5), korva::paletteClaire.fond, 20));
    }
    EXPECT_EQ(evenements, QStringList{QStringLiteral("pret")}) << "no reload, no failure";
}

// Held past the host's bounds (2 s here), a dialog leaves the page alone; answered, the page and
// its script go on.
TEST_F(DialoguesMoteurTest, UnDialogueLongtempsOuvertNeRemplacePasLaPage)
{
    ouvrir(QStringLiteral("/ventes"));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    executer(QStringLiteral("window.marque = 'premier document'; 1"));
    // A probe sent while the dialog is up waits with it.
    auto sonde = std::make_shared<std::optional<soutien::Suivi<QVariant>>>();
    quandDialogue(
        [&](hote::DialoguePage *) {
            *sonde = soutien::suivre(canal.appeler(QStringLiteral("executer"), QStringLiteral("window.marque")));
            QTimer::singleShot(4500, portee.get(), [this] { touche(Qt::Key_Return); });
        },
        0);
    activer();
    EXPECT_EQ(executer(QStringLiteral("confirm('Encaisser ?') ? 'oui' : 'non'")), QVariant(QStringLiteral("oui")));
    ASSERT_TRUE(sonde->has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return (*sonde)->fini(); }, 5000));
    EXPECT_EQ((*sonde)->valeur(), QVariant(QStringLiteral("premier document")));
    EXPECT_EQ(executer(QStringLiteral("window.marque")), QVariant(QStringLiteral("premier document")));
    EXPECT_EQ(evenements, QStringList{QStringLiteral("pret")});
}

TEST_F(DialoguesMoteurTest, LaQuestionDeDepartNeVientQuePourLesNavigationsDeLaPage)
{
    ouvrir(QStringLiteral("/depart"));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    QCoro::waitFor(canal.appeler(QStringLiteral("afficherSite"), true));
    activer();
    QWidget *surface = vueWeb()->focusProxy() ? vueWeb()->focusProxy() : vueWeb();
    // The engine asks its leave question only of a page the user has touched.
    const auto toucherLaPage = [&] {
        QTest::qWait(300);
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::qWait(200);
    };
    toucherLaPage();

    // The program's own reload: never asked.
    int questions = 0;
    QPointer<QTimer> guet = quandDialogue([&](hote::DialoguePage *) {
        ++questions;
        touche(Qt::Key_Escape);
    });
    QCoro::waitFor(canal.appeler(QStringLiteral("recharger")));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret"), 2));
    QTest::qWait(500);
    EXPECT_EQ(questions, 0);
    delete guet.data();

    // The page's own navigation: asked, in French; Annuler stays.
    toucherLaPage();
    std::optional<hote::GenreDialogue> genre;
    QString texte;
    quandDialogue([&](hote::DialoguePage *d) {
        ++questions;
        genre = d->genre();
        texte = d->texte();
        QTest::mouseClick(d->boutonAnnuler(), Qt::LeftButton);
    });
    executer(QStringLiteral("setTimeout(function () { location.href = '/ailleurs'; }, 0); 1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return questions == 1; }, 10000));
    QTest::qWait(500);
    EXPECT_EQ(genre, hote::GenreDialogue::depart);
    EXPECT_EQ(texte, QStringLiteral("Les modifications que vous avez faites pourraient ne pas être enregistrées."));
    EXPECT_EQ(executer(QStringLiteral("location.pathname")), QVariant(QStringLiteral("/depart")));

    // Asked again, Quitter leaves.
    quandDialogue([&](hote::DialoguePage *d) {
        ++questions;
        QTest::mouseClick(d->boutonOk(), Qt::LeftButton);
    });
    executer(QStringLiteral("setTimeout(function () { location.href = '/ailleurs'; }, 0); 1"));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret"), 3));
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(executer(QStringLiteral("location.pathname")), QVariant(QStringLiteral("/ailleurs")));
}

// The engine's dialog call is still on the stack when the host goes: the page that asked goes
// only once that call has returned, and nothing freed is touched. (Nothing else can happen to the
// page meanwhile: the engine runs none of its own work inside that call, not even the news of a
// dead renderer.)
TEST_F(DialoguesMoteurTest, LHotePartantPendantLeDialogue)
{
    ouvrir(QStringLiteral("/ventes"));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    bool fait = false;
    quandDialogue([&](hote::DialoguePage *) {
        fait = true;
        hote.reset();
    });
    auto reponse = soutien::suivre(canal.appeler(QStringLiteral("executer"), QStringLiteral("confirm('Encaisser ?')")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fait && reponse.fini(); }, 15000));
    EXPECT_FALSE(reponse.valeur().isValid());
    EXPECT_EQ(vueWeb(), nullptr);
    // The page and then its profile go on a later turn.
    QTest::qWait(500);

    // The engine is whole: a new host on the same profile loads and runs scripts.
    ouvrir(QStringLiteral("/ventes"));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    EXPECT_EQ(executer(QStringLiteral("6*7")), QVariant(QStringLiteral("42")));
}

// A receipt the shop opened in a window of its own asks: the card is over that window. Answered,
// the page hears the answer; the window closed under it, the page hears a refusal and the window
// goes at once; the host going meanwhile takes the window along. Nothing is left behind.
TEST_F(DialoguesMoteurTest, LaFenetreSurgissanteDemandeDansSaFenetre)
{
    serveur->page("/caisse", R"K(<!doctype html><body style="margin:0"><a id="recu" target="_blank" href="/recu"
        style="display:block;width:300px;height:60px">reçu</a></body>)K");
    serveur->page("/recu", "<!doctype html><html><head><title>Reçu n° 42</title></head>"
                           "<body><p>Pagne wax × 3</p></body></html>");
    enum class Fin { repondu, fermee, hotePart };
    for (const Fin fin : {Fin::repondu, Fin::fermee, Fin::hotePart}) {
        SCOPED_TRACE(int(fin));
        ouvrir(QStringLiteral("/caisse"));
        ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
        cliquerDansLaBoutique(QPoint(20, 20));
        QPointer<QWidget> recu = surgissante(QStringLiteral("Reçu n° 42"));
        ASSERT_FALSE(recu.isNull());
        QWebEngineView *vueRecu = recu->findChild<QWebEngineView *>();
        ASSERT_NE(vueRecu, nullptr);

        bool surLeRecu = false;
        quandDialogue([&](hote::DialoguePage *d) {
            surLeRecu = d->window() == recu && d->geometry() == recu->rect();
            switch (fin) {
            case Fin::repondu:
                QTest::keyClick(d->boutonOk(), Qt::Key_Return);
                break;
            case Fin::fermee:
                recu->close();
                // Should the window stay under its card, the test answers it rather than hang.
                QTimer::singleShot(3000, portee.get(), [this] {
                    if (hote::DialoguePage *reste = dialogue())
                        refuser(reste);
                });
                break;
            case Fin::hotePart:
                hote.reset();
                break;
            }
        });
        QVariant reponse;
        bool fini = false;
        vueRecu->page()->runJavaScript(QStringLiteral("confirm('Imprimer le reçu ?')"), [&](const QVariant &v) {
            reponse = v;
            fini = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return fini; }, 15000));
        EXPECT_TRUE(surLeRecu);
        EXPECT_EQ(dialogue(), nullptr);
        switch (fin) {
        case Fin::repondu:
            EXPECT_EQ(reponse, QVariant(true));
            ASSERT_FALSE(recu.isNull());
            EXPECT_TRUE(recu->isVisible());
            recu->close();
            break;
        case Fin::fermee:
            // The page heard a refusal; its script's value goes with the page.
            EXPECT_NE(reponse, QVariant(true));
            EXPECT_EQ(executer(QStringLiteral("6*7")), QVariant(QStringLiteral("42"))) << "the shop goes on";
            break;
        case Fin::hotePart:
            EXPECT_NE(reponse, QVariant(true));
            break;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return recu.isNull(); }, 5000));
        QTest::qWait(500);
        fermer();
    }
    // The engine is whole.
    ouvrir(QStringLiteral("/ventes"));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    EXPECT_EQ(executer(QStringLiteral("6*7")), QVariant(QStringLiteral("42")));
}

// For a person to look at, and checked for the card's colours: a confirm over our screen and over
// the shop page, in both themes.
TEST_F(DialoguesMoteurTest, CapturesDansLesDeuxThemes)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "on screen: needs the X server the test command gives";
    for (const korva::Palette *p : {&korva::paletteClaire, &korva::paletteSombre}) {
        for (const bool site : {false, true}) {
            const QString nom = QStringLiteral("moteur-confirmation-%1-%2")
                                    .arg(site ? QStringLiteral("boutique") : QStringLiteral("ecran"),
                                         p->clair ? QStringLiteral("clair") : QStringLiteral("sombre"));
            SCOPED_TRACE(nom.toStdString());
            ouvrir(QStringLiteral("/ventes"), *p);
            ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
            if (site)
                QCoro::waitFor(canal.appeler(QStringLiteral("afficherSite"), true));
            activer();
            QTest::qWait(500);
            QImage image;
            QRect carte, ok;
            quandDialogue([&](hote::DialoguePage *d) {
                image = capture(nom);
                carte = d->carte()->geometry();
                ok = QRect(d->boutonOk()->mapTo(hote->fenetre(), QPoint(0, 0)), d->boutonOk()->size());
                touche(Qt::Key_Escape);
            });
            EXPECT_EQ(executer(QStringLiteral("confirm('Supprimer la vente n° 42 (Pagne wax × 3) ?\\n"
                                              "Elle ne comptera plus dans la caisse du jour.')")),
                      QVariant(QStringLiteral("false")));
            ASSERT_FALSE(image.isNull());
            // The page's look, not our screens': its strip, its card, its answer button.
            const korva::CouleursPage &page = korva::couleursPage(*p);
            EXPECT_TRUE(proche(image.pixel(carte.right() - 30, carte.top() + 8), page.bandeau));
            EXPECT_TRUE(proche(image.pixel(carte.right() - 8, carte.bottom() - 4), page.fond));
            EXPECT_TRUE(proche(image.pixel(ok.left() + 8, ok.center().y()), page.principal));
        }
    }
}

// A page behind our screens that asks for the access code gets no field: its prompt() is
// answered as cancelled and nothing shows. An alert there shows, naming the page, in the page's
// look; once the shop is shown, the prompt has its field.
TEST_F(DialoguesMoteurTest, SurNosEcransLaPageNObtientAucunChampEtSaCarteLaNomme)
{
    ouvrir(QStringLiteral("/ventes"));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    activer();
    int montres = 0;
    QPointer<QTimer> guet = quandDialogue(
        [&](hote::DialoguePage *) {
            ++montres;
            touche(Qt::Key_Escape);
        },
        0);
    EXPECT_EQ(executer(QStringLiteral("String(prompt('Votre session a expiré. Saisissez à nouveau votre code d’accès…', ''))")),
              QVariant(QStringLiteral("null")));
    QTest::qWait(300);
    EXPECT_EQ(montres, 0) << "a page's field over our screens";
    delete guet.data();

    QString titre;
    QRgb fondCarte = 0;
    quandDialogue([&](hote::DialoguePage *d) {
        titre = d->titre();
        const QImage image = d->carte()->grab().toImage();
        fondCarte = image.pixel(image.width() - 8, image.height() - 4);
        touche(Qt::Key_Return);
    });
    EXPECT_EQ(executer(QStringLiteral("alert('Maintenance ce soir.'); 'vu'")), QVariant(QStringLiteral("vu")));
    EXPECT_EQ(titre, QStringLiteral("La page %1 indique").arg(nomDuService()));
    EXPECT_TRUE(proche(fondCarte, korva::couleursPageClaire.fond)) << QColor(fondCarte).name().toStdString();
    EXPECT_FALSE(proche(fondCarte, korva::paletteClaire.carte, 12)) << "in the look of our own cards";

    // Over the shop, the prompt has its field, answered from the keyboard.
    QCoro::waitFor(canal.appeler(QStringLiteral("afficherSite"), true));
    activer();
    struct Cas {
        const char *nom;
        QString script;
        std::function<void(DialoguesMoteurTest &)> geste;
        QVariant attendu;
    };
    const std::vector<Cas> cas = {
        {"typed", QStringLiteral("prompt('Nom du client ?', 'Awa')"),
         [](DialoguesMoteurTest &t) {
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Fatou Diop"));
             t.touche(Qt::Key_Return);
         },
         QStringLiteral("Fatou Diop")},
        {"default kept", QStringLiteral("prompt('Quantité ?', '3')"), [](DialoguesMoteurTest &t) { t.touche(Qt::Key_Enter); },
         QStringLiteral("3")},
        {"cancelled", QStringLiteral("String(prompt('Quantité ?', '3'))"),
         [](DialoguesMoteurTest &t) { t.touche(Qt::Key_Escape); }, QStringLiteral("null")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        bool champ = false;
        quandDialogue([&](hote::DialoguePage *d) {
            champ = d->champ() != nullptr;
            c.geste(*this);
        });
        EXPECT_EQ(executer(c.script), c.attendu);
        EXPECT_TRUE(champ);
    }
}

// A page that answers every dialog with the next one: from the second, the card offers to
// silence it; ticked, the rest of the document's dialogs are answered as cancelled unseen,
// whatever the page does to its address meanwhile. A new document asks again.
TEST_F(DialoguesMoteurTest, UnePageQuiBoucleSeTaitJusquAuDocumentSuivant)
{
    serveur->page("/boucle", R"K(<!doctype html><body><p>boutique</p><script>
        var n = 0;
        function boucle() {
          n++;
          document.body.dataset.n = n;
          location.hash = 'n' + n;
          history.pushState({}, '', '/boucle?n=' + n);
          alert('Alerte n° ' + n);
          if (n < 40) setTimeout(boucle, 0);
        }
        document.addEventListener('boucler', function () { setTimeout(boucle, 0); });
        </script></body>)K");
    ouvrir(QStringLiteral("/boucle"));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    QCoro::waitFor(canal.appeler(QStringLiteral("afficherSite"), true));
    activer();
    int montres = 0;
    std::vector<bool> offerte;
    QPointer<QTimer> guet = new QTimer;
    guet->setInterval(30);
    QPointer<hote::DialoguePage> dernier;
    QObject::connect(guet, &QTimer::timeout, [&] {
        hote::DialoguePage *d = dialogue();
        if (!d || d == dernier)
            return;
        dernier = d;
        ++montres;
        offerte.push_back(d->caseSilence() != nullptr);
        QTimer::singleShot(200, portee.get(), [&, d = QPointer<hote::DialoguePage>(d)] {
            if (!d)
                return;
            if (d->caseSilence())
                QTest::mouseClick(d->caseSilence(), Qt::LeftButton);
            touche(Qt::Key_Return);
        });
    });
    guet->start();
    // Started by the page's own script (the program's scripts live in a world of their own).
    executer(QStringLiteral("document.dispatchEvent(new Event('boucler')); 1"));
    // The page's count, read from its document (the program's scripts do not see the page's own).
    const auto compte = [&] { return executer(QStringLiteral("document.body.dataset.n")).toString(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return compte() == QStringLiteral("40"); }, 20000)) << compte().toStdString();
    EXPECT_EQ(montres, 2) << "silenced on the second";
    EXPECT_EQ(offerte, (std::vector<bool>{false, true}));

    // Loaded again: a new document, whose dialogs show.
    QCoro::waitFor(canal.appeler(QStringLiteral("recharger")));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret"), 2));
    EXPECT_EQ(executer(QStringLiteral("alert('Nouveau document'); 'vu'")), QVariant(QStringLiteral("vu")));
    EXPECT_EQ(montres, 3);
    delete guet.data();
}

// A same-origin pop-up looping alert(): closing its window takes it away at once, whatever its
// card; the shop goes on.
TEST_F(DialoguesMoteurTest, UneFenetreSurgissanteQuiBoucleSeFerme)
{
    serveur->page("/caisse", R"K(<!doctype html><body style="margin:0"><a id="recu" target="_blank" href="/recu-boucle"
        style="display:block;width:300px;height:60px">reçu</a></body>)K");
    serveur->page("/recu-boucle", R"K(<!doctype html><html><head><title>Reçu piégé</title></head><body><script>
        var n = 0;
        function boucle() { alert('Alerte n° ' + (++n)); setTimeout(boucle, 0); }
        setTimeout(boucle, 100);
        </script></body></html>)K");
    ouvrir(QStringLiteral("/caisse"));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    cliquerDansLaBoutique(QPoint(20, 20));
    QPointer<QWidget> recu = surgissante(QStringLiteral("Reçu piégé"));
    ASSERT_FALSE(recu.isNull());
    // The engine's call into a dialog runs a loop of its own: what the user does is done from a
    // timer, inside it. Return brings the next alert; then the window is closed.
    int etape = 0;
    QPointer<hote::DialoguePage> premier;
    bool dansLeRecu = false;
    bool resteOuverte = false;
    QString titre;
    // Should the window stay under its looping cards, the host goes and takes it along, rather
    // than the test hanging. The timer ends with the test: it reads the test's own variables.
    QTimer secours;
    secours.setSingleShot(true);
    QObject::connect(&secours, &QTimer::timeout, &secours, [&] {
        if (recu) {
            resteOuverte = true;
            hote.reset();
        }
    });
    auto *guet = new QTimer;
    guet->setInterval(50);
    QObject::connect(guet, &QTimer::timeout, guet, [&, guet] {
        hote::DialoguePage *d = dialogue();
        if (!d)
            return;
        if (etape == 0) {
            premier = d;
            etape = 1;
            QTest::keyClick(d->boutonOk(), Qt::Key_Return);
        } else if (etape == 1 && d != premier) {
            dansLeRecu = d->window() == recu;
            titre = d->titre();
            etape = 2;
            guet->stop();
            guet->deleteLater();
            recu->close();
            secours.start(2000);
        }
    });
    guet->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return etape == 2; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recu.isNull(); }, 2000));
    ASSERT_FALSE(resteOuverte) << "the window stayed under its dialog";
    EXPECT_TRUE(dansLeRecu);
    EXPECT_EQ(titre, QStringLiteral("La page %1 indique").arg(nomDuService()));
    EXPECT_EQ(dialogue(), nullptr);
    EXPECT_EQ(quittes, 0) << "a pop-up is not the program";
    EXPECT_EQ(executer(QStringLiteral("6*7")), QVariant(QStringLiteral("42")));
    EXPECT_EQ(evenements, QStringList{QStringLiteral("pret")});
}

// The way out of the program's window: closing it, or Ctrl+Q, while the shop or a pop-up of it
// waits on its user (not both: they share a renderer, stopped while one asks) answers the dialog
// as cancelled and ends the program; nothing the page asks after shows.
TEST_F(DialoguesMoteurTest, FermerOuQuitterPendantUnDialogueTermine)
{
    serveur->page("/caisse", R"K(<!doctype html><body style="margin:0"><a id="recu" target="_blank" href="/recu"
        style="display:block;width:300px;height:60px">reçu</a></body>)K");
    serveur->page("/recu", "<!doctype html><html><head><title>Reçu n° 42</title></head><body>Pagne wax × 3</body></html>");
    const bool toucheQuitter = !QKeySequence::keyBindings(QKeySequence::Quit).isEmpty();
    struct Cas {
        const char *nom;
        bool surgissante; // the pop-up asks, else the shop
        bool clavier;     // Ctrl+Q, else the window closed
    };
    for (const Cas &c : {Cas{"the shop asks, the window closed", false, false}, Cas{"the shop asks, Ctrl+Q on its card", false, true},
                         Cas{"a pop-up asks, the window closed", true, false}, Cas{"a pop-up asks, Ctrl+Q in the window", true, true}}) {
        SCOPED_TRACE(c.nom);
        if (c.clavier && !toucheQuitter)
            continue; // no quit key on this desktop
        ouvrir(QStringLiteral("/caisse"));
        ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
        cliquerDansLaBoutique(QPoint(20, 20));
        QPointer<QWidget> recu = surgissante(QStringLiteral("Reçu n° 42"));
        ASSERT_FALSE(recu.isNull());
        bool fait = false, resteUnDialogue = false;
        // Should a card stay up, the test answers it rather than hang. The timer ends with this
        // case: it reads the case's own variables.
        QTimer secours;
        secours.setSingleShot(true);
        QObject::connect(&secours, &QTimer::timeout, &secours, [&] {
            if (hote::DialoguePage *reste = dialogue()) {
                resteUnDialogue = true;
                refuser(reste);
            }
        });
        quandDialogue(
            [&](hote::DialoguePage *d) {
                fait = true;
                hote->fenetre()->activateWindow();
                QApplication::setActiveWindow(hote->fenetre());
                if (!c.surgissante)
                    d->prendreFocus();
                if (c.clavier)
                    QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : hote->fenetre(),
                                       QKeySequence::keyBindings(QKeySequence::Quit).front());
                else
                    hote->fenetre()->close();
                secours.start(3000);
            },
            100);
        QVariant reponse;
        bool fini = false;
        QWebEnginePage *page = c.surgissante ? recu->findChild<QWebEngineView *>()->page() : vueWeb()->page();
        page->runJavaScript(QStringLiteral("confirm('Encaisser ?')"), [&](const QVariant &v) {
            reponse = v;
            fini = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return fait && fini; }, 15000));
        EXPECT_FALSE(resteUnDialogue);
        EXPECT_EQ(reponse, QVariant(false));
        EXPECT_EQ(quittes, 1);
        EXPECT_EQ(dialogue(), nullptr);
        // Still asked after: refused unseen (the window shown again, for a card to be seen).
        hote->fenetre()->show();
        int vus = 0;
        QPointer<QTimer> guet = quandDialogue(
            [&](hote::DialoguePage *d) {
                ++vus;
                refuser(d);
            },
            0);
        EXPECT_EQ(executer(QStringLiteral("confirm('Encore ?')")), QVariant(QStringLiteral("false")));
        EXPECT_EQ(vus, 0);
        delete guet.data();
        EXPECT_EQ(quittes, 1);
        fermer();
        EXPECT_TRUE(recu.isNull());
    }
}

// A page printing every 300 ms without the user never brings the print dialog up; a click on its
// own button does, once; Ctrl+P, the user's, always does. A pop-up's page is held to the same.
TEST_F(DialoguesMoteurTest, UnePageQuiImprimeEnBoucleNOuvreRienSansLUtilisateur)
{
    serveur->page("/imprime", R"K(<!doctype html><body style="margin:0">
        <button id="imprimer" onclick="window.print()" style="width:300px;height:80px">Imprimer</button>
        <script>setInterval(function () { window.print(); }, 300);</script></body>)K");
    serveur->page("/caisse-imprime", R"K(<!doctype html><body style="margin:0"><a id="recu" target="_blank"
        href="/recu-imprime" style="display:block;width:300px;height:60px">reçu</a></body>)K");
    // Past the second of the click that opened it, it prints on its own, again and again.
    serveur->page("/recu-imprime", R"K(<!doctype html><html><head><title>Reçu à imprimer</title></head><body>
        <script>setTimeout(function () { setInterval(function () { window.print(); }, 300); }, 1500);</script>
        </body></html>)K");
    int dialogues = 0;
    const auto avecDialogue = [&] {
        hote::OptionsHote o = options();
        o.dialogueImpression = [&](QPrinter *, QWidget *, std::function<void(bool)> suite) {
            ++dialogues;
            QTimer::singleShot(0, [suite] { suite(false); });
        };
        return o;
    };
    ouvrir(QStringLiteral("/imprime"), korva::paletteClaire, avecDialogue());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    QCoro::waitFor(canal.appeler(QStringLiteral("afficherSite"), true));
    activer();
    QTest::qWait(3000);
    EXPECT_EQ(dialogues, 0) << "the page printed on its own";

    cliquerDansLaBoutique(QPoint(20, 20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogues == 1; }, 5000));
    QTest::qWait(2500);
    EXPECT_EQ(dialogues, 1) << "one click, one print";
    QTest::keyClick(hote->fenetre(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogues == 2; }, 5000));

    // The pop-up's page, printing in a loop on its own: it is never asked about.
    ouvrir(QStringLiteral("/caisse-imprime"), korva::paletteClaire, avecDialogue());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    cliquerDansLaBoutique(QPoint(20, 20));
    QPointer<QWidget> recu = surgissante(QStringLiteral("Reçu à imprimer"));
    ASSERT_FALSE(recu.isNull());
    QTest::qWait(4000);
    EXPECT_EQ(dialogues, 2) << "the pop-up printed on its own";
    recu->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return recu.isNull(); }, 5000));
}

} // namespace
