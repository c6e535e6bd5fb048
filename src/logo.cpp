/*
 * Paints a logo in four parts, each with its own progress from 0 to 1, and keeps a widget and its
 * overflowing shadow in step with it. The geometry lives in a square of 128 design units that is
 * scaled to the requested size. Finished parts are copied from per-thread picture caches, while
 * moving parts, or a canvas that is rotated or unevenly scaled, go through the vector drawing. The
 * widget's setters compare the new state with the current one, repaint, and move the sibling
 * widget that shows the shadow; the logo paints its own shadow when that sibling is not visible.
 */
#include "src/logo.h"

#include "apparence/couleurs.h"
#include "apparence/flou.h"
#include "apparence/palette.h"
#include "apparence/placement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "plateforme/chemin.h"
#include "plateforme/courbes.h"

namespace korva {

namespace courbes = plateforme::courbes;

namespace {

// Side of the design square. Inside LogoKorvaLune's methods the same name means the member
// instead, which holds the requested size.
constexpr qreal cote = 128;
constexpr QRgb blanc = 0xFFFFFFFF;
constexpr QRgb filet = 0xFFE3E8F0;
constexpr QRgb marineTelephone = 0xFF0D2A5C;
constexpr QRgb vert = 0xFF3CB43C;
constexpr qreal sigmaOmbre = 7;
constexpr qreal descenteOmbre = 4;
// The blur is cut at three sigmas: what lies beyond weighs less than a fraction of a percent.
constexpr qreal margeOmbre = descenteOmbre + 3 * sigmaOmbre;

// Progress values may come in outside 0 to 1; the drawing code clamps them here before using them
// for alpha or easing.
qreal borne(qreal v) { return std::clamp<qreal>(v, 0, 1); }

// The fixed geometry, built once.
const QPainterPath &formeTuile()
{
    static const QPainterPath forme = [] {
        QPainterPath p;
        p.addRoundedRect(QRectF(0, 0, cote, cote), 28, 28);
        return p;
    }();
    return forme;
}

const QPainterPath &formeFilet()
{
    static const QPainterPath forme = [] {
        QPainterPath p;
        // Inset by half of the 1.2 wide stroke, with the radius reduced to match (28 - 0.6 =
        // 27.4), so the line's outer edge falls on the tile's edge.
        p.addRoundedRect(QRectF(0.6, 0.6, cote - 1.2, cote - 1.2), 27.4, 27.4);
        return p;
    }();
    return forme;
}

// Kept as a measured path because telephoneTrace asks for its beginning by fraction of progress;
// tige does the same for the arrow's shaft.
const plateforme::CheminMesure &contourTelephone()
{
    static const plateforme::CheminMesure contour = [] {
        QPainterPath p;
        p.addRoundedRect(QRectF(QPointF(31.5, 23.5), QPointF(92.5, 104.5)), 10, 10);
        return plateforme::CheminMesure(p);
    }();
    return contour;
}

const QPointF pointsTige[] = {{40, 58}, {60.5, 40}, {75.5, 51}, {90, 37}};

const plateforme::CheminMesure &tige()
{
    static const plateforme::CheminMesure chemin = [] {
        QPainterPath p;
        p.moveTo(pointsTige[0]);
        for (int i = 1; i < 4; ++i)
            p.lineTo(pointsTige[i]);
        return plateforme::CheminMesure(p);
    }();
    return chemin;
}

struct Pointe {
    QPointF base;
    QPainterPath forme;
};

const Pointe &pointe()
{
    static const Pointe p = [] {
        // The head follows the direction of the shaft's last segment, so moving either of the last
        // two points turns it too. d is the unit vector along that segment and n the one across
        // it.
        const QPointF avant = pointsTige[2], dernier = pointsTige[3];
        const QPointF v = dernier - avant;
        const QPointF d = v / std::hypot(v.x(), v.y());
        const QPointF n(-d.y(), d.x());
        // The base sits 3 units back from the shaft's end, so the head covers the flat cut. With
        // the tip 15 units past the end, the head is 18 long and 23 wide. The base is also the
        // point it grows from in flecheTracee.
        const QPointF base = dernier - 3 * d;
        return Pointe{base, PeintreLogo::polygone({dernier + 15 * d, base + 11.5 * n, base - 11.5 * n})};
    }();
    return p;
}

struct FaceCarton {
    QPainterPath forme;
    QRgb couleur;
};

const std::vector<FaceCarton> &facesCarton()
{
    // Painted in this order: the last three shapes lie on top of the first three faces, so they
    // must stay after them.
    static const std::vector<FaceCarton> faces{
        {PeintreLogo::polygone({{31.5, 61}, {61, 53}, {90, 60}, {62.5, 69.5}}), 0xFFB4843C},
        {PeintreLogo::polygone({{31.5, 61}, {62.5, 69.5}, {62.5, 97.5}, {33, 87}}), 0xFFDDA03C},
        {PeintreLogo::polygone({{62.5, 69.5}, {90, 60}, {88.5, 87}, {62.5, 97.5}}), 0xFFFCC048},
        {PeintreLogo::polygone({{31.5, 61}, {62.5, 69.5}, {62.5, 76.5}, {32, 67.6}}), 0xFFF2B54C},
        {PeintreLogo::polygone({{62.5, 69.5}, {90, 60}, {89.8, 66.6}, {62.5, 76.5}}), 0xFFFFD36C},
        {PeintreLogo::polygone({{43, 64.2}, {50.5, 66.3}, {50.5, 79.5}, {43, 77.4}}), 0xFFFFF1D2},
    };
    return faces;
}

// Outer outline of the first three faces, without their shared corner at (62.5, 69.5). It carries
// the white border, so it has to follow any change to the faces.
const QPainterPath &silhouetteCarton()
{
    static const QPainterPath forme =
        PeintreLogo::polygone({{31.5, 61}, {61, 53}, {90, 60}, {88.5, 87}, {62.5, 97.5}, {33, 87}});
    return forme;
}

// The tile's shadow at full strength for one scale (device pixels per design unit), covering the
// design rectangle from −margeOmbre to 128 + margeOmbre. Its alpha is applied when drawn, and the
// growth transform scales it with the sigma, so one image per scale serves the whole build-up.
QImage ombreTuile(qreal pixelsParUnite)
{
    // margeOmbre is 4 + 3 × 7 = 25, so the picture spans 178 units; at 0.59375 pixels per unit
    // that is 105.7, rounded up to 106 pixels.
    const int cotePixels = int(std::ceil((cote + 2 * margeOmbre) * pixelsParUnite));
    QImage masque(cotePixels, cotePixels, QImage::Format_Alpha8);
    masque.fill(0);
    {
        // The inner scope ends the painter before the mask is handed over for blurring.
        QPainter p(&masque);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pixelsParUnite, pixelsParUnite);
        p.translate(margeOmbre, margeOmbre + descenteOmbre);
        p.fillPath(formeTuile(), Qt::black);
    }
    return ombreFloutee(masque, sigmaOmbre * pixelsParUnite, couleur(noirOmbre));
}

// A few scales are in use at once (34, 76, 132, times the screen's pixel ratio); a handful of
// images per painting thread keeps every one of them computed once.
const QImage &ombrePourEchelle(qreal pixelsParUnite)
{
    struct Entree {
        qint64 cle;
        QImage image;
    };
    // Most recently used first, at most six. The returned reference points into this vector, so it
    // holds until the next call on the same thread.
    thread_local std::vector<Entree> cache;
    // Scales are rounded to 1/256 so that tiny floating-point differences share an entry. A 76
    // pixel logo at ratio 1 gives 76 / 128 × 256 = 152.
    const qint64 cle = std::llround(pixelsParUnite * 256);
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->cle == cle) {
            std::rotate(cache.begin(), it, it + 1);
            return cache.front().image;
        }
    if (cache.size() >= 6)
        cache.pop_back();
    // Built from the rounded scale rather than the one asked for, so the picture does not depend
    // on which caller came first.
    cache.insert(cache.begin(), Entree{cle, ombreTuile(qreal(cle) / 256)});
    return cache.front().image;
}

