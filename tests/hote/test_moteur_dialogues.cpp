// The page's alert, confirm, prompt and leave question with the real web engine: shown as the
// program's own card in the host's window, whether the page is behind our screens or shown,
// answered with real keys, and the engine's call out from under a host that goes.

#include "hote/dialogue_page.h"
#include "hote/hote.h"
#include "plateforme/canal.h"
#include "plateforme/horloge.h"
#include "src/palette.h"
#include "tests/hote/serveur_essai.h"
#include "tests/support/impression.h"
#include "tests/support/suivi.h"

#include <QApplication>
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
        fermer();
        for (int essai = 0; essai < 40 && !QDir(dossier.path()).removeRecursively(); ++essai)
            QTest::qWait(50);
    }

    hote::OptionsHote options() const
    {
        hote::OptionsHote o;
        o.fichierReglages = dossier.filePath(QStringLiteral("config/reglages.json"));
        o.dossierDonnees = dossier.filePath(QStringLiteral("donnees"));
        o.dossierCache = dossier.filePath(QStringLiteral("cache"));
        o.composant = QStringLiteral(KORVA_DOSSIER_BIN "/korvaweb");
        o.delaiScriptUs = 2'000'000;
        return o;
    }

    // The host with our screens over the page (a plain one in the program's background colour).
    void ouvrir(const QString &chemin, const korva::Palette &palette = korva::paletteClaire)
    {
        fermer();
        evenements.clear();
        hote = std::make_unique<hote::Hote>(canal, options());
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
            QTimer::singleShot(apresMs, [this, geste] {
                if (hote::DialoguePage *d = dialogue())
                    geste(d);
            });
        });
        guet->start();
        return guet;
    }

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

    static ServeurEssai *serveur;
    QTemporaryDir dossier;
    plateforme::HorlogeQt horloge;
    plateforme::Canal canal{QStringLiteral("korvalune/fenetre"), horloge};
    QStringList evenements;
    std::unique_ptr<hote::Hote> hote;
    QWidget *racine = nullptr;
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
        {"prompt, typed", QStringLiteral("prompt('Nom du client ?', 'Awa')"), hote::GenreDialogue::saisie,
         [](DialoguesMoteurTest &t, hote::DialoguePage *) {
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Fatou Diop"));
             t.touche(Qt::Key_Return);
         },
         QStringLiteral("Fatou Diop")},
        {"prompt, default kept", QStringLiteral("prompt('Quantité ?', '3')"), hote::GenreDialogue::saisie,
         [](DialoguesMoteurTest &t, hote::DialoguePage *) { t.touche(Qt::Key_Enter); }, QStringLiteral("3")},
        {"prompt, cancelled", QStringLiteral("String(prompt('Quantité ?', '3'))"), hote::GenreDialogue::saisie,
         [](DialoguesMoteurTest &t, hote::DialoguePage *) { t.touche(Qt::Key_Escape); }, QStringLiteral("null")},
        {"alert, then the script goes on", QStringLiteral("alert('Vente enregistrée.'); 'vu'"), hote::GenreDialogue::alerte,
         [](DialoguesMoteurTest &t, hote::DialoguePage *) { t.touche(Qt::Key_Return); }, QStringLiteral("vu")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        std::optional<hote::GenreDialogue> genre;
        bool couverteAlors = false, dansLaFenetre = false;
        QImage image;
        quandDialogue([&](hote::DialoguePage *d) {
            genre = d->genre();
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
        // On screen, over our screen: the veil and the card, not the screen alone.
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(proche(image.pixel(image.width() / 2, image.height() / 2), korva::paletteClaire.carte));
        EXPECT_FALSE(proche(image.pixel(5, 5), korva::paletteClaire.fond, 20));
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
            QTimer::singleShot(4500, [this] { touche(Qt::Key_Return); });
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

// A receipt the shop opened in a window of its own asks: the card is over that window, which does
// not close under it; the host going meanwhile takes the window along and leaves nothing behind.
TEST_F(DialoguesMoteurTest, LaFenetreSurgissanteDemandeDansSaFenetre)
{
    serveur->page("/caisse", R"K(<!doctype html><body style="margin:0"><a id="recu" target="_blank" href="/recu"
        style="display:block;width:300px;height:60px">reçu</a></body>)K");
    serveur->page("/recu", "<!doctype html><html><head><title>Reçu n° 42</title></head>"
                           "<body><p>Pagne wax × 3</p></body></html>");
    for (const bool hotePart : {false, true}) {
        SCOPED_TRACE(hotePart ? "the host goes" : "answered");
        ouvrir(QStringLiteral("/caisse"));
        ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
        QCoro::waitFor(canal.appeler(QStringLiteral("afficherSite"), true));
        activer();
        QTest::qWait(300);
        QWidget *surface = vueWeb()->focusProxy() ? vueWeb()->focusProxy() : vueWeb();
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
        QPointer<QWidget> recu;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w != hote->fenetre() && w->windowType() != Qt::Tool && w->isVisible()
                        && w->windowTitle() == QStringLiteral("Reçu n° 42"))
                        recu = w;
                return !recu.isNull();
            },
            10000));
        QWebEngineView *vueRecu = recu->findChild<QWebEngineView *>();
        ASSERT_NE(vueRecu, nullptr);

        bool surLeRecu = false, resteOuvert = false;
        quandDialogue([&](hote::DialoguePage *d) {
            surLeRecu = d->window() == recu && d->geometry() == recu->rect();
            recu->close();
            resteOuvert = recu && recu->isVisible();
            if (hotePart)
                hote.reset();
            else
                QTest::keyClick(d->boutonOk(), Qt::Key_Return);
        });
        QVariant reponse;
        bool fini = false;
        vueRecu->page()->runJavaScript(QStringLiteral("confirm('Imprimer le reçu ?')"), [&](const QVariant &v) {
            reponse = v;
            fini = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return fini; }, 15000));
        EXPECT_TRUE(surLeRecu);
        EXPECT_TRUE(resteOuvert) << "the window closed under its dialog";
        if (hotePart) {
            EXPECT_TRUE(recu.isNull());
            EXPECT_EQ(dialogue(), nullptr);
            QTest::qWait(500);
        } else {
            EXPECT_EQ(reponse, QVariant(true));
            recu->close();
            EXPECT_TRUE(QTest::qWaitFor([&] { return recu.isNull(); }, 5000)) << "once answered, it closes";
        }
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
            EXPECT_TRUE(proche(image.pixel(carte.right() - 30, carte.top() + 14), p->carte));
            EXPECT_TRUE(proche(image.pixel(ok.left() + 8, ok.center().y()), p->primaire));
        }
    }
}

} // namespace
