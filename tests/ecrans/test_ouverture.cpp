/*
 * Checks the opening screen at four levels: the pure timing functions, the scene values computed
 * for a given time, the pixels of a grabbed image, and the regions repainted after a small change.
 * The widget is resized before its layout is read through `disposition()`, and pixel positions are
 * derived from that layout. Animations are not waited for: tests reach the clocks and status lines
 * through `state()` and set their time by hand. Repaint tests also need an exposed window and a
 * run of the event loop after each change, because Qt queues the paint events.
 */
#include "plateforme/courbes.h"
#include "src/ouverture.h"
#include "tests/support/impression.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace korva;
namespace courbes = plateforme::courbes;

namespace {

// Renders the widget without needing it on screen. The fixed format lets two grabs be compared
// with `==`. Widget coordinates match image pixels only at a device pixel ratio of 1.
QImage image(QWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

int ecart(QRgb a, QRgb b)
{
    // The worst of the three channels counts, not their sum, and alpha is ignored: (255, 250, 255)
    // against white gives 5.
    return qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))), qAbs(qBlue(a) - qBlue(b)));
}

// Largest difference from `couleur` among the pixels of `zone`.
int ecartMax(const QImage &img, const QRect &zone, QRgb couleur)
{
    // Stays 0 when the zone is empty or outside the image, so an "equals 0" check passes there
    // while a "greater than" check fails.
    int pire = 0;
    // Clipping keeps `pixel()` within its valid range, since layout rectangles may reach past the
    // window.
    const QRect r = zone & img.rect();
    // `bottom()` and `right()` of a QRect are the last pixels inside it, hence `<=`; an empty
    // rectangle runs no iteration.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            pire = qMax(pire, ecart(img.pixel(x, y), couleur));
    return pire;
}

bool contientCouleur(const QImage &img, const QRect &zone, QRgb couleur, int tolerance)
{
    // Clipped as in `ecartMax`; an empty intersection finds nothing and returns false.
    const QRect r = zone & img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (ecart(img.pixel(x, y), couleur) <= tolerance)
                return true;
    return false;
}

// A point of the 132 px logo given in its 128-unit design square.
QPoint pointLogo(const Ouverture &o, qreal x, qreal y)
{
    // With a 132 px logo the scale is 132 / 128, so the design point (12, 64) lands at (12.375,
    // 66) from the logo's corner before rounding to a pixel.
    const QRectF logo = o.disposition().logo;
    return (logo.topLeft() + QPointF(x, y) * logo.width() / 128).toPoint();
}

// Drives every status fade to the given time; a fade that ends removes or settles its line.
void avancerFondus(Ouverture &o, int ms)
{
    // The animations are gathered first because ending one changes the list of lines, which must
    // not happen while iterating over it.
    std::vector<QVariantAnimation *> fondus;
    for (const auto &ligne : o.state().lignesStatut())
        if (ligne.fondu)
            fondus.push_back(ligne.fondu);
    // The time is absolute, not a step. A shortened fade, such as one of 95 ms asked for 380, goes
    // to its own end, and reaching the end stops the animation.
    for (auto *f : fondus)
        f->setCurrentTime(qMin(ms, f->duration()));
}

