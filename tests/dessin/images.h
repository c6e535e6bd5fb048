#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>

#include <functional>

namespace dessin {

// A transparent image of the given size in which `peindre` draws, its origin moved by `decalage`
// so that what a painter draws beyond its area (shadow, rings, overshoot) lands in the image too.
QImage peindre(QSize image, QPointF decalage, const std::function<void(QPainter &)> &peindre,
               QColor fond = Qt::transparent);

// The pixel at (x, y), not premultiplied.
QColor pixel(const QImage &image, int x, int y);

// Whether a pixel matches a colour within `tolerance` on each channel, alpha included.
bool proche(QColor a, QColor b, int tolerance = 3);

// Sum of the alpha values over the square of side 2 × demiCote centred on (x, y).
int sommeAlpha(const QImage &image, int x, int y, int demiCote = 3);

// Largest difference on any channel between two images of the same size.
int ecartMaximal(const QImage &a, const QImage &b);
double ecartMoyen(const QImage &a, const QImage &b);

// Writes a picture for a person to look at: under $KORVA_ARTEFACTS, else a temporary folder.
QString ecrireArtefact(const QImage &image, const QString &nom);

} // namespace dessin
