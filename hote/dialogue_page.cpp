/*
 * Lays a question over a host widget and reports a single answer. The constructor turns a
 * DemandeDialogue into title, text and controls; disposer places them, and runs again on resize
 * and on show; paintEvent then draws the veil and a cached shadow around the card. The buttons,
 * Enter and Escape all end in repondre, which calls surReponse at most once. The keyboard is held
 * by several parts together: event holds back the window's shortcuts, focusNextPrevChild wraps
 * Tab, and a focusChanged handler takes back a stray focus. Answering neither hides nor deletes
 * the dialog: that is left to its owner.
 */
#include "hote/dialogue_page.h"

#include "apparence/couleurs.h"
#include "apparence/texte.h"
#include "apparence/typo.h"
#include "hote/dialogue_elements.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace hote {

namespace {

// A page can send a whole book: the card shows the start of it.
constexpr qsizetype longueurMaximum = 4000;

constexpr int margeFenetre = 24;  // between the card and the window's edges
constexpr int hautCarte = 10;     // the card hangs from the top of the window, as no screen of ours does
constexpr int largeurCarte = 440; // at most
// The shadow is drawn this many pixels lower than the card, so it shows more below than above.
constexpr int decalageOmbre = 6;
constexpr int flouOmbre = 18;
constexpr int retraitTitre = 30;  // the globe, left of the page's name

const QString texteDepart = QStringLiteral("Les modifications que vous avez faites pourraient ne pas être enregistrées.");

// What changes from one kind of question to another in the button row: the accepting label, and
// whether there is a button to refuse.
struct Genre {
    QString libelleOk;
    bool annulable;
};

Genre genreDe(GenreDialogue g)
{
    switch (g) {
    case GenreDialogue::alerte:
        return {QStringLiteral("OK"), false};
    case GenreDialogue::confirmation:
    case GenreDialogue::saisie:
        return {QStringLiteral("OK"), true};
    case GenreDialogue::depart:
        return {QStringLiteral("Quitter"), true};
    }
    // Reached only by a value outside the enumeration: the label is then empty and there is no
    // refusal button.
    return {};
}

// An origin without a host has no name to show, so both wordings have a form that does without
// one.
QString titreDe(const DemandeDialogue &demande)
{
    const QString page = nomOrigine(demande.origine);
    if (demande.genre == GenreDialogue::depart)
        return page.isEmpty() ? QStringLiteral("Quitter cette page ?") : QStringLiteral("Quitter la page %1 ?").arg(page);
    return page.isEmpty() ? QStringLiteral("Une page web indique") : QStringLiteral("La page %1 indique").arg(page);
}

QString texteMontre(const DemandeDialogue &demande)
{
    // The engine's own leave question is English: ours says it in French.
    if (demande.genre == GenreDialogue::depart)
        return texteDepart;
    QString texte = demande.texte;
    if (texte.size() > longueurMaximum) {
        // Counted in UTF-16 units. If the 4000th unit is the first half of a surrogate pair, as an
        // emoji can be, the cut moves back to 3999 so that no half character is left before the
        // ellipsis.
        qsizetype coupe = longueurMaximum;
        if (texte.at(coupe - 1).isHighSurrogate())
            --coupe;
        texte = texte.left(coupe) + QStringLiteral("…");
    }
    return texte;
}

QAccessibleInterface *accessibiliteDialogue(const QString &, QObject *objet)
{
    // A screen reader announces the card as what it is: a dialog, or an alert for alert().
    if (auto *dialogue = qobject_cast<DialoguePage *>(objet))
        return new QAccessibleWidget(dialogue, dialogue->genre() == GenreDialogue::alerte ? QAccessible::AlertMessage
                                                                                          : QAccessible::Dialog);
    // Null tells Qt that this factory does not know the object, so the other factories are tried.
    return nullptr;
}

} // namespace

