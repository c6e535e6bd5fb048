/*
 * Draws and lays out the form's controls: a text input inside a rounded box, a drop-down with the
 * same look, a wrapper adding a label and a help line, and a block that sets the phone and country
 * fields side by side or stacked. Both controls keep a Decoration in look and paint it through
 * peindreDecoration, which is what makes them match. Focus belongs to the inner Saisie, whose
 * focusChange signal makes CadreSaisie repaint its border. Heights are asked for through
 * heightForWidth and applied by disposer, so each such pair must use the same sums.
 */
#include "src/compte_champs.h"

#include "apparence/couleurs.h"
#include "apparence/texte.h"
#include "apparence/typo.h"
#include "src/compte_elements.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleHints>
#include <QTimerEvent>
#include <QWheelEvent>

namespace korva::compte {

namespace {

// Our own cursor replaces the style's (so it can take the accent colour), and obscured text
// uses "•" whatever the style would pick.
class StyleSaisie : public QProxyStyle {
public:
    int styleHint(StyleHint indice, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *retour) const override
    {
        if (indice == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(indice, option, widget, retour);
    }
    int pixelMetric(PixelMetric mesure, const QStyleOption *option, const QWidget *widget) const override
    {
        // A width of 0 keeps the line edit's own caret from showing beside the one drawn in
        // Saisie::paintEvent. A line edit given this style without that painting would have no
        // caret.
        if (mesure == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(mesure, option, widget);
    }
};

// Together these put the start of the input and of the country name at 16 + 21 + 12 = 49 px, so
// the two line up.
constexpr int margeGauche = 16;
constexpr int boiteIcone = 21;
constexpr int ecartIcone = 12;
constexpr qreal rayon = 13;

void peindreDecoration(QPainter &p, const QRectF &boite, const Decoration &look, bool focus)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal epaisseur = focus ? 1.8 : 1.0;
    // The pen is centred on its path, so insetting by half its width (0.9 px with focus, 0.5
    // without) keeps the outer edge still when the border thickens.
    const qreal d = epaisseur / 2;
    p.setBrush(look.fond);
    p.setPen(QPen(focus ? look.bordureFocus : look.bordure, epaisseur));
    p.drawRoundedRect(boite.adjusted(d, d, -d, -d), rayon, rayon);
    // The zone has 2 px to spare on both sides: it spans 14 to 39, with the same middle, 26.5, as
    // a 21 px icon starting at margeGauche.
    const QRectF icone(margeGauche - 2, boite.center().y() - 12, boiteIcone + 4, 24);
    peindreIcone(p, look.icone, icone, look.encreIcone, boiteIcone);
}

} // namespace

// ----- Saisie -------------------------------------------------------------------------------

Saisie::Saisie(QWidget *parent) : QLineEdit(parent)
{
    auto *style = new StyleSaisie;
    style->setParent(this); // lives as long as the line edit that uses it
    setStyle(style);
    setFrame(false);
    setFont(policeTexte(16));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAutoFillBackground(false);
    // The box around the input paints the fill; the input stays see-through. Only this role is
    // set here, every other colour still comes from the screen's theme.
    QPalette transparente;
    transparente.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparente);
    // Moving the caret or typing shows it at once and starts a new blink period, so it does not
    // vanish in the middle of an edit.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { relancerClignotement(); });
    connect(this, &QLineEdit::textChanged, this, [this] { relancerClignotement(); });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (surEntree)
            surEntree();
    });
}

void Saisie::definirCurseur(QColor couleur)
{
    // Until a valid colour is given, paintEvent draws no caret at all.
    if (couleur == couleurCurseur)
        return;
    couleurCurseur = couleur;
    update();
}

QVariant Saisie::inputMethodQuery(Qt::InputMethodQuery requete) const
{
    // An on-screen keyboard asks this to choose its Enter key; the other queries keep the line
    // edit's own answers.
    if (requete == Qt::ImEnterKeyType)
        return int(toucheEntree);
    return QLineEdit::inputMethodQuery(requete);
}

void Saisie::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    relancerClignotement();
    emit focusChange(true);
}

void Saisie::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // No caret is drawn without focus, so the timer would only cause useless repaints. The update
    // below erases a caret that was showing.
    clignotement.stop();
    update();
    emit focusChange(false);
}

void Saisie::relancerClignotement()
{
    curseurVisible = true;
    // The system's flash time covers a full on and off cycle, so 1000 ms means a switch every 500.
    // A value of zero or less means no blinking: the timer stays off and the caret stays visible.
    const int periode = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    if (hasFocus() && periode > 0)
        clignotement.start(periode, this);
    else
        clignotement.stop();
    update();
}

