#include "hote/dialogue_page.h"

#include "hote/dialogue_elements.h"
#include "src/typo.h"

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
constexpr int largeurCarte = 460; // at most
constexpr int decalageOmbre = 12;
constexpr int flouOmbre = 24;

const QString texteDepart = QStringLiteral("Les modifications que vous avez faites pourraient ne pas être enregistrées.");

struct Genre {
    QString titre;
    QString icone; // a name of the bundled rounded icon set
    QString libelleOk;
    bool annulable;
};

Genre genreDe(GenreDialogue g)
{
    switch (g) {
    case GenreDialogue::alerte:
        return {QStringLiteral("Information"), QStringLiteral("info"), QStringLiteral("OK"), false};
    case GenreDialogue::confirmation:
        return {QStringLiteral("Confirmation"), QStringLiteral("help"), QStringLiteral("OK"), true};
    case GenreDialogue::saisie:
        return {QStringLiteral("Votre réponse"), QStringLiteral("edit"), QStringLiteral("OK"), true};
    case GenreDialogue::depart:
        return {QStringLiteral("Quitter cette page ?"), QStringLiteral("logout"), QStringLiteral("Quitter"), true};
    }
    return {};
}

QString texteMontre(const DemandeDialogue &demande)
{
    // The engine's own leave question is English: ours says it in French.
    if (demande.genre == GenreDialogue::depart)
        return texteDepart;
    QString texte = demande.texte;
    if (texte.size() > longueurMaximum) {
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
    return nullptr;
}

QColor teinteOmbre(const korva::Palette &p)
{
    // Over the veil the account card's own 7 % would not show: a deeper one, same colour.
    QColor c = QColor::fromRgba(0xFF0B1220);
    c.setAlphaF(p.clair ? 0.22f : 0.5f);
    return c;
}

QColor teinteVoile(const korva::Palette &p)
{
    QColor c = QColor::fromRgba(0xFF0B1220);
    c.setAlphaF(p.clair ? 0.42f : 0.6f);
    return c;
}

} // namespace

DialoguePage::DialoguePage(const DemandeDialogue &demandeRecue, const korva::Palette &palette, QWidget *parent)
    : QWidget(parent), demande(demandeRecue), couleurs(&palette)
{
    static const bool fabriqueInstallee = [] {
        QAccessible::installFactory(accessibiliteDialogue);
        return true;
    }();
    Q_UNUSED(fabriqueInstallee);

    setObjectName(QStringLiteral("dialoguePage"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    const Genre g = genreDe(demande.genre);
    const QString texte = texteMontre(demande);

    fond = new CarteDialogue(g.icone, palette, this);
    fond->setObjectName(QStringLiteral("carteDialogue"));

    auto *titre = new TexteDialogue(g.titre, korva::policeTexte(19, 800, -0.3), 1.25, fond);
    titre->definirEncre(couleur(palette.texte));
    entete = titre;

    zone = new QScrollArea(fond);
    zone->setFrameShape(QFrame::NoFrame);
    zone->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    zone->setFocusPolicy(Qt::NoFocus);
    auto *corps = new TexteDialogue(texte, korva::policeTexte(15.5), 1.45, nullptr);
    corps->definirEncre(couleur(demande.genre == GenreDialogue::depart ? palette.texteSecondaire : palette.texte));
    message = corps;
    zone->setWidget(corps);
    zone->setWidgetResizable(false);
    // The card shows through: the area and its text paint nothing behind the words.
    zone->viewport()->setAutoFillBackground(false);
    corps->setAutoFillBackground(false);
    zone->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{background:transparent;width:8px;margin:0;}"
                       "QScrollBar::handle:vertical{background:%1;border-radius:4px;min-height:28px;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                       "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}")
            .arg(couleur(palette.texteDiscret).name()));
    zone->setVisible(!texte.isEmpty());

    if (demande.genre == GenreDialogue::saisie) {
        saisie = new ChampDialogue(demande.valeurParDefaut, palette, fond);
        saisie->setObjectName(QStringLiteral("champDialogue"));
        saisie->setAccessibleName(texte.isEmpty() ? g.titre : texte);
    }
    if (g.annulable) {
        annuler = new BoutonDialogue(QStringLiteral("Annuler"), false, palette, fond);
        annuler->setObjectName(QStringLiteral("annulerDialogue"));
        connect(annuler, &QPushButton::clicked, this, [this] { repondre(false); });
    }
    ok = new BoutonDialogue(g.libelleOk, true, palette, fond);
    ok->setObjectName(QStringLiteral("okDialogue"));
    connect(ok, &QPushButton::clicked, this, [this] { repondre(true); });

    setFocusProxy(saisie ? static_cast<QWidget *>(saisie) : ok);
    setAccessibleName(g.titre);
    setAccessibleDescription(texte);
    // The keyboard stays in the card: a screen under the veil that takes the focus gives it back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *nouveau) {
        if (!nouveau || !isVisible() || nouveau->window() != window())
            return;
        for (QWidget *w = nouveau; w; w = w->parentWidget())
            if (qobject_cast<DialoguePage *>(w))
                return;
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                setFocus(Qt::OtherFocusReason);
        });
    });
    fond->setAccessibleName(g.titre);
    if (parent)
        setGeometry(parent->rect());
    disposer();
}

DialoguePage::~DialoguePage() = default;

QString DialoguePage::titre() const { return entete->text(); }

QString DialoguePage::texte() const { return message->text(); }

QWidget *DialoguePage::carte() const { return fond; }

