#include "hote/fenetre.h"

#include <QApplication>
#include <QEvent>
#include <QExposeEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace hote {

FenetreHote::FenetreHote()
{
    setWindowTitle(QStringLiteral("KorvaLune"));
    resize(1100, 760);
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
    setMinimumSize(racine->minimumSize());
    racine->show();
    empiler();
}

void FenetreHote::poserVue(QWidget *nouvelle)
{
    vue = nouvelle;
    if (!vue)
        return;
    vue->setParent(this);
    vue->setGeometry(rect());
    vue->show();
    empiler();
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
    if (vueDessus && vue) {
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
    if (vueDessus && vue)
        vue->raise();
    else if (racine)
        racine->raise();
    if (panneau)
        panneau->raise();
}

void FenetreHote::resizeEvent(QResizeEvent *evenement)
{
    QWidget::resizeEvent(evenement);
    for (QWidget *couche : {racine.data(), vue.data()})
        if (couche)
            couche->setGeometry(rect());
    placerPanneau();
    if (surRedimensionnement)
        surRedimensionnement();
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
