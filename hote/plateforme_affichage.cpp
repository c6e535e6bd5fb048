/*
 * Settles the display platform through the environment, which Qt reads when the application object
 * is created: preparerAffichage must run before that. A platform already named by variable or
 * argument wins, and the displays are then not even probed.
 */
#include "hote/plateforme_affichage.h"

#include "hote/affichage_natif.h"

#include <QByteArray>

#include <cstdio>
#include <cstring>

namespace hote {

namespace {

// An empty variable counts as unset.
bool plateformeNommee(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

} // namespace

ChoixAffichage choisirAffichage(int argc, char **argv)
{
    ChoixAffichage choix;
    if (plateformeNommee(argc, argv)) {
        choix.impose = true;
        return choix;
    }
    // Qt tries the names in this order; an empty list gives an empty string, which
    // preparerAffichage reports as no display.
    choix.plateformes = affichagesJoignables().join(QLatin1Char(';'));
    return choix;
}

bool preparerAffichage(int argc, char **argv)
{
    const ChoixAffichage choix = choisirAffichage(argc, argv);
    if (choix.impose)
        return true;
    if (choix.plateformes.isEmpty()) {
        std::fputs("KorvaLune ne peut pas s’ouvrir : aucun affichage n’est disponible (ni Wayland ni X11).\n"
                   "Lancez KorvaLune depuis une session de bureau.\n",
                   stderr);
        return false;
    }
    qputenv("QT_QPA_PLATFORM", choix.plateformes.toUtf8());
    return true;
}

} // namespace hote
