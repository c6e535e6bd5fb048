// The page model's life: construction, host events, failure, give-up, reload and disposal.
#include "tests/site/banc.h"

#include "src/marque.h"

#include <gtest/gtest.h>

using namespace essai;
using plateforme::ErreurAppel;
using plateforme::ErreurSansGestionnaire;
using soutien::suivre;

// Exercises the page model against a fake host and a virtual clock, so time moves only when a test
// moves it and messages travel when the clock runs its pending work. A typical test brings the
// model to a state through host events or direct calls, copies its fields into an Instantane,
// edits the copy into the expected result and compares the whole, so an unplanned change fails
// too. Held host calls let replies arrive late: after a page load, after dispose() or after the
// model is destroyed. Clock dates are in microseconds: 700 ms reads 700'000.
TEST(Construction, demarreSansNotifierEtSondeToutesLes1200ms)
{
    // Built by hand because Banc's constructor already runs the pending work, and the checks below
    // need the state before "demarrer" reaches the host.
    plateforme::HorlogeVirtuelle horloge;
    plateforme::Canal canal(QStringLiteral("korvalune/fenetre"), horloge);
    HoteFactice hote(canal);
    SiteWindows site(canal);
    int notifications = 0;
    site.ajouterEcouteur([&] { ++notifications; });

    EXPECT_EQ(Instantane::de(site), Instantane{});
    ASSERT_TRUE(site.sondage);
    EXPECT_TRUE(site.sondage->active());
    EXPECT_TRUE(hote.appels().empty()); // sent, not awaited: it reaches the host on a later turn

    horloge.executerEnAttente();
    ASSERT_EQ(hote.methodes(), QStringList({"demarrer"}));
    QVariantMap attendu;
    attendu.insert("adresse", korva::adresseDepart);
    attendu.insert("agent", "KorvaLuneApp/1.2.2");
    EXPECT_EQ(hote.appels()[0].argument, QVariant(attendu));

    // One microsecond short of the period, then the last one: the first probe leaves at 1200 ms
    // exactly, not at construction.
    horloge.avancer(plateforme::ms(1200) - 1);
    EXPECT_TRUE(hote.appelsDe("executer").empty());
    horloge.avancer(1);
    ASSERT_EQ(hote.appelsDe("executer").size(), 1u);
    EXPECT_EQ(hote.appelsDe("executer")[0].argument, QVariant(Site::scriptSonde));
    // Four more periods on top of the first give 1 + 4 = 5 probes, so the timer repeats. None of
    // them notifies, since the host has no scripted answer to "executer".
    horloge.avancerMs(1200 * 4);
    EXPECT_EQ(hote.appelsDe("executer").size(), 5u);
    EXPECT_EQ(notifications, 0);
}

// The host raises its event from inside its own "demarrer" handler. The model must already be
// listening on the channel by then, or the report would go unheard and composantManquant would
// stay false.
TEST(Construction, leGestionnaireEstEnPlaceQuandDemarrerArrive)
{
    plateforme::HorlogeVirtuelle horloge;
    plateforme::Canal canal(QStringLiteral("korvalune/fenetre"), horloge);
    HoteFactice hote(canal);
    // A host that reports at once, while handling "demarrer".
    hote.scripter("demarrer", [&hote](const QVariant &) {
        hote.signaler("composantAbsent");
        return Reponse::rien();
    });
    SiteWindows site(canal);
    horloge.executerEnAttente();
    EXPECT_TRUE(site.composantManquant);
}

// One "etat" call (or another method) from the host: reply, notifications, fields.
struct CasEvenement {
    const char *nom;
    QString methode;
    QVariant argument;
    // True when the host must get an error back instead of an empty reply.
    bool erreur;
    int notifications;
    // Turns the snapshot taken before the call into the expected one; left empty when no field may
    // change.
    std::function<void(Instantane &)> change;
};

// Takes a QVariant rather than a text so that a case can pass a wrong type, such as 7.
QVariantMap evenement(const QVariant &valeur)
{
    QVariantMap m;
    m.insert("evenement", valeur);
    return m;
}

