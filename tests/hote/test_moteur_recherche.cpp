// Finding in the shop's page with the real web engine: Ctrl+F, the count as the engine finds,
// Enter and Shift+Enter, F3, Escape clearing what it showed, and the bar through a zoom, a new
// document and our screens. Pictures of the bar in both themes go to the artefacts.

#include "hote/barre_recherche.h"
#include "hote/hote.h"
#include "plateforme/canal.h"
#include "plateforme/horloge.h"
#include "tests/hote/serveur_essai.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

using essai::ServeurEssai;

namespace {

// Three "chaussette" among the shop's lines, the last far down.
const QByteArray pageStock = R"K(<!doctype html><html><head><meta charset="utf-8"><title>Stock</title>
<style>body { font-family: sans-serif; margin: 0; } td { padding: 8px 16px; font-size: 18px; }</style></head>
<body><h1>Stock</h1><table>
<tr><td>Chaussette laine</td><td>12</td></tr>
<tr><td>Pagne wax</td><td>4</td></tr>
<tr><td>Lot de chaussettes</td><td>7</td></tr>
<tr><td>Savon noir</td><td>30</td></tr>
</table><div style="height:1500px"></div><p>Chaussette coton</p>
<script>addEventListener('mousedown', function (e) { document.documentElement.dataset.clic = e.clientX + ',' + e.clientY; });</script></body></html>)K";

QString dossierArtefacts()
{
    const QString dossier = qEnvironmentVariable("KORVA_ARTEFACTS", QDir::tempPath() + QStringLiteral("/korva-artefacts"))
        + QStringLiteral("/recherche");
    QDir().mkpath(dossier);
    return dossier;
}

class RechercheMoteurTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        serveur = new ServeurEssai;
        ASSERT_TRUE(serveur->ecouter());
        serveur->page("/stock", pageStock);
        serveur->page("/ventes", "<!doctype html><body><h1>Ventes</h1><p>chaussette</p></body>");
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
        hote.reset();
        QCoreApplication::processEvents();
        for (int essai = 0; essai < 40 && !QDir(dossier.path()).removeRecursively(); ++essai)
            QTest::qWait(50);
    }

    // The shop page shown, the keyboard in it.
    void ouvrir(const QString &chemin = QStringLiteral("/stock"), const QString &theme = QStringLiteral("light"))
    {
        hote::OptionsHote o;
        o.fichierReglages = dossier.filePath(QStringLiteral("config/reglages.json"));
        o.dossierDonnees = dossier.filePath(QStringLiteral("donnees"));
        o.dossierCache = dossier.filePath(QStringLiteral("cache"));
        o.composant = QStringLiteral(KORVA_DOSSIER_BIN "/korvaweb");
        o.quitter = [] {};
        hote = std::make_unique<hote::Hote>(canal, std::move(o));
        racine = new QWidget;
        racine->setAutoFillBackground(true);
        hote->installerProgramme(racine);
        retenirTheme(theme);
        hote->montrer();
        QVariantMap m;
        m.insert(QStringLiteral("adresse"), serveur->adresse(chemin).toString());
        m.insert(QStringLiteral("agent"), QStringLiteral("KorvaLuneApp/1.2.2"));
        canal.envoyer(QStringLiteral("demarrer"), m);
        ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
        appeler(QStringLiteral("afficherSite"), true);
        ASSERT_TRUE(activer());
        vueWeb()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dansLaPage(); }, 5000));
    }

    void retenirTheme(const QString &theme)
    {
        QVariantMap m;
        m.insert(QStringLiteral("cle"), QStringLiteral("theme"));
        m.insert(QStringLiteral("valeur"), theme);
        appeler(QStringLiteral("retenir"), m);
    }

    bool attendreEvenement(const QString &evenement, int combien = 1, int ms = 20000)
    {
        const bool venu = QTest::qWaitFor([&] { return evenements.count(evenement) >= combien; }, ms);
        if (!venu)
            ADD_FAILURE() << "events: " << evenements.join(QLatin1Char(',')).toStdString();
        return venu;
    }

    void appeler(const QString &methode, const QVariant &argument = {})
    {
        QCoro::waitFor(canal.appeler(methode, argument));
    }

    QVariant executer(const QString &script) { return QCoro::waitFor(canal.appeler(QStringLiteral("executer"), script)); }

    QWebEngineView *vueWeb() const { return hote ? hote->fenetre()->findChild<QWebEngineView *>() : nullptr; }
    hote::BarreRecherche *barre() const { return hote ? hote->fenetre()->findChild<hote::BarreRecherche *>() : nullptr; }
    bool barreOuverte() const { return barre() && barre()->isVisible(); }
    bool dansLaPage() const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == vueWeb() || vueWeb()->isAncestorOf(focus));
    }

    // The window active again: a fresh document may leave it without the keyboard on a server
    // with no window manager.
    bool activer()
    {
        hote->fenetre()->activateWindow();
        QApplication::setActiveWindow(hote->fenetre());
        return QTest::qWaitForWindowActive(hote->fenetre());
    }

    // A key as the user presses it, to whatever has the keyboard once the window has it.
    void touche(Qt::Key cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier)
    {
        ASSERT_TRUE(activer());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 5000));
        QTest::keyClick(QApplication::focusWidget(), cle, modificateurs);
    }

    void taper(const QString &texte)
    {
        ASSERT_TRUE(activer());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 5000));
        QTest::keyClicks(QApplication::focusWidget(), texte);
    }

    // Waits for the count the engine's answer brings.
    bool compte(const QString &attendu)
    {
        const bool venu = QTest::qWaitFor([&] { return barre() && barre()->compte() == attendu; }, 10000);
        if (!venu)
            ADD_FAILURE() << "count: " << (barre() ? barre()->compte().toStdString() : "no bar") << ", expected "
                          << attendu.toStdString();
        return venu;
    }

    QString selection() { return executer(QStringLiteral("window.getSelection().toString()")).toString(); }

    // Pixels of the engine's find highlights in the window: the matches in yellow, the one shown
    // in orange.
    int surlignes()
    {
        QWidget *f = hote->fenetre();
        const QImage fenetre = f->screen()->grabWindow(f->winId()).toImage();
        int n = 0;
        for (int y = 0; y < fenetre.height(); y += 2)
            for (int x = 0; x < fenetre.width(); x += 2) {
                const QColor c = fenetre.pixelColor(x, y);
                const bool jaune = c.red() > 240 && c.green() > 240 && c.blue() < 40;
                const bool orange = c.red() > 240 && qAbs(c.green() - 150) < 20 && qAbs(c.blue() - 50) < 25;
                n += jaune || orange;
            }
        return n;
    }

    // The bar's own pixels, as the window shows them.
    QImage image(const QString &nom)
    {
        QWidget *f = hote->fenetre();
        const QPixmap fenetre = f->screen()->grabWindow(f->winId());
        fenetre.save(dossierArtefacts() + QStringLiteral("/fenetre-") + nom + QStringLiteral(".png"));
        const qreal echelle = fenetre.devicePixelRatio();
        const QRect ou = barre()->geometry().adjusted(-12, -8, 12, 12);
        const QImage bout = fenetre.toImage().copy(QRect(ou.topLeft() * echelle, ou.size() * echelle));
        bout.save(dossierArtefacts() + QStringLiteral("/barre-") + nom + QStringLiteral(".png"));
        return fenetre.toImage();
    }

    static inline ServeurEssai *serveur = nullptr;
    QTemporaryDir dossier;
    plateforme::HorlogeQt horloge;
    plateforme::Canal canal{QStringLiteral("korvalune/fenetre"), horloge};
    std::unique_ptr<hote::Hote> hote;
    QPointer<QWidget> racine;
    QStringList evenements;
};

