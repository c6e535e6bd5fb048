/*
 * Builds colours with changed opacity, blends them, writes them for style sheets and measures
 * their brightness, channel by channel on 8-bit values.
 */
#include "apparence/couleurs.h"

#include <algorithm>
#include <cmath>

namespace korva {

namespace {

// Undoes the sRGB curve for one channel, 0 to 255, since luminance weights apply to linear light:
// 128 gives about 0.216, not 0.5.
double lineaire(int canal)
{
    const double c = canal / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

QColor avecOpacite(QRgb argb, qreal opacite)
{
    QColor c = QColor::fromRgba(argb);
    c.setAlphaF(float(std::clamp<qreal>(opacite, 0, 1)));
    return c;
}

QColor attenuee(QRgb argb, qreal facteur)
{
    QColor c = QColor::fromRgba(argb);
    c.setAlphaF(float(c.alphaF() * std::clamp<qreal>(facteur, 0, 1)));
    return c;
}

QColor melange(QRgb depuis, QRgb vers, qreal part)
{
    // Adding 0.5 before truncating rounds to nearest: 0 to 255 at 0.5 gives 128.
    const auto canal = [part](int x, int y) { return int(x + (y - x) * part + 0.5); };
    return QColor(canal(qRed(depuis), qRed(vers)), canal(qGreen(depuis), qGreen(vers)),
                  canal(qBlue(depuis), qBlue(vers)));
}

QString pourFeuilleDeStyle(QRgb argb)
{
    // name() writes no alpha, so only opaque colours may take it.
    if (qAlpha(argb) == 255)
        return QColor::fromRgb(argb).name();
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(qRed(argb)).arg(qGreen(argb)).arg(qBlue(argb)).arg(qAlpha(argb));
}

double luminanceRelative(QRgb couleur)
{
    return 0.2126 * lineaire(qRed(couleur)) + 0.7152 * lineaire(qGreen(couleur)) + 0.0722 * lineaire(qBlue(couleur));
}

bool luminanceClaire(double luminance) { return luminance > 0.45; }

} // namespace korva
