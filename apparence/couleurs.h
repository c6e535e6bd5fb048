#pragma once

// Colour helpers, each with one meaning. A colour is written 0xAARRGGBB.

#include <QColor>
#include <QRgb>
#include <QString>

namespace korva {

// The colour as written, its own opacity included.
inline QColor couleur(QRgb argb) { return QColor::fromRgba(argb); }

// The colour at opacity `opacite` (0 to 1), whatever opacity it was written with.
QColor avecOpacite(QRgb argb, qreal opacite);

// The colour with its own opacity multiplied by `facteur` (0 to 1): a translucent colour stays
// that much more translucent.
QColor attenuee(QRgb argb, qreal facteur);

// An opaque colour `part` of the way from `depuis` to `vers` (0 gives `depuis`, 1 gives `vers`).
QColor melange(QRgb depuis, QRgb vers, qreal part);

// The colour as a style sheet writes it: #RRGGBB, or rgba(r,g,b,a) when translucent.
QString pourFeuilleDeStyle(QRgb argb);

// WCAG 2.0 relative luminance of an opaque colour, 0 (black) to 1 (white).
double luminanceRelative(QRgb couleur);

// The one brightness rule: above this luminance a background takes dark ink (the system bars'
// icons, the window's title bar).
bool luminanceClaire(double luminance);
inline bool fondClair(QRgb fond) { return luminanceClaire(luminanceRelative(fond)); }

} // namespace korva
