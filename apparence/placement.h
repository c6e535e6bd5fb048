#pragma once

// Placing cached pictures on whole device pixels: a picture drawn once at a sub-pixel phase and
// copied one to one stays as sharp as if it had been drawn in place.

#include <QPoint>
#include <QPointF>
#include <QTransform>

class QPainter;

namespace korva {

// The canvas's own mapping from its logical units to the device's pixels (pixel ratio and, in a
// widget, its place in the window), without the world transform.
QTransform versAppareil(const QPainter &canvas);

// A device point split into the whole pixel at or before it and the fraction beyond, counted in
// `subdivisions`ths of a pixel. A fraction that rounds up to a whole pixel moves to the next one,
// so the phase always lies in [0, subdivisions).
struct PointAuPixel {
    QPoint pixel;
    QPoint phase;
};
PointAuPixel placerAuPixel(QPointF point, int subdivisions);

} // namespace korva
