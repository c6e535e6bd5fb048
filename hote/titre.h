#pragma once

#include <QRgb>

class QWidget;

namespace hote {

// WCAG 2.0 relative luminance of an opaque colour, 0 (black) to 1 (white).
double luminanceRelative(QRgb couleur);

// A title bar in this colour takes the light variant of the desktop's theme.
bool titreClair(QRgb couleur);

// Gives the top-level window's title bar the colour, as far as the platform allows: on X11 the
// theme variant hint read by the window manager, on Windows the caption colour. Never fails.
void colorerTitre(QWidget *fenetre, QRgb couleur);

} // namespace hote
