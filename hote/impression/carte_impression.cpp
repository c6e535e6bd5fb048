/*
 * Covers its parent with a veil and a panel where the user picks a printer, a paper and a number
 * of copies, then prints, saves as PDF or cancels. The constructor fills the controls from the
 * printer list and an earlier choice, and a change of printer refills the papers. Buttons and keys
 * end in repondre(), which hands the action and the choice to surReponse once. disposer() places
 * the controls by hand, without a layout, and paintEvent() draws the panel behind them from the
 * geometry it set.
 */
#include "hote/impression/carte_impression.h"

#include "hote/dialogue_elements.h"
#include "apparence/couleurs.h"
#include "apparence/typo.h"

#include <QAbstractButton>
#include <QLabel>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

namespace hote {

namespace {

constexpr int largeurCarte = 460; // at most
constexpr int margeFenetre = 24;
// The shadow image extends past the panel by this much on every side; paintEvent() relies on it
// for both the image size and its position.
constexpr int flouOmbre = 18;
constexpr int decalageOmbre = 6;
constexpr int largeurCopies = 96;
constexpr int espace = 12;

// The buttons and the box in the program's own colours, not in the page's greys: this card is ours.
constexpr korva::CouleursPage couleursClaires{korva::paletteClaire.carte,  korva::paletteClaire.surfaceDouce,
                                              korva::paletteClaire.bordure, korva::paletteClaire.texte,
                                              korva::paletteClaire.texteSecondaire, korva::paletteClaire.champ,
                                              korva::paletteClaire.primaire, korva::paletteClaire.surPrimaire};
constexpr korva::CouleursPage couleursSombres{korva::paletteSombre.carte,  korva::paletteSombre.surfaceDouce,
                                              korva::paletteSombre.bordure, korva::paletteSombre.texte,
                                              korva::paletteSombre.texteSecondaire, korva::paletteSombre.champ,
                                              korva::paletteSombre.primaire, korva::paletteSombre.surPrimaire};

// Both sets are constants of this file, so the returned reference stays valid as long as the
// program runs.
const korva::CouleursPage &couleursDe(const korva::Palette &p) { return p.clair ? couleursClaires : couleursSombres; }

QAccessibleInterface *accessibiliteCarte(const QString &, QObject *objet)
{
    // Asked for every object, some half made or half gone: told by name, never by a cast.
    if (objet && objet->isWidgetType() && objet->objectName() == QLatin1String("carteImpression"))
        return new QAccessibleWidget(static_cast<QWidget *>(objet), QAccessible::Dialog, QStringLiteral("Imprimer"));
    // Null lets Qt ask the factories installed before this one, so other widgets keep their usual
    // interface.
    return nullptr;
}

QString styleChamps(const korva::Palette &p)
{
    // HexArgb keeps the alpha channel, which name() leaves out by default.
    const auto c = [](QRgb v) { return korva::couleur(v).name(QColor::HexArgb); };
    // The arguments follow the marker numbers: field, text, border, focus border, then the
    // background and text of the selected row.
    return QStringLiteral("QComboBox,QSpinBox{background:%1;color:%2;border:1px solid %3;border-radius:6px;"
                          "padding:0 10px;min-height:36px;}"
                          "QComboBox:focus,QSpinBox:focus{border:2px solid %4;}"
                          "QComboBox::drop-down{border:none;width:24px;}"
                          "QComboBox QAbstractItemView{background:%1;color:%2;selection-background-color:%5;"
                          "selection-color:%6;border:1px solid %3;}")
        .arg(c(p.champ), c(p.texte), c(p.bordure), c(p.accent), c(p.primaire), c(p.surPrimaire));
}

QLabel *etiquette(const QString &texte, const korva::Palette &p, QWidget *parent)
{
    auto *l = new QLabel(texte, parent);
    l->setFont(korva::policeTexte(13, 600));
    QPalette couleurs = l->palette();
    couleurs.setColor(QPalette::WindowText, korva::couleur(p.texteSecondaire));
    l->setPalette(couleurs);
    return l;
}

} // namespace

// The combo rows are added in the order of liste, so a row number is also an index into it.
// remplirPapiers() depends on this: sorting or inserting rows would pair a printer with another
// one's papers.
CarteImpression::CarteImpression(std::vector<Imprimante> imprimantesRecues, const std::optional<ChoixImpression> &retenu,
                                 const QString &raisonRecue, const korva::Palette &palette, QWidget *parent)
    : QWidget(parent), liste(std::move(imprimantesRecues)), palette(palette)
{
    // A static initialiser runs once per process, so opening more cards does not install the
    // factory again.
    static const bool fabriqueInstallee = [] {
        QAccessible::installFactory(accessibiliteCarte);
        return true;
    }();
    Q_UNUSED(fabriqueInstallee);
    setObjectName(QStringLiteral("carteImpression"));
    // The veil is partly transparent, so the card must not fill a background of its own under it.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Imprimer"));
    const korva::CouleursPage &teintes = couleursDe(palette);

    fond = new QWidget(this);
    fond->setObjectName(QStringLiteral("fondCarteImpression"));
    fond->setAttribute(Qt::WA_NoSystemBackground);
    titre = new QLabel(QStringLiteral("Imprimer"), fond);
    titre->setFont(korva::policeTexte(18, 700));
    QPalette pt = titre->palette();
    pt.setColor(QPalette::WindowText, korva::couleur(palette.texte));
    titre->setPalette(pt);
    // The line exists only when there is a reason; raison() and disposer() test the pointer.
    if (!raisonRecue.isEmpty()) {
        ligneRaison = new QLabel(raisonRecue, fond);
        ligneRaison->setWordWrap(true);
        ligneRaison->setFont(korva::policeTexte(14, 500));
        // Plain text shows any markup characters in the reason as they are.
        ligneRaison->setTextFormat(Qt::PlainText);
        QPalette pr = ligneRaison->palette();
        pr.setColor(QPalette::WindowText, korva::couleur(palette.erreur));
        ligneRaison->setPalette(pr);
        ligneRaison->setAccessibleName(raisonRecue);
    }
    etiquetteImprimante = etiquette(QStringLiteral("Imprimante"), palette, fond);
    etiquettePapier = etiquette(QStringLiteral("Papier"), palette, fond);
    etiquetteCopies = etiquette(QStringLiteral("Copies"), palette, fond);
    const QString style = styleChamps(palette);
    imprimantes = new QComboBox(fond);
    imprimantes->setObjectName(QStringLiteral("imprimantes"));
    imprimantes->setAccessibleName(QStringLiteral("Imprimante"));
    papiers = new QComboBox(fond);
    papiers->setObjectName(QStringLiteral("papiers"));
    papiers->setAccessibleName(QStringLiteral("Papier"));
    copies = new QSpinBox(fond);
    copies->setObjectName(QStringLiteral("copies"));
    copies->setAccessibleName(QStringLiteral("Copies"));
    copies->setRange(1, copiesMaximum);
    // Typed, or Up and Down: the toolkit's arrows do not take the card's look.
    copies->setButtonSymbols(QAbstractSpinBox::NoButtons);
    for (QWidget *w : {static_cast<QWidget *>(imprimantes), static_cast<QWidget *>(papiers), static_cast<QWidget *>(copies)}) {
        w->setStyleSheet(style);
        w->setFont(korva::policeTexte(14));
        // Tab and clicks give the focus, but not the wheel, which Qt allows by default for these
        // fields.
        w->setFocusPolicy(Qt::StrongFocus);
    }
    // The row shown for an empty list has no data, so choix() then returns an empty printer name.
    // Saving as PDF and cancelling stay possible.
    if (liste.empty()) {
        imprimantes->addItem(QStringLiteral("Aucune imprimante installée"));
        imprimantes->setEnabled(false);
        papiers->setEnabled(false);
        copies->setEnabled(false);
    }
    // The first row is taken when there is no earlier choice or its printer is no longer listed.
    // Being the default printer only adds words to the label.
    int choisie = 0;
    for (int i = 0; i < int(liste.size()); ++i) {
        imprimantes->addItem(liste[i].parDefaut ? liste[i].libelle + QStringLiteral(" (par défaut)") : liste[i].libelle,
                             liste[i].nom);
        if (retenu && liste[i].nom == retenu->imprimante)
            choisie = i;
    }
    imprimantes->setCurrentIndex(choisie);
    // An earlier paper is asked for only with the printer it was chosen for. With another printer
    // the wish is empty, which means that printer's default paper.
    remplirPapiers(retenu && !liste.empty() && liste[choisie].nom == retenu->imprimante ? retenu->papier : QString());
    // Connected after the first fill: the handler asks for no paper in particular, so connected
    // earlier it could replace the one kept from last time.
    connect(imprimantes, &QComboBox::currentIndexChanged, this, [this] { remplirPapiers(QString()); });
    // The range set above applies here, so an earlier count outside it is brought back to the
    // nearest bound.
    copies->setValue(retenu ? retenu->copies : 1);

    sansQuestion = new CaseDialogue(texteSansQuestion, teintes, fond);
    sansQuestion->setObjectName(QStringLiteral("sansQuestion"));
    sansQuestion->setChecked(retenu && retenu->sansQuestion);
    sansQuestion->setEnabled(!liste.empty());
    pdf = new BoutonDialogue(QStringLiteral("Enregistrer en PDF"), false, teintes, fond);
    pdf->setObjectName(QStringLiteral("pdf"));
    annuler = new BoutonDialogue(QStringLiteral("Annuler"), false, teintes, fond);
    annuler->setObjectName(QStringLiteral("annulerImpression"));
    imprimer = new BoutonDialogue(QStringLiteral("Imprimer"), true, teintes, fond);
    imprimer->setObjectName(QStringLiteral("imprimer"));
    imprimer->setEnabled(!liste.empty());
    connect(pdf, &QAbstractButton::clicked, this, [this] { repondre(Action::pdf); });
    connect(annuler, &QAbstractButton::clicked, this, [this] { repondre(Action::annuler); });
    connect(imprimer, &QAbstractButton::clicked, this, [this] { repondre(Action::imprimer); });
    // setFocus() on the card goes to this button. With no printer the print button is disabled and
    // could not take the keyboard, so the PDF one stands in.
    setFocusProxy(liste.empty() ? static_cast<QWidget *>(pdf) : static_cast<QWidget *>(imprimer));

    // The keyboard stays in the card: a screen under the veil that takes the focus gives it back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *nouveau) {
        // Nothing to take back when no widget has the focus, when the card is hidden, or when the
        // focus went to another window or to a control of the card.
        if (!nouveau || !isVisible() || nouveau->window() != window() || isAncestorOf(nouveau))
            return;
        // A combo's open list is a window of its own: not ours to take back.
        QTimer::singleShot(0, this, [this] {
            // Runs from the event loop, once the focus change under way is over. The card may have
            // been hidden in between, hence the second test; if it was destroyed, Qt drops the
            // call.
            if (isVisible())
                setFocus(Qt::OtherFocusReason);
        });
    });
    if (parent)
        setGeometry(parent->rect());
    // Called directly, because Qt holds back the resize event of a hidden widget until it is
    // shown.
    disposer();
}

