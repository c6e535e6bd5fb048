#include "hote/dialogue_page.h"

#include "src/typo.h"

#include <QAccessible>
#include <QApplication>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace hote {

namespace {

// A page can send a whole book: the card shows the start of it.
constexpr qsizetype longueurMaximum = 4000;

constexpr int margeFenetre = 24;   // between the card and the window's edges
constexpr int largeurCarte = 460;  // at most
constexpr int margeCote = 28;      // inside the card, as on the account card
constexpr int margeHaut = 26;
constexpr int margeBas = 24;
constexpr int disque = 40;         // the icon's disc
constexpr int hauteurChamp = 48;
constexpr int hauteurBouton = 46;
constexpr qreal rayonCarte = 22;
constexpr int decalageOmbre = 12;
constexpr int flouOmbre = 24;

const QString texteDepart = QStringLiteral("Les modifications que vous avez faites pourraient ne pas être enregistrées.");

QColor couleur(QRgb argb, qreal alpha = 1)
{
    QColor c = QColor::fromRgba(argb);
    if (alpha < 1)
        c.setAlphaF(float(alpha * c.alphaF()));
    return c;
}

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

// Plain text with the account card's generous line height.
class TexteDialogue : public QLabel {
public:
    TexteDialogue(const QString &texte, const QFont &police, qreal interligne, QWidget *parent)
        : QLabel(parent), interligne(interligne)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setFont(police);
        setText(texte);
        QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Preferred);
        politique.setHeightForWidth(true);
        setSizePolicy(politique);
    }

    void definirEncre(const QColor &c)
    {
        encre = c;
        update();
    }

    int heightForWidth(int largeur) const override
    {
        QTextLayout mise;
        return int(std::ceil(mettreEnPage(mise, std::max(1, largeur))));
    }

    QSize sizeHint() const override
    {
        QTextLayout mise;
        mettreEnPage(mise, 1e6);
        qreal largeur = 0;
        for (int i = 0; i < mise.lineCount(); ++i)
            largeur = std::max(largeur, mise.lineAt(i).naturalTextWidth());
        return {int(std::ceil(largeur)), heightForWidth(int(std::ceil(largeur)))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QTextLayout mise;
        mettreEnPage(mise, width());
        QPainter p(this);
        p.setPen(encre);
        mise.draw(&p, QPointF(0, 0));
    }

private:
    qreal mettreEnPage(QTextLayout &mise, qreal largeur) const
    {
        QString t = text();
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        t.replace(QLatin1Char('\n'), QChar::LineSeparator);
        mise.setText(t);
        mise.setFont(font());
        QTextOption option(Qt::AlignLeft | Qt::AlignTop);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        mise.setTextOption(option);
        const qreal pas = QFontMetricsF(font()).height() * interligne / 1.2;
        qreal y = 0;
        mise.beginLayout();
        for (QTextLine ligne = mise.createLine(); ligne.isValid(); ligne = mise.createLine()) {
            ligne.setLineWidth(largeur);
            ligne.setPosition(QPointF(0, y + (pas - ligne.height()) / 2));
            y += pas;
        }
        mise.endLayout();
        return y;
    }

    qreal interligne;
    QColor encre;
};

// The card's two buttons: the answer in the palette's main colour, the refusal outlined.
class BoutonDialogue : public QPushButton {
public:
    BoutonDialogue(const QString &libelle, bool principal, const korva::Palette &palette, QWidget *parent)
        : QPushButton(libelle, parent), principal(principal), couleurs(palette)
    {
        setFont(korva::policeTexte(15.5, 700));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setAutoDefault(false);
        setFocusPolicy(Qt::StrongFocus);
    }

    QSize sizeHint() const override
    {
        const int texte = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
        return {std::max(principal ? 112 : 104, texte + 2 * 22), hauteurBouton};
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
            update();
        return QPushButton::event(e);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF boite = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor encre = principal ? couleur(couleurs.surPrimaire) : couleur(couleurs.texte);
        if (principal) {
            p.setPen(Qt::NoPen);
            p.setBrush(couleur(couleurs.primaire));
        } else {
            p.setPen(QPen(couleur(couleurs.bordure), 1));
            p.setBrush(couleur(couleurs.surfaceDouce));
        }
        p.drawRoundedRect(boite, 14, 14);
        if (isDown() || underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(isDown() ? QColor(0, 0, 0, 28) : couleur(principal ? couleurs.surPrimaire : couleurs.texte, 0.07));
            p.drawRoundedRect(boite, 14, 14);
        }
        if (hasFocus()) {
            // Inside the button, in its label's colour: seen on navy as on orange.
            const QColor anneau = principal ? encre : korva::accentVif(couleurs);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(anneau, 2));
            p.drawRoundedRect(principal ? boite.adjusted(3, 3, -3, -3) : boite.adjusted(1, 1, -1, -1),
                              principal ? 11 : 13, principal ? 11 : 13);
        }
        p.setPen(encre);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    bool principal;
    const korva::Palette &couleurs;
};

