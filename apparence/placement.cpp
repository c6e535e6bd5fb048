/*
 * Finds the painter's device mapping and splits device points into pixel and phase.
 */
#include "apparence/placement.h"

#include <QPainter>

#include <cmath>

namespace korva {

// deviceTransform() applies the world transform first, so its inverse on the left cancels it.
QTransform versAppareil(const QPainter &canvas) { return canvas.worldTransform().inverted() * canvas.deviceTransform(); }

PointAuPixel placerAuPixel(QPointF point, int subdivisions)
{
    // Floor, not truncation: -0.25 in quarters gives pixel -1, phase 3.
    PointAuPixel p{QPoint(int(std::floor(point.x())), int(std::floor(point.y()))), QPoint()};
    p.phase = QPoint(int(std::lround((point.x() - p.pixel.x()) * subdivisions)),
                     int(std::lround((point.y() - p.pixel.y()) * subdivisions)));
    if (p.phase.x() == subdivisions) {
        p.pixel.rx() += 1;
        p.phase.rx() = 0;
    }
    if (p.phase.y() == subdivisions) {
        p.pixel.ry() += 1;
        p.phase.ry() = 0;
    }
    return p;
}

} // namespace korva
