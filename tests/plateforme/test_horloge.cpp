/*
 * Pins down the timing rules of the virtual clock and of the bounds built on it. Time moves in two
 * ways: avancer fires timers as it passes their due times, while dormir jumps ahead without firing
 * and leaves the overdue ones for the next run. Timers live as long as their handle, so the tests
 * keep each handle in a variable even when they never read it.
 */
#include "plateforme/horloge_virtuelle.h"

#include <gtest/gtest.h>

#include <vector>

using plateforme::HorlogeVirtuelle;
using plateforme::ms;

TEST(HorlogeVirtuelle, declencheDansLOrdreDuTempsPuisDArmement)
{
    HorlogeVirtuelle h;
    std::vector<int> ordre;
    // Armed as 20, 10, 20 ms: at 19 ms only the second has fired, and at 20 ms the other two fire
    // in the order they were armed.
    auto b = h.unique(ms(20), [&] { ordre.push_back(2); });
    auto a = h.unique(ms(10), [&] { ordre.push_back(1); });
    auto c = h.unique(ms(20), [&] { ordre.push_back(3); });
    h.avancer(ms(19));
    EXPECT_EQ(ordre, std::vector<int>({1}));
    EXPECT_EQ(h.maintenant(), ms(19));
    h.avancer(ms(1));
    EXPECT_EQ(ordre, std::vector<int>({1, 2, 3}));
}

TEST(HorlogeVirtuelle, uneMinuterieLanceeParUneAutreSeDeclencheDansLeMemeAvancement)
{
    HorlogeVirtuelle h;
    std::vector<qint64> instants;
    std::unique_ptr<plateforme::Minuterie> seconde;
    auto premiere = h.unique(ms(100), [&] {
        instants.push_back(h.maintenant());
        seconde = h.unique(ms(50), [&] { instants.push_back(h.maintenant()); });
    });
    h.avancer(ms(1000));
    // During an action the clock reads the due time, not the end of the advance, so the nested
    // timer falls at 100 + 50 = 150 ms.
    EXPECT_EQ(instants, std::vector<qint64>({ms(100), ms(150)}));
}

TEST(HorlogeVirtuelle, periodiqueAnnulableMemeDepuisSonAction)
{
    HorlogeVirtuelle h;
    int tops = 0;
    std::unique_ptr<plateforme::Minuterie> p;
    // The action reaches its own handle by reference, so p must be declared before and stay alive
    // while the clock runs.
    p = h.periodique(ms(1200), [&] {
        if (++tops == 3)
            p->annuler();
    });
    // Ten seconds hold eight periods of 1200 ms; the cancel inside the third tick must stop the
    // other five.
    h.avancer(ms(10000));
    EXPECT_EQ(tops, 3);
    EXPECT_FALSE(p->active());
}

TEST(HorlogeVirtuelle, detruireLaPoigneeAnnuleMaisPasUnAppelDiffere)
{
    HorlogeVirtuelle h;
    int unique = 0, differe = 0;
    {
        // The handle dies with this block before the 5 ms are up, which cancels the timer;
        // differer gives no handle to lose, so its call still fires.
        auto m = h.unique(ms(5), [&] { ++unique; });
        h.differer(ms(5), [&] { ++differe; });
    }
    h.avancer(ms(10));
    EXPECT_EQ(unique, 0);
    EXPECT_EQ(differe, 1);
}

TEST(HorlogeVirtuelle, uneActionPeutDetruireSaPropreMinuterie)
{
    HorlogeVirtuelle h;
    int tops = 0;
    std::unique_ptr<plateforme::Minuterie> p = h.periodique(ms(10), [&] {
        ++tops;
        // Destroys the timer while its action is running, so the clock must not touch it again
        // once the action returns.
        p.reset();
    });
    h.avancer(ms(100));
    EXPECT_EQ(tops, 1);
}

// A stopped process: nothing fires while it sleeps; on waking, what is overdue fires once, late,
// and a periodic timer goes on from the wake without a backlog of ticks.
TEST(HorlogeVirtuelle, unSommeilDeclencheLeRetardUneFoisEnRetard)
{
    HorlogeVirtuelle h;
    std::vector<qint64> uniques, periodiques;
    auto u = h.unique(ms(500), [&] { uniques.push_back(h.maintenant()); });
    auto p = h.periodique(ms(1200), [&] { periodiques.push_back(h.maintenant()); });
    // Ten minutes cover 500 periods of 1200 ms, yet a single tick comes at the wake and the next
    // one a full period later.
    h.dormir(plateforme::secondes(600));
    EXPECT_TRUE(uniques.empty());
    h.executerEnAttente();
    EXPECT_EQ(uniques, std::vector<qint64>({plateforme::secondes(600)}));
    EXPECT_EQ(periodiques, std::vector<qint64>({plateforme::secondes(600)}));
    h.avancer(ms(1200));
    EXPECT_EQ(periodiques, std::vector<qint64>({plateforme::secondes(600), plateforme::secondes(600) + ms(1200)}));
}

// A bound on another party: on time it fires on time; met late by a sleep of this process it
// gives the other party its whole time again from the wake; cancelled, never.
TEST(Borne, UnSommeilRendToutSonTempsALAutre)
{
    struct Cas {
        const char *nom;
        qint64 avantSommeil;
        qint64 sommeil;
        qint64 declencheA; // -1: never
    };
    const qint64 delai = plateforme::secondes(30);
    const qint64 retard = plateforme::retardSommeilUs;
    // Each bound is armed at 0 for 30 s. Waking at delai + retard is still within the margin, so
    // it fires at once; one microsecond later it starts a whole new delay. For the ten-minute
    // sleep, the wake is at 10 + 600 = 610 s and the firing at 640 s.
    const Cas cas[] = {
        {"no sleep", 0, 0, delai},
        {"a sleep inside the bound", ms(1000), plateforme::secondes(20), delai},
        {"met late by the margin", delai - 1, retard + 1, delai + retard},
        {"met later than the margin", delai - 1, retard + 2, delai + retard + 1 + delai},
        {"a sleep of ten minutes", plateforme::secondes(10), plateforme::secondes(600), plateforme::secondes(610) + delai},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        HorlogeVirtuelle h;
        std::vector<qint64> tops;
        auto b = plateforme::borne(h, delai, [&] { tops.push_back(h.maintenant()); });
        h.avancer(c.avantSommeil);
        h.dormir(c.sommeil);
        h.avancer(plateforme::secondes(3600));
        EXPECT_EQ(tops, std::vector<qint64>({c.declencheA}));
        EXPECT_FALSE(b->active());
    }
    HorlogeVirtuelle h;
    int tops = 0;
    auto b = plateforme::borne(h, delai, [&] { ++tops; });
    h.avancer(ms(100));
    EXPECT_TRUE(b->active());
    b->annuler();
    h.avancer(plateforme::secondes(60));
    EXPECT_EQ(tops, 0);
    // Its action may destroy it, as any timer's.
    std::unique_ptr<plateforme::Minuterie> seule = plateforme::borne(h, delai, [&] { ++tops; seule.reset(); });
    // The bound is 70 s overdue at the wake; even if it is given 30 s again, the 60 s advance
    // reaches it, and it must fire just once.
    h.dormir(plateforme::secondes(100));
    h.avancer(plateforme::secondes(60));
    EXPECT_EQ(tops, 1);
}
