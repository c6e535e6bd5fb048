#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>

namespace plateforme {

// A path measured contour by contour, to draw the leading part of each contour by length (the
// "trace" animations). Straight segments are measured exactly; curves through a fine table of
// their own points, and the part drawn of a curve stays a true Bézier piece.
class CheminMesure {
public:
    explicit CheminMesure(const QPainterPath &chemin);

    qsizetype nombreContours() const { return contours.size(); }
    qreal longueur(qsizetype contour) const;
    qreal longueurTotale() const;

    // The first `longueur` units of one contour, from its start, as an open path.
    QPainterPath debut(qsizetype contour, qreal longueur) const;
    // Each contour's leading `fraction` (clamped to [0, 1]) of its own length, in one path.
    QPainterPath debutFraction(qreal fraction) const;

private:
    struct Segment {
        bool courbe = false;
        QPointF p0, c1, c2, p1;
        qreal longueur = 0;
        QList<qreal> cumul; // curves only: length from p0 at parameters i / (cumul.size() - 1)
    };
    struct Contour {
        QPointF depart;
        QList<Segment> segments;
        qreal longueur = 0;
    };
    void ajouterDebut(QPainterPath &sortie, const Contour &contour, qreal longueur) const;

    QList<Contour> contours;
};

} // namespace plateforme
