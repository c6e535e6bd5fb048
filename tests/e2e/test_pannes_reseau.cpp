// Fault drills on the network side, with the real program: what the user sees and what is kept.
#include "tests/e2e/banc.h"
#include "tests/support/impression.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

namespace e2e {
namespace {

void pause(int ms) { QThread::msleep(ulong(ms)); }

const QString messageSansReponse = QStringLiteral("erreur-compte Connexion au serveur impossible. Vérifiez internet puis réessayez.");

QJsonObject fautes(const char *nom, bool valeur)
{
    QJsonObject o;
    o.insert(QLatin1String(nom), valeur);
    return o;
}

class PannesReseau : public E2E {};

// The service dies while the account screen is shown, and the user submits: the message for no
// usable answer; the typed texts and the chosen country stay; once the service is back, submitting
// the same form again opens the shop.
TEST_F(PannesReseau, LeServiceMeurtSousLEcranDeCompte)
{
    Service service;
    Programme programme(dossiers, service.adresse());
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.trouverFenetre());
    const QString code = codeUnique();
    const Inscription formulaire{nomDeBoutique("Epicerie Diallo"), QStringLiteral("0708091011"), code, true};

    service.tuer();
    ASSERT_TRUE(remplirInscription(programme, formulaire));
    ASSERT_EQ(programme.attendreParmi({QStringLiteral("erreur-compte"), QStringLiteral("ecran ouvertureBoutique")}),
              QStringLiteral("erreur-compte"))
        << programme.resume().toStdString();
    EXPECT_EQ(programme.trace().at(programme.lu() - 1), messageSansReponse);
    pause(900);
    programme.capture(QStringLiteral("compte-serveur-tombe-clair"));

    ASSERT_TRUE(service.redemarrer());
    ASSERT_TRUE(renvoyerInscription(programme));
    ASSERT_EQ(programme.attendreParmi({QStringLiteral("ecran boutique"), QStringLiteral("erreur-compte")}),
              QStringLiteral("ecran boutique"))
        << programme.resume().toStdString();
    // The second submission sends the texts and country typed before the failure.
    verifierInscriptionRecue(service, formulaire);
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
    verifierSecret(code, {&programme});
}

// The service takes connections and never answers: the opening gives up at 25 s with the offline
// notice in its slow-page form; its retry button reloads, and the account screen comes once the
// service answers again.
TEST_F(PannesReseau, LeServiceNeRepondJamaisAuDemarrage)
{
    Service service({QStringLiteral("--muet")});
    QElapsedTimer depuisLeDebut;
    depuisLeDebut.start();
    Programme programme(dossiers, service.adresse());
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran horsLigne"))) << programme.resume().toStdString();
    // Not an earlier screen of another kind, and not an early give-up: the bound is 25 s.
    EXPECT_EQ(programme.trace().mid(0, programme.lu()),
              (QStringList{QStringLiteral("ecran ouverture"), QStringLiteral("ecran horsLigne")}));
    EXPECT_GE(depuisLeDebut.elapsed(), 24'000);
    ASSERT_TRUE(programme.trouverFenetre());
    pause(600);
    programme.capture(QStringLiteral("horsligne-page-lente-clair"));

    // The only control of the notice is its button: Tab reaches it, Space presses it.
    ASSERT_TRUE(programme.touches({QStringLiteral("Tab"), QStringLiteral("space")}));
    pause(600);
    programme.capture(QStringLiteral("horsligne-nouvel-essai-clair"));
    ASSERT_TRUE(service.fautes(fautes("muet", false)));
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
}

// The service takes the account request and never answers (a reply lost on a mobile network): the
// host gives the page up after 30 s, the form shows the message for no usable answer and is usable
// again, and the late answer, once the service lets it go, changes nothing on screen.
TEST_F(PannesReseau, LaDemandeDeCompteSansReponse)
{
    Service service;
    Programme programme(dossiers, service.adresse());
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.trouverFenetre());
    ASSERT_TRUE(service.fautes(fautes("muetCompte", true)));
    const QString code = codeUnique();
    const Inscription formulaire{nomDeBoutique("Quincaillerie Kone"), QStringLiteral("0711121314"), code, true};

    QElapsedTimer depuisLEnvoi;
    ASSERT_TRUE(remplirInscription(programme, formulaire));
    depuisLEnvoi.start();
    pause(2000);
    programme.capture(QStringLiteral("compte-demande-en-suspens-clair"));
    ASSERT_EQ(programme.attendreParmi({QStringLiteral("erreur-compte"), QStringLiteral("ecran ouvertureBoutique")}),
              QStringLiteral("erreur-compte"))
        << programme.resume().toStdString();
    EXPECT_EQ(programme.trace().at(programme.lu() - 1), messageSansReponse);
    EXPECT_GE(depuisLEnvoi.elapsed(), 25'000) << "the request was given up before its 30 s";
    const auto requete = service.derniereRequete();
    ASSERT_TRUE(requete.has_value()) << "the request reached the service";
    EXPECT_EQ(requete->value(QStringLiteral("chemin")).toString(), QStringLiteral("/api/signup"));
    pause(900);
    programme.capture(QStringLiteral("compte-sans-reponse-clair"));

    // The held request goes through now: the shop is made on the service's side, but its answer
    // has no page left to reach. Nothing changes on screen.
    const qsizetype avant = programme.trace().size();
    ASSERT_TRUE(service.fautes(fautes("muetCompte", false)));
    pause(4000);
    EXPECT_EQ(programme.trace().mid(avant), QStringList()) << "the late answer was not dropped";
    // The late request's slow code derivation may still run on a busy machine: the shop exists
    // only once it is done.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto etat = service.etat();
        return etat && etat->value(QStringLiteral("enCours")).toInt() == 0;
    }, 30000));

    // The form works again: the same sign-up now meets the shop made by the late request, and the
    // user logs in from the other tab with the texts still in place.
    ASSERT_TRUE(renvoyerInscription(programme));
    ASSERT_TRUE(programme.attendre(QStringLiteral("erreur-compte"))) << programme.resume().toStdString();
    EXPECT_EQ(programme.trace().at(programme.lu() - 1),
              QStringLiteral("erreur-compte Une boutique porte déjà ce nom. Connectez-vous ou choisissez un autre nom."));
    // The two tabs are one stop, as radio buttons: Right selects the log-in tab. Then the name,
    // and Enter twice to the code and to the submission.
    ASSERT_GE(tabulerJusquAuTheme(programme), 0);
    ASSERT_TRUE(programme.touches({QStringLiteral("Tab"), QStringLiteral("Right"), QStringLiteral("Tab"),
                                   QStringLiteral("Return"), QStringLiteral("Return")}));
    ASSERT_EQ(programme.attendreParmi({QStringLiteral("ecran boutique"), QStringLiteral("erreur-compte")}),
              QStringLiteral("ecran boutique"))
        << programme.resume().toStdString();
    const auto connexion = service.derniereRequete();
    ASSERT_TRUE(connexion.has_value());
    EXPECT_EQ(connexion->value(QStringLiteral("chemin")).toString(), QStringLiteral("/api/login"));
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
    verifierSecret(code, {&programme});
}

} // namespace
} // namespace e2e
