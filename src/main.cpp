/*
 * Starts the program in a fixed order: command-line answers, display setup, the QApplication, the
 * single-instance check, then the channel and window host. The window is shown first; the callback
 * for its first image prepares the fonts and launches the coroutine that loads the preferences and
 * installs the application. The objects on main's stack refer to one another, so they must outlast
 * exec().
 */
#include "contrat/canal_fenetre.h"
#include "hote/arret.h"
#include "hote/hote.h"
#include "hote/instance.h"
#include "hote/ligne_commande.h"
#include "hote/plateforme_affichage.h"
#include "hote/traductions.h"
#include "plateforme/canal.h"
#include "plateforme/horloge.h"
#include "src/application.h"
#include "src/marque.h"
#include "src/preferences.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <optional>

namespace {

// The first frame is the window's plain background in the theme kept last time: the faces, the
// settings and the screens come after it.
QCoro::Task<void> lancer(plateforme::Canal &canal, hote::Hote &hoteFenetre)
{
    co_await korva::Preferences::charger(canal);
    hoteFenetre.installerProgramme(new korva::ApplicationKorvaLune(canal));
}

} // namespace

int main(int argc, char **argv)
{
    // Answered before any display, application object or running instance is reached.
    if (const auto statut = hote::repondreLigneCommande(argc, argv))
        return *statut;
    hote::Hote::preparerProcessus();
    if (!hote::preparerAffichage(argc, argv))
        return 1;
    QApplication application(argc, argv);
    korva::ApplicationKorvaLune::preparer(application);
    hote::chargerTraductions();

    hote::OptionsHote options = hote::OptionsHote::depuisEnvironnement();
    // fichierReglages is read here, before options is moved into the host further down.
    hote::InstanceUnique instance(QFileInfo(options.fichierReglages).absolutePath());
    switch (instance.obtenir()) {
    case hote::InstanceUnique::Issue::premiere:
        break;
    case hote::InstanceUnique::Issue::signalee:
        return 0;
    case hote::InstanceUnique::Issue::injoignable:
        QMessageBox::warning(nullptr, QStringLiteral("KorvaLune"),
                             QStringLiteral("KorvaLune est déjà ouvert, mais ne répond pas. Fermez-le, puis relancez KorvaLune."));
        return 1;
    }

    hote::arreterProprementSurSignal();
    plateforme::HorlogeQt horloge;
    plateforme::Canal canal(contrat::nomCanal, horloge);
    hote::Hote hoteFenetre(canal, std::move(options));
    instance.surDemande = [&hoteFenetre] { hoteFenetre.ramener(); };

    korva::reglerAdresse(application.arguments());
    // Keeps the coroutine beyond the callback that starts it; declared after canal and
    // hoteFenetre, it is destroyed before them.
    std::optional<QCoro::Task<void>> demarrage;
    hoteFenetre.montrer();
    hoteFenetre.apresPremiereImage([&] {
        korva::ApplicationKorvaLune::preparerPolices(application);
        demarrage = lancer(canal, hoteFenetre);
    });
    return application.exec();
}