// Grows about the centre (64, 64) from 0.62 of full size. The tile and its shadow both go through
// here, which keeps them together. An eased value of 1.1 gives 0.62 + 0.418 = 1.038, slightly over
// full size.
void appliquerCroissance(QPainter &canvas, qreal tuile)
{
    const qreal k = courbes::easeOutBack(borne(tuile));
    const qreal f = 0.62 + 0.38 * k;
    canvas.translate(64, 64);
    canvas.scale(f, f);
    canvas.translate(-64, -64);
}

} // namespace

QPainterPath PeintreLogo::polygone(std::initializer_list<QPointF> points)
{
    QPainterPath chemin;
    chemin.addPolygon(QPolygonF(QList<QPointF>(points)));
    // Closing the outline gives the strokes a proper join at the first point instead of two loose
    // ends.
    chemin.closeSubpath();
    return chemin;
}

qreal PeintreLogo::debordOmbre(qreal taille)
{
    // The tile overshoots its square while it grows (ease-out-back tops out near 1.1).
    return (margeOmbre + 0.05 * cote) * taille / cote;
}

bool PeintreLogo::shouldRepaint(const PeintreLogo &previous) const
{
    return tuile != previous.tuile || telephone != previous.telephone || carton != previous.carton
        || fleche != previous.fleche || clair != previous.clair;
}

