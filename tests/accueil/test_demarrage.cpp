// The home's start-up timeline, screen decision, update step and disposal, on the virtual clock.
#include "tests/accueil/banc.h"

#include <algorithm>
#include <set>

using namespace banc;
using korva::PhaseSite;

namespace {

struct Action {
    qint64 instantMs;
    std::function<void(Banc &)> faire;
};

// What must hold at one instant, once the clock is there and that instant's actions are done.
struct Controle {
    qint64 instantMs;
    Ecran ecran;
    bool fonduLance;
    bool relance;
    int recharges; // "recharger" requests the host has had so far
};

struct Scenario {
    const char *nom;
    std::vector<Action> actions;
    std::vector<Controle> controles;
    QStringList journal; // everything but the probes, in order, over the whole run
};

void PrintTo(const Scenario &s, std::ostream *flux) { *flux << s.nom; }

Action pret(qint64 instantMs, const char *phase)
{
    return {instantMs, [phase](Banc &b) {
                b.page.phase = QString(phase);
                b.etat("pret");
            }};
}
Action evenement(qint64 instantMs, const char *nom)
{
    return {instantMs, [nom](Banc &b) {
                if (QString(nom) == "horsLigne")
                    b.page.phase.reset();
                b.etat(nom);
            }};
}
Action changerPage(qint64 instantMs, std::function<void(PageFactice &)> changement)
{
    return {instantMs, [changement](Banc &b) { changement(b.page); }};
}

const QStringList debut = {"demarrer", "couleurTitre " + banc::clair};

const Scenario scenarios[] = {
    {"pretA1sEnCompte",
     {pret(1000, "compte")},
     {{1000, Ecran::ouverture, false, false, 0},
      {2999, Ecran::ouverture, false, false, 0},
      {3000, Ecran::ouverture, true, false, 0},
      {3379, Ecran::ouverture, true, false, 0},
      {3380, Ecran::compte, true, false, 0},
      {30000, Ecran::compte, true, false, 0}},
     debut + QStringList{"theme light"}},

    {"pretA2sResteEnChargement",
     {pret(2000, "chargement")},
     {{3000, Ecran::ouverture, false, false, 0},
      {11999, Ecran::ouverture, false, false, 0},
      {12000, Ecran::ouverture, true, false, 0},
      {12379, Ecran::ouverture, true, false, 0},
      {12380, Ecran::boutique, true, false, 0}},
     debut + QStringList{"afficherSite true"}},

    // The 12 s step finds 6 s of readiness; a change at 13.2 s finds 7.2 s; the one at 15.6 s reveals.
    {"pretA6sResteEnChargement",
     {pret(6000, "chargement"), changerPage(13000, [](PageFactice &p) { p.haut = {250, 250, 250}; }),
      changerPage(14500, [](PageFactice &p) { p.bas = {250, 250, 250}; })},
     {{12000, Ecran::ouverture, false, false, 0},
      {13200, Ecran::ouverture, false, false, 0},
      {15599, Ecran::ouverture, false, false, 0},
      {15600, Ecran::ouverture, true, false, 0},
      {15980, Ecran::boutique, true, false, 0}},
     debut + QStringList{"afficherSite true"}},

    {"composantAbsentA05s",
     {evenement(500, "composantAbsent")},
     {{500, Ecran::ouverture, false, false, 0},
      {2999, Ecran::ouverture, false, false, 0},
      {3000, Ecran::ouverture, true, false, 0},
      {3379, Ecran::ouverture, true, false, 0},
      {3380, Ecran::composantAbsent, true, false, 0},
      {40000, Ecran::composantAbsent, true, false, 0}},
     debut},

    // A slow page is given up at 25 s: offline notice, and no automatic retry.
    {"hoteMuet",
     {},
     {{24999, Ecran::ouverture, false, false, 0},
      {25000, Ecran::ouverture, true, false, 0},
      {25379, Ecran::ouverture, true, false, 0},
      {25380, Ecran::horsLigne, true, false, 0},
      {60000, Ecran::horsLigne, true, false, 0}},
     debut},

    // The retry timer starts with the failure; its first tick reloads, and the reload still shows
    // the offline notice; the page ready again stops the timer. Between "pret" and the probe's
    // answer the phase is still unknown, which counts as the shop: the web view shows until the
    // log-in form is seen.
    {"echecReseauA1s",
     {evenement(1000, "horsLigne"), pret(8000, "compte")},
     {{1000, Ecran::ouverture, false, true, 0},
      {3000, Ecran::ouverture, true, true, 0},
      {3380, Ecran::horsLigne, true, true, 0},
      {6999, Ecran::horsLigne, true, true, 0},
      {7000, Ecran::horsLigne, true, true, 1},
      {8000, Ecran::compte, true, false, 1},
      {30000, Ecran::compte, true, false, 1}},
     debut
         + QStringList{"recharger", "afficherSite true", "theme light", "afficherSite false",
                       "couleurTitre " + banc::clair}},

    {"nouvelEchecPendantLeRechargement",
     {evenement(1000, "horsLigne"), evenement(8000, "horsLigne")},
     {{7000, Ecran::horsLigne, true, true, 1},
      {8000, Ecran::horsLigne, true, true, 1},
      {12999, Ecran::horsLigne, true, true, 1},
      {13000, Ecran::horsLigne, true, true, 2},
      {19000, Ecran::horsLigne, true, true, 2}},
     debut + QStringList{"recharger", "recharger"}},
};

class Chronologie : public ::testing::TestWithParam<Scenario> {};

TEST_P(Chronologie, ecranEtHoteAuFilDuTemps)
{
    const Scenario &s = GetParam();
    Banc b;
    b.demarrer();

    std::set<qint64> instants;
    for (const auto &a : s.actions)
        instants.insert(a.instantMs);
    for (const auto &c : s.controles)
        instants.insert(c.instantMs);

    for (qint64 t : instants) {
        b.aller(t);
        for (const auto &a : s.actions)
            if (a.instantMs == t)
                a.faire(b);
        for (const auto &c : s.controles) {
            if (c.instantMs != t)
                continue;
            SCOPED_TRACE(testing::Message() << "at " << t << " ms");
            EXPECT_STREQ(nom(b.accueil->ecran()), nom(c.ecran));
            EXPECT_EQ(b.accueil->fonduLance, c.fonduLance);
            EXPECT_EQ(b.accueil->ouvertureFinie, c.ecran != Ecran::ouverture);
            EXPECT_EQ(b.relance(), c.relance);
            EXPECT_EQ(b.journal().count("recharger"), c.recharges);
        }
    }
    EXPECT_EQ(b.journal(), s.journal);
}

INSTANTIATE_TEST_SUITE_P(Accueil, Chronologie, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<Scenario> &info) { return std::string(info.param.nom); });

