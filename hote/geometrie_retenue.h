#pragma once

#include "plateforme/horloge.h"

#include <memory>

namespace hote {

struct SocleHote;

// Where and how big the window was, kept in the settings file for the next start. Moves and
// resizes come in bursts while the user drags: written once the burst is over.
class GeometrieRetenue {
public:
    explicit GeometrieRetenue(SocleHote &socle) : socle(socle) {}

    // Puts the window back as the settings file says.
    void restaurer();
    // The window moved or changed size.
    void changee();
    // Writes a change still waiting for its burst to end.
    void retenirSiAttendue();

private:
    void retenir();

    SocleHote &socle;
    std::unique_ptr<plateforme::Minuterie> attente;
};

} // namespace hote
