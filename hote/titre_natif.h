#pragma once

#include <QRgb>

class QWidget;

namespace hote {

// The platform's own title bar: one file per platform (titre_x11.cpp, titre_windows.cpp), the
// build picks it. Gives the top-level `fenetre`'s title bar the colour, `clair` telling which
// variant of the desktop's theme goes with it; nothing where the platform has no such hint.
void colorerTitreNatif(QWidget *fenetre, QRgb couleur, bool clair);

} // namespace hote
