/*
 * Draws and drives the search bar laid over the page: a field, a count, two arrows and a close
 * button on a rounded card, its shadow in a separate widget. Typing, Enter and the arrows lead to
 * `surRecherche`, with the text and a backwards flag; the outcome comes back through
 * `montrerResultat`, which sets the count and enables the arrows. Closing clears both, calls
 * `surFermeture`, then hides. The palette is kept by pointer, so it must outlive the widgets or be
 * replaced through `colorer`.
 */
#include "hote/barre_recherche.h"

#include "apparence/couleurs.h"
#include "apparence/flou.h"
#include "apparence/texte.h"
#include "apparence/typo.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hote {

namespace {

constexpr int hauteurBarre = 48;
constexpr int marge = 8;       // inside the card, around its controls
constexpr int ecart = 4;       // between the controls
constexpr int coteBouton = 32;
constexpr int hauteurChampRecherche = 32;
constexpr int largeurChamp = 220; // when the window leaves room for it
constexpr int largeurChampMinimum = 96;
constexpr int retraitLoupe = 30; // the magnifying glass, left of the text
constexpr qreal rayonBarre = 10;

constexpr qreal sigmaOmbre = 5;
constexpr int margeOmbre = 15; // three sigmas: the blur's whole reach
constexpr int descenteOmbre = 3;

QFont policeCompte() { return korva::policeTexte(13); }

// The card's shadow over the page: a sibling just under the bar that the pointer goes through, so
// that a click beside the card reaches the page.
class OmbreBarre : public QWidget {
public:
    explicit OmbreBarre(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Qt must not fill the rectangle behind the blur: the page has to show through around it.
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    void suivre(const QRect &carte, const QColor &teinte)
    {
        // The widget is the card grown by the blur's reach, then lowered: a card at (100, 10) of
        // 420 by 48 gives (85, -2) and 450 by 78.
        const QRect voulue = carte.adjusted(-margeOmbre, -margeOmbre, margeOmbre, margeOmbre).translated(0, descenteOmbre);
        // A plain move keeps the blurred image. The comparison has to come before setGeometry,
        // which makes the two sizes equal.
        if (teinte != couleur || voulue.size() != size())
            image = QImage(); // blurred again for this size and colour, once
        couleur = teinte;
        setGeometry(voulue);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (image.isNull()) {
            QImage masque(size(), QImage::Format_Alpha8);
            masque.fill(0);
            {
                QPainter p(&masque);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::black);
                // Taking the margin off again gives back the card's own size, with room on each
                // side for the blur to fade out.
                p.drawRoundedRect(QRectF(rect()).adjusted(margeOmbre, margeOmbre, -margeOmbre, -margeOmbre), rayonBarre,
                                  rayonBarre);
            }
            image = korva::ombreFloutee(masque, sigmaOmbre, couleur);
        }
        QPainter p(this);
        p.drawImage(0, 0, image);
    }

private:
    QColor couleur;
    QImage image;
};

// Wide enough for every count the bar shows, so the buttons do not move as the count changes.
int largeurCompte()
{
    const QFontMetricsF mesure(policeCompte());
    // A total of 0 measures the "no result" text, and the 888s a wide three-digit count. The "x"
    // is needed because an empty search gives no text to measure.
    const qreal plusLarge = std::max({mesure.horizontalAdvance(texteCompte(QStringLiteral("x"), 0, 0)),
                                      mesure.horizontalAdvance(texteCompte(QStringLiteral("x"), 888, 888))});
    return int(std::ceil(plusLarge)) + 6;
}

} // namespace

// An empty search shows nothing, unlike one without a match. The total is tested before the clamp,
// whose upper bound must be at least 1: of 12 matches, 0 reads "1 sur 12" and 15 reads "12 sur
// 12".
QString texteCompte(const QString &recherche, int actif, int total)
{
    if (recherche.isEmpty())
        return {};
    if (total <= 0)
        return QStringLiteral("Aucun résultat");
    // Ahead of the engine's first step the match shown may still be none: the first is shown.
    return QStringLiteral("%1 sur %2").arg(std::clamp(actif, 1, total)).arg(total);
}

// ----- BoutonRecherche ----------------------------------------------------------------------

