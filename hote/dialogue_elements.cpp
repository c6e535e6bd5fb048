/*
 * Paints the parts of a page's dialog card by hand: the two styles of button, the text field, the
 * tick box, the card with its top strip, and the blurred shadow image. The widgets keep a
 * reference to one CouleursPage rather than a copy, so that object must outlive them. The button
 * and the tick box set their font in the constructor, and sizeHint measures with the same font
 * that paintEvent draws with, which keeps the reserved space and the drawing in step. Clicks,
 * typing and ticking stay with the base classes.
 */
#include "hote/dialogue_elements.h"

#include "apparence/couleurs.h"
#include "apparence/flou.h"
#include "apparence/typo.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace hote {

using korva::attenuee;
using korva::couleur;

// ----- BoutonDialogue -----------------------------------------------------------------------

BoutonDialogue::BoutonDialogue(const QString &libelle, bool principal, const korva::CouleursPage &couleurs,
                               QWidget *parent)
    : BoutonPeint(parent), principal(principal), couleurs(couleurs)
{
    setText(libelle);
    setFont(korva::policeTexte(14, 600));
}

// The label's width is rounded up, given 18 pixels on either side and held to at least 88. A label
// of 75.2 pixels gives 76 + 36 = 112; one of 40 gives 76, so 88 is used and short labels still
// make a button of ordinary width.
QSize BoutonDialogue::sizeHint() const
{
    const int texte = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    return {std::max(88, texte + 2 * 18), hauteurBouton};
}

void BoutonDialogue::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 pixel outline on a row of pixels, so it is drawn sharp
    // instead of smeared over two.
    const QRectF boite = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor encre = couleur(principal ? couleurs.surPrincipal : couleurs.texte);
    if (principal) {
        p.setPen(Qt::NoPen);
        p.setBrush(couleur(couleurs.principal));
    } else {
        p.setPen(QPen(couleur(couleurs.bordure), 1));
        p.setBrush(couleur(couleurs.fond));
    }
    p.drawRoundedRect(boite, 4, 4);
    // Pressed and hovered share one overlay in the label's colour, laid over the fill just
    // painted. Pressed is tested for the strength, so a button that is both gets 0.16 and not
    // 0.08.
    if (isDown() || survole()) {
        p.setPen(Qt::NoPen);
        p.setBrush(attenuee(principal ? couleurs.surPrincipal : couleurs.texte, isDown() ? 0.16 : 0.08));
        p.drawRoundedRect(boite, 4, 4);
    }
    if (focusVisible()) // inside the button, in its label's colour: seen on either fill
        peindreAnneau(p, boite.adjusted(2, 2, -2, -2), 2, encre);
    p.setPen(encre);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

// ----- ChampDialogue ------------------------------------------------------------------------

