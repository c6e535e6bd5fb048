// The shop page as a desktop user expects it, with the real web engine: the reload keys, the
// spelling of its fields in the desktop's language, and its content in the accessibility tree.

#include "hote/hote.h"
#include "hote/langues.h"
#include "hote/orthographe.h"
#include "plateforme/canal.h"
#include "plateforme/horloge.h"
#include "tests/hote/serveur_essai.h"
#include "tests/support/suivi.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

using essai::ServeurEssai;

namespace {

class BureauMoteurTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        serveur = new ServeurEssai;
        ASSERT_TRUE(serveur->ecouter());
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

    hote::OptionsHote options()
    {
        hote::OptionsHote o;
        o.fichierReglages = dossier.filePath(QStringLiteral("config/reglages.json"));
        o.dossierDonnees = dossier.filePath(QStringLiteral("donnees"));
        o.dossierCache = dossier.filePath(QStringLiteral("cache"));
        o.composant = QStringLiteral(KORVA_DOSSIER_BIN "/korvaweb");
        o.quitter = [] {};
        return o;
    }

    // The host with a plain screen of the program's over the page.
    void ouvrir(const QString &chemin)
    {
        fermer();
        evenements.clear();
        hote = std::make_unique<hote::Hote>(canal, options());
        racine = new QWidget;
        racine->setAutoFillBackground(true);
        hote->installerProgramme(racine);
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

    void appeler(const QString &methode, const QVariant &argument = {})
    {
        QCoro::waitFor(canal.appeler(methode, argument));
    }

    QVariant executer(const QString &script) { return QCoro::waitFor(canal.appeler(QStringLiteral("executer"), script)); }

    // The view of this test's host (an earlier test's may still be on its way out).
    QWebEngineView *vueWeb() const { return hote ? hote->fenetre()->findChild<QWebEngineView *>() : nullptr; }

    // The window active, and the keyboard in the page (or on our screen when it covers the page).
    bool activer()
    {
        hote->fenetre()->activateWindow();
        QApplication::setActiveWindow(hote->fenetre());
        return QTest::qWaitForWindowActive(hote->fenetre());
    }

    // A key as the user presses it, to whatever has the keyboard.
    void touche(Qt::Key cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier)
    {
        QWidget *cible = QApplication::focusWidget() ? QApplication::focusWidget() : hote->fenetre();
        QTest::keyClick(cible, cle, modificateurs);
    }

    int requetesDe(const QByteArray &chemin) const
    {
        int n = 0;
        for (const auto &r : serveur->requetes)
            n += r.chemin == chemin;
        return n;
    }

    static inline ServeurEssai *serveur = nullptr;
    QTemporaryDir dossier;
    plateforme::HorlogeQt horloge;
    plateforme::Canal canal{QStringLiteral("korvalune/fenetre"), horloge};
    std::unique_ptr<hote::Hote> hote;
    QPointer<QWidget> racine;
    QStringList evenements;
};

// F5 and Ctrl+R reload the shop page, Ctrl+Shift+R past the cache; over our screens nothing is
// reloaded. A mark left in the document tells a reload from a page that stayed.
TEST_F(BureauMoteurTest, F5RechargeLaPageDeLaBoutiqueEtPasNosEcrans)
{
    serveur->page("/recharge", "<!doctype html><body><h1>Boutique</h1><input id=champ></body>");
    ouvrir(QStringLiteral("/recharge"));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    appeler(QStringLiteral("afficherSite"), true);
    ASSERT_TRUE(activer());
    vueWeb()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vueWeb()->hasFocus() || vueWeb()->isAncestorOf(QApplication::focusWidget()); }, 5000));

    struct Cas {
        const char *nom;
        bool siteAffiche;
        Qt::Key cle;
        Qt::KeyboardModifiers modificateurs;
        bool recharge;
        QByteArray cache; // the Cache-Control the reload asks with
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const std::vector<Cas> cas = {
        {"F5 on the shop", true, Qt::Key_F5, Qt::NoModifier, true, "max-age=0"},
        {"Ctrl+R on the shop", true, Qt::Key_R, ctrl, true, "max-age=0"},
        {"Ctrl+Shift+R on the shop", true, Qt::Key_R, ctrl | Qt::ShiftModifier, true, "no-cache"},
        {"F5 on our screens", false, Qt::Key_F5, Qt::NoModifier, false, {}},
        {"Ctrl+R on our screens", false, Qt::Key_R, ctrl, false, {}},
        {"Ctrl+Shift+R on our screens", false, Qt::Key_R, ctrl | Qt::ShiftModifier, false, {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        appeler(QStringLiteral("afficherSite"), c.siteAffiche);
        QTest::qWait(100);
        ASSERT_EQ(executer(QStringLiteral("window.marque = 'avant'; window.marque")), QVariant(QStringLiteral("avant")));
        const int avant = requetesDe("/recharge");
        const int prets = int(evenements.count(QStringLiteral("pret")));
        // A fresh document may leave the window without the keyboard on a server with no window
        // manager: the key goes to the window as the user's would.
        ASSERT_TRUE(activer());
        touche(c.cle, c.modificateurs);
        if (c.recharge) {
            ASSERT_TRUE(attendreEvenement(QStringLiteral("pret"), prets + 1));
            EXPECT_EQ(requetesDe("/recharge"), avant + 1);
            EXPECT_FALSE(executer(QStringLiteral("window.marque")).isValid()) << "a new document";
            EXPECT_EQ(serveur->requetes.last().entetes.value("cache-control"), c.cache);
        } else {
            QTest::qWait(1500);
            EXPECT_EQ(requetesDe("/recharge"), avant);
            EXPECT_EQ(evenements.count(QStringLiteral("pret")), prets);
            EXPECT_EQ(executer(QStringLiteral("window.marque")), QVariant(QStringLiteral("avant")));
        }
    }
}

// A misspelled word in one of the page's fields, in the desktop's language: the engine's
// suggestions for it (which the right-click menu shows) hold the right word, and the user's choice
// of it replaces the word in the page. The tests run on a French desktop and on an English one.
TEST_F(BureauMoteurTest, UnMotMalEcritALesBonnesSuggestionsDansLaLangueDuBureau)
{
    const QString langue = hote::languesDuBureau().constFirst().section(u'-', 0, 0);
    struct Cas {
        QString langue;
        QString faute;
        QString correction;
    };
    const std::vector<Cas> cas = {
        {QStringLiteral("fr"), QStringLiteral("boutiqe"), QStringLiteral("boutique")},
        {QStringLiteral("en"), QStringLiteral("recieve"), QStringLiteral("receive")},
    };
    const auto c = std::find_if(cas.begin(), cas.end(), [&](const Cas &x) { return x.langue == langue; });
    if (c == cas.end())
        GTEST_SKIP() << "no case for the desktop's language " << langue.toStdString();

    serveur->page("/orthographe", R"K(<!doctype html><meta charset="utf-8"><body style="margin:0">
        <textarea id="note" spellcheck="true" style="position:absolute;left:0;top:0;width:600px;height:200px;
          margin:0;padding:4px;border:0;font:24px monospace"></textarea></body>)K");
    ouvrir(QStringLiteral("/orthographe"));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    // The profile checks the desktop's languages with the dictionaries built for them.
    const QStringList attendues = hote::languesOrthographe(hote::languesDuBureau(), hote::dictionnairesDisponibles());
    ASSERT_FALSE(attendues.isEmpty()) << hote::dossierDictionnaires().toStdString();
    EXPECT_TRUE(vueWeb()->page()->profile()->isSpellCheckEnabled());
    EXPECT_EQ(vueWeb()->page()->profile()->spellCheckLanguages(), attendues);

    appeler(QStringLiteral("afficherSite"), true);
    ASSERT_TRUE(activer());
    QWidget *surface = vueWeb()->focusProxy() ? vueWeb()->focusProxy() : vueWeb();
    surface->setFocus();
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(300, 150));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (executer(QStringLiteral("document.activeElement.id")) == QVariant(QStringLiteral("note")))
            return true;
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(300, 150));
        return false;
    }, 20000)) << "the click did not reach the field";
    QTest::keyClicks(surface, c->faute + QStringLiteral(" "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return executer(QStringLiteral("document.getElementById('note').value")) == QVariant(c->faute + u' '); }, 5000));

    // The right click on the word, once the checker has seen it.
    QWebEngineContextMenuRequest *demande = nullptr;
    const bool vue = QTest::qWaitFor([&] {
        QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(30, 20));
        QTest::qWait(300);
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            menu->close();
        demande = vueWeb()->lastContextMenuRequest();
        return demande && !demande->misspelledWord().isEmpty();
    }, 15000);
    ASSERT_TRUE(vue) << "no misspelled word under the pointer";
    EXPECT_EQ(demande->misspelledWord(), c->faute);
    EXPECT_TRUE(demande->spellCheckerSuggestions().contains(c->correction))
        << demande->spellCheckerSuggestions().join(u',').toStdString();

    vueWeb()->page()->replaceMisspelledWord(c->correction);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return executer(QStringLiteral("document.getElementById('note').value")) == QVariant(c->correction + u' ');
    }, 5000)) << executer(QStringLiteral("document.getElementById('note').value")).toString().toStdString();
}

