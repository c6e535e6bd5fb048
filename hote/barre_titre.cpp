/*
 * Paints a window's title bar with its minimise, maximise and close buttons, and turns left
 * presses on the bar or on an edge strip into move and resize requests to the window system. The
 * bar holds the background colour: setting it derives the ink and pushes both to the buttons, so
 * bar and buttons stay matched. The buttons act on the top-level window, and the middle one takes
 * its picture and name from that window's maximised state, read again after each toggle made here.
 */
#include "hote/barre_titre.h"

#include "apparence/couleurs.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace hote {

namespace {

constexpr int largeurBouton = 46;

// Dark ink on a light bar and light ink on a dark one, by the look's one brightness rule.
QRgb encrePour(QRgb fond)
{
    return korva::fondClair(fond) ? korva::couleursBarreTitre.encreSombre : korva::couleursBarreTitre.encreClaire;
}

} // namespace

BoutonFenetre::BoutonFenetre(Role role, QWidget *parent) : BoutonPeint(parent), quel(role)
{
    // Tab reaches the button, but a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    // Gives the middle button its first accessible name. For the other two roles it sets no name,
    // hence the ones given below.
    montrerRestaurer(false);
    if (role == Role::reduire)
        setAccessibleName(QStringLiteral("Réduire"));
    else if (role == Role::fermer)
        setAccessibleName(QStringLiteral("Fermer"));
}

QSize BoutonFenetre::sizeHint() const { return {largeurBouton, BarreTitre::hauteur}; }

void BoutonFenetre::colorer(QRgb nouveauFond, QRgb nouvelleEncre)
{
    fond = nouveauFond;
    encre = nouvelleEncre;
    update();
}

void BoutonFenetre::montrerRestaurer(bool valeur)
{
    restaurer = valeur;
    if (quel == Role::agrandir)
        setAccessibleName(restaurer ? QStringLiteral("Restaurer") : QStringLiteral("Agrandir"));
    update();
}