void PeintreLogo::paint(QPainter &canvas, QSizeF taille) const
{
    peindreCouches(canvas, taille, true);
}

void PeintreLogo::peindreSansOmbre(QPainter &canvas, QSizeF taille) const
{
    peindreCouches(canvas, taille, false);
}

void PeintreLogo::peindreOmbre(QPainter &canvas, QSizeF taille) const
{
    // Written as a negated comparison so that a NaN is turned away along with zero and negative
    // values.
    if (!clair || !(tuile > 0) || !(taille.width() > 0))
        return;
    const qreal s = taille.width() / cote;
    const QTransform appareil = canvas.deviceTransform();
    // The square root of the determinant gives the scale even under rotation, and the floor in the
    // next step keeps it from reaching zero.
    const qreal echelleAppareil = std::sqrt(std::abs(appareil.determinant()));
    const qreal pixelsParUnite = s * std::max<qreal>(echelleAppareil, 1e-3);
    const QImage &ombre = ombrePourEchelle(pixelsParUnite);
    // The picture's whole pixels, back in design units, so that it lands one to one on the device.
    const qreal coteOmbre = ombre.width() / (qreal(std::llround(pixelsParUnite * 256)) / 256);
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.scale(s, s);
    appliquerCroissance(canvas, tuile);
    // Multiplies the opacity the caller already set, so a fading canvas fades the shadow too. A
    // full-strength shadow ends at one tenth.
    canvas.setOpacity(canvas.opacity() * 0.1 * borne(tuile));
    canvas.drawImage(QRectF(-margeOmbre, -margeOmbre, coteOmbre, coteOmbre), ombre);
    canvas.restore();
}

