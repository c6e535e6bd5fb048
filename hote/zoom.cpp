/*
 * Steps a zoom along a fixed table and filters a stored one, so the results stay between
 * zoomMinimum and zoomMaximum.
 */
#include "hote/zoom.h"

#include <array>
#include <cmath>

namespace hote {

namespace {
// Keep ascending: each search returns its first match, so 105 goes up to 110 or down to 100.
constexpr std::array<int, 15> paliers = {25, 33, 50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
}

int zoomPlus(int pourcent)
{
    for (const int palier : paliers)
        if (palier > pourcent)
            return palier;
    return zoomMaximum;
}

int zoomMoins(int pourcent)
{
    for (auto it = paliers.rbegin(); it != paliers.rend(); ++it)
        if (*it < pourcent)
            return *it;
    return zoomMinimum;
}

int zoomLu(const QJsonValue &valeur)
{
    if (!valeur.isDouble())
        return zoomNormal;
    const double v = valeur.toDouble();
    if (!std::isfinite(v) || v < zoomMinimum || v > zoomMaximum)
        return zoomNormal;
    return int(std::lround(v));
}

} // namespace hote
