#include "hote/fenetre.h"

#include "hote/barre_titre.h"

#include <QApplication>
#include <QEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace hote {

FenetreHote::FenetreHote()
{
    setWindowTitle(QStringLiteral("KorvaLune"));
    resize(1100, 760);
    // Below this the account card and the notices no longer fit beside their margins.
    setMinimumSize(400, 480);
}

FenetreHote::~FenetreHote()
{
    if (suivie)
        suivie->removeEventFilter(this);
}

void FenetreHote::poserProgramme(QWidget *nouvelle)
{
    racine = nouvelle;
    if (!racine)
        return;
    racine->setParent(this);
    racine->setGeometry(zoneContenu());
    setMinimumSize(minimumSize().expandedTo(racine->minimumSize()));
    racine->show();
    empiler();
}

void FenetreHote::colorerFond(QRgb couleur)
{
    fond = QColor::fromRgb(couleur);
    update();
}

void FenetreHote::paintEvent(QPaintEvent *evenement)
{
    if (fond)
        QPainter(this).fillRect(evenement->rect(), *fond);
}

QJsonObject FenetreHote::geometrie() const
{
    const bool maximisee = isMaximized();
    const QRect normale = maximisee ? normalGeometry() : geometry();
    QJsonObject g;
    g.insert(QStringLiteral("x"), normale.x());
    g.insert(QStringLiteral("y"), normale.y());
    g.insert(QStringLiteral("largeur"), normale.width());
    g.insert(QStringLiteral("hauteur"), normale.height());
    g.insert(QStringLiteral("maximisee"), maximisee);
    return g;
}