TEST(Creation, valeursInitialesPuisDemarrerEtCouleurApresLaPremiereImage)
{
    Banc b;
    b.hote.scripter("preference", [](const QVariant &) { return soutien::HoteFactice::Reponse::rien(); });
    auto chargement = soutien::suivre(korva::Preferences::charger(b.canal));
    b.horloge.executerEnAttente();
    ASSERT_TRUE(chargement.fini());
    b.hote.oublier();

    AccueilState a(b.canal);
    int reconstructions = 0;
    a.reconstruire = [&] { ++reconstructions; };
    EXPECT_TRUE(a.monte());
    ASSERT_NE(a.site, nullptr);
    EXPECT_TRUE(a.site->aDesEcouteurs());
    EXPECT_TRUE(a.clair); // no "theme" preference: light
    EXPECT_EQ(&a.palette(), &korva::paletteClaire);
    EXPECT_FALSE(a.accordFait);
    EXPECT_EQ(a.themePousse, std::nullopt);
    EXPECT_EQ(a.datePousse, std::nullopt);
    EXPECT_FALSE(a.introTerminee);
    EXPECT_FALSE(a.fonduLance);
    EXPECT_FALSE(a.ouvertureFinie);
    EXPECT_FALSE(a.attenteLongue);
    EXPECT_FALSE(a.boutiqueEnOuverture);
    EXPECT_EQ(a.minuterieOuverture, nullptr);
    EXPECT_FALSE(a.siteAffiche);
    EXPECT_EQ(a.couleurEnvoyee, std::nullopt);
    EXPECT_EQ(a.dernierRetour, std::nullopt);
    EXPECT_EQ(a.pretDepuis, std::nullopt);
    ASSERT_EQ(a.minuteries.size(), 4u);
    for (const auto &m : a.minuteries)
        EXPECT_TRUE(m->active());
    EXPECT_EQ(a.relanceAuto, nullptr);
    EXPECT_EQ(a.ecran(), Ecran::ouverture);
    EXPECT_FALSE(a.attenteReseau());
    EXPECT_FALSE(a.phaseConnue());

    b.horloge.executerEnAttente();
    EXPECT_EQ(b.journal(), QStringList{"demarrer"}); // nothing else before the first frame
    a.apresPremiereImage();
    a.apresPremiereImage();
    b.horloge.executerEnAttente();
    EXPECT_EQ(b.journal(), QStringList({"demarrer", "couleurTitre " + banc::clair}));
    EXPECT_EQ(a.couleurEnvoyee, std::optional<QRgb>(korva::paletteClaire.fond));
    EXPECT_EQ(reconstructions, 0);
    a.dispose();
}