QSize DialoguePage::sizeHint() const { return {largeurCarte + 2 * margeFenetre, 320}; }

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

bool DialoguePage::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == parentWidget() && evenement->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(objet, evenement);
}

bool DialoguePage::event(QEvent *evenement)
{
    // The window's shortcuts (Escape or Ctrl+W closing it, printing, zoom) wait for the answer:
    // every key goes to the card.
    if (evenement->type() == QEvent::ShortcutOverride) {
        evenement->accept();
        return true;
    }
    return QWidget::event(evenement);
}

void DialoguePage::prendreFocus()
{
    setFocus(Qt::OtherFocusReason);
    if (saisie)
        saisie->selectAll();
}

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

void DialoguePage::disposer()
{
    const int largeur = std::max(200, std::min(largeurCarte, width() - 2 * margeFenetre));
    const int interieur = largeur - 2 * margeCote;
    const int xTitre = margeCote + disque + 14;
    const int hauteurTitre = entete->heightForWidth(largeur - margeCote - xTitre);
    const int haut = margeHaut + std::max(disque, hauteurTitre);
    entete->setGeometry(xTitre, margeHaut + (std::max(disque, hauteurTitre) - hauteurTitre) / 2,
                        largeur - margeCote - xTitre, hauteurTitre);

    // What the card needs besides the page's words; those scroll when the window is too short.
    const int ecartTexte = zone->isHidden() ? 0 : 16;
    const int blocChamp = saisie ? 16 + hauteurChamp : 0;
    const int pied = 24 + hauteurBouton + margeBas;
    const int place = std::max(48, height() - 2 * margeFenetre - haut - ecartTexte - blocChamp - pied);
    int hauteurTexte = 0;
    if (!zone->isHidden()) {
        const int naturelle = message->heightForWidth(interieur);
        const bool defile = naturelle > place;
        const int largeurTexte = defile ? interieur - zone->verticalScrollBar()->sizeHint().width() - 4 : interieur;
        message->resize(largeurTexte, message->heightForWidth(largeurTexte));
        hauteurTexte = defile ? place : naturelle;
        zone->setGeometry(margeCote, haut + ecartTexte, interieur, hauteurTexte);
        // A text too long to see at once is scrolled with the keyboard too.
        zone->setFocusPolicy(defile ? Qt::StrongFocus : Qt::NoFocus);
    }
    int y = haut + ecartTexte + hauteurTexte;
    if (saisie) {
        y += 16;
        saisie->setGeometry(margeCote, y, interieur, hauteurChamp);
        y += hauteurChamp;
    }
    y += 24;
    int droite = largeur - margeCote;
    const int largeurOk = ok->sizeHint().width();
    ok->setGeometry(droite - largeurOk, y, largeurOk, hauteurBouton);
    droite -= largeurOk + 10;
    if (annuler) {
        const int largeurAnnuler = annuler->sizeHint().width();
        annuler->setGeometry(droite - largeurAnnuler, y, largeurAnnuler, hauteurBouton);
    }
    const int hauteur = y + hauteurBouton + margeBas;
    fond->setGeometry((width() - largeur) / 2, std::max(margeFenetre / 2, (height() - hauteur) / 2), largeur, hauteur);
    update();
}

void DialoguePage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), teinteVoile(*couleurs));
    const QRect carte = fond->geometry();
    if (ombre.size() != carte.size() + QSize(2 * flouOmbre, 2 * flouOmbre))
        ombre = ombreFloue(carte.size(), flouOmbre, teinteOmbre(*couleurs));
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
    case Qt::Key_Escape:
        repondre(false);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter answers with the button that has the keyboard, else accepts (from the field).
        if (auto *bouton = qobject_cast<QPushButton *>(QWidget::focusWidget()); bouton && isAncestorOf(bouton))
            bouton->click();
        else
            repondre(true);
        return;
    default:
        // Every other key stops here: nothing under the veil hears it.
        evenement->accept();
    }
}

void DialoguePage::mousePressEvent(QMouseEvent *evenement) { evenement->accept(); }
void DialoguePage::mouseReleaseEvent(QMouseEvent *evenement) { evenement->accept(); }
void DialoguePage::mouseDoubleClickEvent(QMouseEvent *evenement) { evenement->accept(); }
void DialoguePage::wheelEvent(QWheelEvent *evenement) { evenement->accept(); }

QList<QWidget *> DialoguePage::ordreFocus() const
{
    QList<QWidget *> ordre;
    for (QWidget *w : {static_cast<QWidget *>(zone), static_cast<QWidget *>(saisie), static_cast<QWidget *>(annuler),
                       static_cast<QWidget *>(ok)})
        if (w && w->isVisible() && w->focusPolicy() != Qt::NoFocus)
            ordre << w;
    return ordre;
}

bool DialoguePage::focusNextPrevChild(bool suivant)
{
    // Tab goes round the card's controls and never leaves it.
    const QList<QWidget *> ordre = ordreFocus();
    if (ordre.isEmpty())
        return true;
    QWidget *actuel = QWidget::focusWidget();
    qsizetype i = ordre.indexOf(actuel);
    if (i < 0)
        i = suivant ? ordre.size() - 1 : 0;
    const qsizetype n = ordre.size();
    ordre.at((i + (suivant ? 1 : n - 1)) % n)->setFocus(suivant ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void DialoguePage::showEvent(QShowEvent *evenement)
{
    QWidget::showEvent(evenement);
    disposer();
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