// The prompt's field, drawn as the account card's inputs.
class ChampDialogue : public QLineEdit {
public:
    ChampDialogue(const QString &valeur, const korva::Palette &palette, QWidget *parent)
        : QLineEdit(valeur, parent), couleurs(palette)
    {
        setFrame(false);
        setFont(korva::policeTexte(16));
        setTextMargins(14, 0, 14, 0);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        QPalette p = this->palette();
        p.setColor(QPalette::Base, Qt::transparent);
        p.setColor(QPalette::Text, couleur(couleurs.texte));
        p.setColor(QPalette::Highlight, korva::accentVif(couleurs));
        p.setColor(QPalette::HighlightedText, couleur(couleurs.carte));
        p.setColor(QPalette::PlaceholderText, couleur(couleurs.texteDiscret));
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const qreal epaisseur = hasFocus() ? 1.8 : 1;
            const qreal d = epaisseur / 2;
            p.setBrush(couleur(couleurs.champ));
            p.setPen(QPen(hasFocus() ? korva::accentVif(couleurs) : couleur(couleurs.bordure), epaisseur));
            p.drawRoundedRect(QRectF(rect()).adjusted(d, d, -d, -d), 13, 13);
        }
        QLineEdit::paintEvent(e);
    }

private:
    const korva::Palette &couleurs;
};

} // namespace

// The card itself: its fill, its border and the disc of its icon; the words and buttons are its
// children.
class CarteDialogue : public QWidget {
public:
    CarteDialogue(const QString &icone, const korva::Palette &palette, QWidget *parent)
        : QWidget(parent), icone(icone), couleurs(palette)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(couleur(couleurs.bordure), 1));
        p.setBrush(couleur(couleurs.carte));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), rayonCarte, rayonCarte);
        const QRectF rond(margeCote, margeHaut, disque, disque);
        p.setPen(Qt::NoPen);
        p.setBrush(couleur(couleurs.surfaceDouce));
        p.drawEllipse(rond);
        p.setPen(QPen(couleur(couleurs.bordure), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(rond.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setFont(korva::policeIcones(22));
        p.setPen(korva::accentVif(couleurs));
        p.drawText(rond, Qt::AlignCenter, icone);
    }

private:
    QString icone;
    const korva::Palette &couleurs;
};

namespace {

// The card's shadow, blurred once per size: three box passes come close to a Gaussian.
QImage ombrePour(QSize carte, const QColor &teinte)
{
    const int marge = flouOmbre;
    const QSize taille = carte + QSize(2 * marge, 2 * marge);
    QImage masque(taille, QImage::Format_Alpha8);
    masque.fill(0);
    {
        QPainter p(&masque);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(marge, marge), QSizeF(carte)), rayonCarte, rayonCarte);
    }
    const int largeur = taille.width(), hauteur = taille.height();
    std::vector<float> valeurs(std::size_t(largeur) * std::size_t(hauteur));
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < largeur; ++x)
            valeurs[std::size_t(y) * std::size_t(largeur) + std::size_t(x)] = masque.constScanLine(y)[x] / 255.f;
    const int rayon = std::max(1, flouOmbre / 3);
    std::vector<float> ligne;
    auto passe = [&](bool horizontale) {
        const int n = horizontale ? largeur : hauteur, autres = horizontale ? hauteur : largeur;
        ligne.resize(std::size_t(n));
        for (int a = 0; a < autres; ++a) {
            auto at = [&](int i) -> float & {
                return horizontale ? valeurs[std::size_t(a) * std::size_t(largeur) + std::size_t(i)]
                                   : valeurs[std::size_t(i) * std::size_t(largeur) + std::size_t(a)];
            };
            float somme = 0;
            for (int i = -rayon; i <= rayon; ++i)
                somme += (i >= 0 && i < n) ? at(i) : 0.f;
            for (int i = 0; i < n; ++i) {
                ligne[std::size_t(i)] = somme / float(2 * rayon + 1);
                const int sort = i - rayon, entre = i + rayon + 1;
                somme += (entre < n ? at(entre) : 0.f) - (sort >= 0 ? at(sort) : 0.f);
            }
            for (int i = 0; i < n; ++i)
                at(i) = ligne[std::size_t(i)];
        }
    };
    for (int tour = 0; tour < 3; ++tour) {
        passe(true);
        passe(false);
    }
    QImage image(taille, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < hauteur; ++y) {
        auto *sortie = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < largeur; ++x) {
            const float a = std::clamp(valeurs[std::size_t(y) * std::size_t(largeur) + std::size_t(x)], 0.f, 1.f)
                * float(teinte.alphaF());
            sortie[x] = qPremultiply(qRgba(teinte.red(), teinte.green(), teinte.blue(), int(std::lround(a * 255))));
        }
    }
    return image;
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
        ombre = ombrePour(carte.size(), teinteOmbre(*couleurs));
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