TEST(Creation, themeSombreSeulementPourLaValeurExacteDark)
{
    const struct {
        std::optional<QString> preference;
        bool clair;
    } cas[] = {{std::nullopt, true}, {"light", true}, {"dark", false}, {"Dark", true}, {"", true}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.preference.value_or("(absent)").toStdString());
        Banc b;
        b.demarrer(c.preference);
        EXPECT_EQ(b.accueil->clair, c.clair);
        EXPECT_EQ(b.journal(), QStringList({"demarrer", "couleurTitre " + (c.clair ? banc::clair : banc::sombre)}));
    }
}

TEST(Minuteries, introEtAttenteLongueAuxBonsInstantsAvecUneReconstructionChacune)
{
    Banc b;
    b.demarrer();
    b.aller(2999);
    EXPECT_FALSE(b.accueil->introTerminee);
    EXPECT_EQ(b.reconstructions, 0);
    b.aller(3000);
    EXPECT_TRUE(b.accueil->introTerminee);
    EXPECT_EQ(b.reconstructions, 1);
    b.aller(8999);
    EXPECT_FALSE(b.accueil->attenteLongue);
    b.aller(9000);
    EXPECT_TRUE(b.accueil->attenteLongue);
    EXPECT_EQ(b.reconstructions, 2);
    b.aller(12000);
    EXPECT_EQ(b.reconstructions, 3); // the 12 s step, without a change
    // 25 s: the give-up notifies once, hence one update step
    b.aller(25000);
    EXPECT_TRUE(b.accueil->site->enEchec);
    EXPECT_EQ(b.reconstructions, 4);
    for (const auto &m : b.accueil->minuteries)
        EXPECT_FALSE(m->active());
}

TEST(Maj, leChangementPrecedeLaDemandeDeReconstructionEtLaSuiteEstFaiteAvantLImage)
{
    Banc b;
    b.demarrer();
    b.page.phase = "compte";
    b.etat("pret");
    b.aller(2000);
    bool vuDansLeCrochet = false;
    int rappels = 0;
    b.accueil->reconstruire = [&] {
        ++rappels;
        vuDansLeCrochet = b.accueil->introTerminee;
    };
    b.accueil->maj([&] { b.accueil->introTerminee = true; });
    EXPECT_EQ(rappels, 1);
    EXPECT_TRUE(vuDansLeCrochet);
    // the reveal of the same step is set before the widget draws its next frame
    EXPECT_TRUE(b.accueil->fonduLance);
}

TEST(Maj, pretDepuisSuitLaPagePrete)
{
    Banc b;
    b.demarrer();
    b.aller(1500);
    b.page.phase = "chargement";
    b.etat("pret");
    EXPECT_EQ(b.accueil->pretDepuis, std::optional<qint64>(ms(1500)));
    b.aller(4000);
    b.etat("pret"); // already ready: the instant stays the first one
    EXPECT_EQ(b.accueil->pretDepuis, std::optional<qint64>(ms(1500)));
    b.page.phase.reset();
    b.etat("horsLigne");
    EXPECT_EQ(b.accueil->pretDepuis, std::nullopt);
}