void Saisie::timerEvent(QTimerEvent *event)
{
    // The base class may run timers of its own on this object, and they must still reach it.
    if (event->timerId() != clignotement.timerId()) {
        QLineEdit::timerEvent(event);
        return;
    }
    curseurVisible = !curseurVisible;
    // Repaints only the strip around the caret, not the whole text at each blink.
    update(cursorRect().adjusted(-2, 0, 2, 0));
}

void Saisie::paintEvent(QPaintEvent *event)
{
    // The base class draws the text first, so that the caret lies on top of it.
    QLineEdit::paintEvent(event);
    if (!hasFocus() || !curseurVisible || !isEnabled() || isReadOnly() || !couleurCurseur.isValid())
        return;
    // The line edit reports a cursor rectangle 5 px wider on the left than the caret itself.
    const QRect r = cursorRect();
    QPainter p(this);
    // The bar is 2 px wide and centred on the caret: a rectangle starting at 20 puts the caret at
    // 25 and the bar from 24 to 26.
    p.fillRect(QRectF(r.left() + 5 - 1, r.top(), 2, r.height()), couleurCurseur);
}

// ----- CadreSaisie --------------------------------------------------------------------------

CadreSaisie::CadreSaisie(QWidget *parent) : QWidget(parent), edition(new Saisie(this))
{
    setFixedHeight(hauteur);
    setCursor(Qt::IBeamCursor);
    connect(edition, &Saisie::focusChange, this, [this] { update(); });
}

void CadreSaisie::definir(const Decoration &decoration)
{
    // A replaced suffix is only hidden, not deleted; it remains a child of this box and can be
    // used again.
    if (look.suffixe && look.suffixe != decoration.suffixe)
        look.suffixe->hide();
    look = decoration;
    if (look.suffixe) {
        // Changing a widget's parent hides it, so show has to come after.
        look.suffixe->setParent(this);
        look.suffixe->show();
        look.suffixe->setCursor(Qt::PointingHandCursor);
    }
    edition->setPlaceholderText(look.indice);
    // Makes room for the new suffix without waiting for a resize. The handler is called with a
    // null event and must therefore never read it.
    resizeEvent(nullptr);
    update();
}

void CadreSaisie::resizeEvent(QResizeEvent *)
{
    const int x = margeGauche + boiteIcone + ecartIcone;
    int droite = margeGauche;
    if (look.suffixe) {
        const QSize s = look.suffixe->sizeHint();
        // In a box 400 wide, a 40 px suffix starts at 354 and droite becomes 48; the input then
        // runs from 49 to 352, ending 2 px before it.
        look.suffixe->setGeometry(width() - 6 - s.width(), (height() - s.height()) / 2, s.width(), s.height());
        droite = 6 + s.width() + 2;
    }
    // Inset from the border, which the input must never cover.
    edition->setGeometry(x, 2, std::max(10, width() - x - droite), height() - 4);
}

void CadreSaisie::mousePressEvent(QMouseEvent *event)
{
    // Clicks on the icon or the padding land on the box, not on the input, so focus is passed on
    // by hand.
    if (edition->isEnabled())
        edition->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void CadreSaisie::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    peindreDecoration(p, rect(), look, edition->hasFocus());
}

// ----- ChoixPays ----------------------------------------------------------------------------

ChoixPays::ChoixPays(QWidget *parent) : QComboBox(parent)
{
    setFixedHeight(CadreSaisie::hauteur);
    // Tab and clicks give focus but the wheel does not, in keeping with wheelEvent.
    setFocusPolicy(Qt::StrongFocus);
    setFont(policeTexte(16));
    setCursor(Qt::PointingHandCursor);
    view()->setFont(policeTexte(15));
}

void ChoixPays::definir(const Decoration &decoration, QColor texte, QColor fondMenu, QColor texteMenu,
                        QColor choixMenu, QColor texteChoixMenu)
{
    look = decoration;
    encreTexte = texte;
    // The open menu takes the card's colours.
    QPalette menu = view()->palette();
    for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
        menu.setColor(role, fondMenu);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        menu.setColor(role, texteMenu);
    menu.setColor(QPalette::Highlight, choixMenu);
    menu.setColor(QPalette::HighlightedText, texteChoixMenu);
    view()->setPalette(menu);
    // The list normally opens in a window of its own, whose frame needs the colours too. The test
    // keeps the menu palette off the page's window if the list still belongs to it.
    if (view()->window() != window())
        view()->window()->setPalette(menu);
    update();
}

