#pragma once

#include <QJsonValue>

namespace hote {

// The page's zoom, in whole percents, on the steps common browsers use.
constexpr int zoomNormal = 100;
constexpr int zoomMinimum = 25;
constexpr int zoomMaximum = 300;

// The next step up or down from `pourcent` (which may sit between two steps), bounded.
int zoomPlus(int pourcent);
int zoomMoins(int pourcent);
// A remembered value as read from the settings file: anything but a number within bounds is
// taken for damage and gives 100 %.
int zoomLu(const QJsonValue &valeur);

} // namespace hote
