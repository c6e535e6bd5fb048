#pragma once

// The one blur of the program's shadows: a Gaussian, separable, its kernel cut at three sigmas
// (what lies beyond weighs less than a fraction of a percent).

#include <QColor>
#include <QImage>

namespace korva {

// The shadow a shape casts: `masque` holds its coverage in 8 bits (Alpha8 or Grayscale8); it is
// blurred by `sigma` pixels and painted in `teinte`, whose own opacity scales the whole. Outside
// the mask counts as empty. A sigma of zero or less leaves the edges sharp.
QImage ombreFloutee(const QImage &masque, qreal sigma, const QColor &teinte);

// The sigma for a blur given as a radius, as the toolkits that describe shadows by one do.
inline qreal sigmaPourRayon(qreal rayon) { return rayon > 0 ? rayon * 0.57735 + 0.5 : 0; }

} // namespace korva
