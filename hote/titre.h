#pragma once

#include <QRgb>

class QWidget;

namespace hote {

// Gives the top-level window's title bar the colour, as far as the platform allows: on X11 the
// theme variant hint read by the window manager, on Windows the caption colour. Never fails.
void colorerTitre(QWidget *fenetre, QRgb couleur);

} // namespace hote