QString nomOrigine(const QUrl &origine)
{
    // The name as the network spells it (an internationalised one in its ASCII form): letters
    // that look alike cannot pass one site off as another.
    QString nom = origine.host(QUrl::FullyEncoded);
    // An address such as about:blank has no host; the empty result makes titreDe choose its
    // wording without a name.
    if (nom.isEmpty())
        return {};
    // QUrl gives an IPv6 host without its brackets. They are put back so that the port can be told
    // from the address: ::1 on port 8080 reads [::1]:8080.
    if (nom.contains(QLatin1Char(':')))
        nom = QLatin1Char('[') + nom + QLatin1Char(']');
    // A scheme other than http or https has no port of its own here, so an explicit one is shown.
    // QUrl::port() gives -1 when the address names none, which the test below leaves out.
    const int portPropre = origine.scheme() == QLatin1String("https") ? 443 : origine.scheme() == QLatin1String("http") ? 80 : -1;
    if (const int port = origine.port(); port >= 0 && port != portPropre)
        nom += QLatin1Char(':') + QString::number(port);
    // The port is already appended, so it survives the cut. The ellipsis counts in the limit: a
    // name of 75 characters becomes "…" and its last 63, which makes 64.
    if (nom.size() > longueurNomOrigine)
        nom = QStringLiteral("…") + nom.right(longueurNomOrigine - 1);
    return nom;
}

// The palette is kept as a pointer and the controls keep their colours by reference, so both must
// outlive the dialog. The request is copied. The controls are children of the card, itself a child
// of the dialog, and are deleted with it.
DialoguePage::DialoguePage(const DemandeDialogue &demandeRecue, const korva::Palette &palette, QWidget *parent,
                           bool silenceOfferte)
    : QWidget(parent), demande(demandeRecue), couleurs(&palette)
{
    // The static's initialiser runs for the first dialog only; later ones find the factory already
    // installed.
    static const bool fabriqueInstallee = [] {
        QAccessible::installFactory(accessibiliteDialogue);
        return true;
    }();
    Q_UNUSED(fabriqueInstallee);

    setObjectName(QStringLiteral("dialoguePage"));
    setAttribute(Qt::WA_NoSystemBackground);
    // The dialog takes no focus for itself by click or Tab. A setFocus() on it goes to the proxy
    // chosen further down.
    setFocusPolicy(Qt::NoFocus);
    const Genre g = genreDe(demande.genre);
    const QString titrePage = titreDe(demande);
    const QString texte = texteMontre(demande);
    const korva::CouleursPage &teintes = korva::couleursPage(palette);

    fond = new CarteDialogue(teintes, this);
    fond->setObjectName(QStringLiteral("carteDialogue"));

    auto *titre = new korva::TexteSimple(fond);
    titre->definir(titrePage, korva::policeTexte(14.5, 700), korva::couleur(teintes.texte), 1.2);
    entete = titre;

    zone = new QScrollArea(fond);
    zone->setFrameShape(QFrame::NoFrame);
    zone->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    zone->setFocusPolicy(Qt::NoFocus);
    // Made without a parent: setWidget below hands it to the scroll area, which then owns it.
    auto *corps = new korva::TexteSimple;
    corps->definir(texte, korva::policeTexte(15),
                   korva::couleur(demande.genre == GenreDialogue::depart ? teintes.texteSecondaire : teintes.texte), 1.4);
    message = corps;
    zone->setWidget(corps);
    // disposer sizes the text itself, since its width depends on whether the scroll bar is needed.
    zone->setWidgetResizable(false);
    // The card shows through: the area and its text paint nothing behind the words.
    zone->viewport()->setAutoFillBackground(false);
    // This has to come after setWidget, which turns the automatic background on for the widget it
    // is given.
    corps->setAutoFillBackground(false);
    zone->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{background:transparent;width:8px;margin:0;}"
                       "QScrollBar::handle:vertical{background:%1;border-radius:4px;min-height:28px;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                       "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}")
            .arg(korva::pourFeuilleDeStyle(teintes.bordure)));
    // A page may send no words. The hidden area then takes no height in disposer and is left out
    // of the Tab order.
    zone->setVisible(!texte.isEmpty());

    if (demande.genre == GenreDialogue::saisie) {
        saisie = new ChampDialogue(demande.valeurParDefaut, teintes, fond);
        saisie->setObjectName(QStringLiteral("champDialogue"));
        // The page's question names the field for a screen reader; without one, the card's title
        // does.
        saisie->setAccessibleName(texte.isEmpty() ? titrePage : texte);
    }
    if (silenceOfferte) {
        silence = new CaseDialogue(texteSilence, teintes, fond);
        silence->setObjectName(QStringLiteral("silenceDialogue"));
    }
    if (g.annulable) {
        annuler = new BoutonDialogue(QStringLiteral("Annuler"), false, teintes, fond);
        annuler->setObjectName(QStringLiteral("annulerDialogue"));
        connect(annuler, &QAbstractButton::clicked, this, [this] { repondre(false); });
    }
    ok = new BoutonDialogue(g.libelleOk, true, teintes, fond);
    ok->setObjectName(QStringLiteral("okDialogue"));
    connect(ok, &QAbstractButton::clicked, this, [this] { repondre(true); });

    // Set once the controls exist: a prompt starts in its field, any other kind on OK.
    setFocusProxy(saisie ? static_cast<QWidget *>(saisie) : ok);
    setAccessibleName(titrePage);
    setAccessibleDescription(texte);
    // The keyboard stays in the card: a screen under the veil that takes the focus gives it back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *nouveau) {
        // A null widget means that the application lost the focus, and another window may keep it:
        // only a focus that moved within this window is taken back.
        if (!nouveau || !isVisible() || nouveau->window() != window())
            return;
        // Any DialoguePage among the ancestors will do, not just this one, so two dialogs in the
        // same window do not pull the focus back and forth.
        for (QWidget *w = nouveau; w; w = w->parentWidget())
            if (qobject_cast<DialoguePage *>(w))
                return;
        // Put off to the next turn of the event loop, because the focus change that led here is
        // still being delivered. By then the dialog may be hidden, hence the second test; if it
        // has been deleted, the timer's context cancels the call.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                setFocus(Qt::OtherFocusReason);
        });
    });
    fond->setAccessibleName(titrePage);
    if (parent)
        setGeometry(parent->rect());
    // A widget that is not shown yet gets no resize event at once, so the first layout is asked
    // for directly.
    disposer();
}

