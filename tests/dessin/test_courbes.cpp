/*
 * Checks the easing functions against the cubic Bézier curves that define them. A table pairs
 * functions with their control points, and two tests walk it to compare values, look for overshoot
 * and check steady growth. The exact end values and the linear curve, which has no control points,
 * are tested apart.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plateforme/courbes.h"

namespace {

namespace courbes = plateforme::courbes;

struct CasCourbe {
    const char *nom;
    courbes::Courbe courbe;
    double x1, y1, x2, y2; // its control points; linear has none
    bool depasse;          // goes above 1 before settling
};

const CasCourbe lesCourbes[] = {
    {"easeOut", courbes::easeOut, 0.0, 0.0, 0.58, 1.0, false},
    {"easeInOut", courbes::easeInOut, 0.42, 0.0, 0.58, 1.0, false},
    {"easeOutCubic", courbes::easeOutCubic, 0.215, 0.61, 0.355, 1.0, false},
    {"easeInOutCubic", courbes::easeInOutCubic, 0.645, 0.045, 0.355, 1.0, false},
    {"easeOutBack", courbes::easeOutBack, 0.175, 0.885, 0.32, 1.275, true},
};

// One coordinate of a cubic Bézier that starts at 0 and ends at 1, with a and b as its inner
// control values.
double bezier(double a, double b, double s) { return 3 * (1 - s) * (1 - s) * s * a + 3 * (1 - s) * s * s * b + s * s * s; }

TEST(Courbes, ChaqueCourbePartDeZeroEtFinitExactementAUn)
{
    for (const auto courbe : {courbes::lineaire, courbes::easeOut, courbes::easeInOut, courbes::easeOutCubic,
                              courbes::easeInOutCubic, courbes::easeOutBack}) {
        EXPECT_EQ(courbe(0.0), 0.0);
        EXPECT_EQ(courbe(1.0), 1.0);
        // Values outside [0, 1] are held at the ends rather than extrapolated.
        EXPECT_EQ(courbe(-0.5), 0.0);
        EXPECT_EQ(courbe(1.7), 1.0);
    }
}

TEST(Courbes, LineaireEstLIdentite)
{
    for (double t : {0.1, 0.25, 0.5, 0.83})
        EXPECT_DOUBLE_EQ(courbes::lineaire(t), t);
}

// The curve is the Bézier x(s), y(s): at x(s) it must give y(s), for every s.
TEST(Courbes, SuiventLeurBezier)
{
    for (const CasCourbe &cas : lesCourbes) {
        SCOPED_TRACE(cas.nom);
        for (int i = 1; i < 200; ++i) {
            const double s = i / 200.0;
            // The input is x(s), not s: for easeOut at s = 0.5, x is 0.3425 and y is 0.5, so
            // easeOut(0.3425) must give 0.5.
            EXPECT_NEAR(cas.courbe(bezier(cas.x1, cas.x2, s)), bezier(cas.y1, cas.y2, s), 1e-9);
        }
    }
}

TEST(Courbes, SeulEaseOutBackDepasseUnAvantDeSePoser)
{
    for (const CasCourbe &cas : lesCourbes) {
        SCOPED_TRACE(cas.nom);
        double maximum = 0, precedent = 0;
        bool croissante = true;
        for (int i = 0; i <= 1000; ++i) {
            const double v = cas.courbe(i / 1000.0);
            maximum = std::max(maximum, v);
            // The slack of 1e-12 keeps rounding noise from counting as a descent.
            croissante = croissante && v >= precedent - 1e-12;
            precedent = v;
        }
        if (cas.depasse) {
            // With its control points the curve peaks near 1.087.
            EXPECT_GT(maximum, 1.05);
            EXPECT_LT(maximum, 1.15);
        } else {
            EXPECT_LE(maximum, 1.0);
            EXPECT_TRUE(croissante);
        }
    }
}

TEST(Courbes, FormesAttendues)
{
    // Ease-out runs ahead of linear; ease-in-out is symmetric about the middle.
    for (double t : {0.1, 0.3, 0.6, 0.9})
        EXPECT_GT(courbes::easeOut(t), t);
    EXPECT_NEAR(courbes::easeInOut(0.5), 0.5, 1e-9);
    EXPECT_NEAR(courbes::easeInOut(0.2) + courbes::easeInOut(0.8), 1.0, 1e-9);
    // Only inequalities are tested here: the control points (0.645, 0.045) and (0.355, 1) do not
    // mirror each other about the middle, so values at 0.2 and 0.8 need not sum to 1.
    EXPECT_LT(courbes::easeInOutCubic(0.2), 0.2);
    EXPECT_GT(courbes::easeInOutCubic(0.8), 0.8);
}

} // namespace
