/*
 * Turns an instant of the opening into painters, draws them in their boxes, and works out what
 * differs between two instants. The timeline position goes through entre, which gives most
 * elements their own progress. peindre and zoneChangee share disposer and the small painter
 * functions, so the picture and its repaint region agree. The texts' intervals and their 10-pixel
 * slide are instead written in both and must change together. Nothing is kept between calls.
 */
#include "outils/cadre_ouverture.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

#include "plateforme/courbes.h"

namespace apercu {

namespace courbes = plateforme::courbes;

namespace {

// Progress through one slice of the timeline, held to 0 before it and 1 after it, then eased. For
// the slice 0.06 to 0.3, t = 0.18 gives 0.12 / 0.24 = 0.5 before the curve. The two ends must
// differ, as their gap is the divisor.
qreal entre(qreal t, qreal debut, qreal fin, courbes::Courbe courbe = courbes::easeInOutCubic)
{
    return courbe(std::clamp<qreal>((t - debut) / (fin - debut), 0, 1));
}

// Line heights of the two texts at their sizes (34 and 14.5) in the bundled face, rounded up.
constexpr qreal hauteurMarque = 41;
constexpr qreal hauteurSlogan = 18;

// Rounds outwards, so partly covered edge pixels are included: 10.2 to 20.1 becomes 10 to 21.
QRectF enPixels(const QRectF &r) { return r.toAlignedRect(); }

} // namespace

Disposition disposer(QSize fenetre)
{
    // These terms repeat the steps of y below and must follow them. They add up to 330, so a
    // window 800 high starts the column at 235; one shorter than 330 starts it at 0 and loses the
    // bottom.
    const qreal colonne = 132 + 30 + hauteurMarque + 8 + hauteurSlogan + 34 + 33 + 14 + 20;
    const qreal haut = std::max<qreal>(0, (fenetre.height() - colonne) / 2);
    const qreal milieu = fenetre.width() / 2.0;
    Disposition d;
    qreal y = haut;
    d.logo = QRectF(milieu - 66, y, 132, 132);
    y += 132 + 30;
    d.marque = QRectF(milieu - 150, y, 300, hauteurMarque);
    y += hauteurMarque + 8;
    d.slogan = QRectF(milieu - 150, y, 300, hauteurSlogan);
    y += hauteurSlogan + 34;
    d.ventes = QRectF(milieu - 49.5, y, 99, 33);
    y += 33 + 14;
    d.statut = QRectF(milieu - 150, y, 300, 20);
    return d;
}

korva::PeintrePoints points(const Instant &instant, const korva::Palette &palette)
{
    return {entre(instant.t, 0, 0.3), &palette};
}

korva::PeintreLogo logo(const Instant &instant, const korva::Palette &palette)
{
    // The slices overlap, so a part starts before the previous one is done: at t = 0.4 the third
    // value is at 0.2 while the second is still finishing.
    const qreal t = instant.t;
    return {palette.clair, entre(t, 0.06, 0.3, courbes::lineaire), entre(t, 0.14, 0.42),
            entre(t, 0.36, 0.56, courbes::lineaire), entre(t, 0.52, 0.78, courbes::lineaire)};
}

korva::Ondes ondes(const Instant &instant)
{
    return {entre(instant.t, 0.5, 0.86, courbes::easeOut), entre(instant.t, 0.57, 0.95, courbes::easeOut)};
}

korva::PeintreVentes ventes(const Instant &instant, const korva::Palette &palette)
{
    // Takes the timeline position as it is, without entre.
    return {palette.bordure, instant.t, instant.vague};
}

qreal opaciteVentes(const Instant &instant) { return entre(instant.t, 0.46, 0.6); }

void peindre(QPainter &canvas, QSize fenetre, const Instant &instant, const korva::Palette &palette, bool textes)
{
    const Disposition d = disposer(fenetre);
    points(instant, palette).paintSurFond(canvas, QSizeF(fenetre));

    canvas.save();
    canvas.translate(d.logo.topLeft());
    // Rings first, so that the logo lies over them.
    ondes(instant).paint(canvas, d.logo.size());
    logo(instant, palette).paint(canvas, d.logo.size());
    canvas.restore();

    if (textes) {
        canvas.save();
        QFont police = canvas.font();
        police.setPixelSize(34);
        police.setWeight(QFont::ExtraBold);
        police.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
        // One value drives both fade and slide: at 0.5 the line is half opaque and 5 pixels below
        // its final place.
        const qreal marque = entre(instant.t, 0.64, 0.86);
        canvas.setOpacity(marque);
        canvas.setFont(police);
        canvas.setPen(QColor::fromRgba(palette.texte));
        const QRectF ligne = d.marque.translated(0, 10 * (1 - marque));
        const QString korva = QStringLiteral("Korva"), lune = QStringLiteral("Lune");
        // Both words are measured together, so the pair is centred although each is drawn in its
        // own colour.
        const qreal largeur = canvas.fontMetrics().horizontalAdvance(korva + lune);
        const qreal gauche = ligne.center().x() - largeur / 2;
        canvas.drawText(QPointF(gauche, ligne.top() + canvas.fontMetrics().ascent()), korva);
        canvas.setPen(QColor::fromRgba(palette.accentTexte));
        canvas.drawText(QPointF(gauche + canvas.fontMetrics().horizontalAdvance(korva),
                                ligne.top() + canvas.fontMetrics().ascent()),
                        lune);
        const qreal slogan = entre(instant.t, 0.72, 0.92);
        // The same font object is reused, so size, weight and spacing must all be replaced.
        police.setPixelSize(15);
        police.setWeight(QFont::Normal);
        police.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        canvas.setFont(police);
        canvas.setOpacity(slogan);
        canvas.setPen(QColor::fromRgba(palette.texteSecondaire));
        canvas.drawText(d.slogan.translated(0, 10 * (1 - slogan)), Qt::AlignCenter,
                        QStringLiteral("Le logiciel de gestion de boutique"));
        canvas.restore();
    }

    const qreal opacite = opaciteVentes(instant);
    if (opacite > 0) {
        canvas.save();
        canvas.translate(d.ventes.topLeft());
        canvas.setOpacity(opacite);
        ventes(instant, palette).paint(canvas, d.ventes.size());
        canvas.restore();
    }
}

QRegion zoneChangee(QSize fenetre, const Instant &avant, const Instant &apres, const korva::Palette &palette)
{
    // The grid spans the window, so its change makes the finer tests below pointless.
    if (points(apres, palette).shouldRepaint(points(avant, palette)))
        return QRegion(QRect(QPoint(0, 0), fenetre));
    const Disposition d = disposer(fenetre);
    QRegion zone;
    const korva::Ondes ondesAvant = ondes(avant), ondesApres = ondes(apres);
    // Both extents are added: the old one to erase, the new one to draw.
    if (ondesApres.shouldRepaint(ondesAvant))
        for (const korva::Ondes &o : {ondesAvant, ondesApres})
            zone += enPixels(o.etendue(d.logo.size()).translated(d.logo.topLeft())).toRect();
    if (logo(apres, palette).shouldRepaint(logo(avant, palette))) {
        const qreal debord = korva::PeintreLogo::debordOmbre(d.logo.width());
        zone += enPixels(d.logo.adjusted(-debord, -debord, debord, debord)).toRect();
    }
    const korva::PeintreVentes ventesAvant = ventes(avant, palette), ventesApres = ventes(apres, palette);
    // Opacity is compared apart because the painter does not hold it.
    if (ventesApres.shouldRepaint(ventesAvant) || opaciteVentes(apres) != opaciteVentes(avant))
        for (const korva::PeintreVentes &v : {ventesAvant, ventesApres})
            zone += enPixels(v.etendue(d.ventes.size()).translated(d.ventes.topLeft())).toRect();
    // Each strip reaches 10 pixels lower to cover the slide.
    for (const auto &[debut, fin, ligne] :
         {std::tuple{0.64, 0.86, d.marque}, std::tuple{0.72, 0.92, d.slogan}})
        if (entre(apres.t, debut, fin) != entre(avant.t, debut, fin))
            zone += enPixels(ligne.adjusted(0, 0, 0, 10)).toRect();
    // The version line near the bottom of the window.
    if (entre(apres.t, 0.8, 1) != entre(avant.t, 0.8, 1))
        zone += QRect(fenetre.width() / 2 - 60, fenetre.height() - 22 - 16, 120, 16);
    // Empty when no test found a change.
    return zone;
}

} // namespace apercu