// Three matches: the count follows the engine, Enter and Shift+Enter and F3 step through them, a
// word found nowhere says so, and Escape closes the bar, clears what it showed and gives the
// keyboard back to the page; opened again, the word is looked for from the start.
TEST_F(RechercheMoteurTest, TroisResultatsEntreeEtEchap)
{
    ASSERT_NO_FATAL_FAILURE(ouvrir());
    touche(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return barreOuverte(); }, 5000));
    ASSERT_EQ(QApplication::focusWidget(), barre()->champ());
    EXPECT_EQ(barre()->compte(), QString());

    taper(QStringLiteral("chaussette"));
    ASSERT_TRUE(compte(QStringLiteral("1 sur 3")));

    struct Pas {
        const char *nom;
        Qt::Key cle;
        Qt::KeyboardModifiers modificateurs;
        QString compte;
    };
    const std::vector<Pas> pas = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, QStringLiteral("2 sur 3")},
        {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("1 sur 3")},
        {"Shift+Enter round the start", Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("3 sur 3")},
        {"Enter round the end", Qt::Key_Return, Qt::NoModifier, QStringLiteral("1 sur 3")},
        {"F3", Qt::Key_F3, Qt::NoModifier, QStringLiteral("2 sur 3")},
        {"Shift+F3", Qt::Key_F3, Qt::ShiftModifier, QStringLiteral("1 sur 3")},
    };
    for (const Pas &p : pas) {
        SCOPED_TRACE(p.nom);
        touche(p.cle, p.modificateurs);
        EXPECT_TRUE(compte(p.compte));
    }

    barre()->champ()->selectAll();
    taper(QStringLiteral("introuvable"));
    EXPECT_TRUE(compte(QStringLiteral("Aucun résultat")));
    touche(Qt::Key_Return);
    EXPECT_TRUE(compte(QStringLiteral("Aucun résultat")));

    // After a word found nowhere, the word again starts at its first match. Typing on from a
    // match shown keeps it while it still matches there, as the engine's find does, and going
    // back a letter stays there too.
    barre()->champ()->selectAll();
    taper(QStringLiteral("chaussette"));
    ASSERT_TRUE(compte(QStringLiteral("1 sur 3")));
    touche(Qt::Key_Return);
    ASSERT_TRUE(compte(QStringLiteral("2 sur 3")));
    taper(QStringLiteral("s"));
    EXPECT_TRUE(compte(QStringLiteral("1 sur 1")));
    touche(Qt::Key_Backspace);
    EXPECT_TRUE(compte(QStringLiteral("2 sur 3")));

    EXPECT_TRUE(QTest::qWaitFor([&] { return surlignes() > 0; }, 5000)) << "the matches are highlighted";
    touche(Qt::Key_Escape);
    EXPECT_FALSE(barreOuverte());
    EXPECT_TRUE(QTest::qWaitFor([&] { return surlignes() == 0; }, 5000)) << "the highlights go";
    EXPECT_TRUE(QTest::qWaitFor([&] { return dansLaPage(); }, 5000)) << "the page takes the keyboard back";
    // Nothing the search showed is left selected in the page.
    EXPECT_TRUE(QTest::qWaitFor([&] { return selection().isEmpty(); }, 5000)) << selection().toStdString();
    // Opened again, the same word is looked for anew.
    touche(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return barreOuverte(); }, 5000));
    EXPECT_EQ(barre()->champ()->selectedText(), QStringLiteral("chaussette"));
    EXPECT_TRUE(compte(QStringLiteral("1 sur 3")));
    QTest::mouseClick(barre()->boutonFermer(), Qt::LeftButton);
    EXPECT_FALSE(barreOuverte());
    EXPECT_TRUE(QTest::qWaitFor([&] { return selection().isEmpty(); }, 5000)) << selection().toStdString();
}