DialoguePage::~DialoguePage() = default;

QString DialoguePage::titre() const { return entete->text(); }

QString DialoguePage::texte() const { return message->text(); }

// False when the box was not offered.
bool DialoguePage::silenceDemande() const { return silence && silence->isChecked(); }

QWidget *DialoguePage::carte() const { return fond; }

// The widest card with its two margins: 440 + 48 = 488.
QSize DialoguePage::sizeHint() const { return {largeurCarte + 2 * margeFenetre, 320}; }

// Without a parent this does nothing, and does not show the dialog either. The parent is watched
// through an event filter because Qt does not resize a child along with it; raise() puts the veil
// above its siblings.
void DialoguePage::couvrirParent()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    show();
    raise();
}

// It only watches: the base class returns false, so the parent still handles its own resize.
bool DialoguePage::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == parentWidget() && evenement->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(objet, evenement);
}

bool DialoguePage::event(QEvent *evenement)
{
    // The window's shortcuts (Escape closing it, printing, zoom) wait for the answer: every key
    // goes to the card, but the way out, closing the window and quitting, which stays the user's.
    if (evenement->type() == QEvent::ShortcutOverride) {
        // A shortcut override asks whether the widget wants the key for itself. Accepting it turns
        // the key into an ordinary press, which keyPressEvent stops; ignoring it lets the window's
        // shortcut run. Both branches return true, as the accepted flag carries the answer.
        const auto *touche = static_cast<QKeyEvent *>(evenement);
        if (touche->matches(QKeySequence::Quit) || touche->matches(QKeySequence::Close)) {
            evenement->ignore();
            return true;
        }
        evenement->accept();
        return true;
    }
    return QWidget::event(evenement);
}

void DialoguePage::prendreFocus()
{
    setFocus(Qt::OtherFocusReason);
    // With the default value selected, the first key typed replaces it.
    if (saisie)
        saisie->selectAll();
}

// The flag is raised before the callback runs, so a second click or a key pressed during it finds
// the question already answered. The callback is copied to a local first: deleting the dialog from
// inside it destroys the member, but not the function being run. The field's text is sent only
// with an acceptance.
void DialoguePage::repondre(bool accepte)
{
    if (repondu)
        return;
    repondu = true;
    ReponseDialogue reponse;
    reponse.accepte = accepte;
    if (accepte && saisie)
        reponse.valeur = saisie->text();
    // The owner may delete this dialog from the callback: nothing is touched after it.
    if (auto suite = surReponse)
        suite(reponse);
}

