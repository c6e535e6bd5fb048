#pragma once

// What the program and its host say to each other on the channel "korvalune/fenetre", and the
// names of what the host keeps in its settings file. Both sides, and any other host, take every
// name from here: the texts are the wire format and the settings files already on disk, so they
// never change.

#include <QLatin1StringView>
#include <QString>

#include <array>
#include <optional>

namespace contrat {

inline constexpr QLatin1StringView nomCanal{"korvalune/fenetre"};

// The host's methods, called by the program.
namespace methode {
// A map: `champ::adresse` and `champ::agent`. Creates the web view and loads the address.
inline constexpr QLatin1StringView demarrer{"demarrer"};
// A boolean: the page above the program's screens, or under them.
inline constexpr QLatin1StringView afficherSite{"afficherSite"};
// The title bar's colour, an unsigned 32-bit ARGB carried as a 64-bit integer.
inline constexpr QLatin1StringView couleurTitre{"couleurTitre"};
// A script run in the page; the reply is its completion value as text, or nothing.
inline constexpr QLatin1StringView executer{"executer"};
inline constexpr QLatin1StringView recharger{"recharger"};
// A web address for the user's browser.
inline constexpr QLatin1StringView ouvrirDehors{"ouvrirDehors"};
// A key of `cle`; the reply is its text, or nothing.
inline constexpr QLatin1StringView preference{"preference"};
// A map: `champ::cle` and `champ::valeur`.
inline constexpr QLatin1StringView retenir{"retenir"};

inline constexpr std::array hote{demarrer, afficherSite, couleurTitre, executer,
                                 recharger, ouvrirDehors, preference, retenir};

// The program's one method, called by the host: a map with `champ::evenement`.
inline constexpr QLatin1StringView etat{"etat"};
// Asked of the host by the missing-component notice; answered with a `reparation` below.
inline constexpr QLatin1StringView reparerComposant{"reparerComposant"};
} // namespace methode

// How the host offers the component back: the software centre opened, or the command copied.
namespace reparation {
inline constexpr QLatin1StringView logitheque{"logitheque"};
inline constexpr QLatin1StringView commande{"commande"};
} // namespace reparation

// Names inside the maps the methods carry.
namespace champ {
inline constexpr QLatin1StringView adresse{"adresse"};
inline constexpr QLatin1StringView agent{"agent"};
inline constexpr QLatin1StringView cle{"cle"};
inline constexpr QLatin1StringView valeur{"valeur"};
inline constexpr QLatin1StringView evenement{"evenement"};
// With `evenement::horsLigne`: `relance::manuelle` when only the user's own retry may follow.
inline constexpr QLatin1StringView relance{"relance"};
} // namespace champ

// What "etat" tells the program about the page.
namespace evenement {
inline constexpr QLatin1StringView pret{"pret"};
inline constexpr QLatin1StringView horsLigne{"horsLigne"};
inline constexpr QLatin1StringView composantAbsent{"composantAbsent"};
} // namespace evenement

namespace relance {
inline constexpr QLatin1StringView manuelle{"manuelle"};
} // namespace relance

// The keys of the settings file. The program reads and writes the first two through
// "preference" and "retenir"; the others are the host's own and never reach the channel.
namespace cle {
inline constexpr QLatin1StringView theme{"theme"};
inline constexpr QLatin1StringView derniereBoutique{"derniereBoutique"};
inline constexpr QLatin1StringView fenetre{"fenetre"};
inline constexpr QLatin1StringView zoom{"zoom"};
inline constexpr QLatin1StringView permissions{"permissions"};
} // namespace cle

namespace theme {
inline constexpr QLatin1StringView clair{"light"};
inline constexpr QLatin1StringView sombre{"dark"};
// A first run, or a theme nobody can read, is light.
inline constexpr bool clairParDefaut = true;

inline constexpr QLatin1StringView nom(bool estClair) { return estClair ? clair : sombre; }

// The one reading of the stored theme, on both sides.
inline bool estClair(const std::optional<QString> &lu)
{
    if (lu == clair)
        return true;
    if (lu == sombre)
        return false;
    return clairParDefaut;
}
} // namespace theme

} // namespace contrat
