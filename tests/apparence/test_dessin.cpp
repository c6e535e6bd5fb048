// The one blur and the pixel placement the cached pictures rely on.

#include "apparence/flou.h"
#include "apparence/placement.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace korva;

QImage carre(int cote, QRect plein)
{
    QImage masque(cote, cote, QImage::Format_Alpha8);
    // A new QImage holds uninitialised pixels, so the mask is cleared before the square is drawn.
    masque.fill(0);
    QPainter p(&masque);
    p.fillRect(plein, Qt::black);
    return masque;
}

// Adds up the alpha of the whole picture; an opaque square of 11 by 11 gives 121 * 255 = 30855.
double masse(const QImage &image)
{
    double somme = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            somme += qAlpha(image.pixel(x, y));
    return somme;
}

TEST(Flou, GaussienQuiGardeLaMasseEtLaSymetrie)
{
    // The square covers pixels 25 to 35 on both axes, so pixel 30 is its exact centre. The 25
    // empty pixels around it leave room for three sigmas (9 pixels), so no coverage is lost at the
    // picture's edge.
    const QImage masque = carre(61, QRect(25, 25, 11, 11));
    const QImage ombre = ombreFloutee(masque, 3, QColor(0x0B, 0x12, 0x20));
    ASSERT_EQ(ombre.size(), masque.size());
    EXPECT_NEAR(masse(ombre), 121 * 255, 121 * 255 * 0.01) << "a blur moves coverage, it neither adds nor loses it";
    for (const QPoint p : {QPoint(30, 20), QPoint(20, 30), QPoint(22, 22), QPoint(30, 30)}) {
        // The same point seen through the centre: (30, 20) is compared with (30, 40).
        const QPoint miroir(60 - p.x(), 60 - p.y());
        EXPECT_NEAR(qAlpha(ombre.pixel(p)), qAlpha(ombre.pixel(miroir)), 1) << p.x() << "," << p.y();
    }
    EXPECT_LT(qAlpha(ombre.pixel(30, 30)), 255) << "the centre lost some to the edges";
    EXPECT_GT(qAlpha(ombre.pixel(30, 20)), 0) << "and the outside gained";
    // Row 10 lies 15 pixels above the square's first row, five sigmas away.
    EXPECT_EQ(qAlpha(ombre.pixel(30, 10)), 0) << "nothing beyond three sigmas";
    // Its colour is the tint's, premultiplied.
    const QColor centre = QColor::fromRgba(qUnpremultiply(ombre.pixel(30, 30)));
    EXPECT_NEAR(centre.red(), 0x0B, 2);
    EXPECT_NEAR(centre.blue(), 0x20, 2);
}

TEST(Flou, LOpaciteDeLaTeintePeseSurLeTout)
{
    const QImage masque = carre(41, QRect(10, 10, 21, 21));
    QColor demi(0, 0, 0);
    demi.setAlphaF(0.5f);
    // The same mask is blurred twice, so the tint's alpha is the sole difference. The points
    // checked are the middle, an edge and a spot outside the corner.
    const QImage pleine = ombreFloutee(masque, 2, Qt::black), moitie = ombreFloutee(masque, 2, demi);
    for (const QPoint p : {QPoint(20, 20), QPoint(10, 20), QPoint(8, 8)})
        EXPECT_NEAR(qAlpha(moitie.pixel(p)), qAlpha(pleine.pixel(p)) / 2.0, 1);
}

TEST(Flou, SansSigmaLesBordsRestentNets)
{
    const QImage masque = carre(20, QRect(5, 5, 10, 10));
    const QImage ombre = ombreFloutee(masque, 0, Qt::black);
    EXPECT_EQ(qAlpha(ombre.pixel(5, 5)), 255);
    EXPECT_EQ(qAlpha(ombre.pixel(4, 5)), 0);
    // A mask in grey levels reads the same as one in alpha.
    QImage gris(masque.size(), QImage::Format_Grayscale8);
    // Both formats hold one byte per pixel, so the levels are copied as they are, row by row.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            gris.scanLine(y)[x] = masque.constScanLine(y)[x];
    EXPECT_EQ(ombreFloutee(gris, 1.5, Qt::black), ombreFloutee(masque, 1.5, Qt::black));
}

TEST(Flou, SigmaPourRayon)
{
    EXPECT_EQ(sigmaPourRayon(0), 0);
    // The half is added only to a real radius: 30 gives about 17.82, while 0 stays exactly 0.
    EXPECT_NEAR(sigmaPourRayon(30), 30 * 0.57735 + 0.5, 1e-12);
}

TEST(Placement, PointAuPixelEtSaPhase)
{
    struct Cas {
        QPointF point;
        int subdivisions;
        QPoint pixel, phase;
    };
    // The point is rounded to the nearest subdivision, then split into a whole pixel and a
    // remainder that is never negative. With 16 subdivisions, 3.99 is 63.84, rounds to 64 and
    // gives pixel 4, phase 0; -0.25 is -4 and gives pixel -1, phase 12.
    for (const Cas c : {Cas{{10.5, 3.25}, 16, {10, 3}, {8, 4}}, Cas{{3.99, -0.25}, 16, {4, -1}, {0, 12}},
                        Cas{{7, 2}, 64, {7, 2}, {0, 0}}, Cas{{0.999, 1.0 / 64}, 64, {1, 0}, {0, 1}},
                        Cas{{-2.5, 5.4999}, 64, {-3, 5}, {32, 32}}}) {
        const PointAuPixel p = placerAuPixel(c.point, c.subdivisions);
        EXPECT_EQ(p.pixel, c.pixel) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(p.phase, c.phase) << c.point.x() << "," << c.point.y();
    }
}

TEST(Placement, VersAppareilSansLaTransformationDuMonde)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QPainter p(&image);
    p.translate(10, 5);
    p.scale(3, 3);
    const QTransform t = versAppareil(p);
    // Only the pixel ratio of 2 counts. With the painter's translation and scale, (1, 1) would
    // land on (26, 16).
    EXPECT_EQ(t.map(QPointF(1, 1)), QPointF(2, 2));
}

} // namespace
