/*
 * Watches the window for a close event and the quit keys, and calls `surSortie` for either.
 */
#include "hote/sortie.h"

#include <QEvent>
#include <QKeySequence>
#include <QShortcut>

namespace hote {

PorteDeSortie::PorteDeSortie(QWidget *fenetre, std::function<void()> surSortie) : fenetre(fenetre), surSortie(std::move(surSortie))
{
    fenetre->installEventFilter(this);
    // The shortcuts belong to the window and may outlive this object; with `this` as context,
    // their connections end with it.
    for (const QKeySequence &touches : QKeySequence::keyBindings(QKeySequence::Quit)) {
        auto *raccourci = new QShortcut(touches, fenetre);
        raccourci->setContext(Qt::WindowShortcut);
        QObject::connect(raccourci, &QShortcut::activated, this, [this] { this->surSortie(); });
        QObject::connect(raccourci, &QShortcut::activatedAmbiguously, this, [this] { this->surSortie(); });
    }
}

PorteDeSortie::~PorteDeSortie()
{
    if (fenetre)
        fenetre->removeEventFilter(this);
}

bool PorteDeSortie::eventFilter(QObject *objet, QEvent *evenement)
{
    // Before the window's own handling: nothing the page has up keeps it from closing.
    if (objet == fenetre && evenement->type() == QEvent::Close && surSortie)
        surSortie();
    // False lets the event go on to the window, which then handles the close as usual.
    return false;
}

} // namespace hote
