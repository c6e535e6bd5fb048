// Theme reconciliation between program, page and window, and the window sync.
#include "tests/accueil/banc.h"

using namespace banc;
using korva::Preferences;

namespace {

std::optional<QString> pref(const char *cle) { return Preferences::lire(cle); }

// The first reconciliation happens at the first update step that finds the page ready in phase
// compte or boutique: the page's stored theme wins, and a page without one gets the program's.
TEST(PremierAccord, tableDesCas)
{
    const struct {
        const char *nom;
        std::optional<QString> preference;
        const char *phase;
        std::optional<QString> choixDeLaPage;
        bool clairApres;
        bool accordFait;
        std::optional<QString> preferenceApres;
        QStringList journalApresDebut; // after "demarrer" and the first title colour
    } cas[] = {
        {"pageClaireProgrammeSombre", "dark", "compte", "light", true, true, "light",
         {"retenir theme=light", "couleurTitre " + banc::clair}},
        {"pageSombreProgrammeClair", std::nullopt, "compte", "dark", false, true, "dark",
         {"retenir theme=dark", "couleurTitre " + banc::sombre}},
        {"pageSansChoixRecoitLeThemeDuProgramme", "dark", "compte", std::nullopt, false, true, "dark",
         {"theme dark"}},
        {"memeThemeRienAFaire", "light", "boutique", "light", true, true, "light", {}},
        {"pageEnChargementPasDAccord", std::nullopt, "chargement", "dark", true, false, std::nullopt, {}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Banc b;
        b.demarrer(c.preference);
        const bool clairAvant = b.accueil->clair;
        b.page.phase = QString(c.phase);
        b.page.choisi = c.choixDeLaPage;
        b.page.theme = c.choixDeLaPage.value_or("dark");
        b.aller(1000);
        b.etat("pret");
        b.aller(2000); // still under the opening overlay: the title colour follows the program
        EXPECT_EQ(b.accueil->clair, c.clairApres);
        EXPECT_EQ(b.accueil->accordFait, c.accordFait);
        EXPECT_EQ(pref("theme"), c.preferenceApres);
        EXPECT_EQ(b.journal(), QStringList({"demarrer", "couleurTitre " + (clairAvant ? banc::clair : banc::sombre)})
                                   + c.journalApresDebut);
    }
}

// After the first reconciliation the page's stored theme wins whenever it differs.
TEST(Accord, leThemeChoisiDansLaBoutiqueEstAdopteEtRetenu)
{
    Banc b;
    b.demarrer("light");
    b.page.phase = "boutique";
    b.page.choisi = "light";
    b.page.theme = "light";
    b.aller(1000);
    b.etat("pret");
    b.aller(4000);
    ASSERT_EQ(b.accueil->ecran(), Ecran::boutique);
    b.hote.oublier();
    b.page.choisi = "dark";
    b.page.theme = "dark";
    b.aller(4800); // next probe
    EXPECT_FALSE(b.accueil->clair);
    EXPECT_EQ(&b.accueil->palette(), &korva::paletteSombre);
    EXPECT_EQ(pref("theme"), std::optional<QString>("dark"));
    // the page is shown: no title colour, and nothing written back into the page
    EXPECT_EQ(b.journal(), QStringList{"retenir theme=dark"});

    // a page that forgets its choice leaves the program's theme alone
    b.page.choisi.reset();
    b.aller(6000);
    EXPECT_FALSE(b.accueil->clair);
    EXPECT_EQ(b.journal(), QStringList{"retenir theme=dark"});
}

struct Bascule : ::testing::Test {
    Banc b;
    // Dark program and dark page at the account screen; the page then lags behind theme writes.
    void SetUp() override
    {
        b.demarrer("dark");
        b.page.phase = "compte";
        b.page.choisi = "dark";
        b.aller(1000);
        b.etat("pret");
        b.aller(3800);
        ASSERT_EQ(b.accueil->ecran(), Ecran::compte);
        ASSERT_TRUE(b.accueil->accordFait);
        b.page.appliqueTheme = false;
        b.hote.oublier();
        reconstructionsAvant = b.reconstructions;
        b.accueil->basculerTheme(); // at 3.8 s
        b.horloge.executerEnAttente();
    }
    int reconstructionsAvant = 0;
};

TEST_F(Bascule, ecritLeThemeRetientEtEnvoieLaCouleurAussitot)
{
    EXPECT_TRUE(b.accueil->clair);
    EXPECT_EQ(b.reconstructions, reconstructionsAvant + 1);
    EXPECT_EQ(b.accueil->themePousse, std::optional<bool>(true));
    EXPECT_EQ(b.accueil->datePousse, std::optional<qint64>(ms(3800)));
    EXPECT_EQ(pref("theme"), std::optional<QString>("light"));
    EXPECT_EQ(b.journal(), QStringList({"retenir theme=light", "theme light", "couleurTitre " + banc::clair}));
}

TEST_F(Bascule, lePremierSondageQuiDitEncoreSombreEstIgnorePuisLaConfirmationEfface)
{
    b.aller(4800); // 1 s after the toggle, the page still says dark
    EXPECT_EQ(b.accueil->site->themeChoisi, std::optional<bool>(false));
    EXPECT_TRUE(b.accueil->clair);
    EXPECT_EQ(b.accueil->themePousse, std::optional<bool>(true));

    b.page.choisi = "light";
    b.page.theme = "light";
    b.aller(6000); // 2.2 s after: the page confirms
    EXPECT_EQ(b.accueil->themePousse, std::nullopt);
    EXPECT_TRUE(b.accueil->clair);
    EXPECT_EQ(b.journal(), QStringList({"retenir theme=light", "theme light", "couleurTitre " + banc::clair}));
}

TEST_F(Bascule, unePageQuiDitToujoursSombreQuatreSecondesApresRameneLeSombre)
{
    b.aller(4800);
    ASSERT_TRUE(b.accueil->clair);
    // No probe notifies while the page's answer stays the same; update steps at the bound:
    b.horloge.avancer(ms(3800) + korva::AccueilState::graceTheme - 1 - b.horloge.maintenant());
    b.accueil->maj();
    EXPECT_TRUE(b.accueil->clair);
    EXPECT_EQ(b.accueil->themePousse, std::optional<bool>(true));
    b.horloge.avancer(1);
    b.accueil->maj();
    b.horloge.executerEnAttente();
    EXPECT_FALSE(b.accueil->clair);
    EXPECT_EQ(b.accueil->themePousse, std::nullopt);
    EXPECT_EQ(pref("theme"), std::optional<QString>("dark"));
    EXPECT_EQ(b.journal(), QStringList({"retenir theme=light", "theme light", "couleurTitre " + banc::clair,
                                        "retenir theme=dark", "couleurTitre " + banc::sombre}));
}

TEST_F(Bascule, unSondageApresLaGraceQuiDitSombreRameneLeSombre)
{
    b.page.haut = {9, 19, 39}; // something changes on the page, so the probe at 8.4 s notifies
    b.aller(4800);
    b.aller(8399);
    EXPECT_TRUE(b.accueil->clair);
    b.page.haut = {10, 20, 40};
    b.aller(8400);
    EXPECT_FALSE(b.accueil->clair);
    EXPECT_EQ(pref("theme"), std::optional<QString>("dark"));
}

TEST(BasculeSansPage, rienNEstEcritDansUnePageQuiNEstPasPrete)
{
    Banc b;
    b.demarrer();
    b.aller(1000);
    b.accueil->basculerTheme();
    b.horloge.executerEnAttente();
    EXPECT_FALSE(b.accueil->clair);
    EXPECT_EQ(b.accueil->themePousse, std::nullopt);
    EXPECT_EQ(b.journal(),
              QStringList({"demarrer", "couleurTitre " + banc::clair, "retenir theme=dark", "couleurTitre " + banc::sombre}));
}

// The web view is shown once over the shop; a failure hides it and the title colour goes out
// again, even unchanged; the page back shows it again.
TEST(FenetreWindows, afficherSiteUneFoisPuisMasqueEtCouleurApresUnEchec)
{
    Banc b;
    b.demarrer();
    b.page.phase = "boutique";
    b.page.choisi = "light";
    b.page.theme = "light";
    b.aller(1000);
    b.etat("pret");
    b.aller(3379);
    EXPECT_FALSE(b.accueil->siteAffiche);
    b.aller(3380);
    EXPECT_TRUE(b.accueil->siteAffiche);
    EXPECT_EQ(b.accueil->couleurEnvoyee, std::nullopt);
    b.aller(9500); // probes, the 9 s and 12 s steps: nothing more is sent
    EXPECT_EQ(b.journal(), QStringList({"demarrer", "couleurTitre " + banc::clair, "afficherSite true"}));

    b.page.phase.reset();
    b.etat("horsLigne");
    EXPECT_FALSE(b.accueil->siteAffiche);
    EXPECT_EQ(b.accueil->couleurEnvoyee, std::optional<QRgb>(korva::paletteClaire.fond));
    b.aller(15500); // the retry tick at 15.5 s reloads
    b.page.phase = "boutique";
    b.etat("pret");
    b.aller(16000);
    EXPECT_EQ(b.accueil->ecran(), Ecran::boutique);
    EXPECT_EQ(b.journal(), QStringList({"demarrer", "couleurTitre " + banc::clair, "afficherSite true",
                                        "afficherSite false", "couleurTitre " + banc::clair, "recharger",
                                        "afficherSite true"}));
}

TEST(FenetreWindows, laPageNEstPasMontreeSousLOuvertureNiAvantQuElleSoitPrete)
{
    Banc b;
    b.demarrer();
    b.page.phase = "boutique";
    b.aller(1000);
    b.etat("pret");
    b.aller(3200); // fading: the overlay still covers the home
    EXPECT_EQ(b.accueil->ecran(), Ecran::ouverture);
    EXPECT_FALSE(b.accueil->siteAffiche);
    // a reload of a shown page keeps it shown
    b.aller(4000);
    ASSERT_TRUE(b.accueil->siteAffiche);
    b.hote.oublier();
    b.accueil->site->recharger();
    b.horloge.executerEnAttente();
    EXPECT_EQ(b.accueil->ecran(), Ecran::boutique);
    EXPECT_TRUE(b.accueil->siteAffiche);
    EXPECT_EQ(b.journal(), QStringList{"recharger"});
}

} // namespace