// Works from top to bottom: strip, text, field, tick box, buttons; the card's height is what they
// add up to. In a window 800 wide the card takes its full 440, the contents 400 and the title 370.
// In one 400 wide the card shrinks to 352, and it stops shrinking at 200.
void DialoguePage::disposer()
{
    const int largeur = std::max(200, std::min(largeurCarte, width() - 2 * margeFenetre));
    const int interieur = largeur - 2 * margeCote;
    const int largeurTitre = largeur - margeCote - retraitTitre - margeCote;
    const int hauteurTitre = entete->heightForWidth(largeurTitre);
    // A title 20 high fits the usual strip of 44; one of 42, on two lines, raises it to 62. The
    // title is then centred in the result.
    const int bandeau = std::max(hauteurBandeau, hauteurTitre + 20);
    fond->definirBandeau(bandeau);
    entete->setGeometry(margeCote + retraitTitre, (bandeau - hauteurTitre) / 2, largeurTitre, hauteurTitre);

    // What the card needs besides the page's words; those scroll when the window is too short.
    const int haut = bandeau + 16;
    // The 12 in this block and the next is the gap above the control. These figures must match the
    // steps of y further down, or the height left for the text comes out wrong.
    const int blocChamp = saisie ? 12 + hauteurChamp : 0;
    const int hauteurCase = silence ? silence->sizeHint().height() : 0;
    const int blocCase = silence ? 12 + hauteurCase : 0;
    const int pied = 18 + hauteurBouton + margeBas;
    // For an alert in a window 600 high with a strip of 44: 600 - 10 - 24 - 60 - 70 = 436 pixels
    // for the text. A prompt takes 50 more, which leaves 386. The floor of 40 keeps the text area
    // from vanishing in a short window.
    const int place = std::max(40, height() - hautCarte - margeFenetre - haut - blocChamp - blocCase - pied);
    int hauteurTexte = 0;
    // isHidden() and not isVisible(): before the dialog is shown nothing is visible, yet the text
    // must be measured.
    if (!zone->isHidden()) {
        // Measured first at the full width. If that is too tall, the text gives up the scroll
        // bar's width and 4 pixels, and is measured again because narrower lines wrap more: with a
        // bar of 8, 400 becomes 388.
        const int naturelle = message->heightForWidth(interieur);
        const bool defile = naturelle > place;
        const int largeurTexte = defile ? interieur - zone->verticalScrollBar()->sizeHint().width() - 4 : interieur;
        message->resize(largeurTexte, message->heightForWidth(largeurTexte));
        hauteurTexte = defile ? place : naturelle;
        zone->setGeometry(margeCote, haut, interieur, hauteurTexte);
        // A text too long to see at once is scrolled with the keyboard too.
        zone->setFocusPolicy(defile ? Qt::StrongFocus : Qt::NoFocus);
    }
    int y = haut + hauteurTexte;
    if (saisie) {
        // Without text above it, the field starts right at the top of the contents.
        y += zone->isHidden() ? 0 : 12;
        saisie->setGeometry(margeCote, y, interieur, hauteurChamp);
        y += hauteurChamp;
    }
    if (silence) {
        y += 12;
        // No wider than the box and its label: the whole widget toggles, so a full row would react
        // to clicks far from the words.
        silence->setGeometry(margeCote, y, std::min(interieur, silence->sizeHint().width()), hauteurCase);
        y += hauteurCase;
    }
    y += 18;
    // Buttons are placed from the right edge inwards. On a card of 440 with buttons 88 wide, OK
    // spans 332 to 420 and, after a gap of 8, Annuler spans 236 to 324. An alert has OK alone.
    int droite = largeur - margeCote;
    const int largeurOk = ok->sizeHint().width();
    ok->setGeometry(droite - largeurOk, y, largeurOk, hauteurBouton);
    droite -= largeurOk + 8;
    if (annuler) {
        const int largeurAnnuler = annuler->sizeHint().width();
        annuler->setGeometry(droite - largeurAnnuler, y, largeurAnnuler, hauteurBouton);
    }
    const int hauteur = y + hauteurBouton + margeBas;
    fond->setGeometry((width() - largeur) / 2, hautCarte, largeur, hauteur);
    // The veil and the shadow belong to the dialog's own painting, so it is repainted when the
    // card moves or grows.
    update();
}