// Over our screens Ctrl+F is theirs; the bar opened on the shop page goes when they cover it, and
// when another document comes; a zoom keeps it and its place in the matches.
TEST_F(RechercheMoteurTest, LaBarreSuitLaPage)
{
    ASSERT_NO_FATAL_FAILURE(ouvrir());
    appeler(QStringLiteral("afficherSite"), false);
    touche(Qt::Key_F, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(barreOuverte()) << "over our screens";

    appeler(QStringLiteral("afficherSite"), true);
    vueWeb()->setFocus();
    touche(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return barreOuverte(); }, 5000));
    taper(QStringLiteral("chaussette"));
    ASSERT_TRUE(compte(QStringLiteral("1 sur 3")));

    // Zoomed in: the bar stays, the engine goes on from the match it showed.
    touche(Qt::Key_Plus, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vueWeb()->zoomFactor() > 1.0; }, 5000));
    EXPECT_TRUE(barreOuverte());
    EXPECT_EQ(barre()->champ()->text(), QStringLiteral("chaussette"));
    touche(Qt::Key_Return);
    EXPECT_TRUE(compte(QStringLiteral("2 sur 3")));
    touche(Qt::Key_0, Qt::ControlModifier);
    // The page laid out at its normal size again, as the host's click below counts on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return executer(QStringLiteral("window.innerWidth")).toInt() == vueWeb()->width(); },
                                5000));

    // A click just beside the card, on its shadow, is the page's.
    const QPoint aCote = barre()->geometry().bottomLeft() + QPoint(40, 6);
    QTest::mouseClick(hote->fenetre()->windowHandle(), Qt::LeftButton, Qt::NoModifier, aCote);
    const auto clic = [this] { return executer(QStringLiteral("document.documentElement.dataset.clic || ''")).toString(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !clic().isEmpty(); }, 5000));
    EXPECT_EQ(clic(), QStringLiteral("%1,%2").arg(aCote.x()).arg(aCote.y() - vueWeb()->y()));

    // Our screens over the page: the bar goes.
    appeler(QStringLiteral("afficherSite"), false);
    EXPECT_FALSE(barreOuverte());
    appeler(QStringLiteral("afficherSite"), true);
    EXPECT_FALSE(barreOuverte()) << "it does not come back by itself";

    // Another document: the bar goes with the one it found in.
    vueWeb()->setFocus();
    touche(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return barreOuverte(); }, 5000));
    EXPECT_TRUE(compte(QStringLiteral("1 sur 3")));
    const int prets = int(evenements.count(QStringLiteral("pret")));
    executer(QStringLiteral("location.href = '/ventes'; 1"));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret"), prets + 1));
    EXPECT_FALSE(barreOuverte());
    EXPECT_EQ(executer(QStringLiteral("document.querySelector('h1').textContent")), QVariant(QStringLiteral("Ventes")));
}

// The bar in both themes, following a change while it is open, for a person to look at; its card
// is in the theme's own colour.
TEST_F(RechercheMoteurTest, ImagesDeLaBarre)
{
    ASSERT_NO_FATAL_FAILURE(ouvrir());
    touche(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return barreOuverte(); }, 5000));
    taper(QStringLiteral("chaussette"));
    ASSERT_TRUE(compte(QStringLiteral("1 sur 3")));
    touche(Qt::Key_Return);
    ASSERT_TRUE(compte(QStringLiteral("2 sur 3")));
    for (const bool clair : {true, false}) {
        SCOPED_TRACE(clair ? "light" : "dark");
        retenirTheme(clair ? QStringLiteral("light") : QStringLiteral("dark"));
        const korva::Palette &palette = korva::paletteDe(clair);
        EXPECT_EQ(&barre()->palette(), &palette);
        // The card's own colour inside its right edge, once the window has painted it.
        const QPoint carte = barre()->geometry().topRight() + QPoint(-3, barre()->height() / 2);
        QRgb pixel = 0;
        const bool peinte = QTest::qWaitFor(
            [&] {
                const QImage fenetre = image(clair ? QStringLiteral("claire") : QStringLiteral("sombre"));
                pixel = fenetre.pixel(carte * fenetre.devicePixelRatio());
                return pixel == palette.carte;
            },
            5000);
        EXPECT_TRUE(peinte) << std::hex << pixel;
    }
}

} // namespace