ChampDialogue::ChampDialogue(const QString &valeur, const korva::CouleursPage &couleurs, QWidget *parent)
    : QLineEdit(valeur, parent), couleurs(couleurs)
{
    // The native frame is turned off because paintEvent draws its own, and the macOS focus ring
    // below for the same reason: the thicker border already shows the focus.
    setFrame(false);
    setFont(korva::policeTexte(15));
    setTextMargins(10, 0, 10, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette p = this->palette();
    // QLineEdit paints after our box and on top of it; an opaque base colour here would hide the
    // rounded fill.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, couleur(couleurs.texte));
    p.setColor(QPalette::Highlight, couleur(couleurs.principal));
    p.setColor(QPalette::HighlightedText, couleur(couleurs.surPrincipal));
    p.setColor(QPalette::PlaceholderText, couleur(couleurs.texteSecondaire));
    setPalette(p);
}

void ChampDialogue::paintEvent(QPaintEvent *e)
{
    {
        // This painter lives in a block of its own so that it has ended before
        // QLineEdit::paintEvent opens another on the same widget; two painters cannot be active on
        // one widget at once.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal epaisseur = hasFocus() ? 2 : 1;
        // Half the pen's width, so the stroke's outer edge falls on the widget's edge. With the
        // focus the pen is 2 and the inset 1; without it, 1 and 0.5. Neither border is clipped.
        const qreal d = epaisseur / 2;
        p.setBrush(couleur(couleurs.champ));
        p.setPen(QPen(couleur(hasFocus() ? couleurs.texte : couleurs.bordure), epaisseur));
        p.drawRoundedRect(QRectF(rect()).adjusted(d, d, -d, -d), 3, 3);
    }
    QLineEdit::paintEvent(e);
}

// ----- CaseDialogue -------------------------------------------------------------------------

namespace {
// Shared by sizeHint and paintEvent: changing the box or the gap moves the label and the reserved
// width together.
constexpr int coteCase = 18;
constexpr int ecartCase = 10;
} // namespace

CaseDialogue::CaseDialogue(const QString &libelle, const korva::CouleursPage &couleurs, QWidget *parent)
    : QCheckBox(libelle, parent), couleurs(couleurs)
{
    setFont(korva::policeTexte(13.5));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize CaseDialogue::sizeHint() const
{
    // The width is box, gap, label and 4 spare pixels: a label of 100.3 pixels gives 18 + 10 + 101
    // + 4 = 133. The height is at least 24, so the box keeps 3 pixels above and below when the
    // font is small.
    const QFontMetricsF mesure(font());
    return {coteCase + ecartCase + int(std::ceil(mesure.horizontalAdvance(text()))) + 4,
            std::max(coteCase + 6, int(std::ceil(mesure.height())) + 6)};
}

// The whole widget toggles the box, label included. The style's own hit area follows the style's
// drawing, which paintEvent replaces.
bool CaseDialogue::hitButton(const QPoint &point) const { return rect().contains(point); }

void CaseDialogue::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred vertically: in a widget 24 high the top is (24 - 18) / 2 + 0.5 = 3.5. The side is
    // 17, one less than the constant, to leave room for the stroke.
    const QRectF boite(1.5, (height() - coteCase) / 2.0 + 0.5, coteCase - 1, coteCase - 1);
    p.setPen(QPen(couleur(isChecked() ? couleurs.principal : couleurs.texteSecondaire), 1.5));
    p.setBrush(couleur(isChecked() ? couleurs.principal : couleurs.champ));
    p.drawRoundedRect(boite, 3, 3);
    if (isChecked()) {
        QPen trait(couleur(couleurs.surPrincipal), 2.2);
        trait.setCapStyle(Qt::RoundCap);
        trait.setJoinStyle(Qt::RoundJoin);
        p.setPen(trait);
        // The tick's three points are offsets from the box's corner, so it follows the box when
        // the height changes. They assume a side of 17 and do not scale with coteCase.
        const QPointF o = boite.topLeft();
        const QPointF coche[] = {o + QPointF(4, 8.8), o + QPointF(7.2, 12), o + QPointF(13, 5)};
        p.drawPolyline(coche, 3);
    }
    if (hasFocus()) {
        // The painter still holds the box's fill; without clearing it, the focus outline would
        // flood the whole widget and cover the box.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(couleur(couleurs.texte), 1.5, Qt::DotLine));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    }
    p.setPen(couleur(couleurs.texte));
    p.setFont(font());
    p.drawText(QRect(coteCase + ecartCase, 0, width() - coteCase - ecartCase, height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

// ----- CarteDialogue ------------------------------------------------------------------------

CarteDialogue::CarteDialogue(const korva::CouleursPage &couleurs, QWidget *parent) : QWidget(parent), couleurs(couleurs)
{
}

void CarteDialogue::definirBandeau(int hauteur)
{
    // The dialog's layout calls this each time it runs; an unchanged height costs no repaint.
    if (hauteur == hauteurStrip)
        return;
    hauteurStrip = hauteur;
    update();
}

void CarteDialogue::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bord = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(couleur(couleurs.bordure), 1));
    p.setBrush(couleur(couleurs.fond));
    p.drawRoundedRect(bord, rayonCarte, rayonCarte);
    // The strip across the top, where the card says whose words these are.
    QPainterPath bandeau;
    // The strip is the card's rounded outline cut by a plain rectangle: it gets the card's round
    // corners at the top and a straight edge at the bottom.
    bandeau.addRoundedRect(bord, rayonCarte, rayonCarte);
    QPainterPath haut;
    haut.addRect(QRectF(bord.left(), bord.top(), bord.width(), hauteurStrip));
    p.setPen(Qt::NoPen);
    p.setBrush(couleur(couleurs.bandeau));
    p.drawPath(bandeau.intersected(haut));
    p.setPen(QPen(couleur(couleurs.bordure), 1));
    // The strip's rectangle starts at 0.5, so a height of 44 ends at 44.5, and this line is drawn
    // at that same 44.5: it covers the seam with one full row of pixels.
    p.drawLine(QPointF(bord.left(), hauteurStrip + 0.5), QPointF(bord.right(), hauteurStrip + 0.5));
    p.setFont(korva::policeIcones(20));
    p.setPen(couleur(couleurs.texteSecondaire));
    // The globe is centred in a box 24 wide starting at 18, so it ends at 42, short of the title,
    // which the dialog starts at 50.
    p.drawText(QRectF(margeCote - 2, 0, 24, hauteurStrip), Qt::AlignCenter, korva::icone::globe);
}

// ----- The shadow ---------------------------------------------------------------------------

QImage ombreFloue(QSize carte, int flou, const QColor &teinte)
{
    // Blurred once per size.
    const QSize taille = carte + QSize(2 * flou, 2 * flou);
    // Only the coverage matters here, since the colour comes from `teinte` at the end. The image
    // is larger than the card by `flou` on every side, to give the blur room to fade: a card of
    // 440 by 200 with a blur of 18 needs 476 by 236.
    QImage masque(taille, QImage::Format_Alpha8);
    masque.fill(0);
    {
        // The block ends the painter before the mask is handed on to be blurred.
        QPainter p(&masque);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(flou, flou), QSizeF(carte)), rayonCarte, rayonCarte);
    }
    // Three box passes of radius r, as this shadow was first drawn with, spread as a Gaussian of
    // sigma √(r(r + 1)).
    const int rayon = std::max(1, flou / 3);
    // For a blur of 18 the radius is 6 and sigma is √42, about 6.5. The floor of 1 on the radius
    // keeps sigma at √2 or more, even for a blur of 0.
    return korva::ombreFloutee(masque, std::sqrt(qreal(rayon) * (rayon + 1)), teinte);
}

} // namespace hote