void ChoixPays::keyPressEvent(QKeyEvent *event)
{
    // With suivant set, Enter moves on through the form and the combo box never sees the key;
    // without it, the usual handling applies.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && suivant) {
        suivant();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void ChoixPays::wheelEvent(QWheelEvent *event)
{
    // The wheel scrolls the page; turning it over the drop-down must not change the country.
    event->ignore();
}

void ChoixPays::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF boite = rect();
    peindreDecoration(p, boite, look, hasFocus());
    const int x = margeGauche + boiteIcone + ecartIcone;
    const int fleche = 24;
    QColor texte = encreTexte;
    // Scales the colour's own alpha, so a text already at 0.5 drops to 0.3.
    if (!isEnabled())
        texte.setAlphaF(texte.alphaF() * 0.6f);
    p.setFont(policeTexte(16));
    p.setPen(texte);
    // In a box 400 wide the name gets 400 - 49 - 16 - 24 - 4 = 307 px and ends at 356, 4 px before
    // the arrow's zone. The lower bound of 0 avoids a negative width in a very narrow box.
    const QRectF zoneTexte(x, 0, std::max(0.0, boite.width() - x - margeGauche - fleche - 4), boite.height());
    p.drawText(zoneTexte, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               QFontMetricsF(p.font()).elidedText(currentText(), Qt::ElideRight, zoneTexte.width()));
    peindreIcone(p, icone::chevronBas,
                 QRectF(boite.width() - margeGauche + 4 - fleche - 4, boite.center().y() - 14, fleche + 4, 28),
                 look.encreIcone, fleche);
}

// ----- ChampEtiquete ------------------------------------------------------------------------

namespace {
constexpr int ecartLibelle = 6;
constexpr int ecartAide = 5;
} // namespace

ChampEtiquete::ChampEtiquete(QWidget *controle, QWidget *parent)
    : QWidget(parent), etiquette(new TexteSimple(this)), centre(controle), ligneAide(new TexteSimple(this))
{
    // The wrapper becomes the parent and so deletes the control along with itself.
    centre->setParent(this);
    ligneAide->hide();
}

int ChampEtiquete::heightForWidth(int largeur) const
{
    int h = etiquette->heightForWidth(largeur) + ecartLibelle + CadreSaisie::hauteur;
    // The help line takes room only when it is shown and has text. isHidden is used because
    // isVisible would be false while the form itself is not on screen.
    if (!ligneAide->isHidden() && !ligneAide->text().isEmpty())
        h += ecartAide + ligneAide->heightForWidth(largeur);
    return h;
}

void ChampEtiquete::disposer()
{
    int y = 0;
    const int hLibelle = etiquette->heightForWidth(width());
    etiquette->setGeometry(0, y, width(), hLibelle);
    y += hLibelle + ecartLibelle;
    centre->setGeometry(0, y, width(), CadreSaisie::hauteur);
    y += CadreSaisie::hauteur + ecartAide;
    // Placed even when hidden or empty, so it is already in position when it appears;
    // heightForWidth decides whether there is room for it.
    ligneAide->setGeometry(0, y, width(), ligneAide->heightForWidth(width()));
}

void ChampEtiquete::resizeEvent(QResizeEvent *) { disposer(); }

// ----- BlocTelPays --------------------------------------------------------------------------

BlocTelPays::BlocTelPays(ChampEtiquete *champTel, ChampEtiquete *champPays, QWidget *parent)
    : QWidget(parent), tel(champTel), pays(champPays)
{
    setObjectName(QStringLiteral("blocTelPays"));
    tel->setParent(this);
    pays->setParent(this);
}

int BlocTelPays::heightForWidth(int largeur) const
{
    if (coteACotePour(largeur)) {
        // The second field takes what is left after the integer division, so no pixel is lost: 401
        // px with a gap of 12 would give 194 and 195.
        const int moitie = (largeur - ecart) / 2;
        return std::max(tel->heightForWidth(moitie), pays->heightForWidth(largeur - ecart - moitie));
    }
    return tel->heightForWidth(largeur) + ecartEmpile + pays->heightForWidth(largeur);
}

void BlocTelPays::disposer()
{
    // The same split as in heightForWidth; both fields start at the top and each keeps its own
    // height, so one help line does not stretch the other field.
    if (coteACote()) {
        const int moitie = (width() - ecart) / 2;
        tel->setGeometry(0, 0, moitie, tel->heightForWidth(moitie));
        pays->setGeometry(moitie + ecart, 0, width() - ecart - moitie, pays->heightForWidth(width() - ecart - moitie));
    } else {
        const int hTel = tel->heightForWidth(width());
        tel->setGeometry(0, 0, width(), hTel);
        pays->setGeometry(0, hTel + ecartEmpile, width(), pays->heightForWidth(width()));
    }
    // A field whose size did not change gets no resize event, yet its label or help text may have
    // changed, so both are laid out explicitly.
    tel->disposer();
    pays->disposer();
}

void BlocTelPays::resizeEvent(QResizeEvent *) { disposer(); }

} // namespace korva::compte
