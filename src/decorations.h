#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QWidget>

#include <optional>

#include "apparence/palette.h"

class QPainter;

namespace korva {

// The faint dot grid, anchored on the centre of the area: pitch 28, a large dot where both
// indices are multiples of 4. The palette only decides repaints; the dots are brand orange.
struct PeintrePoints {
    qreal intensite = 0;
    const Palette *palette = nullptr;

    void paint(QPainter &canvas, QSizeF taille) const;
    bool shouldRepaint(const PeintrePoints &previous) const;

    // Fills the area with the palette's `fond`, then draws the grid: the screens' background.
    void paintSurFond(QPainter &canvas, QSizeF taille) const;
    // Every dot drawn on its own: the reference picture the cached paths above must match.
    void paintPointParPoint(QPainter &canvas, QSizeF taille) const;
};

// The two rings that widen and fade around the centre of the area, unclipped.
struct Ondes {
    qreal premiere = 0;
    qreal seconde = 0;

    void paint(QPainter &canvas, QSizeF taille) const;
    bool shouldRepaint(const Ondes &previous) const;

    // The part of the plane the rings at these inputs cover, for an area of the given size
    // (empty when no ring shows).
    QRectF etendue(QSizeF taille) const;
    static constexpr qreal rayonMaximal = 190.0;
};

// The seven sales bars over their baseline; bars may rise above the area while they overshoot.
struct PeintreVentes {
    QRgb couleur = 0;
    qreal avance = 0;
    std::optional<qreal> vague;

    void paint(QPainter &canvas, QSizeF taille) const;
    bool shouldRepaint(const PeintreVentes &previous) const;

    // Height of bar i (0 to 6) in logical pixels; 0 when the bar is not drawn.
    qreal hauteurBarre(int i) const;
    // The part of the plane the bars and baseline cover in an area of the given size.
    QRectF etendue(QSizeF taille) const;

    static constexpr int nombreBarres = 7;
};

// The sales bars as a fixed 99 × 33 widget drawn at opacity `opacite`.
class Ventes : public QWidget {
    Q_OBJECT
public:
    explicit Ventes(QWidget *parent = nullptr);
    Ventes(QRgb couleur, qreal avance, std::optional<qreal> vague, qreal opacite, QWidget *parent = nullptr);

    void definir(QRgb couleur, qreal avance, std::optional<qreal> vague, qreal opacite);

    const PeintreVentes &peintre() const { return courant; }
    qreal opacite() const { return opaciteCourante; }

    static constexpr int largeur = 99;
    static constexpr int hauteur = 33;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PeintreVentes courant;
    qreal opaciteCourante = 1;
};

// Shows its child at opacity `valeur`, shifted down by 10 × (1 − valeur) at paint time only: the
// child keeps its place and size in the layout. At 1 the child paints itself as usual; below 1
// its picture is drawn here, within this widget's own rectangle, so the shifted bottom rows can
// be cut. The child and the widgets it holds when it is given are covered, not ones added later.
class Apparition : public QWidget {
    Q_OBJECT
public:
    explicit Apparition(qreal valeur, QWidget *enfant, QWidget *parent = nullptr);

    void definirValeur(qreal valeur);
    qreal valeur() const { return valeurCourante; }
    QWidget *enfant() const { return contenu; }

    static constexpr qreal decalageMaximal = 10.0;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *objet, QEvent *event) override;

private:
    bool enTransition() const { return valeurCourante < 1; }

    qreal valeurCourante = 1;
    QPointer<QWidget> contenu;
    QImage tampon;        // reused between frames; reallocated only when the child's size changes
    bool rendu = false;   // the child's paint events pass only while we render it into tampon
};

} // namespace korva
