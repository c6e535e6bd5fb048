/*
 * Answers the two informational options straight from argc and argv. repondreLigneCommande turns
 * the raw arguments into strings, has lireLigneCommande classify them, and either prints the
 * matching text and returns 0 or returns an empty optional, which tells the caller to go on
 * starting.
 */
#include "hote/ligne_commande.h"

#include <cstdio>

#ifndef KORVA_VERSION
#error "KORVA_VERSION comes from the project's version"
#endif

namespace hote {

// The scan stops at the first match, so "--version --help" gives the version. The comparison is
// exact: "--help=x" or "--Help" falls through to lancer, as does an empty list.
DemandeLigneCommande lireLigneCommande(const QStringList &arguments)
{
    // The first word is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--help"))
            return DemandeLigneCommande::aide;
        if (arguments.at(i) == QLatin1String("--version"))
            return DemandeLigneCommande::version;
    }
    return DemandeLigneCommande::lancer;
}

// The pieces are joined at compile time, so KORVA_VERSION must be a string literal, quotes
// included.
QByteArray texteVersion() { return QByteArrayLiteral("KorvaLune " KORVA_VERSION "\n"); }

QByteArray texteAide()
{
    // The accented text goes out as UTF-8 whatever the locale's encoding is.
    return QStringLiteral(
               "Utilisation : korvalune [--adresse=ADRESSE]\n"
               "\n"
               "Ouvre le service de gestion de boutique KorvaLune dans sa propre fenêtre.\n"
               "Relancé alors qu’il est déjà ouvert, il ramène sa fenêtre au premier plan.\n"
               "\n"
               "Options :\n"
               "  --adresse=ADRESSE  ouvre le service à cette adresse, pour l’essayer sur cet\n"
               "                     appareil : http://localhost… ou http://127.0.0.1… seulement\n"
               "  --help             affiche cette aide\n"
               "  --version          affiche la version\n"
               "\n"
               "Variables d’environnement :\n"
               "  WAYLAND_DISPLAY, DISPLAY  l’affichage : Wayland s’il répond, sinon X11\n"
               "  QT_QPA_PLATFORM           impose l’affichage (wayland ou xcb)\n"
               "  LANGUAGE, LC_ALL, LANG    la langue des textes et de l’orthographe\n"
               "  XDG_CONFIG_HOME           le dossier des réglages (~/.config)\n"
               "  XDG_DATA_HOME             ce que le service garde (~/.local/share)\n"
               "  XDG_CACHE_HOME            le cache des pages (~/.cache)\n"
               "  KORVA_TRACE=1             écrit sur la sortie standard ce que fait le logiciel\n")
        .toUtf8();
}

std::optional<int> repondreLigneCommande(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QByteArray texte;
    switch (lireLigneCommande(arguments)) {
    case DemandeLigneCommande::lancer:
        // No value, rather than 0: the caller would take 0 for an exit status and stop.
        return std::nullopt;
    case DemandeLigneCommande::aide:
        texte = texteAide();
        break;
    case DemandeLigneCommande::version:
        texte = texteVersion();
        break;
    }
    // A closed or full output (`korvalune --help | head -1`) is the reader's choice, not a failure.
    std::fwrite(texte.constData(), 1, size_t(texte.size()), stdout);
    // Pushes the text out here, so that it does not depend on how the caller ends the process.
    std::fflush(stdout);
    return 0;
}

} // namespace hote
