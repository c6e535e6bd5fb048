#include "plateforme/horloge_virtuelle.h"

#include <gtest/gtest.h>

#include <vector>

using plateforme::HorlogeVirtuelle;
using plateforme::ms;

TEST(HorlogeVirtuelle, declencheDansLOrdreDuTempsPuisDArmement)
{
    HorlogeVirtuelle h;
    std::vector<int> ordre;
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
    EXPECT_EQ(instants, std::vector<qint64>({ms(100), ms(150)}));
}

TEST(HorlogeVirtuelle, periodiqueAnnulableMemeDepuisSonAction)
{
    HorlogeVirtuelle h;
    int tops = 0;
    std::unique_ptr<plateforme::Minuterie> p;
    p = h.periodique(ms(1200), [&] {
        if (++tops == 3)
            p->annuler();
    });
    h.avancer(ms(10000));
    EXPECT_EQ(tops, 3);
    EXPECT_FALSE(p->active());
}

TEST(HorlogeVirtuelle, detruireLaPoigneeAnnuleMaisPasUnAppelDiffere)
{
    HorlogeVirtuelle h;
    int unique = 0, differe = 0;
    {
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
        p.reset();
    });
    h.avancer(ms(100));
    EXPECT_EQ(tops, 1);
}