// The first node under `noeud` with that role and name, depth first.
QAccessibleInterface *chercherAccessible(QAccessibleInterface *noeud, QAccessible::Role role, const QString &nom,
                                         int profondeur = 0)
{
    if (!noeud || profondeur > 40)
        return nullptr;
    if (noeud->role() == role && noeud->text(QAccessible::Name) == nom)
        return noeud;
    for (int i = 0; i < noeud->childCount(); ++i)
        if (QAccessibleInterface *trouve = chercherAccessible(noeud->child(i), role, nom, profondeur + 1))
            return trouve;
    return nullptr;
}

// A screen reader reaches the shop page's content from the window, in the same tree as our own
// screens: its heading, its link and its field, by their names.
TEST_F(BureauMoteurTest, LesLecteursDEcranAtteignentLaPageDepuisLaFenetre)
{
    serveur->page("/accessible", R"K(<!doctype html><meta charset="utf-8"><title>Ventes</title><body>
        <h1>Ventes du jour</h1><a href="/accessible#clients">Clients</a>
        <label>Recherche <input type="text"></label></body>)K");
    ouvrir(QStringLiteral("/accessible"));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    appeler(QStringLiteral("afficherSite"), true);
    // What an assistive tool listening on the bus turns on.
    QAccessible::setActive(true);
    QAccessibleInterface *fenetre = QAccessible::queryAccessibleInterface(hote->fenetre());
    ASSERT_NE(fenetre, nullptr);
    QAccessibleInterface *titre = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return (titre = chercherAccessible(fenetre, QAccessible::Heading, QStringLiteral("Ventes du jour"))) != nullptr;
    }, 30000)) << "the page's heading is not in the window's accessibility tree";
    EXPECT_NE(chercherAccessible(fenetre, QAccessible::Link, QStringLiteral("Clients")), nullptr);
    EXPECT_NE(chercherAccessible(fenetre, QAccessible::EditableText, QStringLiteral("Recherche")), nullptr);
    QAccessible::setActive(false);
}

} // namespace
