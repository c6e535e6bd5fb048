#include "src/decorations.h"

#include "apparence/couleurs.h"
#include "apparence/palette.h"
#include "apparence/placement.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "plateforme/courbes.h"

namespace korva {

namespace courbes = plateforme::courbes;

namespace {

// ----- dot grid ------------------------------------------------------------------------------

constexpr qreal pas = 28;
constexpr qreal rayonPetit = 1.1;
constexpr qreal rayonGros = 1.6;
constexpr qreal alphaPetit = 0.07;
constexpr qreal alphaGros = 0.16;

// Large dots every fourth index, negative ones included (two's complement: the two low bits).
bool multipleDeQuatre(int i) { return (i & 3) == 0; }

struct Grille {
    QPointF centre;
    int iMin, iMax, jMin, jMax;
};

Grille grille(QSizeF taille)
{
    const QPointF c(taille.width() / 2, taille.height() / 2);
    Grille g{c, -int(std::ceil(c.x() / pas)), 0, -int(std::ceil(c.y() / pas)), 0};
    g.iMax = int(std::floor(c.x() / pas));
    g.jMax = int(std::floor(c.y() / pas));
    return g;
}

// One row of the grid as a picture in device pixels, at full strength over transparency: every
// dot of the window shares the same sub-pixel position (the pitch is a whole number of pixels),
// so the grid is this strip copied once per row, a row of large dots every fourth. Drawing the
// dots one by one costs fifty times a fill of the window; the strips, a fraction of one.
struct BandesGrille {
    qreal echelle = 0;
    QPoint phaseCle; // sixty-fourths of a pixel
    int iMin = 0, iMax = 0;
    int gauche = 0;  // device column of the strip's left edge, from the anchor's whole pixel
    int milieu = 0;  // row of the strip holding the dots' centres' whole pixel
    QImage petite;   // small dots only
    QImage grande;   // large dots where the column index is a multiple of 4
};

BandesGrille dessinerBandes(qreal echelle, QPoint phaseCle, int iMin, int iMax)
{
    BandesGrille b{echelle, phaseCle, iMin, iMax, 0, 0, {}, {}};
    const QPointF phase = QPointF(phaseCle) / 64;
    const qreal pasPixels = pas * echelle, rayon = rayonGros * echelle;
    b.gauche = int(std::floor(phase.x() + pasPixels * iMin - rayon)) - 1;
    const int droite = int(std::ceil(phase.x() + pasPixels * iMax + rayon)) + 1;
    // The centre lies within [milieu, milieu + 1): the large dot's radius either side of that.
    b.milieu = int(std::ceil(rayon));
    const int hauteur = b.milieu + 1 + int(std::ceil(rayon));
    for (QImage *image : {&b.petite, &b.grande}) {
        *image = QImage(droite - b.gauche, hauteur, QImage::Format_ARGB32_Premultiplied);
        image->fill(Qt::transparent);
        QPainter p(image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QColor petit = avecOpacite(orangeMarque, alphaPetit), gros = avecOpacite(orangeMarque, alphaGros);
        for (int i = iMin; i <= iMax; ++i) {
            const bool grand = image == &b.grande && multipleDeQuatre(i);
            const qreal r = (grand ? rayonGros : rayonPetit) * echelle;
            p.setBrush(grand ? gros : petit);
            p.drawEllipse(QPointF(phase.x() + pasPixels * i - b.gauche, b.milieu + phase.y()), r, r);
        }
    }
    return b;
}

const BandesGrille &bandesPour(qreal echelle, QPoint phaseCle, int iMin, int iMax)
{
    thread_local std::vector<BandesGrille> cache;
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->echelle == echelle && it->phaseCle == phaseCle && it->iMin == iMin && it->iMax == iMax) {
            std::rotate(cache.begin(), it, it + 1);
            return cache.front();
        }
    if (cache.size() >= 3)
        cache.pop_back();
    cache.insert(cache.begin(), dessinerBandes(echelle, phaseCle, iMin, iMax));
    return cache.front();
}

// Paints the grid from its strips when the canvas maps logical units to device pixels by a plain
// scale and shift and the pitch is a whole number of pixels. Returns false otherwise.
bool peindreParBandes(QPainter &canvas, QSizeF taille, qreal intensite)
{
    const QTransform appareil = canvas.deviceTransform();
    const qreal echelle = appareil.m11();
    const qreal pasReel = pas * echelle;
    const int pasPixels = int(std::lround(pasReel));
    if (appareil.type() > QTransform::TxScale || !(echelle > 0) || std::abs(appareil.m22() - echelle) > 1e-9
        || std::abs(pasReel - pasPixels) > 1e-6 || pasPixels <= 0 || echelle > 16)
        return false;

    const Grille g = grille(taille);
    if (g.iMax - g.iMin > 4096 || g.jMax - g.jMin > 4096)
        return false;
    const PointAuPixel ancre = placerAuPixel(appareil.map(g.centre), 64);
    const QPoint base = ancre.pixel, phase = ancre.phase;
    const BandesGrille &bandes = bandesPour(echelle, phase, g.iMin, g.iMax);

    canvas.save();
    canvas.setWorldTransform(versAppareil(canvas).inverted());
    canvas.setOpacity(canvas.opacity() * std::min<qreal>(intensite, 1));
    for (int j = g.jMin; j <= g.jMax; ++j)
        canvas.drawImage(QPoint(base.x() + bandes.gauche, base.y() + pasPixels * j - bandes.milieu),
                         multipleDeQuatre(j) ? bandes.grande : bandes.petite);
    canvas.restore();
    return true;
}

void peindrePointParPoint(QPainter &canvas, QSizeF taille, qreal intensite)
{
    const QColor petit = avecOpacite(orangeMarque, alphaPetit * intensite), gros = avecOpacite(orangeMarque, alphaGros * intensite);
    const Grille g = grille(taille);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(Qt::NoPen);
    for (int i = g.iMin; i <= g.iMax; ++i)
        for (int j = g.jMin; j <= g.jMax; ++j) {
            const bool grand = multipleDeQuatre(i) && multipleDeQuatre(j);
            const qreal r = grand ? rayonGros : rayonPetit;
            canvas.setBrush(grand ? gros : petit);
            canvas.drawEllipse(g.centre + QPointF(pas * i, pas * j), r, r);
        }
    canvas.restore();
}

// ----- sales bars ----------------------------------------------------------------------------

constexpr qreal basesBarres[PeintreVentes::nombreBarres] = {0.34, 0.52, 0.44, 0.68, 0.58, 0.82, 1.0};
constexpr qreal hauteurPleine = 30;
constexpr qreal largeurBarre = 9;
constexpr qreal pasBarres = 15;
constexpr qreal rayonBarre = 2.5;
constexpr qreal epaisseurBase = 1.5;
constexpr qreal ecartBase = 3; // from the area's bottom to the bars' bottoms

} // namespace

// ----- PeintrePoints -------------------------------------------------------------------------

void PeintrePoints::paint(QPainter &canvas, QSizeF taille) const
{
    if (!(intensite > 0))
        return;
    if (!peindreParBandes(canvas, taille, intensite))
        peindrePointParPoint(canvas, taille, intensite);
}

void PeintrePoints::paintSurFond(QPainter &canvas, QSizeF taille) const
{
    canvas.fillRect(QRectF(QPointF(0, 0), taille), QColor::fromRgba(palette ? palette->fond : paletteClaire.fond));
    paint(canvas, taille);
}

void PeintrePoints::paintPointParPoint(QPainter &canvas, QSizeF taille) const
{
    if (intensite > 0)
        peindrePointParPoint(canvas, taille, intensite);
}

bool PeintrePoints::shouldRepaint(const PeintrePoints &previous) const
{
    return intensite != previous.intensite || palette != previous.palette;
}

// ----- Ondes ---------------------------------------------------------------------------------

namespace {

bool ondeVisible(qreal v) { return v > 0 && v < 1; }
qreal rayonOnde(qreal v) { return 70 + 120 * v; }
constexpr qreal epaisseurOnde = 1.6;

// A thin ring costs the general path stroker far more than the few thousand pixels it covers,
// every frame. When the canvas maps to device pixels by a plain scale and shift, the ring is
// computed here pixel by pixel near its circle only, into a buffer kept between frames, and
// blended as four bands around its empty middle. Returns false when it cannot.
bool peindreAnneau(QPainter &canvas, QPointF centre, qreal rayon, qreal epaisseur, const QColor &couleur)
{
    const QTransform appareil = canvas.deviceTransform();
    const qreal echelle = appareil.m11();
    if (appareil.type() > QTransform::TxScale || !(echelle > 0) || std::abs(appareil.m22() - echelle) > 1e-9)
        return false;
    const QPointF c = appareil.map(centre);
    const qreal r = rayon * echelle, demi = epaisseur * echelle / 2;
    const qreal exterieur = r + demi + 1, interieur = std::max<qreal>(0, r - demi - 1);
    const int x0 = int(std::floor(c.x() - exterieur)), y0 = int(std::floor(c.y() - exterieur));
    const int x1 = int(std::ceil(c.x() + exterieur)), y1 = int(std::ceil(c.y() + exterieur));
    const int largeur = x1 - x0, hauteur = y1 - y0;
    if (largeur <= 0 || hauteur <= 0 || largeur > 8192 || hauteur > 8192)
        return false;

    thread_local QImage tampon;
    if (tampon.width() < largeur || tampon.height() < hauteur) {
        tampon = QImage(std::max(largeur, tampon.width()), std::max(hauteur, tampon.height()),
                        QImage::Format_ARGB32_Premultiplied);
        tampon.fill(Qt::transparent);
    }
    const QRgb plein = qPremultiply(couleur.rgba());
    struct Trace {
        int ligne, debut, fin;
    };
    thread_local std::vector<Trace> traces;
    traces.clear();
    auto couvrir = [&](int ligne, int debut, int fin, qreal dy) {
        debut = std::max(debut, x0);
        fin = std::min(fin, x1);
        auto *pixels = reinterpret_cast<QRgb *>(tampon.scanLine(ligne - y0));
        for (int x = debut; x < fin; ++x) {
            const qreal dx = x + 0.5 - c.x();
            const qreal d = std::sqrt(dx * dx + dy * dy);
            // Overlap of the pixel's width, centred at distance d, with the stroke [r − w/2, r + w/2].
            const qreal couverture = std::clamp<qreal>(std::min(d + 0.5, r + demi) - std::max(d - 0.5, r - demi), 0, 1);
            const uint a = uint(couverture * 256);
            pixels[x - x0] = a >= 256 ? plein
                                      : (((plein & 0xFF00FF) * a >> 8) & 0xFF00FF) | (((plein >> 8 & 0xFF00FF) * a) & 0xFF00FF00);
        }
        traces.push_back({ligne, debut, fin});
    };
    for (int y = y0; y < y1; ++y) {
        const qreal dy = y + 0.5 - c.y();
        const qreal e2 = exterieur * exterieur - dy * dy;
        if (e2 <= 0)
            continue;
        const qreal ex = std::sqrt(e2);
        const qreal i2 = interieur * interieur - dy * dy;
        const qreal ix = i2 > 0 ? std::sqrt(i2) : 0;
        const int gaucheDebut = int(std::floor(c.x() - ex)), gaucheFin = int(std::ceil(c.x() - ix));
        const int droiteDebut = int(std::floor(c.x() + ix)), droiteFin = int(std::ceil(c.x() + ex));
        if (gaucheFin >= droiteDebut) {
            couvrir(y, gaucheDebut, droiteFin, dy);
        } else {
            couvrir(y, gaucheDebut, gaucheFin, dy);
            couvrir(y, droiteDebut, droiteFin, dy);
        }
    }

    // Everything lies outside the square inscribed in the inner edge: blend the four bands around it.
    const int vide = int(std::floor(interieur / std::numbers::sqrt2)) - 1;
    canvas.save();
    canvas.setWorldTransform(versAppareil(canvas).inverted());
    auto bande = [&](int x, int y, int l, int h) {
        if (l > 0 && h > 0)
            canvas.drawImage(QPoint(x, y), tampon, QRect(x - x0, y - y0, l, h));
    };
    const int cx = int(std::floor(c.x())), cy = int(std::floor(c.y()));
    if (vide > 4) {
        // Above and below the empty square the ring reaches sideways no further than where its
        // outer edge crosses the square's top and bottom rows.
        const int cote = int(std::ceil(std::sqrt(exterieur * exterieur - qreal(vide) * vide))) + 2;
        bande(cx - cote, y0, 2 * cote + 1, cy - vide - y0);
        bande(cx - cote, cy + vide + 1, 2 * cote + 1, y1 - (cy + vide + 1));
        bande(x0, cy - vide, cx - vide - x0, 2 * vide + 1);
        bande(cx + vide + 1, cy - vide, x1 - (cx + vide + 1), 2 * vide + 1);
    } else {
        bande(x0, y0, largeur, hauteur);
    }
    canvas.restore();

    for (const Trace &t : traces)
        std::fill_n(reinterpret_cast<QRgb *>(tampon.scanLine(t.ligne - y0)) + (t.debut - x0), std::max(0, t.fin - t.debut), 0u);
    return true;
}

} // namespace

void Ondes::paint(QPainter &canvas, QSizeF taille) const
{
    if (!ondeVisible(premiere) && !ondeVisible(seconde))
        return;
    const QPointF c(taille.width() / 2, taille.height() / 2);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setBrush(Qt::NoBrush);
    for (const auto &[v, couleur] : {std::pair{premiere, orangeMarque}, std::pair{seconde, orangeClair}}) {
        if (!ondeVisible(v))
            continue;
        const QColor teinte = avecOpacite(couleur, (1 - v) * 0.55);
        const qreal r = rayonOnde(v);
        if (!peindreAnneau(canvas, c, r, epaisseurOnde, teinte)) {
            canvas.setPen(QPen(teinte, epaisseurOnde));
            canvas.drawEllipse(c, r, r);
        }
    }
    canvas.restore();
}

bool Ondes::shouldRepaint(const Ondes &previous) const
{
    return premiere != previous.premiere || seconde != previous.seconde;
}

QRectF Ondes::etendue(QSizeF taille) const
{
    const QPointF c(taille.width() / 2, taille.height() / 2);
    QRectF zone;
    for (const qreal v : {premiere, seconde})
        if (ondeVisible(v)) {
            // Half the stroke outside the radius, and a pixel of antialiasing.
            const qreal r = rayonOnde(v) + epaisseurOnde / 2 + 1;
            zone |= QRectF(c - QPointF(r, r), c + QPointF(r, r));
        }
    return zone;
}

// ----- PeintreVentes -------------------------------------------------------------------------

qreal PeintreVentes::hauteurBarre(int i) const
{
    if (i < 0 || i >= nombreBarres)
        return 0;
    const qreal g = courbes::easeOutBack(std::clamp<qreal>((avance - (0.5 + 0.055 * i)) / 0.2, 0, 1));
    qreal v = basesBarres[i];
    if (vague)
        v = std::clamp<qreal>(v * (0.72 + 0.28 * std::sin(2 * std::numbers::pi * *vague + 0.9 * i)), 0.18, 1);
    return v * hauteurPleine * g;
}

void PeintreVentes::paint(QPainter &canvas, QSizeF taille) const
{
    const qreal w = taille.width(), h = taille.height();
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.fillRect(QRectF(0, h - epaisseurBase, w, epaisseurBase), QColor::fromRgba(couleur));
    const qreal bas = h - ecartBase;
    for (int i = 0; i < nombreBarres; ++i) {
        const qreal hauteur = hauteurBarre(i);
        if (!(hauteur > 0))
            continue;
        const qreal x = pasBarres * i;
        const qreal haut = bas - hauteur;
        // Corners too round for a short bar shrink with it, as a rounded rectangle's radii do.
        const qreal r = std::min({rayonBarre, hauteur, largeurBarre / 2});
        QPainterPath barre;
        barre.moveTo(x, bas);
        barre.lineTo(x, haut + r);
        barre.arcTo(QRectF(x, haut, 2 * r, 2 * r), 180, -90);
        barre.lineTo(x + largeurBarre - r, haut);
        barre.arcTo(QRectF(x + largeurBarre - 2 * r, haut, 2 * r, 2 * r), 90, -90);
        barre.lineTo(x + largeurBarre, bas);
        barre.closeSubpath();
        canvas.fillPath(barre, QColor::fromRgba(i == nombreBarres - 1 ? orangeClair : orangeMarque));
    }
    canvas.restore();
}

bool PeintreVentes::shouldRepaint(const PeintreVentes &previous) const
{
    return couleur != previous.couleur || avance != previous.avance || vague != previous.vague;
}

QRectF PeintreVentes::etendue(QSizeF taille) const
{
    const qreal h = taille.height();
    QRectF zone(0, h - epaisseurBase, taille.width(), epaisseurBase);
    for (int i = 0; i < nombreBarres; ++i) {
        const qreal hauteur = hauteurBarre(i);
        if (hauteur > 0)
            zone |= QRectF(pasBarres * i, h - ecartBase - hauteur, largeurBarre, hauteur);
    }
    return zone;
}

// ----- Ventes --------------------------------------------------------------------------------

Ventes::Ventes(QWidget *parent) : Ventes(0, 0, std::nullopt, 1, parent) {}

Ventes::Ventes(QRgb couleur, qreal avance, std::optional<qreal> vague, qreal opacite, QWidget *parent)
    : QWidget(parent), courant{couleur, avance, vague}, opaciteCourante(opacite)
{
    setFixedSize(largeur, hauteur);
}

void Ventes::definir(QRgb couleur, qreal avance, std::optional<qreal> vague, qreal opacite)
{
    const PeintreVentes nouveau{couleur, avance, vague};
    const bool change = nouveau.shouldRepaint(courant) || opacite != opaciteCourante;
    courant = nouveau;
    opaciteCourante = opacite;
    if (change)
        update();
}

void Ventes::paintEvent(QPaintEvent *)
{
    if (!(opaciteCourante > 0))
        return;
    QPainter p(this);
    p.setOpacity(std::min<qreal>(opaciteCourante, 1));
    courant.paint(p, QSizeF(size()));
}

// ----- Apparition ----------------------------------------------------------------------------

Apparition::Apparition(qreal valeur, QWidget *enfant, QWidget *parent)
    : QWidget(parent), contenu(enfant)
{
    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);
    disposition->addWidget(enfant);
    // While the child fades in it must not paint itself: its picture is drawn here, shifted.
    enfant->installEventFilter(this);
    for (QWidget *descendant : enfant->findChildren<QWidget *>())
        descendant->installEventFilter(this);
    definirValeur(valeur);
}

