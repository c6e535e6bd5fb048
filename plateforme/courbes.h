#pragma once

#include <QtGlobal>

// The standard easing curves, as the usual cubic Bézier timing functions (control points P1, P2
// between P0 = (0, 0) and P3 = (1, 1)):
//   ease-out           (0.0,   0.0,   0.58,  1.0)    CSS "ease-out"
//   ease-in-out        (0.42,  0.0,   0.58,  1.0)    CSS "ease-in-out"
//   ease-out-cubic     (0.215, 0.61,  0.355, 1.0)    Penner's easeOutCubic as a Bézier
//   ease-in-out-cubic  (0.645, 0.045, 0.355, 1.0)    Penner's easeInOutCubic as a Bézier
//   ease-out-back      (0.175, 0.885, 0.32,  1.275)  Penner's easeOutBack as a Bézier (overshoots)
// Inputs are clamped to [0, 1]; every curve returns exactly 0 at 0 and exactly 1 at 1.
namespace plateforme::courbes {

using Courbe = qreal (*)(qreal);

qreal lineaire(qreal t);
qreal easeOut(qreal t);
qreal easeInOut(qreal t);
qreal easeOutCubic(qreal t);
qreal easeInOutCubic(qreal t);
qreal easeOutBack(qreal t);

// The cubic Bézier timing function through (0, 0), (x1, y1), (x2, y2), (1, 1), at t in [0, 1].
qreal bezier(qreal x1, qreal y1, qreal x2, qreal y2, qreal t);

} // namespace plateforme::courbes