// Refills the papers for the current printer and selects voulu, or the printer's default paper
// when voulu is empty.
void CarteImpression::remplirPapiers(const QString &voulu)
{
    papiers->clear();
    const int i = imprimantes->currentIndex();
    // With no printers the combo still has its one explanatory row, at index 0, while liste is
    // empty: this test stops there and leaves the papers empty.
    if (i < 0 || i >= int(liste.size()))
        return;
    const Imprimante &imprimante = liste[i];
    int choisi = -1;
    for (int j = 0; j < int(imprimante.papiers.size()); ++j) {
        const Papier &p = imprimante.papiers[j];
        papiers->addItem(p.libelle, p.nom);
        // A paper named voulu is taken wherever it stands. The default is looked for only when
        // voulu is empty, and its first match is kept.
        if (p.nom == voulu || (choisi < 0 && voulu.isEmpty() && p.nom == imprimante.papierParDefaut))
            choisi = j;
    }
    // A printer that lists no papers gets one row with an empty name, so choix() returns an empty
    // paper for it.
    if (imprimante.papiers.empty())
        papiers->addItem(QStringLiteral("Celui de l’imprimante"), QString());
    // Without a match choisi is still -1, and the first row is taken.
    papiers->setCurrentIndex(std::max(0, choisi));
}

