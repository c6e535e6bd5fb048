/*
 * Lays out and paints a label's plain text through QTextLayout. mettreEnPage() alone breaks and
 * spaces the lines, so size hints, measured heights and painting agree. The measuring methods use
 * temporary layouts, while paintEvent() keeps one until the width changes or definir() invalidates
 * it.
 */
#include "apparence/texte.h"

#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace korva {

namespace {

qreal taillePixels(const QFont &police)
{
    // pixelSize() is -1 for a font sized in points; 10.875 points then give 14.5 pixels at 96 dpi.
    return police.pixelSize() > 0 ? police.pixelSize() : police.pointSizeF() * 96.0 / 72.0;
}

} // namespace

TexteSimple::TexteSimple(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag, layouts would not ask heightForWidth() for the height of the wrapped
    // text.
    politique.setHeightForWidth(true);
    setSizePolicy(politique);
}

void TexteSimple::definir(const QString &texte, const QFont &nouvellePolice, QColor nouvelleEncre,
                          qreal nouvelInterligne, Qt::Alignment nouvelAlignement)
{
    const bool change = texte != text() || nouvellePolice != police || nouvelInterligne != interligne ||
                        nouvelAlignement != alignement;
    // Runs before the early return, so a change of ink alone repaints without a new layout.
    definirEncre(nouvelleEncre);
    if (!change)
        return;
    police = nouvellePolice;
    interligne = nouvelInterligne;
    alignement = nouvelAlignement;
    setFont(police);
    setText(texte);
    setAlignment(alignement | Qt::AlignTop);
    // No widget width equals -1, so the next paint must lay the text out again.
    largeurMiseEnPage = -1;
    updateGeometry();
    update();
}

void TexteSimple::definirEncre(QColor nouvelleEncre)
{
    if (nouvelleEncre == encre)
        return;
    encre = nouvelleEncre;
    update();
}

qreal TexteSimple::mettreEnPage(QTextLayout &mise, qreal largeur) const
{
    // Line breaks of any kind are kept as breaks inside the paragraph, never as markup.
    QString texte = text();
    // Pairs go first, otherwise each "\r\n" would count as two breaks.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texte.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    texte.replace(QLatin1Char('\n'), QChar::LineSeparator);
    mise.clearLayout();
    mise.setText(texte);
    mise.setFont(police);
    if (texte.isEmpty())
        return 0;
    QTextOption option(alignement);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    mise.setTextOption(option);
    const qreal boite = interligne > 0 ? taillePixels(police) * interligne : -1;
    qreal y = 0;
    mise.beginLayout();
    for (QTextLine ligne = mise.createLine(); ligne.isValid(); ligne = mise.createLine()) {
        ligne.setLineWidth(std::max<qreal>(largeur, 1));
        const qreal hauteur = ligne.ascent() + ligne.descent();
        const qreal pas = boite > 0 ? boite : ligne.height();
        // Centres the glyphs in their line: 17 pixels of ascent and descent in 21 start 2 pixels
        // down.
        ligne.setPosition(QPointF(0, y + (pas - hauteur) / 2));
        y += pas;
    }
    mise.endLayout();
    return y;
}

qreal TexteSimple::largeurNaturelle() const
{
    QTextLayout mise;
    // At this width, wrapping hardly ever occurs: lines end at the text's own breaks, and the
    // widest one counts.
    mettreEnPage(mise, 1e6);
    qreal largeur = 0;
    for (int i = 0; i < mise.lineCount(); ++i)
        largeur = std::max(largeur, mise.lineAt(i).naturalTextWidth());
    return largeur;
}

qreal TexteSimple::hauteurPour(int largeur) const
{
    QTextLayout mise;
    return mettreEnPage(mise, std::max(1, largeur));
}

int TexteSimple::heightForWidth(int largeur) const { return int(std::ceil(hauteurPour(largeur))); }

QSize TexteSimple::sizeHint() const
{
    const int largeur = int(std::ceil(largeurNaturelle()));
    return {largeur, heightForWidth(std::max(largeur, 1))};
}

// Lets a layout make the label narrower than its text, which then wraps.
QSize TexteSimple::minimumSizeHint() const { return {0, 0}; }

void TexteSimple::paintEvent(QPaintEvent *)
{
    // Repaints at an unchanged width reuse the kept layout; the ink is not part of it and is set
    // on the painter each time.
    if (largeurMiseEnPage != width()) {
        mettreEnPage(miseEnPage, width());
        largeurMiseEnPage = width();
    }
    QPainter p(this);
    p.setPen(encre);
    miseEnPage.draw(&p, QPointF(0, 0));
}

} // namespace korva
