/*
 * Turns a painter path into contours of measured segments, then rebuilds the leading part of a
 * contour from those measures. The constructor does all the measuring: lines by their length,
 * curves by summing chords into a cumulative table. The drawing methods only read the result, and
 * both go through ajouterDebut, which copies whole segments while length remains and cuts the one
 * where it runs out.
 */
#include "plateforme/chemin.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace plateforme {

namespace {

QPointF pointCourbe(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p1, qreal s)
{
    const qreal u = 1 - s;
    return u * u * u * p0 + 3 * u * u * s * c1 + 3 * u * s * s * c2 + s * s * s * p1;
}

// Samples per curve: about one every quarter unit of its control polygon, so that the chords'
// total stays within a few thousandths of the arc length at the sizes drawn here.
int echantillons(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p1)
{
    // A control polygon of 10 units gives 40 samples; one of 2 units would give 8 and is raised to
    // 16; from 256 units on, the count stays at 1024.
    const qreal polygone = QLineF(p0, c1).length() + QLineF(c1, c2).length() + QLineF(c2, p1).length();
    return std::clamp(static_cast<int>(std::ceil(polygone * 4)), 16, 1024);
}

} // namespace

CheminMesure::CheminMesure(const QPainterPath &chemin)
{
    Contour contour;
    QPointF dernier;
    // Closes the contour in progress. One without segments, such as a lone move, is dropped and
    // takes no index.
    auto terminer = [&] {
        if (!contour.segments.isEmpty())
            contours.append(contour);
        contour = Contour{};
    };
    for (int i = 0; i < chemin.elementCount(); ++i) {
        const QPainterPath::Element e = chemin.elementAt(i);
        const QPointF point(e.x, e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            terminer();
            contour.depart = point;
            dernier = point;
            break;
        case QPainterPath::LineToElement: {
            Segment segment;
            segment.p0 = dernier;
            segment.p1 = point;
            segment.longueur = QLineF(dernier, point).length();
            contour.longueur += segment.longueur;
            contour.segments.append(segment);
            dernier = point;
            break;
        }
        case QPainterPath::CurveToElement: {
            // A cubic spans three elements: this one holds the first control point, the next two
            // hold the second control point and the end. Skipping those two keeps the loop from
            // meeting them as elements of their own.
            if (i + 2 >= chemin.elementCount())
                break;
            const QPainterPath::Element e2 = chemin.elementAt(i + 1);
            const QPainterPath::Element e3 = chemin.elementAt(i + 2);
            i += 2;
            Segment segment;
            segment.courbe = true;
            segment.p0 = dernier;
            segment.c1 = point;
            segment.c2 = QPointF(e2.x, e2.y);
            segment.p1 = QPointF(e3.x, e3.y);
            const int n = echantillons(segment.p0, segment.c1, segment.c2, segment.p1);
            segment.cumul.reserve(n + 1);
            // The table gets n + 1 entries, from 0 up to the full length, so that entry k is the
            // length at parameter k / n. The cut in ajouterDebut relies on this even spacing.
            segment.cumul.append(0);
            QPointF precedent = segment.p0;
            qreal total = 0;
            for (int k = 1; k <= n; ++k) {
                const QPointF p = pointCourbe(segment.p0, segment.c1, segment.c2, segment.p1, qreal(k) / n);
                total += QLineF(precedent, p).length();
                segment.cumul.append(total);
                precedent = p;
            }
            segment.longueur = total;
            contour.longueur += total;
            contour.segments.append(segment);
            dernier = segment.p1;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    terminer();
}

qreal CheminMesure::longueur(qsizetype contour) const
{
    // An index out of range measures 0, just as debut gives an empty path for it.
    return contour >= 0 && contour < contours.size() ? contours[contour].longueur : 0;
}

qreal CheminMesure::longueurTotale() const
{
    qreal total = 0;
    for (const Contour &c : contours)
        total += c.longueur;
    return total;
}

QPainterPath CheminMesure::debut(qsizetype contour, qreal longueur) const
{
    QPainterPath sortie;
    if (contour >= 0 && contour < contours.size())
        ajouterDebut(sortie, contours[contour], longueur);
    return sortie;
}

QPainterPath CheminMesure::debutFraction(qreal fraction) const
{
    QPainterPath sortie;
    // Written as a negation so that NaN also gives an empty path.
    if (!(fraction > 0))
        return sortie;
    fraction = std::min<qreal>(fraction, 1);
    // Contours advance together: at 0.5, contours of 10 and 40 units show 5 and 20.
    for (const Contour &c : contours)
        ajouterDebut(sortie, c, c.longueur * fraction);
    return sortie;
}

void CheminMesure::ajouterDebut(QPainterPath &sortie, const Contour &contour, qreal longueur) const
{
    if (!(longueur > 0))
        return;
    sortie.moveTo(contour.depart);
    qreal reste = longueur;
    for (const Segment &segment : contour.segments) {
        // Zero-length segments are always taken here, so the divisions by length below never meet
        // 0. For lines of 4 and 6 units and a length of 7, the first is copied whole and the
        // second is cut at 3 / 6, its middle. A length beyond the contour's simply copies every
        // segment.
        if (reste >= segment.longueur) {
            if (segment.courbe)
                sortie.cubicTo(segment.c1, segment.c2, segment.p1);
            else
                sortie.lineTo(segment.p1);
            reste -= segment.longueur;
            continue;
        }
        if (!segment.courbe) {
            sortie.lineTo(segment.p0 + (segment.p1 - segment.p0) * (reste / segment.longueur));
            return;
        }
        // Parameter where the measured length reaches `reste`, then the first piece of the curve
        // cut there (de Casteljau), so the drawn part stays a smooth curve.
        const auto &cumul = segment.cumul;
        const auto it = std::upper_bound(cumul.begin(), cumul.end(), reste);
        // k is the last sample at or before the cut, held low enough for k + 1 to exist.
        const qsizetype k = std::clamp<qsizetype>(it - cumul.begin() - 1, 0, cumul.size() - 2);
        const qreal pas = cumul[k + 1] - cumul[k];
        // Interpolates between the two samples, then scales to [0, 1]. With 16 intervals, a cut
        // halfway between samples 4 and 5 gives 4.5 / 16 = 0.28125. A flat interval adds nothing
        // instead of dividing by 0.
        const qreal s = (k + (pas > 0 ? (reste - cumul[k]) / pas : 0)) / (cumul.size() - 1);
        const QPointF a = segment.p0 + (segment.c1 - segment.p0) * s;
        const QPointF b = segment.c1 + (segment.c2 - segment.c1) * s;
        const QPointF c = segment.c2 + (segment.p1 - segment.c2) * s;
        const QPointF ab = a + (b - a) * s;
        const QPointF bc = b + (c - b) * s;
        // The piece starts at segment.p0, where the output path already stands, so only its two
        // control points and its end are given.
        sortie.cubicTo(a, ab, ab + (bc - ab) * s);
        return;
    }
}

} // namespace plateforme