// Two rules show in the table. A call to "etat" with a map, or with an absent or null argument,
// notifies once even when the event is unknown and no field changes; "horsLigne" adds a second
// notification for the failure itself. Text, list or number arguments come back as errors with no
// notification, and other method names are ignored without an error.
TEST(Evenements, chaqueAppelDeLHote)
{
    const std::vector<CasEvenement> cas = {
        {"pret", "etat", evenement("pret"), false, 1, [](Instantane &i) { i.pagePrete = true; }},
        {"horsLigne notifie deux fois", "etat", evenement("horsLigne"), false, 2,
         [](Instantane &i) {
             i.enEchec = i.reseauAbsent = true;
             i.generation = 1;
             i.dateEchec = 5000;
         }},
        {"composantAbsent", "etat", evenement("composantAbsent"), false, 1,
         [](Instantane &i) { i.composantManquant = true; }},
        {"evenement inconnu", "etat", evenement("ailleurs"), false, 1, {}},
        {"casse differente", "etat", evenement("Pret"), false, 1, {}},
        {"evenement qui n'est pas un texte", "etat", evenement(7), false, 1, {}},
        {"table sans evenement", "etat", QVariantMap{}, false, 1, {}},
        {"argument absent", "etat", QVariant(), false, 1, {}},
        {"argument nul", "etat", QVariant::fromValue(nullptr), false, 1, {}},
        {"autre methode", "etats", evenement("horsLigne"), false, 0, {}},
        {"methode vide", "", evenement("pret"), false, 0, {}},
        {"argument texte", "etat", QStringLiteral("pret"), true, 0, {}},
        {"argument liste", "etat", QVariantList{evenement("pret")}, true, 0, {}},
        {"argument nombre", "etat", 3, true, 0, {}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Banc banc;
        // Puts the clock at exactly 5000 µs, the dateEchec that the "horsLigne" case expects. That
        // is 5 ms, well before the first 1200 ms tick, so no timed probe interferes.
        banc.horloge.avancer(5000 - banc.horloge.maintenant());
        Instantane attendu = banc.etat();
        if (c.change)
            c.change(attendu);
        auto reponse = suivre(banc.hote.appelerProgramme(c.methode, c.argument));
        banc.horloge.executerEnAttente();
        ASSERT_TRUE(reponse.fini());
        EXPECT_EQ(reponse.enErreur(), c.erreur);
        if (!c.erreur) {
            EXPECT_FALSE(reponse.valeur().isValid()); // replies nothing
        }
        EXPECT_EQ(banc.notifications, c.notifications);
        EXPECT_EQ(banc.etat(), attendu);
    }
}

// The helper runs pending work without advancing the clock, so the single probe seen at time 0
// comes from the event and not from the timer.
TEST(Evenements, pretLanceUneSondeSansAttendre)
{
    Banc banc;
    banc.evenement("pret");
    EXPECT_EQ(banc.sondes(), 1);
    EXPECT_EQ(banc.horloge.maintenant(), 0);
}

TEST(Evenements, pretApresUnEchecGardeLesTracesDeLEchec)
{
    Banc banc;
    banc.sonder(Sonde{.phase = R"("boutique")", .haut = "[1,2,3]"});
    banc.tic();
    // No "pret" was sent yet: a usable probe answer is enough to mark the page ready.
    ASSERT_TRUE(banc.site->pagePrete);
    banc.evenement("horsLigne");
    Instantane attendu = banc.etat();
    banc.sonder(QVariant()); // the probe "pret" starts finds nothing
    banc.evenement("pret");
    attendu.pagePrete = true;
    attendu.enEchec = false;
    EXPECT_EQ(banc.etat(), attendu); // reseauAbsent, dateEchec, phase and colours stay
    EXPECT_TRUE(banc.site->reseauAbsent);
    EXPECT_EQ(banc.site->phase, PhaseSite::boutique);
}

// Giving up counts only while a page is loading, at the start or during a reload. It then sets
// enEchec, clears reseauAbsent and rechargement, adds one to generation and notifies once. After a
// load, a failure or an earlier give-up it must change nothing.
TEST(EchecEtAbandon, abandonnerNAgitQuePendantUnChargement)
{
    struct Cas {
        const char *nom;
        std::function<void(Banc &)> avant;
        bool agit;
    };
    const std::vector<Cas> cas = {
        {"chargement initial", [](Banc &) {}, true},
        {"deja abandonne", [](Banc &b) { b.site->abandonner(); }, false},
        {"page chargee", [](Banc &b) { b.evenement("pret"); }, false},
        {"echec reseau", [](Banc &b) { b.evenement("horsLigne"); }, false},
        {"rechargement", [](Banc &b) {
             // A failure followed by a reload is loading again: recharger() clears enEchec and
             // sets rechargement inside the call, so no clock turn is needed here.
             b.evenement("horsLigne");
             b.site->recharger();
         }, true},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Banc banc;
        banc.horloge.avancerMs(300);
        c.avant(banc);
        Instantane attendu = banc.etat();
        // The set-up may have notified already, so only the difference is checked.
        const int avant = banc.notifications;
        if (c.agit) {
            attendu.enEchec = true;
            attendu.reseauAbsent = false;
            attendu.rechargement = false;
            ++attendu.generation;
        }
        banc.site->abandonner();
        EXPECT_EQ(banc.etat(), attendu); // dateEchec untouched either way
        EXPECT_EQ(banc.notifications - avant, c.agit ? 1 : 0);
    }
}

// Unlike abandonner(), this has no condition on the state: it acts on a loaded page and again on a
// page that has already failed. Each call raises generation, moves dateEchec to the current time
// and notifies once.
TEST(EchecEtAbandon, chargementEchoueAgitToujours)
{
    Banc banc;
    banc.evenement("pret");
    banc.horloge.avancerMs(700);
    banc.notifications = 0;
    banc.site->chargementEchoue();
    Instantane attendu = banc.etat();
    EXPECT_FALSE(attendu.pagePrete);
    EXPECT_TRUE(attendu.enEchec && attendu.reseauAbsent);
    EXPECT_EQ(attendu.generation, 1);
    EXPECT_EQ(attendu.dateEchec, std::optional<qint64>(700'000));
    banc.horloge.avancerMs(100);
    banc.site->chargementEchoue();
    EXPECT_EQ(banc.site->generation, 2);
    EXPECT_EQ(banc.site->dateEchec, std::optional<qint64>(800'000));
    EXPECT_EQ(banc.notifications, 2);
}

TEST(Rechargement, notifieAvantLAppelPuisAttendLaReponse)
{
    Banc banc;
    banc.evenement("horsLigne");
    // Holding the call keeps the host's reply back until liberer(), which makes the waiting
    // visible.
    banc.hote.retenir("recharger");
    Instantane attendu = banc.etat();
    attendu.enEchec = attendu.reseauAbsent = false;
    attendu.rechargement = true;
    banc.notifications = 0;
    std::vector<std::size_t> appelsAuMomentDeNotifier;
    // Records how many "recharger" calls the host had received when the listener ran; the expected
    // 0 proves that the notification comes first.
    banc.site->ajouterEcouteur([&] { appelsAuMomentDeNotifier.push_back(banc.hote.appelsDe("recharger").size()); });

    auto tache = suivre(banc.site->recharger());
    EXPECT_EQ(banc.notifications, 1);
    EXPECT_EQ(appelsAuMomentDeNotifier, std::vector<std::size_t>({0}));
    EXPECT_EQ(banc.etat(), attendu); // pagePrete, generation and dateEchec untouched
    // Thirty virtual seconds without a reply leave the task pending: the reload has no time limit
    // of its own.
    banc.horloge.avancer(plateforme::secondes(30));
    ASSERT_EQ(banc.hote.appelsDe("recharger").size(), 1u);
    EXPECT_FALSE(banc.hote.appelsDe("recharger")[0].argument.isValid());
    EXPECT_FALSE(tache.fini());
    banc.hote.liberer(0, QVariant());
    banc.horloge.executerEnAttente();
    EXPECT_TRUE(tache.fini());
    EXPECT_FALSE(tache.enErreur());
    // The host's reply ends the task but not the reload. rechargement stays set and nothing more
    // is notified, because the reply only says that the call was handled.
    EXPECT_TRUE(banc.site->rechargement);
    EXPECT_EQ(banc.notifications, 1);
}

// Both flags can be true at once, so rechargement must not be read as "no page".
TEST(Rechargement, surUnePageChargeeGardePagePrete)
{
    Banc banc;
    banc.evenement("pret");
    banc.site->recharger();
    EXPECT_TRUE(banc.site->pagePrete);
    EXPECT_TRUE(banc.site->rechargement);
}

// Without this, a failed "recharger" left the model reloading for good: no button, no retry.
TEST(Rechargement, unAppelEchoueFinitCommeUnEchecReseau)
{
    Banc banc;
    // The give-up already brings generation to 1 and leaves dateEchec empty, which is why the
    // failed reload below ends at 2 with a date of 400 ms.
    banc.site->abandonner();
    banc.hote.echouer("recharger");
    banc.horloge.avancerMs(400);
    banc.notifications = 0;
    auto tache = suivre(banc.site->recharger());
    banc.horloge.executerEnAttente();
    ASSERT_TRUE(tache.fini());
    EXPECT_FALSE(tache.enErreur());
    EXPECT_FALSE(banc.site->rechargement);
    EXPECT_TRUE(banc.site->enEchec);
    EXPECT_TRUE(banc.site->reseauAbsent);
    EXPECT_FALSE(banc.site->pagePrete);
    EXPECT_EQ(banc.site->generation, 2);
    EXPECT_EQ(banc.site->dateEchec, std::optional<qint64>(400'000));
    // One notification for the start of the reload and one for its failure.
    EXPECT_EQ(banc.notifications, 2);
}

// A missing handler is not treated like a failed call: the error reaches the caller, the state
// stays as the start of the reload left it, and only that start notifies.
TEST(Rechargement, sansGestionnaireLErreurRemonte)
{
    Banc banc;
    banc.site->abandonner();
    banc.hote.retirer("recharger");
    banc.notifications = 0;
    auto tache = suivre(banc.site->recharger());
    banc.horloge.executerEnAttente();
    ASSERT_TRUE(tache.fini());
    EXPECT_TRUE(tache.erreurDe<ErreurSansGestionnaire>());
    EXPECT_TRUE(banc.site->rechargement);
    EXPECT_FALSE(banc.site->enEchec);
    EXPECT_EQ(banc.notifications, 1);
}

// The reload's reply is held while "pret" arrives, then comes back as a failure. The snapshot is
// taken after "pret", so the late failure may not change a single field.
TEST(Rechargement, unEchecTardifNeDefaitPasUnePageArriveeEntreTemps)
{
    Banc banc;
    banc.site->abandonner();
    banc.hote.retenir("recharger");
    auto tache = suivre(banc.site->recharger());
    banc.horloge.executerEnAttente();
    banc.evenement("pret");
    const Instantane attendu = banc.etat();
    banc.hote.libererEnEchec(0);
    banc.horloge.executerEnAttente();
    EXPECT_TRUE(tache.fini());
    EXPECT_EQ(banc.etat(), attendu);
    EXPECT_TRUE(banc.site->pagePrete);
}

TEST(Fin, disposeArreteToutEtRetireLeGestionnaire)
{
    Banc banc;
    banc.site->dispose();
    EXPECT_TRUE(banc.site->ferme);
    // Accepts either a released timer or one that is still there but stopped.
    EXPECT_FALSE(banc.site->sondage && banc.site->sondage->active());
    EXPECT_FALSE(banc.site->aDesEcouteurs());
    // Ten seconds would hold eight periods of 1200 ms, so a timer left running would show up as
    // probes.
    banc.horloge.avancer(plateforme::secondes(10));
    EXPECT_EQ(banc.sondes(), 0);

    const Instantane avant = banc.etat();
    // Goes through the host directly, not through the bench's helper, to get the reply: the error
    // proves that the model's handler left the channel.
    auto reponse = suivre(banc.hote.evenement("horsLigne"));
    banc.horloge.executerEnAttente();
    EXPECT_TRUE(reponse.erreurDe<ErreurSansGestionnaire>());
    EXPECT_EQ(banc.etat(), avant);

    int tard = 0;
    // A listener added after dispose() is not called, even when signaler() is invoked directly.
    banc.site->ajouterEcouteur([&] { ++tard; });
    banc.site->signaler();
    banc.site->abandonner();
    EXPECT_EQ(tard, 0);
    banc.site->dispose(); // twice is harmless
    EXPECT_EQ(banc.notifications, 0);
}

// A probe still out when the model ends; the model may be freed right after dispose().
TEST(Fin, uneSondeEnCoursNeToucheRienApresDispose)
{
    for (const bool detruire : {false, true}) {
        SCOPED_TRACE(detruire ? "modele detruit" : "modele garde");
        Banc banc;
        banc.hote.retenir("executer");
        banc.tic();
        ASSERT_EQ(banc.hote.retenues(), 1);
        const Instantane avant = banc.etat();
        banc.site->dispose();
        // In this pass the reply arrives when the model no longer exists, so its continuation must
        // not touch the freed object.
        if (detruire)
            banc.site.reset();
        // An answer that would change phase and the top colour if it were still applied.
        banc.hote.liberer(0, Sonde{.phase = R"("boutique")", .haut = "[1,2,3]"}.json());
        banc.horloge.executerEnAttente();
        banc.horloge.avancer(plateforme::secondes(5));
        EXPECT_EQ(banc.notifications, 0);
        if (!detruire) {
            Instantane attendu = avant;
            attendu.ferme = true;
            EXPECT_EQ(banc.etat(), attendu);
        }
    }
}

// Same demands as after dispose(), but the destructor has to meet them alone, with a probe, a
// reload and an event all pending.
TEST(Fin, detruitSansDisposePendantQueToutEstEnRoute)
{
    Banc banc;
    banc.hote.retenir("executer");
    banc.hote.retenir("recharger");
    banc.tic();
    banc.site->abandonner();
    banc.site->recharger();
    // Lets "recharger" reach the host, so that both it and the probe are held when the model goes.
    banc.horloge.executerEnAttente();
    banc.hote.signaler("horsLigne"); // on its way when the model goes
    banc.site.reset();
    banc.hote.libererTout(Sonde{}.json());
    banc.horloge.avancer(plateforme::secondes(5));
    auto tard = suivre(banc.hote.evenement("pret"));
    banc.horloge.executerEnAttente();
    EXPECT_TRUE(tard.erreurDe<ErreurSansGestionnaire>());
}

// The listener frees the model in the middle of a notification. Whatever the event handling still
// has to do afterwards, such as the second notification of "horsLigne" or the probe of "pret",
// must first notice that the model is gone.
TEST(Fin, unEcouteurPeutDetruireLeModele)
{
    for (const char *nom : {"horsLigne", "pret", "composantAbsent"}) {
        SCOPED_TRACE(nom);
        Banc banc;
        banc.site->ajouterEcouteur([&banc] { banc.site.reset(); });
        banc.evenement(nom);
        EXPECT_FALSE(banc.site);
        // Long enough for two timer periods, in case a tick survived the model.
        banc.horloge.avancer(plateforme::secondes(3));
    }
}

TEST(Fin, unRechargementEchoueApresDisposeNeToucheRien)
{
    for (const bool detruire : {false, true}) {
        SCOPED_TRACE(detruire ? "modele detruit" : "modele garde");
        Banc banc;
        banc.site->abandonner();
        banc.hote.retenir("recharger");
        auto tache = suivre(banc.site->recharger());
        banc.horloge.executerEnAttente();
        banc.site->dispose();
        const Instantane avant = banc.etat();
        if (detruire)
            banc.site.reset();
        banc.hote.libererEnEchec(0);
        banc.horloge.executerEnAttente();
        // The task finishes even when its model is gone, so a caller waiting on it is not left
        // hanging.
        EXPECT_TRUE(tache.fini());
        if (!detruire) {
            EXPECT_EQ(banc.etat(), avant);
        }
    }
}

TEST(VersLHote, afficherCouleurEtLienPartentSansAttendre)
{
    Banc banc;
    // Drops "demarrer" from the log so that the indexes below start at the first call made here.
    banc.hote.oublier();
    banc.site->montrerSite(true);
    banc.site->montrerSite(false);
    banc.site->couleurFenetre(0xFF081226);
    banc.site->couleurFenetre(0xFFFFFFFF);
    banc.site->ouvrirDehors("https://exemple.test/aide?x=1");
    banc.horloge.executerEnAttente();
    const auto &appels = banc.hote.appels();
    ASSERT_EQ(banc.hote.methodes(),
              QStringList({"afficherSite", "afficherSite", "couleurTitre", "couleurTitre", "ouvrirDehors"}));
    EXPECT_EQ(appels[0].argument, QVariant(true));
    EXPECT_EQ(appels[1].argument, QVariant(false));
    // The colour travels as a 64-bit integer: 0xFF081226 is 4278719014, above the 32-bit signed
    // maximum of 2147483647.
    EXPECT_EQ(appels[2].argument.typeId(), QMetaType::LongLong);
    EXPECT_EQ(appels[2].argument.toLongLong(), 4278719014LL);
    EXPECT_EQ(appels[3].argument.toLongLong(), 4294967295LL); // unsigned, never -1
    EXPECT_EQ(appels[4].argument, QVariant(QStringLiteral("https://exemple.test/aide?x=1")));
}

// These calls have no caller waiting, so a missing handler is swallowed like a failed call,
// whereas recharger() passes it on.
TEST(VersLHote, leursEchecsPassentInapercus)
{
    Banc banc;
    banc.hote.echouer("afficherSite");
    banc.hote.retirer("couleurTitre");
    banc.hote.echouer("ouvrirDehors");
    banc.site->montrerSite(true);
    banc.site->couleurFenetre(0xFF000000);
    banc.site->ouvrirDehors("https://exemple.test");
    banc.horloge.executerEnAttente();
    EXPECT_EQ(banc.etat(), Instantane{});
    EXPECT_EQ(banc.notifications, 0);
}

// The answer is a fixed false, obtained without any message to the host.
TEST(VersLHote, reculerRepondToujoursNon)
{
    Banc banc;
    auto reponse = suivre(banc.site->reculer());
    banc.horloge.executerEnAttente();
    ASSERT_TRUE(reponse.fini());
    EXPECT_FALSE(reponse.valeur());
    EXPECT_EQ(banc.hote.methodes(), QStringList({"demarrer"})); // the page is not asked
}
