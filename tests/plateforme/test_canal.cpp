/*
 * Exercises a named message channel between the program and its host, with a virtual clock in
 * place of the event loop. A call made with appeler, or an event sent by the fake host, moves
 * forward when the clock runs, so each test starts the task, runs the clock and then reads the
 * tracker for a value or a typed error. The fake host has to be told how to behave (answer, fail,
 * be absent, hold back) before the clock delivers the call.
 */
#include "plateforme/canal.h"
#include "plateforme/horloge_virtuelle.h"
#include "tests/support/hote_factice.h"
#include "tests/support/suivi.h"

#include <gtest/gtest.h>

using namespace plateforme;
using soutien::HoteFactice;
using soutien::suivre;

TEST(Canal, laReponseArriveAUnTourSuivantJamaisDansLAppel)
{
    HorlogeVirtuelle h;
    Canal canal("korvalune/fenetre", h);
    HoteFactice hote(canal);
    hote.repondre("preference", QStringLiteral("dark"));
    auto suivi = suivre(canal.appeler("preference", QStringLiteral("theme")));
    EXPECT_FALSE(suivi.fini());
    EXPECT_TRUE(hote.appels().empty()); // the call itself reaches the host on a later turn
    h.executerEnAttente();
    ASSERT_TRUE(suivi.fini());
    EXPECT_EQ(suivi.valeur(), QVariant(QStringLiteral("dark")));
    ASSERT_EQ(hote.appels().size(), 1u);
    EXPECT_EQ(hote.appels()[0].argument, QVariant(QStringLiteral("theme")));
}

TEST(Canal, deuxGenresDErreurDistincts)
{
    HorlogeVirtuelle h;
    Canal canal("korvalune/fenetre", h);
    HoteFactice hote(canal);
    hote.echouer("retenir");
    hote.retirer("preference");
    // A handler that fails and a method without a handler must stay distinguishable by type, so
    // each error is also checked not to match the other one.
    auto echec = suivre(canal.appeler("retenir", QVariantMap{}));
    auto absent = suivre(canal.appeler("preference", "theme"));
    h.executerEnAttente();
    EXPECT_TRUE(echec.erreurDe<ErreurAppel>());
    EXPECT_FALSE(echec.erreurDe<ErreurSansGestionnaire>());
    EXPECT_TRUE(absent.erreurDe<ErreurSansGestionnaire>());
    EXPECT_FALSE(absent.erreurDe<ErreurAppel>());
}

TEST(Canal, gestionnaireDuProgrammeEtReponseRetenue)
{
    HorlogeVirtuelle h;
    Canal canal("korvalune/fenetre", h);
    HoteFactice hote(canal);
    // With no program handler set, the event ends in an error instead of waiting for one.
    auto sansProgramme = suivre(hote.evenement("pret"));
    h.executerEnAttente();
    EXPECT_TRUE(sansProgramme.erreurDe<ErreurSansGestionnaire>());

    QStringList recus;
    canal.definirGestionnaireProgramme([&](QString methode, QVariant argument) -> QCoro::Task<QVariant> {
        recus << methode + ":" + argument.toMap().value("evenement").toString();
        co_return QVariant();
    });
    auto evenement = suivre(hote.evenement("pret"));
    h.executerEnAttente();
    EXPECT_TRUE(evenement.fini());
    EXPECT_EQ(recus, QStringList({"etat:pret"}));

    hote.retenir("executer");
    auto script = suivre(canal.appeler("executer", "1+1"));
    // A held call does not expire: after sixty virtual seconds it is still pending, and it ends
    // once entry 0 is released and the clock runs again.
    h.avancer(secondes(60));
    EXPECT_FALSE(script.fini());
    EXPECT_EQ(hote.retenues(), 1);
    hote.liberer(0, QStringLiteral("2"));
    h.executerEnAttente();
    ASSERT_TRUE(script.fini());
    EXPECT_EQ(script.valeur(), QVariant(QStringLiteral("2")));
}