// phaseConnue for a ready page still loading: strictly more than 8,000,000 µs of readiness.
TEST(PhaseConnue, borneStricteDeHuitSecondes)
{
    Banc b;
    b.demarrer();
    b.aller(2000);
    b.page.phase = "chargement";
    b.etat("pret");
    ASSERT_EQ(b.accueil->site->phase, PhaseSite::chargement);
    b.horloge.avancer(ms(10000) - b.horloge.maintenant());
    EXPECT_FALSE(b.accueil->phaseConnue());
    b.horloge.avancer(1);
    EXPECT_TRUE(b.accueil->phaseConnue());

    // compte and boutique are known at once, whatever pretDepuis says
    Banc c;
    c.demarrer();
    c.aller(1000);
    c.page.phase = "boutique";
    c.etat("pret");
    EXPECT_TRUE(c.accueil->phaseConnue());
}

TEST(Ecran, ordreDesRegles)
{
    Banc b;
    b.demarrer();
    auto &a = *b.accueil;
    auto &site = *a.site;
    // The fields are the page model's own; they are set here only to walk through the rules.
    a.ouvertureFinie = true;
    EXPECT_EQ(a.ecran(), Ecran::boutique); // phase inconnue
    site.phase = PhaseSite::compte;
    EXPECT_EQ(a.ecran(), Ecran::compte);
    a.boutiqueEnOuverture = true;
    EXPECT_EQ(a.ecran(), Ecran::ouvertureBoutique);
    site.rechargement = true;
    site.pagePrete = true;
    EXPECT_FALSE(a.attenteReseau()); // a reload of a page still shown
    EXPECT_EQ(a.ecran(), Ecran::ouvertureBoutique);
    site.pagePrete = false;
    EXPECT_TRUE(a.attenteReseau());
    EXPECT_EQ(a.ecran(), Ecran::horsLigne);
    site.rechargement = false;
    site.enEchec = true;
    EXPECT_EQ(a.ecran(), Ecran::horsLigne);
    site.composantManquant = true;
    EXPECT_EQ(a.ecran(), Ecran::composantAbsent);
    a.ouvertureFinie = false;
    EXPECT_EQ(a.ecran(), Ecran::ouverture);
}

// Disposed while the overlay fades: every timer stops, the page model is disposed, and the fade's
// delayed step, coming after the home is deleted, does nothing.
TEST(Disposition, pendantLeFonduPuisSuppression)
{
    Banc b;
    b.demarrer();
    b.aller(1000);
    b.etat("horsLigne");
    b.aller(3000);
    ASSERT_TRUE(b.accueil->fonduLance);
    ASSERT_TRUE(b.relance());
    b.aller(3100);
    const int reconstructions = b.reconstructions;
    const auto appels = b.hote.appels().size();

    b.accueil->dispose();
    EXPECT_FALSE(b.accueil->monte());
    for (const auto &m : b.accueil->minuteries)
        EXPECT_FALSE(m->active());
    EXPECT_FALSE(b.relance());
    EXPECT_FALSE(b.accueil->site->aDesEcouteurs());
    EXPECT_TRUE(b.accueil->site->ferme);

    bool change = false;
    b.accueil->maj([&] { change = true; });
    b.accueil->basculerTheme();
    EXPECT_FALSE(change); // not even the change
    EXPECT_EQ(b.reconstructions, reconstructions);

    b.accueil.reset();
    b.aller(60000); // the 380 ms step, the retry ticks and the later timers would all fall here
    EXPECT_EQ(b.hote.appels().size(), appels);
}

TEST(Disposition, suppressionSansDisposeAnnuleToutAussi)
{
    Banc b;
    b.demarrer();
    b.page.phase = "compte";
    b.aller(1000);
    b.etat("pret");
    b.aller(3200);
    ASSERT_TRUE(b.accueil->fonduLance);
    const auto appels = b.hote.appels().size();
    b.accueil.reset();
    b.aller(60000);
    EXPECT_EQ(b.hote.appels().size(), appels);
}

TEST(Disposition, evenementsDeLHoteApresDisposeNeChangentPasLEcran)
{
    Banc b;
    b.demarrer();
    b.aller(3500);
    b.accueil->dispose();
    const int reconstructions = b.reconstructions;
    b.page.phase = "compte";
    b.etat("pret");
    b.aller(10000);
    EXPECT_EQ(b.reconstructions, reconstructions);
    EXPECT_FALSE(b.accueil->fonduLance);
    EXPECT_EQ(b.accueil->pretDepuis, std::nullopt);
}

} // namespace
