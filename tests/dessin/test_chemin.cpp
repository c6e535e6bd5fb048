/*
 * Checks CheminMesure, which splits a painter path into contours, measures each one and cuts
 * leading pieces from them. The tests take a rounded rectangle, a three-segment line, a circle and
 * a pair of rectangles, and compare lengths and end points with values worked out by hand. Cut
 * pieces are fed back into a new CheminMesure, so cutting and measuring check each other, and the
 * circle test adds Qt's own length as an outside reference.
 */
#include <gtest/gtest.h>

#include <QLineF>
#include <QPainterPath>

#include <cmath>
#include <numbers>

#include "plateforme/chemin.h"

namespace {

using plateforme::CheminMesure;

QPainterPath rectangleArrondiTelephone()
{
    QPainterPath p;
    p.addRoundedRect(QRectF(QPointF(31.5, 23.5), QPointF(92.5, 104.5)), 10, 10);
    return p;
}

QPainterPath ligneFleche()
{
    QPainterPath p;
    p.moveTo(40, 58);
    p.lineTo(60.5, 40);
    p.lineTo(75.5, 51);
    p.lineTo(90, 37);
    return p;
}

// The segments are about 27.28, 18.60 and 20.16 long, hence the 66.04 expected below.
const double longueurFleche = std::hypot(20.5, 18.0) + std::hypot(15.0, 11.0) + std::hypot(14.5, 14.0);

QPointF dernierPoint(const QPainterPath &p) { return p.currentPosition(); }

TEST(Chemin, MesureLesContoursDuTelephoneEtDeLaFleche)
{
    const CheminMesure telephone(rectangleArrondiTelephone());
    ASSERT_EQ(telephone.nombreContours(), 1);
    // Straight sides 2 × (41 + 61) and four quarter circles of radius 10.
    EXPECT_NEAR(telephone.longueur(0), 204 + 20 * std::numbers::pi, 0.05);
    EXPECT_NEAR(telephone.longueur(0), 266.8, 0.05);

    const CheminMesure fleche(ligneFleche());
    ASSERT_EQ(fleche.nombreContours(), 1);
    EXPECT_NEAR(fleche.longueur(0), longueurFleche, 1e-9);
    EXPECT_NEAR(fleche.longueur(0), 66.04, 0.05);
}

TEST(Chemin, DebutExactSurLesSegmentsDroits)
{
    const CheminMesure fleche(ligneFleche());
    const double premier = std::hypot(20.5, 18.0);
    struct Cas {
        double longueur;
        QPointF fin;
    };
    // The lengths fall on a vertex, inside a segment, at the end and beyond it. A quarter of the
    // second segment, for instance, moves (3.75, 2.75) from (60.5, 40) to (64.25, 42.75).
    const Cas cas[] = {
        {premier, {60.5, 40}},
        {premier / 2, {50.25, 49}},
        {premier + std::hypot(15.0, 11.0) * 0.25, {64.25, 42.75}},
        {longueurFleche, {90, 37}},
        {longueurFleche + 10, {90, 37}},
    };
    for (const Cas &c : cas) {
        const QPainterPath debut = fleche.debut(0, c.longueur);
        EXPECT_NEAR(dernierPoint(debut).x(), c.fin.x(), 1e-9) << c.longueur;
        EXPECT_NEAR(dernierPoint(debut).y(), c.fin.y(), 1e-9) << c.longueur;
        // Asking for 10 more than the line has must give the whole line with no extrapolation,
        // hence the min().
        EXPECT_NEAR(CheminMesure(debut).longueurTotale(), std::min(c.longueur, longueurFleche), 1e-9);
    }
    EXPECT_TRUE(fleche.debut(0, 0).isEmpty());
    EXPECT_TRUE(fleche.debut(0, -3).isEmpty());
    EXPECT_TRUE(fleche.debutFraction(0).isEmpty());
}

TEST(Chemin, DebutSurUnArcResteSurLArcEtALaBonneLongueur)
{
    QPainterPath cercle;
    cercle.addEllipse(QPointF(0, 0), 50, 50);
    const CheminMesure mesure(cercle);
    EXPECT_NEAR(mesure.longueur(0), 100 * std::numbers::pi, 0.05);
    for (double fraction : {0.05, 0.2, 0.37, 0.5, 0.81, 0.999}) {
        const QPainterPath partie = mesure.debutFraction(fraction);
        const QPointF fin = dernierPoint(partie);
        // Qt builds the circle from cubic curves whose radius drifts by up to about 0.014 here, so
        // the tolerance cannot be as tight as on straight segments.
        EXPECT_NEAR(std::hypot(fin.x(), fin.y()), 50, 0.02) << fraction;
        EXPECT_NEAR(CheminMesure(partie).longueurTotale(), mesure.longueur(0) * fraction, 0.05) << fraction;
        // Independent of our own measure: Qt's length of the same piece.
        EXPECT_NEAR(partie.length(), mesure.longueur(0) * fraction, 5e-4 * mesure.longueur(0)) << fraction;
    }
}

TEST(Chemin, LaFractionSAppliqueAChaqueContour)
{
    QPainterPath deux;
    deux.addRect(0, 0, 10, 10);   // 40 long
    deux.addRect(100, 0, 30, 20); // 100 long
    const CheminMesure mesure(deux);
    ASSERT_EQ(mesure.nombreContours(), 2);
    EXPECT_NEAR(mesure.longueur(0), 40, 1e-9);
    EXPECT_NEAR(mesure.longueur(1), 100, 1e-9);
    // Half of each contour, 20 and 50, not half of the 140 in all, which would take the whole
    // first contour and 30 of the second.
    const QPainterPath moitie = mesure.debutFraction(0.5);
    const CheminMesure partie(moitie);
    ASSERT_EQ(partie.nombreContours(), 2);
    EXPECT_NEAR(partie.longueur(0), 20, 1e-9);
    EXPECT_NEAR(partie.longueur(1), 50, 1e-9);
    // Above 1 gives each whole contour, closing side included.
    EXPECT_NEAR(CheminMesure(mesure.debutFraction(3)).longueurTotale(), 140, 1e-9);
}

} // namespace