void BoutonFenetre::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRgb trait = encre;
    // The close button swaps background and ink together, and looks the same pressed as hovered;
    // the others only tint their own background.
    if (quel == Role::fermer && (survole() || isDown())) {
        p.fillRect(rect(), korva::couleur(korva::couleursBarreTitre.fermerSurvol));
        trait = korva::couleursBarreTitre.encreFermerSurvol;
    } else if (survole() || isDown()) {
        p.fillRect(rect(), korva::melange(fond, encre, isDown() ? 0.22 : 0.12));
    }
    // Drawn after the fill, which would cover it, and in the stroke's ink so that it follows the
    // close button's change of colours.
    if (focusVisible())
        peindreAnneau(p, QRectF(rect()).adjusted(2, 4, -2, -4), 4, QColor::fromRgb(trait));
    p.setPen(QPen(QColor::fromRgb(trait), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // On pixel centres, so that one-pixel strokes stay crisp.
    const QPointF centre(width() / 2 + 0.5, height() / 2 + 0.5);
    constexpr double demi = 5;
    // A 46 by 36 button has its centre at (23.5, 18.5), so the glyph runs from 18.5 to 28.5 across
    // and from 13.5 to 23.5 down.
    const QRectF glyphe(centre.x() - demi, centre.y() - demi, 2 * demi, 2 * demi);
    switch (quel) {
    case Role::reduire:
        p.drawLine(QPointF(glyphe.left(), centre.y()), QPointF(glyphe.right(), centre.y()));
        break;
    case Role::agrandir:
        if (restaurer) {
            // Two overlapping squares of side 7.5: the front one whole at the bottom left, then
            // only the part of the back one that shows past it, as an open line from the front
            // square's top edge round to its right edge.
            p.drawRect(glyphe.adjusted(0, 2.5, -2.5, 0));
            p.drawPolyline(QPolygonF({QPointF(glyphe.left() + 2.5, glyphe.top() + 2.5),
                                      QPointF(glyphe.left() + 2.5, glyphe.top()), glyphe.topRight(),
                                      QPointF(glyphe.right(), glyphe.bottom() - 2.5),
                                      QPointF(glyphe.right() - 2.5, glyphe.bottom() - 2.5)}));
        } else {
            p.drawRect(glyphe);
        }
        break;
    case Role::fermer:
        p.drawLine(glyphe.topLeft(), glyphe.bottomRight());
        p.drawLine(glyphe.topRight(), glyphe.bottomLeft());
        break;
    }
}

BarreTitre::BarreTitre(QWidget *fenetre) : QWidget(fenetre)
{
    setAccessibleName(QStringLiteral("KorvaLune"));
    setFixedHeight(hauteur);
    reduire = new BoutonFenetre(BoutonFenetre::Role::reduire, this);
    agrandir = new BoutonFenetre(BoutonFenetre::Role::agrandir, this);
    fermer = new BoutonFenetre(BoutonFenetre::Role::fermer, this);
    connect(reduire, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
    connect(agrandir, &QAbstractButton::clicked, this, [this] { agrandirOuRestaurer(); });
    connect(fermer, &QAbstractButton::clicked, this, [this] { window()->close(); });
    // Comes last because it hands the colours to the three buttons, which must exist by then; it
    // also works out the ink for the default background.
    colorer(fond);
}

BoutonFenetre *BarreTitre::bouton(BoutonFenetre::Role role) const
{
    switch (role) {
    case BoutonFenetre::Role::reduire:
        return reduire;
    case BoutonFenetre::Role::agrandir:
        return agrandir;
    case BoutonFenetre::Role::fermer:
        break;
    }
    // The close role leaves the switch to end here, so that every path returns a button.
    return fermer;
}

void BarreTitre::colorer(QRgb couleur)
{
    // Alpha is forced to opaque, so 0x00202020 is kept, and given back by couleur(), as
    // 0xFF202020.
    fond = couleur | 0xFF000000;
    couleurEncre = encrePour(fond);
    for (BoutonFenetre *b : {reduire.data(), agrandir.data(), fermer.data()})
        b->colorer(fond, couleurEncre);
    update();
}

// The bar calls this only after its own toggle; a state changed by other means, such as a system
// shortcut, needs a call from the window's side.
void BarreTitre::suivreEtat() { agrandir->montrerRestaurer(window()->isMaximized()); }

void BarreTitre::agrandirOuRestaurer()
{
    QWidget *f = window();
    if (f->isMaximized())
        f->showNormal();
    else
        f->showMaximized();
    suivreEtat();
}

void BarreTitre::resizeEvent(QResizeEvent *evenement)
{
    QWidget::resizeEvent(evenement);
    int x = width();
    // Placed from the right edge inwards: in a bar 800 wide, close starts at 754, maximise at 708
    // and minimise at 662.
    for (BoutonFenetre *b : {fermer.data(), agrandir.data(), reduire.data()}) {
        x -= largeurBouton;
        b->setGeometry(x, 0, largeurBouton, hauteur);
    }
}

void BarreTitre::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(fond));
    QFont police = font();
    police.setPixelSize(14);
    police.setWeight(QFont::DemiBold);
    p.setFont(police);
    p.setPen(QColor::fromRgb(couleurEncre));
    const int droite = reduire ? reduire->x() : width();
    // Leaves 16 pixels on both sides of the title: with minimise at 662 the text gets 630, from 16
    // to 646. In a very narrow window the width stops at zero instead of going negative.
    p.drawText(QRect(16, 0, std::max(0, droite - 32), height()), Qt::AlignVCenter | Qt::AlignLeft,
               window()->windowTitle());
}

void BarreTitre::mousePressEvent(QMouseEvent *evenement)
{
    // The window handle is null until the native window exists. Once the move starts the system
    // follows the pointer, so the bar handles no move events.
    if (evenement->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(evenement);
}

void BarreTitre::mouseDoubleClickEvent(QMouseEvent *evenement)
{
    if (evenement->button() == Qt::LeftButton)
        agrandirOuRestaurer();
    QWidget::mouseDoubleClickEvent(evenement);
}

PoigneeBord::PoigneeBord(Qt::Edges bords, QWidget *fenetre) : QWidget(fenetre), cote(bords)
{
    const bool horizontal = bords == Qt::LeftEdge || bords == Qt::RightEdge;
    const bool vertical = bords == Qt::TopEdge || bords == Qt::BottomEdge;
    const bool diagonale = bords == (Qt::TopEdge | Qt::LeftEdge) || bords == (Qt::BottomEdge | Qt::RightEdge);
    // Tests are for exact equality, so the top right and bottom left corners match none of the
    // three and take the last cursor.
    setCursor(horizontal ? Qt::SizeHorCursor : vertical ? Qt::SizeVerCursor : diagonale ? Qt::SizeFDiagCursor
                                                                                         : Qt::SizeBDiagCursor);
}

void PoigneeBord::mousePressEvent(QMouseEvent *evenement)
{
    if (evenement->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemResize(cote);
    QWidget::mousePressEvent(evenement);
}

} // namespace hote
