#include <gtest/gtest.h>

#include <QPainterPath>

#include <cmath>

#include "plateforme/courbes.h"
#include "src/logo.h"
#include "tests/dessin/images.h"

namespace {

using korva::PeintreLogo;
namespace courbes = plateforme::courbes;

// The mark at 128 (one pixel per design unit), with room around it for the shadow.
constexpr int marge = 36;

QImage logo(const PeintreLogo &p, int taille = 128)
{
    return dessin::peindre(QSize(taille + 2 * marge, taille + 2 * marge), QPointF(marge, marge),
                           [&](QPainter &c) { p.paint(c, QSizeF(taille, taille)); });
}

// The pixel covering design square [x, x + 1) × [y, y + 1).
QColor en(const QImage &image, double x, double y)
{
    return dessin::pixel(image, int(std::floor(x)) + marge, int(std::floor(y)) + marge);
}

const QColor blanc(0xFF, 0xFF, 0xFF);
const QColor transparent(0, 0, 0, 0);
const QColor marine = QColor::fromRgba(0xFF0D2A5C);
const QColor vert = QColor::fromRgba(0xFF3CB43C);

struct Point {
    const char *quoi;
    double x, y;
    QColor attendu;
};

void verifier(const QImage &image, std::initializer_list<Point> points, int tolerance = 3)
{
    for (const Point &p : points) {
        const QColor vu = en(image, p.x, p.y);
        EXPECT_TRUE(dessin::proche(vu, p.attendu, tolerance))
            << p.quoi << " at (" << p.x << ", " << p.y << "): got " << qPrintable(vu.name(QColor::HexArgb))
            << ", expected " << qPrintable(p.attendu.name(QColor::HexArgb));
    }
}

bool toutTransparent(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

TEST(PeintreLogo, ToutAZeroNeDessineRien)
{
    for (bool clair : {true, false}) {
        EXPECT_TRUE(toutTransparent(logo(PeintreLogo{clair, 0, 0, 0, 0})));
        // Values below zero skip their layer just as zero does.
        EXPECT_TRUE(toutTransparent(logo(PeintreLogo{clair, -1, -0.2, -3, -0.01})));
    }
}

TEST(PeintreLogo, MarqueTerminee)
{
    const QImage image = logo(PeintreLogo{true, 1, 1, 1, 1});
    verifier(image, {
        {"tile, clear of the drawing", 15, 64, blanc},
        {"tile, near its right side", 110, 110, blanc},
        {"phone, left side", 31, 40, marine},
        {"phone, right side", 92, 53, marine},
        {"phone, right side low", 92, 92, marine},
        {"phone, bottom side", 62, 104, marine},
        {"phone, top side left of the slot", 50, 23, marine},
        {"phone, top side right of the slot", 71, 23, marine},
        {"slot, left end", 55.5, 23, blanc},
        {"slot, middle", 62, 23, blanc},
        {"slot, right end", 68, 23, blanc},
        {"shaft, green middle", 68, 45.5, vert},
        {"head, green middle", 92.16, 34.92, vert},
        {"head, white edge over the phone", 91.42, 44.94, blanc},
        {"box, top face", 61, 60, QColor::fromRgba(0xFFB4843C)},
        {"box, left face", 40, 82, QColor::fromRgba(0xFFDDA03C)},
        {"box, right face", 80, 80, QColor::fromRgba(0xFFFCC048)},
        {"box, left band", 40, 66.5, QColor::fromRgba(0xFFF2B54C)},
        {"box, right band", 80, 66.5, QColor::fromRgba(0xFFFFD36C)},
        {"box, strip", 46.75, 71.85, QColor::fromRgba(0xFFFFF1D2)},
        {"box, white rim over the phone", 29, 74, blanc},
        {"box, white rim under its bottom", 62.5, 99.5, blanc},
    });
}

TEST(PeintreLogo, OmbreEtFiletSeulementEnClair)
{
    const QImage clair = logo(PeintreLogo{true, 1, 1, 1, 1});
    const QImage sombre = logo(PeintreLogo{false, 1, 1, 1, 1});

    // Hairline: the outer 1.2 units of the tile, in 0xFFE3E8F0 over white.
    verifier(clair, {{"hairline, left side", 0, 64, QColor::fromRgba(0xFFE3E8F0)},
                     {"hairline, top side", 64, 0, QColor::fromRgba(0xFFE3E8F0)}}, 4);
    verifier(sombre, {{"no hairline, left side", 0, 64, blanc}, {"no hairline, top side", 64, 0, blanc}});

    // Shadow: 0xFF0B1220 at alpha 0.1 blurred with sigma 7 and moved down by 4, so half a unit
    // below the tile it is about half strength, and it reaches further below than above.
    EXPECT_NEAR(en(clair, 64, 130).alpha(), 0.1 * 255 * 0.585, 3);
    EXPECT_GT(en(clair, 64, 140).alpha(), en(clair, 64, -12).alpha());
    EXPECT_GT(en(clair, 64, -3).alpha(), 0);
    EXPECT_EQ(en(clair, 64, 128 + 4 + 3 * 7 + 2).alpha(), 0);
    for (double y : {130.0, 140.0, -3.0})
        EXPECT_EQ(en(sombre, 64, y).alpha(), 0) << y;
    EXPECT_EQ(en(sombre, 2, 2).alpha(), 0);

    // Everything inside the tile away from its edge is the same in both forms.
    QPainterPath interieur;
    interieur.addRoundedRect(QRectF(3, 3, 122, 122), 25, 25);
    int differents = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (interieur.contains(QPointF(x + 0.5, y + 0.5)) && clair.pixel(x + marge, y + marge) != sombre.pixel(x + marge, y + marge))
                ++differents;
    EXPECT_EQ(differents, 0);
}

TEST(PeintreLogo, TuileGranditAutourDuCentreEtSOpacifie)
{
    for (double tuile : {0.15, 0.5, 0.8}) {
        const QImage image = logo(PeintreLogo{false, tuile, 0, 0, 0});
        const double f = 0.62 + 0.38 * courbes::easeOutBack(tuile);
        const double bord = 64 - 64 * f; // left and top side of the grown tile
        const QColor dedans = en(image, bord + 1.5, 64), centre = en(image, 64, 64);
        EXPECT_NEAR(centre.alphaF(), tuile, 0.01) << tuile;
        EXPECT_EQ(centre.rgb(), QColor(blanc).rgb()) << tuile;
        EXPECT_NEAR(dedans.alphaF(), tuile, 0.01) << tuile;
        EXPECT_EQ(en(image, bord - 1.5, 64).alpha(), 0) << tuile;
        EXPECT_EQ(en(image, 64, bord - 1.5).alpha(), 0) << tuile;
        EXPECT_EQ(en(image, 128 - bord + 1.5, 64).alpha(), 0) << tuile;
        EXPECT_NEAR(en(image, 128 - bord - 2.5, 64).alphaF(), tuile, 0.01) << tuile;
    }
    // Above 1 it is the finished tile.
    EXPECT_EQ(logo(PeintreLogo{true, 1.6, 0, 0, 0}), logo(PeintreLogo{true, 1, 0, 0, 0}));
}

TEST(PeintreLogo, TraceDuTelephone)
{
    struct Cas {
        double telephone;
        bool fente;
        double fenteDe, fenteA; // slot ends when there is one
    };
    for (const Cas cas : {Cas{0.85, false, 0, 0}, Cas{0.925, true, 58, 66}, Cas{1, true, 55, 69}}) {
        SCOPED_TRACE(cas.telephone);
        const QImage image = logo(PeintreLogo{true, 0, cas.telephone, 0, 0});
        // The contour starts on the left side at (31.5, 33.5) and runs clockwise, so the left side is
        // drawn last, from the bottom up.
        verifier(image, {{"left side, lower part", 31, 80, marine},
                         {"right side", 92, 53, marine},
                         {"bottom side", 62, 104, marine}});
        if (cas.telephone < 0.9)
            verifier(image, {{"left side, upper part not drawn yet", 31, 40, transparent}});
        if (!cas.fente) {
            verifier(image, {{"top side, no slot yet", 62, 23, marine}});
            continue;
        }
        verifier(image, {{"slot start", cas.fenteDe + 0.2, 23, blanc},
                         {"slot end", cas.fenteA - 1.2, 23, blanc},
                         {"before the slot", cas.fenteDe - 3, 23, marine},
                         {"after the slot", cas.fenteA + 2, 23, marine}});
    }
}

// The trace reveals the leading fraction of the contour's length, measured here with Qt's own
// reading of the same rounded rectangle.
TEST(PeintreLogo, TelephonePartielSuitLaLongueurDuContour)
{
    QPainterPath contour;
    contour.addRoundedRect(QRectF(QPointF(31.5, 23.5), QPointF(92.5, 104.5)), 10, 10);
    for (double telephone : {0.1, 0.3, 0.5, 0.75}) {
        SCOPED_TRACE(telephone);
        const QImage image = logo(PeintreLogo{true, 0, telephone, 0, 0});
        const int n = 600;
        int marins = 0;
        for (int i = 0; i < n; ++i) {
            const QPointF p = contour.pointAtPercent(contour.percentAtLength(contour.length() * (i + 0.5) / n));
            const QColor vu = dessin::pixel(image, int(std::floor(p.x())) + marge, int(std::floor(p.y())) + marge);
            const bool attendu = (i + 0.5) / n < telephone;
            // The round cap reaches 3.25 units past the end: leave the samples next to it out.
            if (std::abs((i + 0.5) / n - telephone) * contour.length() < 5 || (1 - (i + 0.5) / n) * contour.length() < 5)
                continue;
            marins += dessin::proche(vu, marine, 8);
            EXPECT_EQ(dessin::proche(vu, marine, 8), attendu) << "sample " << i;
        }
        EXPECT_GT(marins, 0);
    }
}

// Only the arrow, over nothing: its white edge shows as white, beyond it nothing.
TEST(PeintreLogo, FlecheEtSonLisere)
{
    const QImage image = logo(PeintreLogo{true, 0, 0, 0, 1});
    const QPointF d = QPointF(14.5, -14) / std::hypot(14.5, 14.0);
    const QPointF pointe = QPointF(90, 37) + 15 * d;
    const QPointF normale(0.591, -0.806); // across the middle segment, toward the top right
    const QPointF milieu(68, 45.5);
    verifier(image, {
        {"shaft middle", milieu.x(), milieu.y(), vert},
        {"shaft, white edge", (milieu + 5.5 * normale).x(), (milieu + 5.5 * normale).y(), blanc},
        {"shaft, beyond its edge", (milieu + 8.5 * normale).x(), (milieu + 8.5 * normale).y(), transparent},
        {"shaft start, butt cap", 38, 59.5, transparent},
        {"head middle", 92.16, 34.92, vert},
        {"head, white past the tip", (pointe + 1.2 * d).x(), (pointe + 1.2 * d).y(), blanc},
        {"head, nothing further", (pointe + 5 * d).x(), (pointe + 5 * d).y(), transparent},
    });
}

TEST(PeintreLogo, FlecheAvantEtPendantLaPointe)
{
    // Points along the shaft's centre line at a given length from its start.
    const QPointF sommets[] = {{40, 58}, {60.5, 40}, {75.5, 51}, {90, 37}};
    auto surLaTige = [&](double longueur) {
        for (int i = 0; i < 3; ++i) {
            const QPointF v = sommets[i + 1] - sommets[i];
            const double l = std::hypot(v.x(), v.y());
            if (longueur <= l)
                return sommets[i] + v * (longueur / l);
            longueur -= l;
        }
        return sommets[3];
    };
    const double total = 66.038;
    const QPointF centreTete(92.16, 34.92);

    // 0.72: the shaft is drawn to ease-in-out(0.72 / 0.82) of its length, and no head yet.
    const QImage a = logo(PeintreLogo{true, 0, 0, 0, 0.72});
    const double drawn = courbes::easeInOut(0.72 / 0.82) * total;
    const QPointF avant = surLaTige(drawn - 1.5), apres = surLaTige(drawn + 1.5);
    verifier(a, {{"shaft just before its end", avant.x(), avant.y(), vert},
                 {"shaft just past its end", apres.x(), apres.y(), transparent},
                 {"no head", centreTete.x(), centreTete.y(), transparent}});

    // 0.75: the shaft is complete and the head grows about its base centre.
    const QImage b = logo(PeintreLogo{true, 0, 0, 0, 0.75});
    const double h = courbes::easeOutBack((0.75 - 0.72) / 0.28);
    ASSERT_GT(h, 0.2);
    ASSERT_LT(h, 0.7);
    const QPointF d = QPointF(14.5, -14) / std::hypot(14.5, 14.0);
    const QPointF base = QPointF(90, 37) - 3 * d;
    const QPointF pointe = QPointF(90, 37) + 15 * d;
    const QPointF pointeReduite = base + (pointe - base) * h;
    const QPointF finTige = surLaTige(total - 0.8);
    const QImage complete = logo(PeintreLogo{true, 0, 0, 0, 0.82});
    verifier(complete, {{"0.82: end of the shaft", finTige.x(), finTige.y(), vert},
                        {"0.82: head middle", centreTete.x(), centreTete.y(), vert}});
    verifier(b, {{"scaled head, middle", (base + (centreTete - base) * h).x(), (base + (centreTete - base) * h).y(), vert},
                 {"past the scaled tip", (pointeReduite + 4.5 * d).x(), (pointeReduite + 4.5 * d).y(), transparent}});
}

TEST(PeintreLogo, CartonTombeEtSePose)
{
    const QPointF bande(46.75, 71.85);
    const QColor creme = QColor::fromRgba(0xFFFFF1D2);
    // At a third of its progress the box is fully opaque but still above its place.
    const double k = courbes::easeOutBack(1.0 / 3);
    const double dy = -46 * (1 - k);
    ASSERT_LT(dy, -1.5);
    const QImage tombe = logo(PeintreLogo{true, 0, 0, 1.0 / 3, 0});
    verifier(tombe, {{"strip, moved up", bande.x(), bande.y() + dy, creme},
                     {"under the box's moved bottom", 62.5, 100.1, transparent}});

    // Before a third it is translucent: alpha 3p.
    // Before a third it is translucent, every shape at alpha 3p: where the strip lies over the
    // band over the face, three layers at 0.3.
    const QImage leger = logo(PeintreLogo{true, 0, 0, 0.1, 0});
    const double dy2 = -46 * (1 - courbes::easeOutBack(0.1));
    EXPECT_NEAR(en(leger, 46.75, 68.5 + dy2).alphaF(), 1 - 0.7 * 0.7 * 0.7, 0.02);

    const QImage pose = logo(PeintreLogo{true, 0, 0, 1, 0});
    verifier(pose, {{"strip at rest", bande.x(), bande.y(), creme}, {"rim at rest", 62.5, 100.1, blanc}}, 12);
}

// The same picture at every side: the design square scaled, strokes and blur included.
TEST(PeintreLogo, MemeImageAToutesLesTailles)
{
    for (bool clair : {true, false})
        for (int taille : {34, 76}) {
            SCOPED_TRACE(taille);
            const PeintreLogo p{clair, 1, 1, 1, 1};
            const int cote = 128 + 2 * marge;
            const QImage reference = dessin::peindre(QSize(cote * 4, cote * 4), QPointF(marge * 4, marge * 4),
                                                     [&](QPainter &c) { p.paint(c, QSizeF(512, 512)); });
            const double s = taille / 128.0;
            const int coteReduit = int(std::lround(cote * s));
            const QImage reduite = reference.scaled(coteReduit, coteReduit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QImage directe = dessin::peindre(QSize(coteReduit, coteReduit), QPointF(marge * s, marge * s),
                                                   [&](QPainter &c) { p.paint(c, QSizeF(taille, taille)); });
            EXPECT_LT(dessin::ecartMoyen(reduite, directe), 2.5);
            // A stroke or a blur left unscaled would move whole regions by far more.
            EXPECT_LT(dessin::ecartMaximal(reduite, directe), 110);
        }
}

// Finished layers are copied from pictures kept between frames; a canvas that is not a plain scale
// and shift (here a shear too small to see) draws every layer afresh. Both must agree.
TEST(PeintreLogo, CouchesEnCacheIdentiquesAuDessinComplet)
{
    const PeintreLogo cas[] = {
        {true, 1, 1, 1, 1},   {false, 1, 1, 1, 1},  {true, 1, 1, 0.9, 0.1}, {true, 1, 1, 1, 0.6},
        {false, 1, 1, 1, 0.6}, {true, 1, 0.9, 0.2, 0}, {true, 1.3, 2, 1.5, 1}, {true, 1, 1, 0.4, 0},
        {false, 0.5, 0.5, 0.6, 0.3}, {true, 1, 1, 0.55, 0.05},
    };
    for (const PeintreLogo &p : cas)
        for (const auto &[taille, decalage] : {std::pair{132, 30.0}, std::pair{76, 12.25}, std::pair{34, 9.5625}})
            for (bool ombre : {true, false}) {
                SCOPED_TRACE(testing::Message() << p.clair << " " << p.tuile << " " << p.telephone << " " << p.carton << " "
                                                << p.fleche << " at " << taille << (ombre ? " with" : " without") << " shadow");
                auto peindre = [&](QPainter &c) {
                    ombre ? p.paint(c, QSizeF(taille, taille)) : p.peindreSansOmbre(c, QSizeF(taille, taille));
                };
                const QSize image(taille + 70, taille + 70);
                const QImage cache = dessin::peindre(image, QPointF(decalage, decalage), peindre);
                const QImage complet = dessin::peindre(image, QPointF(decalage, decalage), [&](QPainter &c) {
                    c.shear(1e-9, 0);
                    peindre(c);
                });
                EXPECT_LT(dessin::ecartMoyen(cache, complet), 1.0);
                EXPECT_LE(dessin::ecartMaximal(cache, complet), 40);
            }
}

TEST(PeintreLogo, ShouldRepaint)
{
    const PeintreLogo base{true, 0.5, 0.5, 0.5, 0.5};
    struct Cas {
        const char *quoi;
        PeintreLogo autre;
        bool attendu;
    };
    const Cas cas[] = {
        {"same inputs", {true, 0.5, 0.5, 0.5, 0.5}, false},
        {"clair", {false, 0.5, 0.5, 0.5, 0.5}, true},
        {"tuile", {true, 0.6, 0.5, 0.5, 0.5}, true},
        {"telephone", {true, 0.5, 0.51, 0.5, 0.5}, true},
        {"carton", {true, 0.5, 0.5, 0.4, 0.5}, true},
        {"fleche", {true, 0.5, 0.5, 0.5, 1}, true},
    };
    for (const Cas &c : cas) {
        EXPECT_EQ(c.autre.shouldRepaint(base), c.attendu) << c.quoi;
        EXPECT_EQ(base.shouldRepaint(c.autre), c.attendu) << c.quoi;
    }
}

TEST(PeintreLogo, PolygoneFermeDansLOrdre)
{
    const QPainterPath p = PeintreLogo::polygone({{0, 0}, {10, 0}, {10, 5}});
    ASSERT_GE(p.elementCount(), 3);
    EXPECT_EQ(QPointF(p.elementAt(0)), QPointF(0, 0));
    EXPECT_EQ(QPointF(p.elementAt(1)), QPointF(10, 0));
    EXPECT_EQ(QPointF(p.elementAt(2)), QPointF(10, 5));
    EXPECT_EQ(p.currentPosition(), QPointF(0, 0)); // closed back to the first point
    EXPECT_TRUE(p.contains(QPointF(8, 1)));
}

// Pictures for a person to look at; nothing is asserted on them.
TEST(PeintreLogo, ImagesDeReference)
{
    for (bool clair : {true, false})
        for (int taille : {34, 76, 132}) {
            const int m = taille / 4;
            const QImage image = dessin::peindre(
                QSize(taille + 2 * m, taille + 2 * m), QPointF(m, m),
                [&](QPainter &c) { PeintreLogo{clair, 1, 1, 1, 1}.paint(c, QSizeF(taille, taille)); },
                QColor::fromRgba(clair ? 0xFFF5F7FB : 0xFF081226));
            dessin::ecrireArtefact(image, QStringLiteral("logo-%1-%2").arg(clair ? "clair" : "sombre").arg(taille));
        }
    // Mid-build, as the opening screen shows it at a quarter, a half and two thirds of its timeline.
    const PeintreLogo etapes[] = {{true, 0.6, 0.25, 0, 0}, {true, 1, 1, 0.7, 0}, {true, 1, 1, 1, 0.77}};
    for (int i = 0; i < 3; ++i) {
        const QImage image = dessin::peindre(QSize(200, 200), QPointF(34, 34),
                                             [&](QPainter &c) { etapes[i].paint(c, QSizeF(132, 132)); },
                                             QColor::fromRgba(0xFFF5F7FB));
        dessin::ecrireArtefact(image, QStringLiteral("logo-construction-%1").arg(i + 1));
    }
}

} // namespace
