/*
 * Draws the dot grid, the rings and the sales bars into transparent images and compares the pixels
 * with geometry worked out by hand. Most checks add up alpha, since a shape's area times its
 * opacity survives antialiasing wherever its edges fall between pixels. Where a painter has a fast
 * path, the same picture is also drawn the slow way and the two are compared. The shouldRepaint
 * tests change one input at a time, and the last test only writes pictures of the opening frame
 * for a person to look at.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "outils/cadre_ouverture.h"
#include "plateforme/courbes.h"
#include "src/decorations.h"
#include "tests/dessin/images.h"

namespace {

using korva::Ondes;
using korva::PeintrePoints;
using korva::PeintreVentes;
namespace courbes = plateforme::courbes;

const QColor orange = QColor::fromRgba(0xFFF28C18);
const QColor orangeLeger = QColor::fromRgba(0xFFFFB35C);

// ----- dot grid ------------------------------------------------------------------------------

// Alpha summed over a dot: its area times its alpha.
constexpr double petitPoint = std::numbers::pi * 1.1 * 1.1 * 0.07 * 255;
// About 328, against 68 for a small dot, so the 15% tolerances used below cannot take one size for
// the other.
constexpr double grosPoint = std::numbers::pi * 1.6 * 1.6 * 0.16 * 255;

TEST(PeintrePoints, IntensiteNulleNeDessineRien)
{
    for (double intensite : {0.0, -0.5}) {
        const QImage image = dessin::peindre(QSize(200, 120), {}, [&](QPainter &c) {
            PeintrePoints{intensite, &korva::paletteClaire}.paint(c, QSizeF(200, 120));
        });
        // The square of side 200 about (100, 60) covers the whole 200 × 120 image, so a single
        // stray pixel would fail.
        EXPECT_EQ(dessin::sommeAlpha(image, 100, 60, 100), 0) << intensite;
    }
}

// A 100 × 60 area drawn with 100 units of room around it: the grid is anchored on (50, 30),
// columns at −6, 22, 50, 78 and rows at −26, 2, 30, 58, and nothing past them.
TEST(PeintrePoints, GrilleDeCentAParSoixante)
{
    // Added to each grid coordinate to get an image coordinate, so that dots at negative positions
    // can be inspected too.
    constexpr int marge = 100;
    const QImage image = dessin::peindre(QSize(300, 260), QPointF(marge, marge), [](QPainter &c) {
        PeintrePoints{1, &korva::paletteClaire}.paint(c, QSizeF(100, 60));
    });
    const int colonnes[] = {-6, 22, 50, 78};
    const int rangees[] = {-26, 2, 30, 58};
    for (int x : colonnes)
        for (int y : rangees) {
            // The columns and rows have indices −2 to 1 from the centre, and (0, 0) is the only
            // pair with both indices multiples of 4.
            const double attendu = (x == 50 && y == 30) ? grosPoint : petitPoint;
            EXPECT_NEAR(dessin::sommeAlpha(image, x + marge, y + marge), attendu, attendu * 0.15) << x << ", " << y;
        }
    // One step beyond the last column and row, and two before the first: nothing.
    for (int x : {-34, 106})
        EXPECT_EQ(dessin::sommeAlpha(image, x + marge, 30 + marge), 0) << x;
    for (int y : {-54, 86})
        EXPECT_EQ(dessin::sommeAlpha(image, 50 + marge, y + marge), 0) << y;
    // Every pixel belongs to one of the sixteen dots.
    int total = 0;
    for (int x : colonnes)
        for (int y : rangees)
            total += dessin::sommeAlpha(image, x + marge, y + marge);
    // The sixteen windows are 6 pixels wide and 28 apart, so none overlap and no alpha is counted
    // twice. The right-hand square covers the whole image, and exact equality therefore rules out
    // any ink outside the dots.
    EXPECT_EQ(total, dessin::sommeAlpha(image, 150, 130, 150));
    // The dots are brand orange.
    const QColor gros = dessin::pixel(image, 50 + marge, 30 + marge);
    // The pixel's far corner is √2 ≈ 1.41 from the dot's centre, inside the radius of 1.6, so the
    // pixel is fully covered and shows the dot's true alpha, about 41.
    EXPECT_NEAR(gros.alpha(), 0.16 * 255, 2);
    // rgb() drops the alpha, which leaves only the colour to compare.
    EXPECT_TRUE(dessin::proche(QColor(gros.rgb()), orange, 12));
}

// Large dots where both indices are multiples of 4, negative indices included.
TEST(PeintrePoints, GrosPointsAuxIndicesMultiplesDeQuatre)
{
    const QImage image = dessin::peindre(QSize(500, 500), {}, [](QPainter &c) {
        PeintrePoints{1, &korva::paletteSombre}.paint(c, QSizeF(500, 500));
    });
    struct Cas {
        int i, j;
        bool gros;
    };
    // Pairs such as {4, 1} and {-5, 4}, with a single multiple of 4, must stay small: this tells
    // "both indices" from "either index". The furthest, {-8, 8}, lands on (26, 474), still inside
    // the image.
    for (const Cas cas : {Cas{0, 0, true}, Cas{-4, 0, true}, Cas{4, -4, true}, Cas{-4, -4, true}, Cas{-2, 0, false},
                          Cas{-1, -4, false}, Cas{-3, -3, false}, Cas{4, 1, false}, Cas{-8, 8, true}, Cas{-5, 4, false}}) {
        const int x = 250 + 28 * cas.i, y = 250 + 28 * cas.j;
        const double attendu = cas.gros ? grosPoint : petitPoint;
        EXPECT_NEAR(dessin::sommeAlpha(image, x, y), attendu, attendu * 0.15) << cas.i << ", " << cas.j;
    }
}

TEST(PeintrePoints, AlphaSuitLIntensite)
{
    for (double intensite : {0.25, 0.5, 1.0}) {
        const QImage image = dessin::peindre(QSize(100, 60), {}, [&](QPainter &c) {
            PeintrePoints{intensite, &korva::paletteClaire}.paint(c, QSizeF(100, 60));
        });
        // The tolerance is a share of the full-intensity sum, because rounding to whole alpha
        // steps weighs more on faint dots: a small dot at 0.25 has an alpha of about 4.5 out of
        // 255.
        EXPECT_NEAR(dessin::sommeAlpha(image, 50, 30), grosPoint * intensite, grosPoint * 0.1) << intensite;
        EXPECT_NEAR(dessin::sommeAlpha(image, 22, 30), petitPoint * intensite, petitPoint * 0.15) << intensite;
    }
}

// The grid is drawn from a cached period of the pattern; it must give the picture that drawing
// every dot gives, at every sub-pixel position of the centre and every pixel ratio.
TEST(PeintrePoints, MotifEnCacheIdentiqueAuDessinPointParPoint)
{
    struct Cas {
        QSize taille;
        qreal echelle;
        qreal intensite;
    };
    // Odd sizes put the centre between pixels: 101 wide at ratio 1 centres on 50.5. At ratio 1.25
    // a width of 250 centres on pixel 156.25, and the step of 28 becomes 35 pixels.
    const Cas cas[] = {
        {{100, 60}, 1, 1},   {{101, 61}, 1, 0.3},  {{640, 480}, 1, 1}, {{333, 217}, 1, 0.7},
        {{300, 200}, 2, 1}, {{301, 199}, 2, 0.5}, {{250, 150}, 1.25, 1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(testing::Message() << c.taille.width() << "x" << c.taille.height() << " @" << c.echelle);
        const PeintrePoints peintre{c.intensite, &korva::paletteSombre};
        // Allocates physical pixels, then sets the ratio so that the painter works in logical
        // units. Each variant gets a fresh canvas that differs only in its starting colour.
        auto image = [&](auto &&peindre, QColor fond) {
            QImage i((QSizeF(c.taille) * c.echelle).toSize(), QImage::Format_ARGB32_Premultiplied);
            i.setDevicePixelRatio(c.echelle);
            i.fill(fond);
            QPainter p(&i);
            peindre(p);
            return i;
        };
        const QSizeF taille(c.taille);
        const QImage reference = image([&](QPainter &p) { peintre.paintPointParPoint(p, taille); }, Qt::transparent);
        const QImage cache = image([&](QPainter &p) { peintre.paint(p, taille); }, Qt::transparent);
        EXPECT_LE(dessin::ecartMaximal(reference, cache), 3);

        const QColor fond = QColor::fromRgba(korva::paletteSombre.fond);
        const QImage referenceFond = image([&](QPainter &p) { peintre.paintPointParPoint(p, taille); }, fond);
        // Starting from red proves that paintSurFond lays down the background itself: a pixel it
        // left alone would stay red and differ from the reference, which was filled with the
        // palette's background beforehand.
        const QImage surFond = image([&](QPainter &p) { peintre.paintSurFond(p, taille); }, Qt::red);
        EXPECT_LE(dessin::ecartMaximal(referenceFond, surFond), 3);
    }
}

TEST(PeintrePoints, ShouldRepaint)
{
    const PeintrePoints base{0.5, &korva::paletteClaire};
    struct Cas {
        const char *quoi;
        PeintrePoints autre;
        bool attendu;
    };
    const Cas cas[] = {
        {"same inputs", {0.5, &korva::paletteClaire}, false},
        {"intensite", {0.6, &korva::paletteClaire}, true},
        {"other palette", {0.5, &korva::paletteSombre}, true},
    };
    for (const Cas &c : cas) {
        EXPECT_EQ(c.autre.shouldRepaint(base), c.attendu) << c.quoi;
        // Asked in both directions, so that a fall in intensity counts as a change just as a rise
        // does.
        EXPECT_EQ(base.shouldRepaint(c.autre), c.attendu) << c.quoi;
    }
}

// ----- rings ---------------------------------------------------------------------------------

// Alpha summed across the ring's stroke on the horizontal line through the centre, right side.
int coupeAnneau(const QImage &image, QPoint centre, double rayon)
{
    // Adds up nine pixels around the radius, enough for a stroke 1.6 wide with its soft edges. The
    // sum comes to width × alpha × 255, for example 1.6 × 0.275 × 255 ≈ 112, however the stroke is
    // spread over the pixels.
    int somme = 0;
    for (int x = centre.x() + int(rayon) - 4; x <= centre.x() + int(rayon) + 4; ++x)
        somme += qAlpha(image.pixel(x, centre.y()));
    return somme;
}

TEST(Ondes, AnneauxSelonLeurProgression)
{
    struct Cas {
        double premiere, seconde;
        double rayonPremiere, alphaPremiere; // 0 alpha: not drawn
        double rayonSeconde, alphaSeconde;
    };
    // The drawn rows follow radius 70 + 120p and alpha 0.55 × (1 − p): p = 0.25 gives 100 and
    // 0.4125. At p = 0 that alpha would be at its strongest, yet nothing may be drawn, so a ring
    // that has not started stays hidden.
    const Cas cas[] = {
        {0.5, 0, 130, 0.275, 0, 0},
        {1, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},
        {0, 0.25, 0, 0, 100, 0.4125},
        {0.1, 0.9, 82, 0.495, 178, 0.055},
    };
    // The 132 × 132 logo box in the middle of a larger image: the rings reach far beyond it.
    const QPoint centre(250, 250);
    for (const Cas &c : cas) {
        SCOPED_TRACE(testing::Message() << c.premiere << " / " << c.seconde);
        // The shift of 250 − 66 puts the middle of the box, (66, 66), on the centre (250, 250).
        const QImage image = dessin::peindre(QSize(500, 500), QPointF(250 - 66, 250 - 66), [&](QPainter &p) {
            Ondes{c.premiere, c.seconde}.paint(p, QSizeF(132, 132));
        });
        int attendu = 0;
        for (const auto &[rayon, alpha, couleur] : {std::tuple{c.rayonPremiere, c.alphaPremiere, orange},
                                                    std::tuple{c.rayonSeconde, c.alphaSeconde, orangeLeger}}) {
            if (alpha == 0)
                continue;
            // Width 1.6 at that alpha.
            EXPECT_NEAR(coupeAnneau(image, centre, rayon), 1.6 * alpha * 255, 1.6 * alpha * 255 * 0.12 + 2);
            // On the other side and straight up as well: a circle about the centre.
            int gauche = 0;
            // A pixel at x covers x to x + 1, so the mirrored window has to start one pixel
            // further out than on the right side.
            for (int x = centre.x() - int(rayon) - 5; x <= centre.x() - int(rayon) + 4; ++x)
                gauche += qAlpha(image.pixel(x, centre.y()));
            EXPECT_NEAR(gauche, 1.6 * alpha * 255, 1.6 * alpha * 255 * 0.12 + 2);
            // The colour is read from the most opaque pixel of the stroke, not from one of its
            // faint edges.
            int plusFort = 0;
            QColor vu;
            for (int y = centre.y() - int(rayon) - 4; y <= centre.y() - int(rayon) + 4; ++y)
                if (qAlpha(image.pixel(centre.x(), y)) > plusFort) {
                    plusFort = qAlpha(image.pixel(centre.x(), y));
                    vu = dessin::pixel(image, centre.x(), y);
                }
            EXPECT_TRUE(dessin::proche(QColor(vu.rgb()), couleur, 30)) << qPrintable(vu.name());
            // Circumference times the stroke's cross-section: a radius of 130 at alpha 0.275 gives
            // about 91,600.
            attendu += int(2 * std::numbers::pi * rayon * 1.6 * alpha * 255);
        }
        const int total = dessin::sommeAlpha(image, 250, 250, 250);
        // When no ring is expected the tolerance shrinks to 1, so the image has to be practically
        // empty.
        EXPECT_NEAR(total, attendu, attendu * 0.05 + 1);
    }
}

// Rings are computed pixel by pixel where the canvas allows it; the general stroker must agree.
TEST(Ondes, AnneauCalculeCommeLeTraceGeneral)
{
    // A shift of 184 centres the rings on a whole pixel, while 183.3 and 184.5 put the centre
    // between pixels.
    for (const auto &[premiere, seconde, decalage] :
         {std::tuple{0.5, 0.0, 184.0}, std::tuple{0.02, 0.97, 183.3}, std::tuple{0.33, 0.6, 184.5}}) {
        SCOPED_TRACE(testing::Message() << premiere << " / " << seconde << " at " << decalage);
        const Ondes ondes{premiere, seconde};
        const QImage calcule = dessin::peindre(QSize(500, 500), QPointF(decalage, decalage),
                                               [&](QPainter &c) { ondes.paint(c, QSizeF(132, 132)); });
        const QImage trace = dessin::peindre(QSize(500, 500), QPointF(decalage, decalage), [&](QPainter &c) {
            // Moves nothing by more than 500 × 1e-9 of a pixel, but the canvas is no longer a
            // plain shift, which is what sends the rings to the general stroker.
            c.shear(1e-9, 0);
            ondes.paint(c, QSizeF(132, 132));
        });
        const double total = dessin::sommeAlpha(trace, 250, 250, 250);
        EXPECT_NEAR(dessin::sommeAlpha(calcule, 250, 250, 250), total, total * 0.03);
        EXPECT_LT(dessin::ecartMoyen(calcule, trace), 0.5);
        // Single edge pixels may differ this much because the two methods smooth edges
        // differently; the total and the mean above keep the overall picture close.
        EXPECT_LE(dessin::ecartMaximal(calcule, trace), 40);
    }
}

TEST(Ondes, EtendueContientLesAnneaux)
{
    const QSizeF boite(132, 132);
    EXPECT_TRUE((Ondes{0, 1}.etendue(boite).isEmpty()));
    // At 0.99 the radius is 70 + 120 × 0.99 = 188.8 and the stroke's outer edge lies at 189.6. The
    // bounds must reach 190 either side of the middle, 66, without growing past 384 in width.
    const QRectF e = Ondes{0.5, 0.99}.etendue(boite);
    EXPECT_LE(e.left(), 66 - 190);
    EXPECT_GE(e.right(), 66 + 190);
    EXPECT_LE(e.width(), 2 * (190 + 2));
}

TEST(Ondes, ShouldRepaint)
{
    const Ondes base{0.3, 0.1};
    struct Cas {
        Ondes autre;
        bool attendu;
    };
    // At {1, 1} no ring is drawn, but a repaint is still needed to clear those of the previous
    // frame.
    for (const Cas c : {Cas{{0.3, 0.1}, false}, Cas{{0.31, 0.1}, true}, Cas{{0.3, 0.2}, true}, Cas{{1, 1}, true}}) {
        EXPECT_EQ(c.autre.shouldRepaint(base), c.attendu) << c.autre.premiere << " " << c.autre.seconde;
        EXPECT_EQ(base.shouldRepaint(c.autre), c.attendu);
    }
}

// ----- sales bars ----------------------------------------------------------------------------

constexpr double bases[] = {0.34, 0.52, 0.44, 0.68, 0.58, 0.82, 1.0};
constexpr int margeHaut = 20; // room above the 99 × 33 area for bars that overshoot

// Shifts the drawing down by margeHaut, so y in the painter's area is row y + 20 of the image.
QImage ventes(const PeintreVentes &p)
{
    return dessin::peindre(QSize(99, 33 + margeHaut), QPointF(0, margeHaut), [&](QPainter &c) { p.paint(c, QSizeF(99, 33)); });
}

// Checks a bar's top against its expected height: filled a pixel below its top, empty above.
void verifierBarre(const QImage &image, int i, double hauteur)
{
    // Bars stand on y = 30, leaving a gap of 1.5 above the baseline, which fills 31.5 to 33.
    const double bas = 30 + margeHaut;
    const double haut = bas - hauteur;
    const int x = 15 * i + 4;
    const QColor couleur = i == 6 ? orangeLeger : orange;
    // For a height of 10.2 the top is at 39.8: row 39 is only partly covered, so the test looks at
    // row 40, which must be full, and row 38, which must be empty.
    EXPECT_TRUE(dessin::proche(dessin::pixel(image, x, int(std::floor(haut)) + 1), couleur, 2)) << "bar " << i;
    EXPECT_TRUE(dessin::proche(dessin::pixel(image, x, int(bas) - 1), couleur, 2)) << "bar " << i;
    EXPECT_EQ(dessin::pixel(image, x, int(std::floor(haut)) - 1).alpha(), 0) << "bar " << i;
    // Nothing between the bar's bottom and the baseline.
    EXPECT_EQ(dessin::pixel(image, x, int(bas) + 0).alpha(), 0) << "bar " << i;
    // Square bottom corners, rounded top ones.
    EXPECT_TRUE(dessin::proche(dessin::pixel(image, 15 * i, int(bas) - 1), couleur, 2)) << "bar " << i;
    if (hauteur > 4) {
        EXPECT_LT(dessin::pixel(image, 15 * i, int(std::floor(haut))).alpha(), 160) << "bar " << i;
    }
}

TEST(PeintreVentes, LigneDeBaseSeulementAvantLaCroissance)
{
    // 0.5 is the very start of bar 0's growth, so its height must still be exactly 0 there.
    for (double avance : {0.0, 0.3, 0.5}) {
        const PeintreVentes p{0xFFD6DFEC, avance, std::nullopt};
        const QImage image = ventes(p);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(p.hauteurBarre(i), 0);
        // The baseline: 1.5 high at the bottom, full width, in `couleur`.
        EXPECT_EQ(dessin::pixel(image, 0, 32 + margeHaut).rgba(), 0xFFD6DFECu);
        EXPECT_EQ(dessin::pixel(image, 98, 32 + margeHaut).rgba(), 0xFFD6DFECu);
        // The baseline starts at 31.5, so it covers half of row 31 and gives half the full alpha.
        EXPECT_NEAR(dessin::pixel(image, 50, 31 + margeHaut).alpha(), 128, 2);
        EXPECT_EQ(dessin::sommeAlpha(image, 50, 15 + margeHaut, 15), 0);
    }
}

TEST(PeintreVentes, HauteursAuBoutDeLaFrise)
{
    const PeintreVentes p{0xFF1F3358, 1, std::nullopt};
    // Base heights times 30, except for the last bar: its growth starts at 0.5 + 0.055 × 6 = 0.83
    // and lasts 0.2, so when the timeline ends it is at (1 − 0.83) / 0.2 = 0.85 of its course.
    const double attendues[] = {10.2, 15.6, 13.2, 20.4, 17.4, 24.6, courbes::easeOutBack(0.85) * 30};
    const QImage image = ventes(p);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(p.hauteurBarre(i), attendues[i], 1e-9) << i;
        verifierBarre(image, i, attendues[i]);
    }
    // Bar 6 is caught mid-overshoot: above its base height of 30.
    EXPECT_GT(attendues[6], 30);
}

TEST(PeintreVentes, CroissanceParFenetre)
{
    // Bar i grows while `avance` runs from 0.5 + 0.055 i over 0.2, through ease-out-back.
    for (double avance : {0.55, 0.6, 0.7, 0.8, 0.9}) {
        const PeintreVentes p{0xFF1F3358, avance, std::nullopt};
        for (int i = 0; i < 7; ++i) {
            // At 0.7, bar 2 started at 0.61 and is at 0.45 of its growth, while bar 4 starts at
            // 0.72 and is held at 0 by the clamp.
            const double g = courbes::easeOutBack(std::clamp((avance - (0.5 + 0.055 * i)) / 0.2, 0.0, 1.0));
            EXPECT_NEAR(p.hauteurBarre(i), bases[i] * 30 * g, 1e-9) << avance << " bar " << i;
        }
    }
}

TEST(PeintreVentes, BalancementEtPlancher)
{
    for (double vague : {0.0, 0.2, 0.5, 0.75, 0.93}) {
        const PeintreVentes p{0xFF1F3358, 1, vague};
        for (int i = 0; i < 7; ++i) {
            const double g = i == 6 ? courbes::easeOutBack(0.85) : 1;
            // The swing factor runs between 0.44 and 1, so a bar never rises above its base height
            // through it, and 0.9 × i delays the wave from bar to bar. Only bar 0 can reach the
            // floor of 0.18: the next lowest, at 0.44, bottoms out at about 0.194.
            const double v = std::clamp(bases[i] * (0.72 + 0.28 * std::sin(2 * std::numbers::pi * vague + 0.9 * i)), 0.18, 1.0);
            EXPECT_NEAR(p.hauteurBarre(i), v * 30 * g, 1e-9) << vague << " bar " << i;
        }
    }
    // At a quarter before the end of the loop bar 0's wave is at its lowest, 0.34 × 0.44 = 0.15,
    // and it is held at 0.18 of 30.
    const PeintreVentes bas{0xFF1F3358, 1, 0.75};
    EXPECT_NEAR(bas.hauteurBarre(0), 5.4, 1e-9);
    verifierBarre(ventes(bas), 0, 5.4);
}

TEST(PeintreVentes, EtendueCouvreLeDepassement)
{
    const PeintreVentes p{0xFF1F3358, 1, std::nullopt};
    const QRectF e = p.etendue(QSizeF(99, 33));
    // Bar 6 is about 31.6 high at this point, so its top lies near −1.6, above the 99 × 33 area;
    // bounds limited to that area would cut it off.
    EXPECT_LE(e.top(), 30 - p.hauteurBarre(6));
    EXPECT_LT(e.top(), 0);
    EXPECT_EQ(e.bottom(), 33);
    EXPECT_EQ(e.left(), 0);
    EXPECT_EQ(e.right(), 99);
}

TEST(PeintreVentes, ShouldRepaint)
{
    const PeintreVentes base{0xFFD6DFEC, 0.8, std::nullopt};
    // A swing at phase 0 is not the same as no swing: bar 0 then stands at 0.72 of its base height
    // instead of its full height.
    const PeintreVentes enVague{0xFFD6DFEC, 0.8, 0.0};
    struct Cas {
        const char *quoi;
        PeintreVentes avant, apres;
        bool attendu;
    };
    const Cas cas[] = {
        {"same inputs", base, {0xFFD6DFEC, 0.8, std::nullopt}, false},
        {"couleur", base, {0xFF1F3358, 0.8, std::nullopt}, true},
        {"avance", base, {0xFFD6DFEC, 0.81, std::nullopt}, true},
        {"vague appears, even at 0", base, enVague, true},
        {"vague goes", enVague, base, true},
        {"same vague", enVague, {0xFFD6DFEC, 0.8, 0.0}, false},
        {"vague moves", enVague, {0xFFD6DFEC, 0.8, 0.01}, true},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(c.apres.shouldRepaint(c.avant), c.attendu) << c.quoi;
}

// ----- the opening frame ----------------------------------------------------------------------

TEST(Ouverture, ImagesDeReference)
{
    // Nothing is asserted on these frames. The first has no swing value, as the bars only start to
    // grow at 0.5.
    for (const auto &[nom, t, vague, palette] :
         {std::tuple{"ouverture-0.20-clair", 0.2, std::optional<qreal>(), &korva::paletteClaire},
          std::tuple{"ouverture-0.60-clair", 0.6, std::optional<qreal>(0.1), &korva::paletteClaire},
          std::tuple{"ouverture-0.75-sombre", 0.75, std::optional<qreal>(0.4), &korva::paletteSombre},
          std::tuple{"ouverture-1.00-clair", 1.0, std::optional<qreal>(0.7), &korva::paletteClaire}}) {
        const QSize fenetre(960, 640);
        const QImage image = dessin::peindre(fenetre, {}, [&](QPainter &c) {
            apercu::peindre(c, fenetre, apercu::Instant{t, vague}, *palette, true);
        });
        dessin::ecrireArtefact(image, QString::fromLatin1(nom));
    }
}

} // namespace
