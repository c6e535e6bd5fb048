// The user's journey with the real program: the first run and its sign-up, the kept session, the
// log-in screen once the session is gone, the service down at start, the missing web component.
#include "apparence/palette.h"
#include "tests/e2e/banc.h"
#include "tests/support/impression.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <memory>

namespace e2e {
namespace {

using korva::paletteClaire;
using korva::paletteSombre;

void pause(int ms) { QThread::msleep(ulong(ms)); }

// Long enough for the account card's entrance (520 ms) or the theme's icon swap (300 ms).
constexpr int entreeFinieMs = 900;
// Halfway through the opening's 3 s intro, once the window has drawn its first frames.
constexpr int introEnCoursMs = 1500;

// The service's shell: its header band and its body, in the page's own colours for each theme.
struct Coquille {
    QRgb entete;
    QRgb corps;
};
constexpr Coquille coquilleSombre{0xFF0F1D3A, 0xFF081226};

void verifierCoquille(const QImage &image, const Coquille &attendue)
{
    ASSERT_FALSE(image.isNull());
    const QRgb entete = image.pixel(image.width() / 2, 5);
    const QRgb corps = image.pixel(image.width() / 2, image.height() - 80);
    EXPECT_TRUE(proche(entete, attendue.entete, 4)) << "header " << nomCouleur(entete).toStdString();
    EXPECT_TRUE(proche(corps, attendue.corps, 4)) << "body " << nomCouleur(corps).toStdString();
}

class Parcours : public E2E {};

// First run: opening, sign-up mode, the theme switched to dark, a sign-up typed on the keyboard,
// the shop-opening screen, then the shop in the program's theme. A restart opens the shop at once
// (the session was kept). A new service, which knows no session: log-in mode, with the remembered
// name already in its field and the remembered theme.
TEST_F(Parcours, InscriptionPuisSessionGardeePuisConnexion)
{
    Service service;
    ASSERT_TRUE(service.enMarche());
    const QString code = codeUnique();
    const Inscription formulaire{nomDeBoutique("Boutique Awa"), QStringLiteral("0701020304"), code, true};
    std::vector<std::unique_ptr<Programme>> runs;

    // --- First run.
    runs.push_back(std::make_unique<Programme>(dossiers, service.adresse()));
    Programme &premier = *runs.back();
    ASSERT_TRUE(premier.attendre(QStringLiteral("ecran ouverture"))) << premier.resume().toStdString();
    pause(introEnCoursMs);
    premier.capture(QStringLiteral("ouverture-clair"));
    ASSERT_TRUE(premier.attendre(QStringLiteral("ecran compte"))) << premier.resume().toStdString();
    EXPECT_EQ(premier.trace().mid(0, premier.lu()), (QStringList{QStringLiteral("ecran ouverture"), QStringLiteral("ecran compte")}));
    EXPECT_TRUE(premier.attendre(QStringLiteral("mode inscription"), 5000)) << premier.resume().toStdString();
    ASSERT_TRUE(premier.trouverFenetre()) << premier.resume().toStdString();
    pause(entreeFinieMs);
    QImage image = premier.capture(QStringLiteral("compte-inscription-clair"));
    EXPECT_TRUE(proche(couleurDeFond(image), paletteClaire.fond)) << nomCouleur(couleurDeFond(image)).toStdString();

    ASSERT_TRUE(basculerTheme(premier));
    pause(entreeFinieMs);
    image = premier.capture(QStringLiteral("compte-inscription-sombre"));
    EXPECT_TRUE(proche(couleurDeFond(image), paletteSombre.fond)) << nomCouleur(couleurDeFond(image)).toStdString();

    // One round of Tab from the theme toggle back to it stops on each control once, and only on
    // those: the toggle, the tabs (one stop), name, number, country, code, its eye, the submit
    // button and the switch link. Nothing that shows no focus, such as the web view under the screen.
    ASSERT_TRUE(premier.touches({QStringLiteral("Tab")}));
    EXPECT_EQ(1 + tabulerJusquAuTheme(premier), 9) << "Tab stops on something that shows no focus";
    ASSERT_TRUE(remplirInscription(premier, formulaire));
    ASSERT_TRUE(premier.attendre(QStringLiteral("ecran ouvertureBoutique"))) << premier.resume().toStdString();
    pause(450); // past the 380 ms cross-fade from the account screen
    premier.capture(QStringLiteral("ouverture-boutique-sombre"));
    ASSERT_TRUE(premier.attendre(QStringLiteral("ecran boutique"))) << premier.resume().toStdString();
    pause(1500);
    verifierCoquille(premier.capture(QStringLiteral("boutique-sombre")), coquilleSombre);

    // What the service received is exactly what was typed, with the country chosen from the list.
    verifierInscriptionRecue(service, formulaire);

    ASSERT_TRUE(premier.fermer()) << premier.resume().toStdString();
    auto reglages = dossiers.reglages();
    ASSERT_TRUE(reglages.has_value()) << dossiers.octetsReglages().toStdString();
    EXPECT_EQ(reglages->value(QStringLiteral("derniereBoutique")).toString(), formulaire.nom);
    EXPECT_EQ(reglages->value(QStringLiteral("theme")).toString(), QStringLiteral("dark"));

    // --- Second run, same service and folders: the shop opens without a new log-in.
    runs.push_back(std::make_unique<Programme>(dossiers, service.adresse()));
    Programme &second = *runs.back();
    ASSERT_TRUE(second.attendre(QStringLiteral("ecran ouverture"))) << second.resume().toStdString();
    pause(introEnCoursMs);
    second.capture(QStringLiteral("ouverture-sombre"));
    EXPECT_EQ(second.attendreParmi({QStringLiteral("ecran boutique"), QStringLiteral("ecran compte")}),
              QStringLiteral("ecran boutique"))
        << second.resume().toStdString();
    pause(1500);
    verifierCoquille(second.capture(QStringLiteral("boutique-reprise-sombre")), coquilleSombre);
    EXPECT_EQ(service.derniereRequete()->value(QStringLiteral("chemin")).toString(), QStringLiteral("/api/signup"))
        << "no log-in was needed";
    ASSERT_TRUE(second.fermer()) << second.resume().toStdString();

    // --- Third run, against a new service that knows neither the shop nor the session.
    ASSERT_TRUE(service.redemarrer());
    runs.push_back(std::make_unique<Programme>(dossiers, service.adresse()));
    Programme &troisieme = *runs.back();
    ASSERT_TRUE(troisieme.attendre(QStringLiteral("ecran compte"))) << troisieme.resume().toStdString();
    EXPECT_TRUE(troisieme.attendre(QStringLiteral("mode connexion"), 5000)) << troisieme.resume().toStdString();
    ASSERT_TRUE(troisieme.trouverFenetre());
    pause(entreeFinieMs);
    image = troisieme.capture(QStringLiteral("compte-connexion-sombre"));
    EXPECT_TRUE(proche(couleurDeFond(image), paletteSombre.fond)) << nomCouleur(couleurDeFond(image)).toStdString();

    // Only the code is typed: the name sent is the one remembered in the field.
    ASSERT_TRUE(remplirConnexion(troisieme, code));
    ASSERT_TRUE(troisieme.attendre(QStringLiteral("erreur-compte"))) << troisieme.resume().toStdString();
    EXPECT_EQ(troisieme.trace().at(troisieme.lu() - 1), QStringLiteral("erreur-compte Boutique ou code incorrect."));
    const auto connexion = service.derniereRequete();
    ASSERT_TRUE(connexion.has_value());
    EXPECT_EQ(connexion->value(QStringLiteral("chemin")).toString(), QStringLiteral("/api/login"));
    QJsonObject identifiants;
    identifiants.insert(QStringLiteral("nom"), formulaire.nom);
    identifiants.insert(QStringLiteral("code"), code);
    EXPECT_EQ(texteJson(connexion->value(QStringLiteral("corps")).toObject()), texteJson(identifiants));
    pause(entreeFinieMs);
    troisieme.capture(QStringLiteral("compte-erreur-sombre"));

    ASSERT_TRUE(basculerTheme(troisieme));
    pause(entreeFinieMs);
    image = troisieme.capture(QStringLiteral("compte-connexion-clair"));
    EXPECT_TRUE(proche(couleurDeFond(image), paletteClaire.fond)) << nomCouleur(couleurDeFond(image)).toStdString();
    ASSERT_TRUE(troisieme.fermer()) << troisieme.resume().toStdString();
    reglages = dossiers.reglages();
    ASSERT_TRUE(reglages.has_value());
    EXPECT_EQ(reglages->value(QStringLiteral("theme")).toString(), QStringLiteral("light"));
    EXPECT_EQ(reglages->value(QStringLiteral("derniereBoutique")).toString(), formulaire.nom);

    verifierSecret(code, {runs[0].get(), runs[1].get(), runs[2].get()});
}

// The service refuses connections at start: the offline notice, then the automatic retry reaches
// the account screen by itself once the service is up. The remembered dark theme from the start.
TEST_F(Parcours, ServiceAbsentAuDemarragePuisRetabli)
{
    dossiers.ecrireReglages(R"({"theme": "dark"})");
    Service service({QStringLiteral("--refuser-pendant"), QStringLiteral("8000")});
    ASSERT_GT(service.port(), 0);
    Programme programme(dossiers, service.adresse());
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran ouverture"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran horsLigne"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.trouverFenetre());
    pause(600);
    const QImage image = programme.capture(QStringLiteral("horsligne-sombre"));
    EXPECT_TRUE(proche(couleurDeFond(image), paletteSombre.fond)) << nomCouleur(couleurDeFond(image)).toStdString();
    // Nobody touches anything.
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
    pause(entreeFinieMs);
    programme.capture(QStringLiteral("compte-apres-relance-sombre"));
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
}

// Without the web view component beside it, the program says so instead of failing.
TEST_F(Parcours, ComposantAbsent)
{
    const QString copie = dossiers.racine() + QStringLiteral("/sans-composant/korvalune");
    QDir().mkpath(QFileInfo(copie).absolutePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_PROGRAMME), copie));
    Service service;
    // A desktop with no software centre: the notice's button copies the reinstalling command.
    const QString bureauVide = dossiers.racine() + QStringLiteral("/bureau-vide");
    QDir().mkpath(bureauVide);
    Programme programme(dossiers, service.adresse(), copie,
                        {{QStringLiteral("XDG_DATA_DIRS"), bureauVide}, {QStringLiteral("XDG_CONFIG_DIRS"), bureauVide}});
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran composantAbsent"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.trouverFenetre());
    pause(600);
    const QImage image = programme.capture(QStringLiteral("composant-absent-clair"));
    EXPECT_TRUE(proche(couleurDeFond(image), paletteClaire.fond)) << nomCouleur(couleurDeFond(image)).toStdString();
    ASSERT_TRUE(programme.touches({QStringLiteral("Tab"), QStringLiteral("Return")}));
    EXPECT_TRUE(programme.attendre(QStringLiteral("reparation commande"), 20'000)) << programme.resume().toStdString();
    pause(600);
    programme.capture(QStringLiteral("composant-absent-commande-copiee"));
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
}

} // namespace
} // namespace e2e
