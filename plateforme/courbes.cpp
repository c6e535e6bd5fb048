#include "plateforme/courbes.h"

#include <cmath>

namespace plateforme::courbes {

namespace {

qreal coordonnee(qreal a, qreal b, qreal s)
{
    // One coordinate of the Bézier with end points 0 and 1 and control values a and b.
    const qreal u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

qreal derivee(qreal a, qreal b, qreal s)
{
    const qreal u = 1 - s;
    return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
}

} // namespace

qreal bezier(qreal x1, qreal y1, qreal x2, qreal y2, qreal t)
{
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    // x(s) is increasing for control x values in [0, 1]: Newton from s = t, then bisection
    // where Newton stalls on a flat stretch.
    qreal s = t;
    for (int i = 0; i < 8; ++i) {
        const qreal ecart = coordonnee(x1, x2, s) - t;
        if (std::abs(ecart) < 1e-12)
            return coordonnee(y1, y2, s);
        const qreal pente = derivee(x1, x2, s);
        if (std::abs(pente) < 1e-9)
            break;
        s -= ecart / pente;
        if (s < 0 || s > 1)
            break;
    }
    qreal bas = 0, haut = 1;
    s = t;
    for (int i = 0; i < 60; ++i) {
        const qreal x = coordonnee(x1, x2, s);
        if (std::abs(x - t) < 1e-12)
            break;
        (x < t ? bas : haut) = s;
        s = (bas + haut) / 2;
    }
    return coordonnee(y1, y2, s);
}

qreal lineaire(qreal t)
{
    if (!(t > 0))
        return 0;
    return t >= 1 ? 1 : t;
}

qreal easeOut(qreal t) { return bezier(0.0, 0.0, 0.58, 1.0, t); }
qreal easeInOut(qreal t) { return bezier(0.42, 0.0, 0.58, 1.0, t); }
qreal easeOutCubic(qreal t) { return bezier(0.215, 0.61, 0.355, 1.0, t); }
qreal easeInOutCubic(qreal t) { return bezier(0.645, 0.045, 0.355, 1.0, t); }
qreal easeOutBack(qreal t) { return bezier(0.175, 0.885, 0.32, 1.275, t); }

} // namespace plateforme::courbes
