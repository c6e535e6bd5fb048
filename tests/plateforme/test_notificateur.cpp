/*
 * Checks that listeners are called in the order they were added and that removal takes effect even
 * in the middle of a notification.
 */
#include "plateforme/notificateur.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Modele : plateforme::Notificateur {
    void signaler() { notifierEcouteurs(); }
};
} // namespace

TEST(Notificateur, appelleDansLOrdreEtOublieLesRetires)
{
    Modele m;
    std::vector<int> appels;
    // Captured by reference in the first listener, so it gets its real token below, before the
    // first notification reads it.
    plateforme::Notificateur::Jeton b = 0;
    m.ajouterEcouteur([&] {
        appels.push_back(1);
        m.retirerEcouteur(b); // removed during a notification: not called afterwards
    });
    b = m.ajouterEcouteur([&] { appels.push_back(2); });
    m.ajouterEcouteur([&] { appels.push_back(3); });
    m.signaler();
    EXPECT_EQ(appels, std::vector<int>({1, 3}));
    m.retirerTousLesEcouteurs();
    m.signaler();
    EXPECT_EQ(appels.size(), 2u);
}