// Records the paint events a widget receives.
class Peintures : public QObject {
public:
    // Declare it after the widget it watches, and after any painting that should not be counted.
    explicit Peintures(QWidget *w) { w->installEventFilter(this); }
    std::vector<QRegion> regions;
    QRect union_() const
    {
        // The bounding box of all regions is the strict choice: if it fits in an area, every
        // single paint does. With no paint it is empty, so callers first assert that `regions` is
        // not empty.
        QRegion r;
        for (const auto &x : regions)
            r += x;
        return r.boundingRect();
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent *>(e)->region());
        // Returning false passes the event on, so the widget still paints normally.
        return false;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
TEST(Ouverture, EntreNormaliseBorneEtApplique)
{
    struct Cas {
        qreal t, debut, fin;
        courbes::Courbe courbe;
        qreal attendu;
    };
    // Progress is (t - debut) / (fin - debut), held within 0 and 1, then curved. For instance
    // 0.045 / 0.3 = 0.15, and (0.68 - 0.5) / 0.36 = 0.5.
    const Cas cas[] = {
        {0.15, 0, 0.3, nullptr, courbes::easeInOutCubic(0.5)}, // default curve
        {0.045, 0, 0.3, nullptr, courbes::easeInOutCubic(0.15)},
        {-1, 0, 0.3, nullptr, 0},                               // before the interval
        {0.9, 0, 0.3, nullptr, 1},                              // after it
        {0.18, 0.06, 0.3, courbes::lineaire, 0.5},
        {0.68, 0.5, 0.86, courbes::easeOut, courbes::easeOut(0.5)},
        {1, 0.83, 1.03, courbes::lineaire, 0.85}, // the last bar's window runs past the timeline
    };
    for (const auto &c : cas) {
        // A null curve in the table selects the three-argument call, so that the default argument
        // itself is tested.
        const qreal v = c.courbe ? Ouverture::entre(c.t, c.debut, c.fin, c.courbe) : Ouverture::entre(c.t, c.debut, c.fin);
        EXPECT_NEAR(v, c.attendu, 1e-12) << "t=" << c.t << " [" << c.debut << ", " << c.fin << "]";
    }
    // Any callable serves as the curve.
    EXPECT_DOUBLE_EQ(Ouverture::entre(0.5, 0, 1, [](qreal x) { return x * x; }), 0.25);
}

TEST(Ouverture, ChaqueElementSuitSonIntervalleEtSaCourbe)
{
    using Lecture = qreal (*)(const SceneOuverture &);
    // One animated element: its interval on the 0 to 1 timeline, its curve, the value it ends at,
    // and how to read it from a scene.
    struct Ligne {
        const char *element;
        qreal debut, fin;
        courbes::Courbe courbe;
        qreal facteur;
        Lecture lire;
    };
    const Ligne table[] = {
        {"grille", 0, 0.3, courbes::easeInOutCubic, 1, [](const SceneOuverture &s) { return s.points.intensite; }},
        {"tuile", 0.06, 0.3, courbes::lineaire, 1, [](const SceneOuverture &s) { return s.logo.tuile; }},
        {"telephone", 0.14, 0.42, courbes::easeInOutCubic, 1, [](const SceneOuverture &s) { return s.logo.telephone; }},
        {"carton", 0.36, 0.56, courbes::lineaire, 1, [](const SceneOuverture &s) { return s.logo.carton; }},
        {"barres", 0.46, 0.6, courbes::easeInOutCubic, 1, [](const SceneOuverture &s) { return s.opaciteVentes; }},
        {"premiere onde", 0.5, 0.86, courbes::easeOut, 1, [](const SceneOuverture &s) { return s.ondes.premiere; }},
        {"fleche", 0.52, 0.78, courbes::lineaire, 1, [](const SceneOuverture &s) { return s.logo.fleche; }},
        {"seconde onde", 0.57, 0.95, courbes::easeOut, 1, [](const SceneOuverture &s) { return s.ondes.seconde; }},
        {"marque", 0.64, 0.86, courbes::easeInOutCubic, 1, [](const SceneOuverture &s) { return s.marque; }},
        {"slogan", 0.72, 0.92, courbes::easeInOutCubic, 1, [](const SceneOuverture &s) { return s.slogan; }},
        {"version", 0.8, 1, courbes::easeInOutCubic, 0.6, [](const SceneOuverture &s) { return s.opaciteVersion; }},
    };
    // 41 samples, 0.025 apart, cover times before, inside and after the intervals, where values
    // must hold at 0 or at the full factor.
    for (int i = 0; i <= 40; ++i) {
        const qreal t = i / 40.0;
        const SceneOuverture s = SceneOuverture::pour(t, std::nullopt, paletteClaire);
        for (const auto &l : table) {
            // Progress is worked out here again rather than through `entre`, so an error there
            // cannot cancel itself out. At t = 0.25 the phone is at (0.25 - 0.14) / 0.28, about
            // 0.39.
            const qreal x = std::clamp((t - l.debut) / (l.fin - l.debut), 0.0, 1.0);
            EXPECT_NEAR(l.lire(s), l.facteur * l.courbe(x), 1e-12) << l.element << " at t=" << t;
        }
        // The bars take the plain timeline and the loop as they are.
        EXPECT_EQ(s.ventes.avance, t);
        EXPECT_FALSE(s.ventes.vague.has_value());
        EXPECT_EQ(s.ventes.couleur, paletteClaire.bordure);
        // The scene keeps the palette's address, not a copy, so the palette must outlive it.
        EXPECT_EQ(s.points.palette, &paletteClaire);
        EXPECT_TRUE(s.logo.clair);
    }
    const SceneOuverture sombre = SceneOuverture::pour(0.5, 0.25, paletteSombre);
    EXPECT_EQ(sombre.ventes.vague, std::optional<qreal>(0.25));
    EXPECT_EQ(sombre.ventes.couleur, paletteSombre.bordure);
    EXPECT_FALSE(sombre.logo.clair);
}

TEST(Ouverture, PremiereImageSansIntroNeMontreQueLeFondEtLeStatut)
{
    for (const Palette *p : {&paletteClaire, &paletteSombre}) {
        // The arguments are the palette, whether to skip the intro, whether the screen is waiting,
        // and an optional status message. Waiting without a message shows the default text.
        Ouverture o(*p, false, true, std::nullopt);
        o.resize(1100, 760);
        EXPECT_EQ(o.temps(), 0);
        const QImage img = image(o);
        // Rounded outwards, so that partly covered pixels at the edge of the text fall inside the
        // rectangle.
        const QRect statut = o.disposition().statut.toAlignedRect();
        QImage hors = img;
        // Covers the status line with background in a copy, so one zero-tolerance comparison can
        // check all the rest. The temporary painter ends with the statement, before the image is
        // read.
        QPainter(&hors).fillRect(statut, QColor::fromRgba(p->fond));
        EXPECT_EQ(ecartMax(hors, hors.rect(), p->fond), 0) << "something besides the status line shows at t = 0";
        EXPECT_GT(ecartMax(img, statut, p->fond), 40) << "the status line shows from the first frame";
    }
    // Neither waiting nor a message: no status text either, so the whole image must be plain
    // background.
    Ouverture vide(paletteClaire, false, false, std::nullopt);
    vide.resize(800, 600);
    const QImage img = image(vide);
    EXPECT_EQ(ecartMax(img, img.rect(), paletteClaire.fond), 0);
}

TEST(Ouverture, SansIntroMontreLImageFinieDesLaPremiereImage)
{
    for (const Palette *p : {&paletteClaire, &paletteSombre}) {
        Ouverture o(*p, true, false, std::nullopt);
        o.resize(1100, 760);
        // Time is normalised: 1 is the end of the intro, reached here without the clock running.
        EXPECT_EQ(o.temps(), 1);
        EXPECT_FALSE(o.state().horlogeTemps().state() == QAbstractAnimation::Running);
        const SceneOuverture &s = o.scene();
        EXPECT_EQ(s.points.intensite, 1);
        EXPECT_EQ(s.ondes.premiere, 1);
        EXPECT_EQ(s.ondes.seconde, 1);
        EXPECT_EQ(s.marque, 1);
        EXPECT_EQ(s.slogan, 1);
        EXPECT_EQ(s.opaciteVentes, 1);
        EXPECT_DOUBLE_EQ(s.opaciteVersion, 0.6);

        const QImage img = image(o);
        const auto &d = o.disposition();
        // Finished logo: the white tile, the navy phone outline.
        EXPECT_LE(ecart(img.pixel(pointLogo(o, 12, 64)), 0xFFFFFFFF), 2);
        EXPECT_LE(ecart(img.pixel(pointLogo(o, 31.5, 40)), marine), 24);
        // Word mark in its two colours; tagline present.
        EXPECT_TRUE(contientCouleur(img, d.marque.toAlignedRect(), p->texte, 30));
        EXPECT_TRUE(contientCouleur(img, d.marque.toAlignedRect(), p->accentTexte, 30));
        EXPECT_GT(ecartMax(img, d.slogan.toAlignedRect(), p->fond), 60);
        // Bar 0 grown in orange; bar 6 at the eased value of 0.85, above plain full height.
        const QPointF v = d.ventes.topLeft();
        // Bar positions are offsets from the top left of the chart's box, whose baseline is 30
        // below its top.
        EXPECT_LE(ecart(img.pixel((v + QPointF(4.5, 25)).toPoint()), orangeMarque), 2);
        // The last bar's window runs from 0.83 to 1.03, so at time 1 it stands at (1 - 0.83) / 0.2
        // = 0.85. The curve overshoots there, which makes the bar taller than 30.
        const qreal h6 = 30 * courbes::easeOutBack(0.85);
        EXPECT_GT(h6, 30);
        // This sample sits 1 below the expected top and the next one 1.5 above it, which pins the
        // bar's height from both sides.
        EXPECT_LE(ecart(img.pixel((v + QPointF(94.5, 30 - h6 + 1)).toPoint()), orangeClair), 2);
        EXPECT_GT(ecart(img.pixel((v + QPointF(94.5, 30 - h6 - 1.5)).toPoint()), orangeClair), 40);
        // Version line shown, dimmed, its bottom 22 above the window's, centred across it.
        EXPECT_GT(ecartMax(img, d.version.toAlignedRect(), p->fond), 20);
        EXPECT_NEAR(d.version.bottom(), 760 - 22, 0.5);
        EXPECT_NEAR(d.version.center().x(), 550, 1);
        // A large dot of the grid, far from the column: the grid is anchored on the centre.
        EXPECT_GT(ecartMax(img, QRect(550 - 448 - 1, 380 - 336 - 1, 3, 3), p->fond), 8);
        // No ring: between the logo and a ring's reach there is only background and dots.
        EXPECT_EQ(ecart(img.pixel(pointLogo(o, 64, 64) + QPoint(0, -130)), p->fond), 0);
    }
}

TEST(Ouverture, LaBoucleDAttenteSuitEnAttente)
{
    struct Cas {
        bool sansIntro, depart;
        std::vector<bool> suite;
    };
    // Each row gives the skip-intro flag, the initial waiting flag and the values then fed in
    // turn. The last row repeats the same value, which must leave the loop running.
    const Cas cas[] = {{true, false, {true, false, true}}, {false, true, {true, false}}, {true, true, {true, true}}};
    for (const auto &c : cas) {
        Ouverture o(paletteClaire, c.sansIntro, c.depart, std::nullopt);
        EXPECT_EQ(o.state().boucleEnCours(), c.depart);
        for (const bool attente : c.suite) {
            o.reconstruire(paletteClaire, attente, std::nullopt);
            EXPECT_EQ(o.state().boucleEnCours(), attente);
            // Not waiting: the bars stop swaying at once and stand at their grown heights.
            EXPECT_EQ(o.scene().ventes.vague.has_value(), attente);
        }
        // The intro is never restarted by new inputs.
        if (c.sansIntro) {
            // Checked only when the intro is skipped, where the time has a fixed expected value.
            EXPECT_EQ(o.temps(), 1);
        }
    }
}

TEST(Ouverture, LeStatutSeFondSeulementQuandSonIdentiteChange)
{
    using Entree = std::pair<bool, std::optional<QString>>;
    const QString lente = QStringLiteral("Connexion lente… on continue d’essayer");
    const QString ouverture = QStringLiteral("Ouverture de votre boutique…");
    struct Cas {
        const char *nom;
        Entree avant, apres;
        bool transition;
        QString texteFinal;
    };
    // A line's identity is its message when there is one, otherwise the waiting flag. Changing the
    // flag under a message therefore causes no fade, while changing it without a message does.
    const Cas cas[] = {
        {"same message", {true, lente}, {true, lente}, false, lente},
        {"same message, waiting changes", {true, lente}, {false, lente}, false, lente},
        {"other message", {false, lente}, {false, QStringLiteral("Autre")}, true, QStringLiteral("Autre")},
        {"default, same waiting", {true, std::nullopt}, {true, std::nullopt}, false, ouverture},
        {"default, waiting ends", {true, std::nullopt}, {false, std::nullopt}, true, QString()},
        {"message dropped", {false, lente}, {false, std::nullopt}, true, QString()},
        // The identity is the message itself or the flag: the same words change identity.
        {"message equal to the default", {true, ouverture}, {true, std::nullopt}, true, ouverture},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Ouverture o(paletteClaire, true, c.avant.first, c.avant.second);
        o.reconstruire(paletteSombre, c.apres.first, c.apres.second); // a new palette is no new identity
        // Kept as a reference so that the sizes read below follow the list as fades end.
        const auto &lignes = o.state().lignesStatut();
        if (!c.transition) {
            ASSERT_EQ(lignes.size(), 1u);
            EXPECT_EQ(lignes[0].fondu, nullptr);
            EXPECT_EQ(lignes[0].texte, c.texteFinal);
            continue;
        }
        // The outgoing line comes first and the incoming one last; both stay in the list during
        // the cross-fade.
        ASSERT_EQ(lignes.size(), 2u);
        EXPECT_EQ(lignes[1].texte, c.texteFinal);
        EXPECT_EQ(lignes[0].fondu->duration(), 380);
        EXPECT_EQ(lignes[1].fondu->duration(), 380);
        // Half of 380 ms, where both opacities must be 0.5.
        avancerFondus(o, 190);
        EXPECT_NEAR(lignes[0].opacite(), 0.5, 1e-9);
        EXPECT_NEAR(lignes[1].opacite(), 0.5, 1e-9);
        avancerFondus(o, 380);
        // Ending the fades removes the old line and leaves the new one at full opacity.
        ASSERT_EQ(lignes.size(), 1u);
        EXPECT_EQ(lignes[0].texte, c.texteFinal);
        EXPECT_EQ(lignes[0].opacite(), 1);
    }
}

TEST(Ouverture, UnChangementEnPleinFonduRepartDeLOpaciteAtteinte)
{
    Ouverture o(paletteClaire, true, false, QStringLiteral("A"));
    o.reconstruire(paletteClaire, false, QStringLiteral("B"));
    avancerFondus(o, 95); // A at 0.75, B at 0.25
    o.reconstruire(paletteClaire, false, QStringLiteral("C"));
    const auto &lignes = o.state().lignesStatut();
    ASSERT_EQ(lignes.size(), 3u);
    EXPECT_EQ(lignes[1].texte, QStringLiteral("B"));
    EXPECT_NEAR(lignes[1].opacite(), 0.25, 1e-9);
    // Fading out takes time in proportion to the opacity left: 0.25 × 380 = 95 ms, so the speed
    // stays the same.
    EXPECT_EQ(lignes[1].fondu->duration(), 95); // B fades from where it stood
    EXPECT_EQ(lignes[2].opacite(), 0);
    // B stops at its own 95 ms; once all the fades are over only the newest line remains.
    avancerFondus(o, 380);
    ASSERT_EQ(lignes.size(), 1u);
    EXPECT_EQ(lignes[0].texte, QStringLiteral("C"));
}

TEST(Ouverture, FenetreBasseCoupeLaColonneSansDefiler)
{
    Ouverture o(paletteSombre, true, true, std::nullopt);
    o.resize(1100, 760);
    const qreal hauteur = o.disposition().hauteurColonne;
    EXPECT_GT(hauteur, 271 + 40);
    // The column is centred and rounded down to a whole pixel: a height of 401 would give
    // floor(179.5) = 179.
    EXPECT_NEAR(o.disposition().logo.top(), std::floor((760 - hauteur) / 2), 0.5);

    o.resize(900, 240);
    // Centring would give a negative top in a window this low; the column is held at 0 instead,
    // and only its bottom is lost.
    EXPECT_EQ(o.disposition().logo.top(), 0); // from its top
    EXPECT_GT(o.disposition().statut.top(), 240); // cut off at the bottom
    EXPECT_TRUE(o.findChildren<QWidget *>().isEmpty()); // no scroll area, no scroll bar
    const QImage avant = image(o);
    EXPECT_LE(ecart(avant.pixel(pointLogo(o, 12, 64)), 0xFFFFFFFF), 2);
    // An angle delta of -240 is two ordinary wheel notches downwards, enough to move any scrolling
    // content.
    QWheelEvent roue(QPointF(450, 120), QPointF(450, 120), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&o, &roue);
    EXPECT_TRUE(image(o) == avant) << "the column moved under the wheel";
}

TEST(Ouverture, NeRepeintQueCeQuiBouge)
{
    Ouverture o(paletteClaire, false, false, std::nullopt);
    o.resize(1100, 760);
    o.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
    auto &temps = o.state().horlogeTemps();
    // Paused, the clock moves only through `setCurrentTime`, so real time passing cannot add
    // paints of its own.
    temps.pause();
    Peintures peintures(&o);

    // Between 0.40 and 0.41 only the logo moves: the grid is full, the bars not yet shown.
    temps.setCurrentTime(1200);
    QCoreApplication::processEvents();
    // Forgets the paints caused by the jump to 0.40; only the next step is measured.
    peintures.regions.clear();
    // The intro lasts 3000 ms, so 1230 is 0.41. The grid ended at 0.3 and the bars start at 0.46,
    // while the phone and the box are still moving.
    temps.setCurrentTime(1230);
    QCoreApplication::processEvents();
    ASSERT_FALSE(peintures.regions.empty());
    const QRectF logo = o.disposition().logo;
    // The logo's shadow spills outside its rectangle and is repainted with it; 3 more pixels allow
    // for rounding.
    const qreal marge = PeintreLogo::debordOmbre(132) + 3;
    EXPECT_TRUE(logo.adjusted(-marge, -marge, marge, marge).contains(peintures.union_()))
        << "painted beyond the logo while only the logo moved";

    // The intro over and nobody waiting: a tick that changes nothing paints nothing.
    temps.setCurrentTime(3000);
    QCoreApplication::processEvents();
    peintures.regions.clear();
    temps.setCurrentTime(3000);
    // Any queued paint is delivered here, so an empty list really means that none was requested.
    QCoreApplication::processEvents();
    EXPECT_TRUE(peintures.regions.empty());
}

TEST(Ouverture, AuReposRienNeTourneEtLaBoucleNeRepeintQueLesBarres)
{
    Ouverture o(paletteSombre, true, false, std::nullopt);
    o.resize(1100, 760);
    o.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
    EXPECT_EQ(o.state().horlogeTemps().state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(o.state().horlogeBoucle().state(), QAbstractAnimation::Stopped);
    for (const auto &ligne : o.state().lignesStatut())
        EXPECT_EQ(ligne.fondu, nullptr);

    // Starting to wait starts the loop and also changes the status line's identity, which begins a
    // fade.
    o.reconstruire(paletteSombre, true, std::nullopt);
    auto &boucle = o.state().horlogeBoucle();
    boucle.pause();
    avancerFondus(o, 380); // the status line's own change
    // Flushes the paints of that fade before recording starts, as they would fall outside the
    // bars.
    QCoreApplication::processEvents();
    Peintures peintures(&o);
    boucle.setCurrentTime(400);
    QCoreApplication::processEvents();
    ASSERT_FALSE(peintures.regions.empty());
    // The margin is larger above, where the bars can rise past their box.
    const QRectF barres = o.disposition().ventes.adjusted(-2, -12, 2, 2);
    EXPECT_TRUE(barres.contains(peintures.union_())) << "the sway repainted more than the bars";
}
