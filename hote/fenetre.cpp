#include "hote/fenetre.h"

#include <QApplication>
#include <QEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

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
    racine->setGeometry(rect());
    setMinimumSize(minimumSize().expandedTo(racine->minimumSize()));
    racine->show();
    empiler();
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
    vue->setParent(parentVue());
    vue->setGeometry(rect());
    vue->show();
    empiler();
}

QWidget *FenetreHote::parentVue()
{
    if (vueDessus)
        return this;
    if (!coulisse) {
        coulisse = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                                                           | Qt::WindowDoesNotAcceptFocus);
        coulisse->setAttribute(Qt::WA_ShowWithoutActivating);
        coulisse->setAttribute(Qt::WA_QuitOnClose, false); // closing the real window ends the program
        coulisse->setWindowTitle(QStringLiteral("KorvaLune (coulisse)"));
        coulisse->setGeometry(QRect(QPoint(-32000, -32000), size()));
    }
    coulisse->resize(size());
    return coulisse.get();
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
    const int largeur = std::min(560, width() - 2 * marge);
    const int hauteur = std::min(panneau->heightForWidth(largeur) > 0 ? panneau->heightForWidth(largeur)
                                                                        : panneau->sizeHint().height(),
                                 height() - 2 * marge);
    panneau->setGeometry((width() - largeur) / 2, height() - marge - hauteur, largeur, hauteur);
    panneau->raise();
    for (QWidget *dialogue : std::as_const(dialogues))
        if (dialogue)
            dialogue->raise();
}

void FenetreHote::poserDialogue(QWidget *dialogue)
{
    if (!dialogue)
        return;
    dialogues.removeAll(nullptr);
    dialogues.append(dialogue);
    dialogue->setParent(this);
    dialogue->setGeometry(rect());
    dialogue->show();
    dialogue->raise();
    dialogue->setFocus(Qt::OtherFocusReason);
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
    // Covered, the view still runs its page but must take no key: Tab would stop on it unseen.
    if (vue)
        vue->setEnabled(vueDessus);
    if (QWidget *voulu = vue ? parentVue() : nullptr; voulu && vue->parentWidget() != voulu) {
        const bool cachee = vue->isHidden();
        vue->setParent(voulu);
        vue->setGeometry(rect());
        vue->setVisible(!cachee);
    }
    // The backstage exists only while it holds the view: empty, its native window, backing store
    // and GL context would be memory kept for nothing.
    if (coulisse && !(vue && vue->parentWidget() == coulisse.get()))
        coulisse.release()->deleteLater();
    else if (coulisse)
        coulisse->show();
    if (vueDessus && vue)
        vue->raise();
    else if (racine)
        racine->raise();
    if (panneau)
        panneau->raise();
    for (QWidget *dialogue : std::as_const(dialogues))
        if (dialogue)
            dialogue->raise();
}

void FenetreHote::resizeEvent(QResizeEvent *evenement)
{
    QWidget::resizeEvent(evenement);
    if (coulisse)
        coulisse->resize(size());
    for (QWidget *couche : {racine.data(), vue.data()})
        if (couche)
            couche->setGeometry(rect());
    for (QWidget *dialogue : std::as_const(dialogues))
        if (dialogue)
            dialogue->setGeometry(rect());
    placerPanneau();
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
    if (evenement->type() == QEvent::WindowStateChange && surGeometrie)
        surGeometrie();
}

bool FenetreHote::event(QEvent *evenement)
{
    // The native window exists from the first show (or winId()): watch its exposure from then on.
    if (evenement->type() == QEvent::WinIdChange || evenement->type() == QEvent::Show)
        suivreFenetreNative();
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