BoutonRecherche::BoutonRecherche(const QString &icone, const QString &nom, QWidget *parent)
    : BoutonPeint(parent), icone(icone)
{
    setAccessibleName(nom);
    setToolTip(nom);
}

void BoutonRecherche::colorer(const korva::Palette &palette)
{
    couleurs = &palette;
    update();
}

QSize BoutonRecherche::sizeHint() const { return {coteBouton, coteBouton}; }

// `colorer` must have run before the first paint, since the colours are read here without a check.
void BoutonRecherche::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF boite = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isDown() || survole()) {
        p.setPen(Qt::NoPen);
        // Pressed wins over hovered when both hold, with twice the tint.
        p.setBrush(korva::attenuee(couleurs->texte, isDown() ? 0.16 : 0.08));
        p.drawRoundedRect(boite, 8, 8);
    }
    if (focusVisible())
        peindreAnneau(p, boite, 8, korva::accentVif(*couleurs));
    p.setFont(korva::policeIcones(22));
    p.setPen(korva::couleur(isEnabled() ? couleurs->texte : couleurs->texteDiscret));
    p.drawText(rect(), Qt::AlignCenter, icone);
}

// ----- ChampRecherche -----------------------------------------------------------------------

ChampRecherche::ChampRecherche(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    setFont(korva::policeTexte(14));
    // The left margin keeps the text clear of the magnifying glass that paintEvent draws.
    setTextMargins(retraitLoupe, 0, 8, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAccessibleName(nomChampRecherche);
    setPlaceholderText(QStringLiteral("Rechercher"));
}

void ChampRecherche::colorer(const korva::Palette &palette)
{
    couleurs = &palette;
    QPalette p = this->palette();
    // The field's background is drawn in paintEvent before the base class paints; an opaque base
    // colour would cover it and the glass.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, korva::couleur(palette.texte));
    p.setColor(QPalette::Highlight, korva::couleur(palette.primaire));
    p.setColor(QPalette::HighlightedText, korva::couleur(palette.surPrimaire));
    p.setColor(QPalette::PlaceholderText, korva::couleur(palette.texteDiscret));
    setPalette(p);
    update();
}

void ChampRecherche::paintEvent(QPaintEvent *evenement)
{
    {
        // This painter lives in its own block so that it is finished before QLineEdit opens
        // another on the same widget.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal epaisseur = hasFocus() ? 2 : 1;
        // The outline is centred on its path, so it moves in by half its width: 1 for the 2-pixel
        // focus border, 0.5 for the plain one. Neither is cut off at the edge.
        const qreal d = epaisseur / 2;
        p.setBrush(korva::couleur(couleurs->champ));
        p.setPen(QPen(hasFocus() ? korva::accentVif(*couleurs) : korva::couleur(couleurs->bordure), epaisseur));
        p.drawRoundedRect(QRectF(rect()).adjusted(d, d, -d, -d), 8, 8);
        p.setFont(korva::policeIcones(18));
        p.setPen(korva::couleur(couleurs->texteSecondaire));
        // The glass is centred in a box from x = 6 to 28, just short of the text margin at 30.
        p.drawText(QRectF(6, 0, retraitLoupe - 8, height()), Qt::AlignCenter, korva::icone::loupe);
    }
    QLineEdit::paintEvent(evenement);
}

// ----- BarreRecherche -----------------------------------------------------------------------

BarreRecherche::BarreRecherche(const korva::Palette &palette, QWidget *parent) : QWidget(parent), couleurs(&palette)
{
    setObjectName(QStringLiteral("barreRecherche"));
    // The shadow is a child of the bar's parent, because a child of the bar would be clipped to
    // it. A bar without a parent has no shadow, and suivreOmbre then does nothing.
    if (parent)
        ombre = new OmbreBarre(parent);
    setAccessibleName(QStringLiteral("Recherche dans la page"));
    saisie = new ChampRecherche(this);
    saisie->setObjectName(QStringLiteral("champRecherche"));
    nombre = new korva::TexteSimple(this);
    nombre->setObjectName(QStringLiteral("compteRecherche"));
    precedente = new BoutonRecherche(korva::icone::chevronHaut, QStringLiteral("Précédent"), this);
    precedente->setObjectName(QStringLiteral("precedentRecherche"));
    suivante = new BoutonRecherche(korva::icone::chevronBas, QStringLiteral("Suivant"), this);
    suivante->setObjectName(QStringLiteral("suivantRecherche"));
    fermeture = new BoutonRecherche(korva::icone::fermer, QStringLiteral("Fermer"), this);
    fermeture->setObjectName(QStringLiteral("fermerRecherche"));
    setFocusProxy(saisie);
    // The filter sees Enter and Escape before the field does.
    saisie->installEventFilter(this);
    // An emptied field loses its count and arrows at once, without waiting for a result. The empty
    // text is still passed on, which `chercher` would not do, so the owner learns that the search
    // was cleared.
    connect(saisie, &QLineEdit::textChanged, this, [this](const QString &texte) {
        if (texte.isEmpty()) {
            afficherCompte({});
            activerBoutons(false);
        }
        if (surRecherche)
            surRecherche(texte, false);
    });
    connect(precedente, &QAbstractButton::clicked, this, [this] { precedent(); });
    connect(suivante, &QAbstractButton::clicked, this, [this] { suivant(); });
    connect(fermeture, &QAbstractButton::clicked, this, [this] { fermer(); });
    activerBoutons(false);
    hide();
    // Comes last because it colours the field, the buttons and the count, which must all exist by
    // now.
    colorer(palette);
}

QSize BarreRecherche::sizeHint() const
{
    // Comes to 348 pixels plus the width of the count, with the field at its preferred 220.
    return {marge + largeurChamp + ecart + largeurCompte() + ecart + 3 * coteBouton + 2 * ecart + marge, hauteurBarre};
}

QString BarreRecherche::compte() const { return nombre->text(); }

// The shadow belongs to the parent, which would otherwise keep it after the bar is gone.
BarreRecherche::~BarreRecherche() { delete ombre.data(); }

void BarreRecherche::suivreOmbre()
{
    if (!ombre)
        return;
    static_cast<OmbreBarre *>(ombre.data())->suivre(geometry(), korva::ombre(*couleurs));
    ombre->setVisible(isVisible());
    // Restacked on each change, so that raising the bar brings its shadow up with it.
    ombre->stackUnder(this);
}

// A sibling does not follow the bar by itself, so each change of place, size, visibility or
// stacking is passed on to the shadow.
bool BarreRecherche::event(QEvent *evenement)
{
    switch (evenement->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        suivreOmbre();
        break;
    default:
        break;
    }
    return QWidget::event(evenement);
}

void BarreRecherche::colorer(const korva::Palette &palette)
{
    couleurs = &palette;
    suivreOmbre();
    saisie->colorer(palette);
    for (BoutonRecherche *bouton : {precedente, suivante, fermeture})
        bouton->colorer(palette);
    // Set directly with the same text: afficherCompte returns early when the text is unchanged and
    // would leave the old colour.
    nombre->definir(nombre->text(), policeCompte(), korva::couleur(palette.texteSecondaire), 0, Qt::AlignCenter);
    update();
}

void BarreRecherche::ouvrir()
{
    // Read before show(), which would make the bar look already open. Only a real opening searches
    // again for the text left in the field, as closing cleared its count; on an open bar this just
    // selects the text.
    const bool dejaOuverte = ouverte();
    show();
    saisie->setFocus(Qt::ShortcutFocusReason);
    saisie->selectAll();
    if (!dejaOuverte && !saisie->text().isEmpty())
        chercher(false);
}

void BarreRecherche::fermer()
{
    // A second close must not call `surFermeture` again.
    if (!ouverte())
        return;
    afficherCompte({});
    activerBoutons(false);
    // The owner gives the keyboard back to the page before the bar hides: hidden with the
    // keyboard, the bar would let Qt hand it to whatever control comes next, our screens' included.
    if (surFermeture)
        surFermeture();
    hide();
}

void BarreRecherche::suivant() { chercher(false); }

void BarreRecherche::precedent() { chercher(true); }

void BarreRecherche::chercher(bool arriere)
{
    if (saisie->text().isEmpty() || !surRecherche)
        return;
    surRecherche(saisie->text(), arriere);
}

void BarreRecherche::montrerResultat(int actif, int total)
{
    // A result may arrive after the bar was closed; it must not bring back the count that closing
    // cleared.
    if (!ouverte())
        return;
    // The count is worded for what the field holds now: if it was emptied meanwhile, there is no
    // text and the arrows stay disabled.
    afficherCompte(texteCompte(saisie->text(), actif, total));
    activerBoutons(total > 0 && !saisie->text().isEmpty());
}

void BarreRecherche::activerBoutons(bool actifs)
{
    // Nothing to step through: the arrows look it.
    precedente->setEnabled(actifs);
    suivante->setEnabled(actifs);
}

void BarreRecherche::afficherCompte(const QString &texte)
{
    // An unchanged count is not announced again to screen readers.
    if (texte == nombre->text())
        return;
    nombre->definir(texte, policeCompte(), korva::couleur(couleurs->texteSecondaire), 0, Qt::AlignCenter);
    // A screen reader reads the count with the field, and hears it change.
    saisie->setAccessibleDescription(texte);
    QAccessibleEvent changement(saisie, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changement);
}

bool BarreRecherche::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet != saisie)
        return QWidget::eventFilter(objet, evenement);
    const auto type = evenement->type();
    // Qt first offers a key as ShortcutOverride; accepting it there makes it come back as a
    // KeyPress instead of triggering a shortcut. Both are claimed, but only the KeyPress acts, or
    // one key would search twice.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QWidget::eventFilter(objet, evenement);
    const auto *touche = static_cast<QKeyEvent *>(evenement);
    // Enter on the numeric keypad carries the keypad modifier, which would otherwise make it look
    // like a modified key.
    const Qt::KeyboardModifiers modificateurs = touche->modifiers() & ~Qt::KeypadModifier;
    const bool entree = touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter;
    const bool echap = touche->key() == Qt::Key_Escape && modificateurs == Qt::NoModifier;
    // Enter steps forward and Shift+Enter backward; with other modifiers, such as Ctrl, the key
    // takes its usual path.
    if (!(entree && (modificateurs == Qt::NoModifier || modificateurs == Qt::ShiftModifier)) && !echap)
        return QWidget::eventFilter(objet, evenement);
    // These keys are the bar's, whatever shortcut the window may have for them.
    evenement->accept();
    if (type == QEvent::KeyPress) {
        if (echap)
            fermer();
        else
            chercher(modificateurs == Qt::ShiftModifier);
    }
    return true;
}

