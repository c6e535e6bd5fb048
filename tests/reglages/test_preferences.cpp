/*
 * Checks the preferences kept in static state and mirrored to the host through the channel.
 * Loading asks the host for each key in turn; after that, reads come from memory, and retenir
 * updates memory first, then sends the change to the host. The state is shared by the whole
 * process, so the fixture clears it around each test.
 */
#include "plateforme/horloge_virtuelle.h"
#include "src/preferences.h"
#include "tests/support/hote_factice.h"
#include "tests/support/suivi.h"

#include <gtest/gtest.h>

using korva::Preferences;
using namespace plateforme;
using soutien::HoteFactice;
using soutien::suivre;

namespace {

struct Fixture : ::testing::Test {
    // The order of these three matters: the channel is built on the clock and the fake host on the
    // channel, and they are destroyed in reverse.
    HorlogeVirtuelle horloge;
    Canal canal{"korvalune/fenetre", horloge};
    HoteFactice hote{canal};
    void SetUp() override { Preferences::reinitialiser(); }
    void TearDown() override { Preferences::reinitialiser(); }
    void charger()
    {
        // A failed ASSERT here leaves only this helper; the calling test goes on, though it is
        // marked as failed.
        auto s = suivre(Preferences::charger(canal));
        horloge.avancer(ms(10));
        ASSERT_TRUE(s.fini());
        ASSERT_FALSE(s.enErreur());
    }
};

} // namespace

TEST_F(Fixture, chargeLesDeuxClesLUneApresLAutre)
{
    hote.retenir("preference");
    auto s = suivre(Preferences::charger(canal));
    horloge.avancer(ms(10));
    ASSERT_EQ(hote.appels().size(), 1u); // the second request waits for the first answer
    EXPECT_EQ(hote.appels()[0].argument, QVariant("theme"));
    hote.liberer(0, QStringLiteral("dark"));
    horloge.avancer(ms(10));
    ASSERT_EQ(hote.appels().size(), 2u);
    EXPECT_EQ(hote.appels()[1].argument, QVariant("derniereBoutique"));
    // Releasing the first call took it off the held list, so the second one is now entry 0. A null
    // answer leaves the key without a value.
    hote.liberer(0, QVariant());
    horloge.avancer(ms(10));
    EXPECT_TRUE(s.fini());
    EXPECT_EQ(Preferences::lire("theme"), std::optional<QString>("dark"));
    EXPECT_EQ(Preferences::lire("derniereBoutique"), std::nullopt);
    EXPECT_EQ(Preferences::lire("inconnue"), std::nullopt);
}

TEST_F(Fixture, chargerAbsorbeLesDeuxErreurs)
{
    for (bool absent : {false, true}) {
        // SetUp runs once per test, not per loop turn, so the second error kind needs its own
        // clean state.
        Preferences::reinitialiser();
        if (absent)
            hote.retirer("preference");
        else
            hote.echouer("preference");
        charger();
        EXPECT_EQ(Preferences::lire("theme"), std::nullopt);
        EXPECT_EQ(Preferences::lire("derniereBoutique"), std::nullopt);
    }
}

TEST_F(Fixture, retenirNEnvoieQueLesChangements)
{
    charger();
    // Drops the calls recorded while loading, so that the list below holds only what retenir sent.
    hote.oublier();
    suivre(Preferences::retenir("theme", "dark"));
    // Same value as the one just stored, so nothing is sent: three calls to retenir give two
    // messages.
    suivre(Preferences::retenir("theme", "dark"));
    EXPECT_EQ(Preferences::lire("theme"), std::optional<QString>("dark")); // stored before any wait
    suivre(Preferences::retenir("derniereBoutique", "")); // loaded without value: "" is a change
    horloge.avancer(ms(10));
    ASSERT_EQ(hote.methodes(), QStringList({"retenir", "retenir"}));
    EXPECT_EQ(hote.appels()[0].argument, QVariant(QVariantMap{{"cle", "theme"}, {"valeur", "dark"}}));
    EXPECT_EQ(hote.appels()[1].argument, QVariant(QVariantMap{{"cle", "derniereBoutique"}, {"valeur", ""}}));
}

TEST_F(Fixture, retenirAbsorbeUnEchecMaisPasUnGestionnaireAbsent)
{
    charger();
    hote.echouer("retenir");
    auto echec = suivre(Preferences::retenir("theme", "light"));
    horloge.avancer(ms(10));
    EXPECT_TRUE(echec.fini());
    EXPECT_FALSE(echec.enErreur());
    EXPECT_EQ(Preferences::lire("theme"), std::optional<QString>("light"));
    // A missing handler, unlike a failing one, reaches the caller as an error; in both cases the
    // new value is already in memory.
    hote.retirer("retenir");
    auto absent = suivre(Preferences::retenir("theme", "dark"));
    horloge.avancer(ms(10));
    EXPECT_TRUE(absent.erreurDe<ErreurSansGestionnaire>());
    EXPECT_EQ(Preferences::lire("theme"), std::optional<QString>("dark"));
}
