// Account submission: request through the page, remembered shop name, shop-opening state.
#include "tests/accueil/banc.h"

using namespace banc;
using korva::Preferences;
using soutien::suivre;

namespace {

// The account screen shows at 4 s: page ready at 1 s at its log-in form, light everywhere.
void jusquAuCompte(Banc &b)
{
    b.demarrer();
    // The phase and theme must be in place before the ready event, because the probe that follows
    // it reads them from the page.
    b.page.phase = "compte";
    b.page.choisi = "light";
    b.page.theme = "light";
    b.aller(1000);
    b.etat("pret");
    // aller takes an absolute time. With the page ready at 1 s, the overlay starts fading at 3 s
    // and is gone at 3.38 s, so 4 s is safely past it.
    b.aller(4000);
    ASSERT_EQ(b.accueil->ecran(), Ecran::compte);
    // Forgetting the start-up calls lets each test's journal begin at the submission.
    b.hote.oublier();
}

// Scripts the server's answer, submits, and runs only the work already pending, so the clock does
// not move. The result is empty on success and holds the message to show on failure; it is still
// unfinished on return if the host holds the reply back.
soutien::Suivi<std::optional<QString>> envoyer(Banc &b, bool inscription, const QString &nomBoutique, QVariant reponse)
{
    b.page.reponseCompte = std::move(reponse);
    auto suivi = suivre(b.accueil->envoyerCompte(inscription, formulaire(nomBoutique, inscription)));
    b.horloge.executerEnAttente();
    return suivi;
}

struct Envoi : ::testing::Test {
    Banc b;
    void SetUp() override { jusquAuCompte(b); }
    soutien::Suivi<std::optional<QString>> reussir(const QString &nomBoutique = "Ama")
    {
        return envoyer(b, false, nomBoutique, reponseServeur(200, true, nomBoutique));
    }
};

TEST(EnvoiCompte, tableDesReponses)
{
    // Every accepted submission ends with these two calls: the home's theme is written into the
    // page before the shop is opened.
    const QStringList ouvrir = {"theme light", "boutique"};
    const struct {
        const char *nom;
        bool inscription;
        QString nomSaisi;
        QVariant reponse;
        std::optional<QString> resultat;
        // The server's name comes first, then the form's, both trimmed. A form name of three
        // spaces trims to nothing, so the submission succeeds and no name is saved.
        std::optional<QString> boutiqueRetenue;
        QStringList journal;
    } cas[] = {
        {"nomDuServeurSansLeBlancFinal", false, "ama", reponseServeur(200, true, "Boutique Ama "), std::nullopt,
         "Boutique Ama", QStringList{"compte /api/login", "retenir derniereBoutique=Boutique Ama"} + ouvrir},
        {"nomVideDuServeurDonneCeluiDuFormulaire", true, "  Chez Awa ", reponseServeur(201, true, ""), std::nullopt,
         "Chez Awa", QStringList{"compte /api/signup", "retenir derniereBoutique=Chez Awa"} + ouvrir},
        {"aucunNomRienDeRetenu", false, "   ", reponseServeur(200, true, ""), std::nullopt, std::nullopt,
         QStringList{"compte /api/login"} + ouvrir},
        {"refus401SansErreur", false, "ama", reponseServeur(401, false, "", ""), "Boutique ou code incorrect.",
         std::nullopt, {"compte /api/login"}},
        {"erreurDuServeurTelleQuelle", true, "ama", reponseServeur(400, false, "", "Ce nom est déjà pris."),
         "Ce nom est déjà pris.", std::nullopt, {"compte /api/signup"}},
        {"pasDeReponse", false, "ama", QVariant(),
         "Connexion au serveur impossible. Vérifiez internet puis réessayez.", std::nullopt, {"compte /api/login"}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // Each row needs its own bench: the third expects no remembered name although the two
        // before it saved one.
        Banc b;
        jusquAuCompte(b);
        const int reconstructions = b.reconstructions;

        auto s = envoyer(b, c.inscription, c.nomSaisi, c.reponse);
        ASSERT_TRUE(s.fini());
        ASSERT_FALSE(s.enErreur());
        EXPECT_EQ(s.valeur(), c.resultat);
        EXPECT_EQ(Preferences::lire("derniereBoutique"), c.boutiqueRetenue);
        EXPECT_EQ(b.journal(), c.journal);
        if (c.resultat) {
            // a failure changes nothing of the home
            EXPECT_EQ(b.reconstructions, reconstructions);
            EXPECT_FALSE(b.accueil->boutiqueEnOuverture);
            EXPECT_EQ(b.accueil->minuterieOuverture, nullptr);
            EXPECT_EQ(b.accueil->themePousse, std::nullopt);
            EXPECT_EQ(b.accueil->ecran(), Ecran::compte);
        } else {
            EXPECT_TRUE(b.accueil->boutiqueEnOuverture);
            ASSERT_NE(b.accueil->minuterieOuverture, nullptr);
            EXPECT_TRUE(b.accueil->minuterieOuverture->active());
            // The clock has not moved since the submission, so no probe has yet confirmed the
            // pushed light theme and it is still pending.
            EXPECT_EQ(b.accueil->themePousse, std::optional<bool>(true));
            EXPECT_EQ(b.accueil->ecran(), Ecran::ouvertureBoutique);
            EXPECT_GT(b.reconstructions, reconstructions);
        }
    }
}

TEST_F(Envoi, leFormulairePartTelQuelDansLaRequete)
{
    // A refusal is enough here, since only the outgoing request is compared.
    b.page.reponseCompte = reponseServeur(401, false, "");
    auto f = formulaire("Ama", true);
    suivre(b.accueil->envoyerCompte(true, f));
    b.horloge.executerEnAttente();
    const auto appels = b.hote.appelsDe("executer");
    ASSERT_EQ(appels.size(), 1u);
    EXPECT_EQ(appels[0].argument.toString(), korva::Site::scriptCompte("/api/signup", f));
}

TEST_F(Envoi, laPageOuvertePuisLaBoutiqueTrouveeApresTroisSecondes)
{
    // Probes come every 1.2 s, at 7.2 s and 8.4 s among others. Submitting at 5.4 s makes a probe
    // fall exactly 3 s later.
    b.aller(5400);
    auto s = reussir();
    ASSERT_TRUE(s.fini());
    EXPECT_EQ(b.accueil->ecran(), Ecran::ouvertureBoutique);
    b.aller(7300);
    // Changed just after the 7.2 s probe, so the shop stays unseen until the one at 8.4 s.
    b.page.phase = "boutique"; // the page reached "/gestion"
    b.aller(8399);
    EXPECT_EQ(b.accueil->ecran(), Ecran::ouvertureBoutique);
    b.aller(8400); // next probe, 3 s after the submission
    EXPECT_EQ(b.accueil->ecran(), Ecran::boutique);
    EXPECT_FALSE(b.accueil->boutiqueEnOuverture);
    EXPECT_FALSE(b.accueil->minuterieOuverture->active());
    EXPECT_EQ(b.journal(), QStringList({"compte /api/login", "retenir derniereBoutique=Ama", "theme light", "boutique",
                                        "afficherSite true"}));
    // Goes past the 9 s and 12 s steps, which rebuild by themselves, before taking the count. The
    // cancelled timer would have rung at 25.4 s.
    b.aller(12500);
    const int reconstructions = b.reconstructions;
    b.aller(40000); // the cancelled 20 s timer runs no update step
    EXPECT_EQ(b.reconstructions, reconstructions);
}

TEST_F(Envoi, deuxSuccesAMoinsDeVingtSecondesSeulLeSecondCompte)
{
    b.aller(5000);
    reussir();
    // The second success comes 10 s after the first and must replace its timer: the end moves from
    // 25 s to 35 s.
    b.aller(15000);
    reussir("Ama 2");
    b.aller(25000); // the first timer would end it here
    EXPECT_EQ(b.accueil->ecran(), Ecran::ouvertureBoutique);
    b.aller(34999);
    EXPECT_EQ(b.accueil->ecran(), Ecran::ouvertureBoutique);
    b.aller(35000);
    EXPECT_FALSE(b.accueil->boutiqueEnOuverture);
    EXPECT_EQ(b.accueil->ecran(), Ecran::compte); // the page is still at its log-in form
    EXPECT_EQ(Preferences::lire("derniereBoutique"), std::optional<QString>("Ama 2"));
}

TEST_F(Envoi, deuxSuccesAVingtSecondesPileLePremierMinuteurADejaSonne)
{
    b.aller(5000);
    reussir();
    // The timer set at 5 s rings during this advance, before the second submission at the same
    // instant, which then starts a full 20 s of its own, up to 45 s.
    b.aller(25000);
    EXPECT_FALSE(b.accueil->boutiqueEnOuverture);
    EXPECT_EQ(b.accueil->ecran(), Ecran::compte);
    reussir();
    EXPECT_EQ(b.accueil->ecran(), Ecran::ouvertureBoutique);
    b.aller(44999);
    EXPECT_EQ(b.accueil->ecran(), Ecran::ouvertureBoutique);
    b.aller(45000);
    EXPECT_EQ(b.accueil->ecran(), Ecran::compte);
}

TEST_F(Envoi, unEchecReseauPendantLOuvertureMontreHorsLigne)
{
    b.aller(5000);
    reussir();
    b.aller(8000);
    b.page.phase.reset();
    b.etat("horsLigne");
    // The offline rule comes before the shop-opening one, so the notice shows while the opening
    // flag stays set.
    EXPECT_EQ(b.accueil->ecran(), Ecran::horsLigne);
    EXPECT_TRUE(b.accueil->boutiqueEnOuverture);
    b.aller(25000); // the 20 s timer still ends the shop-opening state
    EXPECT_FALSE(b.accueil->boutiqueEnOuverture);
    EXPECT_EQ(b.accueil->ecran(), Ecran::horsLigne);
    b.page.phase = "compte";
    b.aller(26000);
    b.etat("pret");
    EXPECT_EQ(b.accueil->ecran(), Ecran::compte);
    // There is a single reload, at 14 s, 6 s after the failure. Later retry ticks send nothing
    // while that reload is still unanswered.
    EXPECT_EQ(b.journal(), QStringList({"compte /api/login", "retenir derniereBoutique=Ama", "theme light", "boutique",
                                        "recharger"}));
}

TEST_F(Envoi, disposePendantLaRequeteNOuvreRien)
{
    b.page.retenirCompte = true;
    auto s = reussir();
    ASSERT_EQ(b.hote.retenues(), 1);
    b.accueil->dispose();
    b.hote.liberer(0, reponseServeur(200, true, "Ama"));
    b.horloge.executerEnAttente();
    ASSERT_TRUE(s.fini());
    // An empty result is also what success gives, so the checks below are what prove that the late
    // reply was ignored.
    EXPECT_EQ(s.valeur(), std::nullopt);
    EXPECT_FALSE(b.accueil->boutiqueEnOuverture);
    EXPECT_EQ(b.accueil->minuterieOuverture, nullptr);
    EXPECT_EQ(Preferences::lire("derniereBoutique"), std::nullopt);
    EXPECT_EQ(b.journal(), QStringList{"compte /api/login"});
}

TEST_F(Envoi, supprimePendantLaRequete)
{
    b.page.retenirCompte = true;
    auto s = reussir();
    // Here the home is deleted, not just disposed, while its request is pending; the late reply
    // must still finish the task without error or further host calls.
    b.accueil.reset();
    b.hote.liberer(0, reponseServeur(200, true, "Ama"));
    b.aller(60000);
    ASSERT_TRUE(s.fini());
    EXPECT_FALSE(s.enErreur());
    EXPECT_EQ(b.journal(), QStringList{"compte /api/login"});
}

TEST_F(Envoi, supprimePendantLOuvertureDeLaBoutique)
{
    // Holds every script call, not only the account request, so the test can stop between the
    // server's reply and the end of the shop opening.
    b.hote.retenir("executer");
    b.page.reponseCompte = reponseServeur(200, true, "Ama");
    auto s = suivre(b.accueil->envoyerCompte(false, formulaire("Ama")));
    b.horloge.executerEnAttente();
    ASSERT_EQ(b.hote.retenues(), 1);
    // Releasing the account reply lets the submission go on to the theme and shop scripts, which
    // are held in turn.
    b.hote.liberer(0, b.page.reponseCompte);
    b.horloge.executerEnAttente();
    ASSERT_EQ(b.journal(), QStringList({"compte /api/login", "retenir derniereBoutique=Ama", "theme light", "boutique"}));
    ASSERT_FALSE(s.fini()); // waiting for the open-shop script
    b.accueil.reset();
    // The held scripts answer after the home is gone, and the suspended submission must still run
    // to its end.
    b.hote.libererTout(QStringLiteral("1"));
    b.aller(60000);
    EXPECT_TRUE(s.fini());
}

} // namespace