void DialoguePage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), korva::voilePage(*couleurs));
    const QRect carte = fond->geometry();
    // The blur is redone only when the card's size changes; a card that merely moves reuses the
    // image. The first time, the null image's size cannot match.
    if (ombre.size() != carte.size() + QSize(2 * flouOmbre, 2 * flouOmbre))
        ombre = ombreFloue(carte.size(), flouOmbre, korva::ombrePage(*couleurs));
    // The image reaches 18 pixels beyond the card on every side, then is lowered by 6: for a card
    // at (180, 10) it is drawn at (162, -2).
    p.drawImage(carte.topLeft() + QPoint(-flouOmbre, -flouOmbre + decalageOmbre), ombre);
}

void DialoguePage::resizeEvent(QResizeEvent *evenement)
{
    QWidget::resizeEvent(evenement);
    disposer();
}

void DialoguePage::keyPressEvent(QKeyEvent *evenement)
{
    switch (evenement->key()) {
    // Escape refuses an alert too, although it has no button for that: the callback then gets
    // `accepte` false.
    case Qt::Key_Escape:
        repondre(false);
        return;
    // A button is clicked rather than answered for, so Enter on Annuler refuses. The tick box is
    // not a BoutonPeint, so Enter on it accepts and does not toggle it.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter answers with the button that has the keyboard, else accepts (from the field).
        if (auto *bouton = qobject_cast<korva::BoutonPeint *>(QWidget::focusWidget()); bouton && isAncestorOf(bouton))
            bouton->click();
        else
            repondre(true);
        return;
    default:
        // Every other key stops here: nothing under the veil hears it.
        evenement->accept();
    }
}

// QWidget ignores mouse and wheel events by default, and Qt then offers them to the parent.
// Accepting them here stops them at the veil, including those that the card's children let
// through.
void DialoguePage::mousePressEvent(QMouseEvent *evenement) { evenement->accept(); }
void DialoguePage::mouseReleaseEvent(QMouseEvent *evenement) { evenement->accept(); }
void DialoguePage::mouseDoubleClickEvent(QMouseEvent *evenement) { evenement->accept(); }
void DialoguePage::wheelEvent(QWheelEvent *evenement) { evenement->accept(); }

// The order in which the card reads, top to bottom, with Annuler before OK. Controls this question
// lacks are null and skipped; the text area counts only while it scrolls, as disposer sets its
// focus policy.
QList<QWidget *> DialoguePage::ordreFocus() const
{
    QList<QWidget *> ordre;
    for (QWidget *w : {static_cast<QWidget *>(zone), static_cast<QWidget *>(saisie), static_cast<QWidget *>(silence),
                       static_cast<QWidget *>(annuler), static_cast<QWidget *>(ok)})
        if (w && w->isVisible() && w->focusPolicy() != Qt::NoFocus)
            ordre << w;
    return ordre;
}

bool DialoguePage::focusNextPrevChild(bool suivant)
{
    // Tab goes round the card's controls and never leaves it.
    const QList<QWidget *> ordre = ordreFocus();
    // True means that the move was handled: Qt then does not look for a next widget outside the
    // card.
    if (ordre.isEmpty())
        return true;
    QWidget *actuel = QWidget::focusWidget();
    qsizetype i = ordre.indexOf(actuel);
    // When the focus is on none of the controls, the start is chosen so that one step lands on an
    // end: forward from the last to the first, backward from the first to the last.
    if (i < 0)
        i = suivant ? ordre.size() - 1 : 0;
    const qsizetype n = ordre.size();
    // Going back adds n - 1 instead of taking 1 away, so the remainder is not negative: with three
    // controls, from the first, (0 + 2) % 3 = 2, the last.
    ordre.at((i + (suivant ? 1 : n - 1)) % n)->setFocus(suivant ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void DialoguePage::showEvent(QShowEvent *evenement)
{
    QWidget::showEvent(evenement);
    // Laid out again because the measures taken in the constructor may predate the widget's final
    // style.
    disposer();
    // An alert is announced as such, the other kinds as a dialog that opens; hideEvent closes
    // either with the same DialogEnd.
    QAccessibleEvent ouvert(this, demande.genre == GenreDialogue::alerte ? QAccessible::Alert : QAccessible::DialogStart);
    QAccessible::updateAccessibility(&ouvert);
}

void DialoguePage::hideEvent(QHideEvent *evenement)
{
    QAccessibleEvent ferme(this, QAccessible::DialogEnd);
    QAccessible::updateAccessibility(&ferme);
    QWidget::hideEvent(evenement);
}

} // namespace hote