void Apparition::definirValeur(qreal valeur)
{
    if (valeur == valeurCourante)
        return;
    const bool etait = enTransition();
    valeurCourante = valeur;
    update();
    if (contenu && etait != enTransition())
        contenu->update();
}

bool Apparition::eventFilter(QObject *objet, QEvent *event)
{
    if (event->type() == QEvent::Paint && enTransition() && !rendu && objet->isWidgetType())
        return true;
    return QWidget::eventFilter(objet, event);
}

void Apparition::paintEvent(QPaintEvent *)
{
    if (!enTransition() || !(valeurCourante > 0) || !contenu || contenu->size().isEmpty())
        return;
    const qreal echelle = devicePixelRatio();
    const QSize cote = (QSizeF(contenu->size()) * echelle).toSize();
    if (tampon.size() != cote) {
        tampon = QImage(cote, QImage::Format_ARGB32_Premultiplied);
        tampon.setDevicePixelRatio(echelle);
    }
    tampon.fill(Qt::transparent);
    rendu = true;
    contenu->render(&tampon, QPoint(), QRegion(), QWidget::DrawChildren);
    rendu = false;
    QPainter p(this);
    p.setOpacity(valeurCourante);
    p.drawImage(QPointF(contenu->pos()) + QPointF(0, decalageMaximal * (1 - valeurCourante)), tampon);
}

} // namespace korva