void FenetreHote::restaurerGeometrie(const QJsonValue &valeur)
{
    const QJsonObject g = valeur.toObject();
    const auto entier = [&g](const char *cle, int &sortie) {
        const QJsonValue v = g.value(QLatin1String(cle));
        const double d = v.toDouble();
        if (!v.isDouble() || d != double(int(d)) || d < -100000 || d > 100000)
            return false;
        sortie = int(d);
        return true;
    };
    int x = 0, y = 0, largeur = 0, hauteur = 0;
    if (!entier("x", x) || !entier("y", y) || !entier("largeur", largeur) || !entier("hauteur", hauteur))
        return;
    QRect voulue(x, y, largeur, hauteur);
    // A screen unplugged since: the window goes to the middle of the main screen, at a size that fits.
    QScreen *ecran = QGuiApplication::screenAt(voulue.center());
    const bool surUnEcran = ecran != nullptr;
    if (!ecran)
        ecran = QGuiApplication::primaryScreen();
    if (!ecran)
        return;
    const QRect disponible = ecran->availableGeometry();
    voulue.setSize(voulue.size().expandedTo(minimumSize()).boundedTo(disponible.size().expandedTo(minimumSize())));
    if (!surUnEcran)
        voulue.moveCenter(disponible.center());
    setGeometry(voulue);
    if (g.value(QStringLiteral("maximisee")).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
}

void FenetreHote::poserVue(QWidget *nouvelle)
{
    vue = nouvelle;
    if (!vue)
        return;
    vue->setParent(this);
    vue->setGeometry(zoneContenu());
    vue->show();
    empiler();
}

void FenetreHote::dessinerTitre()
{
    if (barre)
        return;
    setWindowFlag(Qt::FramelessWindowHint, true);
    barre = new BarreTitre(this);
    for (const Qt::Edges bords : {Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
                                  Qt::Edges(Qt::BottomEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
                                  Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge})
        poignees.emplace_back(new PoigneeBord(bords, this));
    if (racine)
        racine->setGeometry(zoneContenu());
    placerBords();
    empiler();
}

void FenetreHote::colorerBarre(QRgb couleur)
{
    if (barre)
        barre->colorer(couleur);
}

BarreTitre *FenetreHote::barreTitre() const { return barre; }

QRect FenetreHote::zoneContenu() const { return barre ? rect().adjusted(0, BarreTitre::hauteur, 0, 0) : rect(); }

void FenetreHote::placerBords()
{
    if (!barre)
        return;
    barre->setGeometry(0, 0, width(), BarreTitre::hauteur);
    barre->suivreEtat();
    // Thin enough to leave the content its clicks, wide enough to catch a pointer.
    constexpr int e = 5;
    constexpr int coin = 12;
    const int w = width(), h = height();
    const bool libre = !isMaximized() && !isFullScreen();
    for (const auto &poignee : poignees) {
        auto *p = static_cast<PoigneeBord *>(poignee.data());
        if (!p)
            continue;
        const Qt::Edges b = p->bords();
        QRect zone;
        if (b == Qt::LeftEdge)
            zone = QRect(0, coin, e, h - 2 * coin);
        else if (b == Qt::RightEdge)
            zone = QRect(w - e, coin, e, h - 2 * coin);
        else if (b == Qt::TopEdge)
            zone = QRect(coin, 0, w - 2 * coin, e);
        else if (b == Qt::BottomEdge)
            zone = QRect(coin, h - e, w - 2 * coin, e);
        else
            zone = QRect(b & Qt::LeftEdge ? 0 : w - coin, b & Qt::TopEdge ? 0 : h - coin, coin, coin);
        p->setGeometry(zone);
        p->setVisible(libre);
        p->raise();
    }
}

void FenetreHote::poserPanneau(QWidget *nouveau)
{
    panneau = nouveau;
    if (!panneau)
        return;
    panneau->setParent(this);
    placerPanneau();
}

void FenetreHote::placerPanneau()
{
    if (!panneau)
        return;
    constexpr int marge = 12;
    const QRect zone = zoneContenu();
    const int largeur = std::min(560, zone.width() - 2 * marge);
    const int hauteur = std::min(panneau->heightForWidth(largeur) > 0 ? panneau->heightForWidth(largeur)
                                                                        : panneau->sizeHint().height(),
                                 zone.height() - 2 * marge);
    panneau->setGeometry(zone.x() + (zone.width() - largeur) / 2, zone.bottom() + 1 - marge - hauteur, largeur, hauteur);
    panneau->raise();
    releverDialogues();
}

void FenetreHote::poserBarre(QWidget *barre)
{
    barreRecherche = barre;
    if (!barreRecherche)
        return;
    barreRecherche->setParent(this);
    placerBarre();
    empiler();
}

void FenetreHote::placerBarre()
{
    if (!barreRecherche)
        return;
    // Clear of the page's scroll bar on the right.
    constexpr int haut = 8;
    constexpr int droite = 24;
    const QRect zone = zoneContenu();
    const int largeur = std::min(barreRecherche->sizeHint().width(), zone.width() - droite - 8);
    barreRecherche->setGeometry(zone.right() + 1 - droite - largeur, zone.y() + haut, largeur,
                                barreRecherche->sizeHint().height());
}

void FenetreHote::poserDialogue(QWidget *dialogue)
{
    if (!dialogue)
        return;
    dialogues.removeAll(nullptr);
    dialogues.append(dialogue);
    dialogue->setParent(this);
    // Our title bar stays usable: the window still moves, shrinks and closes.
    dialogue->setGeometry(zoneContenu());
    dialogue->show();
    releverDialogues();
    dialogue->setFocus(Qt::OtherFocusReason);
}

void FenetreHote::releverDialogues()
{
    for (QWidget *dialogue : std::as_const(dialogues))
        if (dialogue)
            dialogue->raise();
    // The resize edges stay above all: thin, they leave the content its clicks.
    for (const auto &poignee : poignees)
        if (poignee)
            poignee->raise();
}

QWidget *FenetreHote::dialogueDessus() const
{
    // One taken down waits hidden for its deletion.
    for (auto it = dialogues.crbegin(); it != dialogues.crend(); ++it)
        if (*it && !(*it)->isHidden())
            return *it;
    return nullptr;
}

void FenetreHote::montrerVue(bool visible)
{
    if (visible == vueDessus)
        return; // the focus stays where the user put it
    if (visible) {
        // Keep the program's focused field to give it back when the view is covered again.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : focusWidget();
        if (racine && focus && (focus == racine || racine->isAncestorOf(focus)))
            focusProgramme = focus;
    }
    vueDessus = visible;
    empiler();
    rendreFocus();
}

void FenetreHote::rendreFocus()
{
    if (QWidget *dialogue = dialogueDessus()) {
        dialogue->setFocus(Qt::OtherFocusReason);
    } else if (vueDessus && vue) {
        vue->setFocus(Qt::OtherFocusReason);
    } else if (racine) {
        if (focusProgramme && focusProgramme->isVisible() && racine->isAncestorOf(focusProgramme))
            focusProgramme->setFocus(Qt::OtherFocusReason);
        else
            racine->setFocus(Qt::OtherFocusReason);
    }
}

void FenetreHote::empiler()
{
    if (vue) {
        // Covered, the view still runs its page but must take no key (Tab would stop on it
        // unseen, and the page could not pull the focus to itself), and its frames are not
        // painted: each would only be covered again by our screens.
        vue->setEnabled(vueDessus);
        vue->setUpdatesEnabled(vueDessus);
    }
    if (vueDessus && vue) {
        vue->raise();
        if (barreRecherche)
            barreRecherche->raise();
    } else if (racine) {
        racine->raise();
    }
    if (panneau)
        panneau->raise();
    releverDialogues();
}

void FenetreHote::resizeEvent(QResizeEvent *evenement)
{
    QWidget::resizeEvent(evenement);
    if (racine)
        racine->setGeometry(zoneContenu());
    if (vue)
        vue->setGeometry(zoneContenu());
    for (QWidget *dialogue : std::as_const(dialogues))
        if (dialogue)
            dialogue->setGeometry(zoneContenu());
    placerBords();
    placerPanneau();
    placerBarre();
    if (surRedimensionnement)
        surRedimensionnement();
    if (surGeometrie)
        surGeometrie();
}

void FenetreHote::moveEvent(QMoveEvent *evenement)
{
    QWidget::moveEvent(evenement);
    if (surGeometrie)
        surGeometrie();
}

void FenetreHote::changeEvent(QEvent *evenement)
{
    QWidget::changeEvent(evenement);
    if (evenement->type() == QEvent::WindowStateChange) {
        placerBords();
        if (surGeometrie)
            surGeometrie();
    }
}

bool FenetreHote::event(QEvent *evenement)
{
    // The native window exists from the first show (or winId()): watch its exposure from then on.
    if (evenement->type() == QEvent::WinIdChange || evenement->type() == QEvent::Show)
        suivreFenetreNative();
    if (evenement->type() == QEvent::Show && !std::exchange(dejaMontree, true)
        && QGuiApplication::platformName() == QLatin1String("xcb")) {
        // An X session without a window manager (a kiosk, a till) gives the keyboard to no one:
        // the window takes it as it first appears. A window manager decides as it sees fit.
        activateWindow();
    }
    if (evenement->type() == QEvent::WinIdChange && internalWinId()) {
        if (dejaNative && surNouvelleFenetreNative)
            surNouvelleFenetreNative();
        dejaNative = true;
    }
    return QWidget::event(evenement);
}

void FenetreHote::suivreFenetreNative()
{
    QWindow *native = windowHandle();
    if (!native || native == suivie)
        return;
    if (suivie)
        suivie->removeEventFilter(this);
    suivie = native;
    native->installEventFilter(this);
}

bool FenetreHote::eventFilter(QObject *objet, QEvent *evenement)
{
    if (!premiereImage && evenement->type() == QEvent::Expose && objet == windowHandle() && windowHandle()->isExposed()) {
        premiereImage = true;
        // Qt paints and flushes the window while handling this expose; the frame is out once
        // this turn is over.
        QTimer::singleShot(0, this, [this] {
            if (surPremiereImage)
                surPremiereImage();
        });
    }
    return QWidget::eventFilter(objet, evenement);
}

} // namespace hote
