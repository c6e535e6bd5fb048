// How the card names a paper: shared by the host and the spooler's module.

#include "hote/impression/spouleur.h"

#include <QPageSize>

#include <algorithm>
#include <cmath>

namespace hote {

namespace {

// The widths of the receipt rolls tills use.
constexpr qreal largeursRouleaux[] = {80, 58, 57};

} // namespace

QString libellePapier(const QString &nom, QSizeF millimetres)
{
    // Sizes come in points or hundredths of millimetres: 80.1 mm is the 80 mm roll.
    const auto mm = [](qreal v) {
        const qreal entier = std::round(v);
        return std::abs(v - entier) < 0.5 ? QString::number(qint64(entier)) : QString::number(v, 'f', 1);
    };
    const qreal largeur = millimetres.width();
    const bool rouleau = nom.contains(QLatin1String("roll"), Qt::CaseInsensitive)
        || std::any_of(std::begin(largeursRouleaux), std::end(largeursRouleaux),
                       [largeur](qreal l) { return std::abs(largeur - l) < 0.6; });
    if (rouleau)
        return QStringLiteral("Rouleau %1 mm").arg(mm(largeur));
    const QPageSize connu(millimetres, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    if (connu.id() != QPageSize::Custom)
        return connu.name();
    return QStringLiteral("%1 × %2 mm").arg(mm(largeur), mm(millimetres.height()));
}

} // namespace hote
