#pragma once

#include <QRgb>

namespace hote {

struct SocleHote;

// The title bar's colour, the system's or ours: the stored theme's from the first frame, then
// whatever the program sends.
class CouleurTitre {
public:
    explicit CouleurTitre(SocleHote &socle);

    // Before the window is mapped, so that the window manager reads it at once.
    void poserAvantAffichage();
    void changer(QRgb couleur);
    // Qt made the window's native window again: the platform forgot the colour.
    void fenetreNativeRefaite();

private:
    SocleHote &socle;
    QRgb couleur;
};

} // namespace hote
