#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <initializer_list>

class QPainter;

namespace korva {

// Paints the brand mark in a 128 × 128 design square scaled to the width it is given. Each of
// the four layers has its own progress, 0 to 1; the same inputs always give the same picture.
struct PeintreLogo {
    bool clair = true;
    qreal tuile = 0;
    qreal telephone = 0;
    qreal carton = 0;
    qreal fleche = 0;

    void paint(QPainter &canvas, QSizeF taille) const;
    bool shouldRepaint(const PeintreLogo &previous) const;

    // paint() is peindreOmbre() followed by peindreSansOmbre(): a widget whose own rectangle would
    // clip the tile's shadow lets a larger neighbour draw the shadow.
    void peindreOmbre(QPainter &canvas, QSizeF taille) const;
    void peindreSansOmbre(QPainter &canvas, QSizeF taille) const;
    // How far, in logical pixels for a mark of the given side, the shadow reaches beyond the square.
    static qreal debordOmbre(qreal taille);

    static QPainterPath polygone(std::initializer_list<QPointF> points);

private:
    void peindreCouches(QPainter &canvas, QSizeF taille, bool avecOmbre) const;
    void tuileDessinee(QPainter &canvas) const;
    void telephoneTrace(QPainter &canvas) const;
    void flecheTracee(QPainter &canvas) const;
    void cartonTombe(QPainter &canvas) const;
};

class OmbreLogo;

// The brand mark as a square widget of side `taille`, one image "KorvaLune" for assistive
// technologies. It starts finished (all four progress values 1).
class LogoKorvaLune : public QWidget {
    Q_OBJECT
public:
    explicit LogoKorvaLune(bool clair, qreal taille, QWidget *parent = nullptr);
    ~LogoKorvaLune() override;

    // New inputs; the widget repaints only when the painter says they change the picture.
    void definir(bool clair, qreal tuile, qreal telephone, qreal carton, qreal fleche);
    void definir(const PeintreLogo &peintre);
    void definirTaille(qreal taille);

    const PeintreLogo &peintre() const { return courant; }
    qreal taille() const { return cote; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void suivreOmbre();

    PeintreLogo courant;
    qreal cote;
    QPointer<OmbreLogo> ombre;
};

} // namespace korva
