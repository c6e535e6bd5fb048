/*
 * Turns what happens to a painted button into repaints, clicks and one flag, focusClavier, which
 * with hasFocus() decides whether a subclass shows its ring. event() sees each event first,
 * updates the flag, then passes the event to QAbstractButton, whose dispatch brings key presses to
 * keyPressEvent().
 */
#include "apparence/bouton.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace korva {

BoutonPeint::BoutonPeint(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt send the HoverEnter and HoverLeave events that event() turns into repaints.
    setAttribute(Qt::WA_Hover);
}

void BoutonPeint::peindreAnneau(QPainter &peintre, const QRectF &boite, qreal rayon, const QColor &couleur,
                                qreal epaisseur)
{
    peintre.save();
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setBrush(Qt::NoBrush);
    peintre.setPen(QPen(couleur, epaisseur));
    // A pen straddles its path, so the path moves in by half the thickness: at 2, by 1 pixel, and
    // the stroke's outer edge meets the box.
    const qreal d = epaisseur / 2;
    peintre.drawRoundedRect(boite.adjusted(d, d, -d, -d), rayon, rayon);
    peintre.restore();
}

bool BoutonPeint::event(QEvent *event)
{
    const bool avant = focusClavier;
    switch (event->type()) {
    case QEvent::FocusIn:
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason:
            focusClavier = true;
            break;
        case Qt::MouseFocusReason:
            focusClavier = false;
            break;
        default: // the window coming back to the front, a menu closing: as it was
            break;
        }
        break;
    case QEvent::FocusOut: {
        const Qt::FocusReason raison = static_cast<QFocusEvent *>(event)->reason();
        // These two reasons keep the flag, so that the focus coming back, which the default case
        // above ignores, finds the ring as it was.
        if (raison != Qt::ActiveWindowFocusReason && raison != Qt::PopupFocusReason)
            focusClavier = false;
        break;
    }
    case QEvent::KeyPress:
        // A key pressed here (Tab included, which may keep the focus here) shows where the focus is.
        focusClavier = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        focusClavier = false;
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        update();
        break;
    default:
        break;
    }
    if (focusClavier != avant)
        update();
    return QAbstractButton::event(event);
}

void BoutonPeint::keyPressEvent(QKeyEvent *event)
{
    const bool entree = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, masked out here; with Ctrl, Shift or Alt the key
    // goes to the base class.
    if (entree && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A held key clicks once; its repeats are still accepted, so they don't travel on to the
        // parent.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace korva