namespace {


// Layers that stop changing once their progress reaches 1 are kept as pictures in device pixels
// and copied, so that a frame of the build-up redraws only the layers still moving.
enum class Couche { marque, tuileEtTelephone, cartonPose };


struct Placement {
    qreal pixelsParUnite;  // device pixels per design unit
    QPoint origine;        // whole device pixel of the design origin
    QPoint phase;          // and the sixteenths of a pixel beyond it
};

// Design-space rectangle each layer picture covers.
QRectF etendueCouche(Couche couche)
{
    // The box's outline spans 31.5 to 90 by 53 to 97.5, and its border adds 3.5 on each side. This
    // rectangle leaves a little room beyond that; a larger box or border would be cut off.
    if (couche == Couche::cartonPose)
        return QRectF(QPointF(26, 47), QPointF(96, 103));
    return QRectF(-margeOmbre, -margeOmbre, cote + 2 * margeOmbre, cote + 2 * margeOmbre);
}

// Where the design origin, moved down by `descente` design units, falls on the device.
std::optional<Placement> placement(const QPainter &canvas, qreal s, qreal descente)
{
    const QTransform appareil = canvas.deviceTransform();
    // A stored picture can be copied only under a plain shift and an even, positive scale. For
    // rotation, shear, mirroring or uneven scaling there is no placement, and the caller draws the
    // vectors.
    if (appareil.type() > QTransform::TxScale || appareil.m11() <= 0 || std::abs(appareil.m11() - appareil.m22()) > 1e-9)
        return std::nullopt;
    const PointAuPixel o = placerAuPixel(QPointF(appareil.dx(), appareil.dy() + descente * s * appareil.m22()), 16);
    return Placement{s * appareil.m11(), o.pixel, o.phase};
}

// All the fields before coin form the cache key; coin and image are the result. Anything new that
// changes a layer's look has to join the key, or a stale picture will be copied.
struct ImageCouche {
    Couche couche;
    bool clair, ombre;
    qint64 echelle;
    QPoint phase;
    QPoint coin; // device offset of the picture's top-left from the design origin's whole pixel
    QImage image;
};

} // namespace