// Keys that a focused button leaves unhandled climb to the bar; those typed in the field were
// already taken by the filter.
void BarreRecherche::keyPressEvent(QKeyEvent *evenement)
{
    // Escape from any of its buttons too.
    if (evenement->key() == Qt::Key_Escape && evenement->modifiers() == Qt::NoModifier) {
        fermer();
        return;
    }
    QWidget::keyPressEvent(evenement);
}

void BarreRecherche::resizeEvent(QResizeEvent *)
{
    const int boutons = 3 * coteBouton + 2 * ecart;
    const int compte = largeurCompte();
    // The field takes what the fixed parts leave, down to its minimum. With a bar of 400 and a
    // count of 90, that is 400 - 16 - 104 - 90 - 8 = 182. The last two gaps are those around the
    // count; the ones between buttons are already in `boutons`.
    const int champ = std::max(largeurChampMinimum, width() - 2 * marge - boutons - compte - 2 * ecart);
    int x = marge;
    saisie->setGeometry(x, (height() - hauteurChampRecherche) / 2, champ, hauteurChampRecherche);
    x += champ + ecart;
    const int hauteurCompte = QFontMetrics(policeCompte()).height() + 2;
    nombre->setGeometry(x, (height() - hauteurCompte) / 2, compte, hauteurCompte);
    x += compte + ecart;
    for (BoutonRecherche *bouton : {precedente, suivante, fermeture}) {
        bouton->setGeometry(x, (height() - coteBouton) / 2, coteBouton, coteBouton);
        x += coteBouton + ecart;
    }
}

void BarreRecherche::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1-pixel border falls on whole pixels and stays sharp inside the widget.
    const QRectF bord = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(korva::couleur(couleurs->bordure), 1));
    p.setBrush(korva::couleur(couleurs->carte));
    p.drawRoundedRect(bord, rayonBarre, rayonBarre);
}

} // namespace hote