ChoixImpression CarteImpression::choix() const
{
    ChoixImpression c;
    // The names come from the rows' data, not from the labels shown, which may carry the default
    // mark.
    c.imprimante = imprimantes->currentData().toString();
    c.papier = papiers->currentData().toString();
    c.copies = copies->value();
    c.sansQuestion = sansQuestion->isChecked();
    return c;
}

QString CarteImpression::raison() const { return ligneRaison ? ligneRaison->text() : QString(); }

void CarteImpression::couvrirParent()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    // From here the card follows the parent's size. Calling this again does not double the filter,
    // as Qt keeps a filter object once per watched object.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

bool CarteImpression::eventFilter(QObject *objet, QEvent *evenement)
{
    // The new geometry leads to resizeEvent() and so to disposer(). The event itself still goes on
    // to the parent.
    if (objet == parentWidget() && evenement->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(objet, evenement);
}

bool CarteImpression::event(QEvent *evenement)
{
    // The window's shortcuts wait for the answer, but the way out (closing, quitting).
    if (evenement->type() == QEvent::ShortcutOverride) {
        const auto *touche = static_cast<QKeyEvent *>(evenement);
        // Left ignored, so Qt goes on to the shortcuts for these two; returning true only ends the
        // handling in this widget.
        if (touche->matches(QKeySequence::Quit) || touche->matches(QKeySequence::Close)) {
            evenement->ignore();
            return true;
        }
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead
        // of triggering a shortcut. keyPressEvent() then receives it if no control uses it.
        evenement->accept();
        return true;
    }
    return QWidget::event(evenement);
}

void CarteImpression::repondre(Action action)
{
    // Only the first answer counts: a second click or key press before the card goes away is
    // dropped.
    if (repondu)
        return;
    // Tested before repondu is set, so a refused print leaves the card able to take another
    // answer.
    if (action == Action::imprimer && !imprimer->isEnabled())
        return;
    repondu = true;
    // Read into a local before the callback, since the controls go with the card if the owner
    // deletes it.
    const ChoixImpression c = choix();
    // The owner may delete this card from the callback: nothing is touched after it.
    if (auto suite = surReponse)
        suite(action, c);
}

void CarteImpression::disposer()
{
    // Between 260 and 460 wide, with 24 free on each side where that fits. A parent 1000 wide
    // gives 460, one 400 wide gives 352, and one 200 wide gives 260, wider than the parent.
    const int largeur = std::max(260, std::min(largeurCarte, width() - 2 * margeFenetre));
    const int interieur = largeur - 2 * margeCote;
    int y = 20;
    titre->setGeometry(margeCote, y, interieur, titre->sizeHint().height());
    y += titre->sizeHint().height() + espace;
    if (ligneRaison) {
        // The text wraps, so its height depends on the width it is given and sizeHint() would not
        // do.
        const int h = ligneRaison->heightForWidth(interieur);
        ligneRaison->setGeometry(margeCote, y, interieur, h);
        y += h + espace;
    }
    const int hEtiquette = etiquetteImprimante->sizeHint().height();
    etiquetteImprimante->setGeometry(margeCote, y, interieur, hEtiquette);
    y += hEtiquette + 4;
    imprimantes->setGeometry(margeCote, y, interieur, hauteurChamp);
    y += hauteurChamp + espace;
    // The copies box has a fixed width and the paper takes the rest: 400 inside leaves 400 - 96 -
    // 12 = 292.
    const int largeurPapier = interieur - largeurCopies - espace;
    etiquettePapier->setGeometry(margeCote, y, largeurPapier, hEtiquette);
    etiquetteCopies->setGeometry(margeCote + largeurPapier + espace, y, largeurCopies, hEtiquette);
    y += hEtiquette + 4;
    papiers->setGeometry(margeCote, y, largeurPapier, hauteurChamp);
    copies->setGeometry(margeCote + largeurPapier + espace, y, largeurCopies, hauteurChamp);
    y += hauteurChamp + espace + 4;
    const int hCase = sansQuestion->sizeHint().height();
    sansQuestion->setGeometry(margeCote, y, std::min(interieur, sansQuestion->sizeHint().width()), hCase);
    y += hCase + 20;
    int droite = largeur - margeCote;
    // Placed from the right edge inwards, the print button first. Afterwards droite is the right
    // limit of the room left for the PDF button, gap included.
    for (QAbstractButton *b : {imprimer, annuler}) {
        const int l = b->sizeHint().width();
        b->setGeometry(droite - l, y, l, hauteurBouton);
        droite -= l + 8;
    }
    // Narrowed to that room when its label asks for more, so it does not run under the cancel
    // button.
    const int lPdf = std::min(pdf->sizeHint().width(), droite - margeCote);
    pdf->setGeometry(margeCote, y, lPdf, hauteurBouton);
    const int hauteur = y + hauteurBouton + margeBas + 4;
    // A third of the free height goes above the panel: 900 high with a panel of 360 puts it at
    // 180. The minimum of 24 keeps the title visible when the panel is taller than the card.
    fond->setGeometry((width() - largeur) / 2, std::max(margeFenetre, (height() - hauteur) / 3), largeur, hauteur);
    // The panel and its shadow are painted by the card, not by fond, so moving fond alone would
    // leave them drawn at the old place.
    update();
}

void CarteImpression::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor voile = QColor::fromRgba(0xFF0B1220);
    voile.setAlphaF(palette.clair ? 0.42f : 0.6f);
    p.fillRect(rect(), voile);
    const QRect carte = fond->geometry();
    // The blurred image is kept and made again only when the panel's size changes. A panel of 460
    // by 360 needs an image of 496 by 396.
    if (ombre.size() != carte.size() + QSize(2 * flouOmbre, 2 * flouOmbre)) {
        QColor teinte = QColor::fromRgba(0xFF0B1220);
        teinte.setAlphaF(palette.clair ? 0.22f : 0.5f);
        ombre = ombreFloue(carte.size(), flouOmbre, teinte);
    }
    // The image starts 18 left of the panel and 18 - 6 = 12 above it, so the shadow reaches 24
    // below: it seems lit from above.
    p.drawImage(carte.topLeft() + QPoint(-flouOmbre, -flouOmbre + decalageOmbre), ombre);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath chemin;
    // Half a pixel inwards puts the one-pixel border on pixel centres, where antialiasing does not
    // smear it over two rows.
    chemin.addRoundedRect(QRectF(carte).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(chemin, korva::couleur(palette.carte));
    p.setPen(QPen(korva::couleur(palette.bordure), 1));
    p.drawPath(chemin);
}

void CarteImpression::resizeEvent(QResizeEvent *evenement)
{
    QWidget::resizeEvent(evenement);
    disposer();
}

// A key arrives here when the focused control has let it through to its parent, or when the card
// itself has the focus.
void CarteImpression::keyPressEvent(QKeyEvent *evenement)
{
    switch (evenement->key()) {
    case Qt::Key_Escape:
        repondre(Action::annuler);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter answers with the button that has the keyboard, else prints.
        if (auto *bouton = qobject_cast<QAbstractButton *>(QWidget::focusWidget()); bouton && isAncestorOf(bouton))
            bouton->click();
        else
            repondre(liste.empty() ? Action::pdf : Action::imprimer);
        return;
    default:
        evenement->accept(); // nothing under the veil hears it
    }
}

// Qt passes an ignored mouse event on to the parent. Accepting these three keeps clicks and
// scrolling on the veil from the widgets it covers.
void CarteImpression::mousePressEvent(QMouseEvent *evenement) { evenement->accept(); }
void CarteImpression::mouseReleaseEvent(QMouseEvent *evenement) { evenement->accept(); }
void CarteImpression::wheelEvent(QWheelEvent *evenement) { evenement->accept(); }

// Lists the controls in Tab order, which differs from the order they are laid out in: PDF, cancel,
// print. Disabled ones are left out, so without printers at most PDF and cancel remain.
QList<QWidget *> CarteImpression::ordreFocus() const
{
    QList<QWidget *> ordre;
    for (QWidget *w : {static_cast<QWidget *>(imprimantes), static_cast<QWidget *>(papiers),
                       static_cast<QWidget *>(copies), static_cast<QWidget *>(sansQuestion),
                       static_cast<QWidget *>(pdf), static_cast<QWidget *>(annuler), static_cast<QWidget *>(imprimer)})
        if (w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
            ordre << w;
    return ordre;
}

bool CarteImpression::focusNextPrevChild(bool suivant)
{
    // Tab goes round the card's controls and never leaves it.
    const QList<QWidget *> ordre = ordreFocus();
    // True tells Qt the key was dealt with; false would let it look for the next widget outside
    // the card.
    if (ordre.isEmpty())
        return true;
    QWidget *actuel = QWidget::focusWidget();
    // The spin box's own line edit has the keyboard when the box has it.
    while (actuel && !ordre.contains(actuel) && actuel != this)
        actuel = actuel->parentWidget();
    // Gives -1 when the loop ended on the card itself or on null, so the focus was on none of the
    // controls.
    qsizetype i = ordre.indexOf(actuel);
    // Chosen so that the step below lands on the first control going forward and on the last going
    // back. With 7 controls, 6 + 1 wraps to 0, and 0 + 6 gives 6.
    if (i < 0)
        i = suivant ? ordre.size() - 1 : 0;
    const qsizetype n = ordre.size();
    // Going back adds n - 1 rather than taking 1 away, which keeps the remainder from being
    // negative at index 0.
    ordre.at((i + (suivant ? 1 : n - 1)) % n)->setFocus(suivant ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void CarteImpression::showEvent(QShowEvent *evenement)
{
    QWidget::showEvent(evenement);
    // Fonts and style sheets may be fully applied only at the first show, which can change the
    // size hints used earlier.
    disposer();
    // Tells assistive tools that a dialog opened; hideEvent() sends the matching end, so the two
    // stay paired.
    QAccessibleEvent ouvert(this, QAccessible::DialogStart);
    QAccessible::updateAccessibility(&ouvert);
}

void CarteImpression::hideEvent(QHideEvent *evenement)
{
    QAccessibleEvent ferme(this, QAccessible::DialogEnd);
    QAccessible::updateAccessibility(&ferme);
    QWidget::hideEvent(evenement);
}

} // namespace hote