void PeintreLogo::peindreCouches(QPainter &canvas, QSizeF taille, bool avecOmbre) const
{
    if (!(taille.width() > 0))
        return;
    const qreal s = taille.width() / cote;
    // Placements are read from the canvas as the caller handed it over, before any scaling here.
    const std::optional<Placement> placementLogo = placement(canvas, s, 0);
    // cartonTombe reaches full opacity at a third of the progress, and before that the resting
    // picture would be too solid. The offset must stay the same formula as the one in cartonTombe,
    // or the box would jump when the copy takes over.
    const std::optional<Placement> placementCarton = carton >= 1.0 / 3
        ? placement(canvas, s, -46 * (1 - courbes::easeOutBack(borne(carton))))
        : std::nullopt;
    // Copies one layer from the cache, building it on first use. Returns false without drawing
    // when there is no placement, which tells the caller to draw the layer itself.
    auto copier = [&](Couche couche, const std::optional<Placement> &ici) {
        if (!ici)
            return false;
        thread_local std::vector<ImageCouche> cache;
        // The box has no shadow of its own, so its picture is shared by calls with and without
        // one.
        const bool ombre = avecOmbre && clair && couche != Couche::cartonPose;
        const qint64 echelle = std::llround(ici->pixelsParUnite * 256);
        auto it = std::find_if(cache.begin(), cache.end(), [&](const ImageCouche &c) {
            return c.couche == couche && c.clair == clair && c.ombre == ombre && c.echelle == echelle && c.phase == ici->phase;
        });
        if (it == cache.end()) {
            if (cache.size() >= 24)
                cache.pop_back();
            const qreal ppu = qreal(echelle) / 256;
            const QPointF phase = QPointF(ici->phase) / 16;
            const QRectF etendue = etendueCouche(couche);
            // Rounds outwards to whole pixels so no edge is lost. For the box at 0.59375 and phase
            // 0, the left edge 15.4 becomes 15, the top 27.9 becomes 27, the right is 57 and the
            // bottom 61.2 becomes 62: a 42 by 35 picture.
            const QPoint coin(int(std::floor(etendue.left() * ppu + phase.x())), int(std::floor(etendue.top() * ppu + phase.y())));
            const QPoint fin(int(std::ceil(etendue.right() * ppu + phase.x())), int(std::ceil(etendue.bottom() * ppu + phase.y())));
            QImage image(fin.x() - coin.x(), fin.y() - coin.y(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                p.translate(phase - QPointF(coin));
                p.scale(ppu, ppu);
                // The finished state is drawn through the single-layer methods and not through
                // peindreCouches, so this cache is not entered again while an entry is being
                // built.
                const PeintreLogo fini{clair, 1, 1, 1, 1};
                if (ombre)
                    fini.peindreOmbre(p, QSizeF(cote, cote));
                if (couche != Couche::cartonPose) {
                    fini.tuileDessinee(p);
                    fini.telephoneTrace(p);
                }
                if (couche == Couche::marque)
                    fini.flecheTracee(p);
                if (couche != Couche::tuileEtTelephone)
                    fini.cartonTombe(p);
            }
            cache.insert(cache.begin(), ImageCouche{couche, clair, ombre, echelle, ici->phase, coin, std::move(image)});
            it = cache.begin();
        } else {
            std::rotate(cache.begin(), it, it + 1);
            it = cache.begin();
        }
        canvas.save();
        // origine and coin count device pixels, so the canvas is switched to those units for the
        // copy. This also makes the copy independent of any scaling the caller has applied since
        // the placement was read, as happens for the box.
        canvas.setWorldTransform(versAppareil(canvas).inverted());
        canvas.drawImage(ici->origine + it->coin, it->image);
        canvas.restore();
        return true;
    };

    // A finished logo is a single copy, shadow included when asked for; the steps below serve the
    // build-up and canvases without a placement.
    if (tuile >= 1 && telephone >= 1 && carton >= 1 && fleche >= 1 && copier(Couche::marque, placementLogo))
        return;
    const bool fondCopie = tuile >= 1 && telephone >= 1 && copier(Couche::tuileEtTelephone, placementLogo);
    // The copied background already contains the shadow, so drawing it again would darken it.
    if (!fondCopie && avecOmbre)
        peindreOmbre(canvas, taille);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.scale(s, s);
    if (!fondCopie) {
        if (tuile > 0)
            tuileDessinee(canvas);
        telephoneTrace(canvas);
    }
    // The order is tile, phone, arrow, box, as in the stored pictures, so the box covers the
    // arrow's start.
    flecheTracee(canvas);
    // Once opaque (a third of its progress) the falling box is its resting picture, moved.
    const bool cartonCopie = copier(Couche::cartonPose, placementCarton);
    if (!cartonCopie)
        cartonTombe(canvas);
    canvas.restore();
}

void PeintreLogo::tuileDessinee(QPainter &canvas) const
{
    const qreal p = borne(tuile);
    canvas.save();
    // The growth receives the raw progress and clamps it itself; the alpha uses the clamped one.
    appliquerCroissance(canvas, tuile);
    canvas.fillPath(formeTuile(), avecOpacite(blanc, p));
    if (clair) {
        canvas.strokePath(formeFilet(), QPen(avecOpacite(filet, p), 1.2));
    }
    canvas.restore();
}

void PeintreLogo::telephoneTrace(QPainter &canvas) const
{
    if (!(telephone > 0))
        return;
    const QPainterPath trace = contourTelephone().debutFraction(borne(telephone));
    canvas.strokePath(trace, QPen(QColor::fromRgba(marineTelephone), 6.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The short white bar opens from its middle over the last 15% of the outline. At 0.925, e is
    // 0.5 and the bar runs from 58 to 66; at 1 it runs from 55 to 69.
    const qreal e = borne((telephone - 0.85) / 0.15);
    if (e > 0) {
        canvas.setPen(QPen(QColor::fromRgba(blanc), 2.4, Qt::SolidLine, Qt::RoundCap));
        canvas.drawLine(QPointF(61 - 6 * e, 23.5), QPointF(63 + 6 * e, 23.5));
    }
}

void PeintreLogo::flecheTracee(QPainter &canvas) const
{
    if (!(fleche > 0))
        return;
    const qreal p = borne(fleche);
    // The shaft is complete at 0.82 while the head starts at 0.72, so the two overlap. At 0.86 the
    // shaft is whole and the head is halfway through its own easing.
    const qreal r = courbes::easeInOut(std::min<qreal>(1, p / 0.82));
    const qreal h = courbes::easeOutBack(borne((p - 0.72) / 0.28));
    const QPainterPath partie = tige().debutFraction(r);
    const Pointe &tete = pointe();
    struct Passe {
        QRgb couleur;
        qreal largeur;
        bool blanche;
    };
    // White for the whole arrow first, then green: doing shaft and head one after the other would
    // lay the head's white border over the green shaft. The border is 3 units on each side for
    // both, (14 - 8) / 2 and half of 6.
    for (const Passe passe : {Passe{blanc, 14, true}, Passe{vert, 8, false}}) {
        const QColor couleur = QColor::fromRgba(passe.couleur);
        QPen trait(couleur, passe.largeur, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        trait.setMiterLimit(4);
        canvas.strokePath(partie, trait);
        if (h > 0) {
            canvas.save();
            canvas.translate(tete.base);
            canvas.scale(h, h);
            canvas.translate(-tete.base);
            if (passe.blanche)
                canvas.strokePath(tete.forme, QPen(couleur, 6, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
            canvas.fillPath(tete.forme, couleur);
            canvas.restore();
        }
    }
}

void PeintreLogo::cartonTombe(QPainter &canvas) const
{
    if (!(carton > 0))
        return;
    const qreal p = borne(carton);
    const qreal k = courbes::easeOutBack(p);
    const qreal a = std::min<qreal>(1, 3 * p);
    canvas.save();
    // Starts 46 units above its resting place. When the easing overshoots, the offset turns
    // positive and the box dips below: 1.1 gives 4.6 units.
    canvas.translate(0, -46 * (1 - k));
    canvas.strokePath(silhouetteCarton(), QPen(avecOpacite(blanc, a), 7, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    for (const FaceCarton &face : facesCarton())
        canvas.fillPath(face.forme, avecOpacite(face.couleur, a));
    canvas.restore();
}

// ---------------------------------------------------------------------------------------------

namespace {

// Exposes the logo to assistive tools as a named graphic. Returning null for other objects lets Qt
// go on to its other factories.
QAccessibleInterface *accessibiliteLogo(const QString &, QObject *objet)
{
    if (auto *logo = qobject_cast<LogoKorvaLune *>(objet))
        return new QAccessibleWidget(logo, QAccessible::Graphic, QStringLiteral("KorvaLune"));
    return nullptr;
}

} // namespace

// Draws the tile's shadow around the logo, under it and beyond its square, which the logo's own
// widget would clip. A sibling of the logo kept just below it with the logo's geometry, grown.
class OmbreLogo : public QWidget {
public:
    explicit OmbreLogo(LogoKorvaLune *logo)
        : QWidget(logo->parentWidget()), logo(logo)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("ombreLogo"));
        setAccessibleName(QString());
    }

    // Matches the shadow to the logo's geometry, stacking and visibility. Stacking works between
    // siblings, which is why suivreOmbre replaces the shadow when the parent changes.
    void suivre()
    {
        if (!logo)
            return;
        const int marge = int(std::ceil(PeintreLogo::debordOmbre(logo->taille())));
        setGeometry(logo->geometry().adjusted(-marge, -marge, marge, marge));
        stackUnder(logo);
        // isVisibleTo looks at the logo's state relative to the parent, so the answer is right
        // even before the window itself is shown.
        setVisible(logo->isVisibleTo(parentWidget()) && logo->peintre().clair);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!logo)
            return;
        QPainter p(this);
        // Shifts the origin back to the logo's corner, so both widgets paint from the same
        // starting point.
        const QPoint decalage = logo->geometry().topLeft() - geometry().topLeft();
        p.translate(decalage);
        logo->peintre().peindreOmbre(p, QSizeF(logo->taille(), logo->taille()));
    }

private:
    QPointer<LogoKorvaLune> logo;
};

LogoKorvaLune::LogoKorvaLune(bool clair, qreal taille, QWidget *parent)
    : QWidget(parent), courant{clair, 1, 1, 1, 1}, cote(taille)
{
    // A function-local static installs the factory once, however many logos are created.
    static const bool fabriqueInstallee = [] {
        QAccessible::installFactory(accessibiliteLogo);
        return true;
    }();
    Q_UNUSED(fabriqueInstallee);
    setAccessibleName(QStringLiteral("KorvaLune"));
    setFixedSize(sizeHint());
    suivreOmbre();
}

LogoKorvaLune::~LogoKorvaLune()
{
    // The shadow is a sibling, so Qt does not delete it with the logo. If the parent has already
    // destroyed it, the guarded pointer is null and this does nothing.
    delete ombre.data();
}

QSize LogoKorvaLune::sizeHint() const
{
    const int c = int(std::ceil(cote));
    return {c, c};
}

QSize LogoKorvaLune::minimumSizeHint() const { return sizeHint(); }

void LogoKorvaLune::definir(bool clair, qreal tuile, qreal telephone, qreal carton, qreal fleche)
{
    definir(PeintreLogo{clair, tuile, telephone, carton, fleche});
}

void LogoKorvaLune::definir(const PeintreLogo &peintre)
{
    if (!peintre.shouldRepaint(courant))
        return;
    // The shadow depends on clair and on the tile's progress. Changes to the phone, box or arrow
    // leave it alone, which spares a second repaint on those frames.
    const bool ombreChange = peintre.clair != courant.clair || (peintre.clair && peintre.tuile != courant.tuile);
    courant = peintre;
    update();
    if (ombreChange)
        suivreOmbre();
}

void LogoKorvaLune::definirTaille(qreal taille)
{
    if (taille == cote)
        return;
    cote = taille;
    setFixedSize(sizeHint());
    updateGeometry();
    update();
    // The widget's size is rounded up, so going from 75.2 to 75.8 keeps it at 76 and no resize
    // event arrives; the shadow has to be told directly.
    suivreOmbre();
}

void LogoKorvaLune::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSizeF taille(cote, cote);
    // Avoids painting the shadow twice. Without a visible sibling, for instance when the logo has
    // no parent, it is painted here and clipped to the widget.
    if (ombre && ombre->isVisible())
        courant.peindreSansOmbre(p, taille);
    else
        courant.paint(p, taille);
}

bool LogoKorvaLune::event(QEvent *e)
{
    // The base class handles the event first, so the shadow follows the state that results from
    // it.
    const bool resultat = QWidget::event(e);
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
        suivreOmbre();
        break;
    default:
        break;
    }
    return resultat;
}

void LogoKorvaLune::suivreOmbre()
{
    QWidget *parent = parentWidget();
    // Without a parent there is nowhere to put a sibling. With clair off, a shadow under the same
    // parent is hidden and kept for reuse, while one left under a former parent is deleted.
    if (!parent || !courant.clair) {
        if (ombre)
            ombre->hide();
        if (ombre && ombre->parentWidget() != parent)
            delete ombre.data();
        return;
    }
    // Deleting clears the guarded pointer, so the next test creates a new shadow under the current
    // parent.
    if (ombre && ombre->parentWidget() != parent)
        delete ombre.data();
    if (!ombre)
        ombre = new OmbreLogo(this);
    ombre->suivre();
    // The tile's progress can change while the geometry stays the same, and then nothing else
    // would trigger a repaint.
    ombre->update();
}

} // namespace korva
