// The shop page as a desktop user expects it, with the real web engine: the reload keys, the
// spelling of its fields in the desktop's language, and its content in the accessibility tree.

#include "hote/hote.h"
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
#include <QWebEnginePage>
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

    QWebEngineView *vueWeb() const
    {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *vue = qobject_cast<QWebEngineView *>(w))
                return vue;
        return nullptr;
    }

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

} // namespace
