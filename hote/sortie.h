#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace hote {

// The way out of the program's window: closing it, and the platform's quit keys (Ctrl+Q; none on
// a desktop that has no such key), even while a page's dialog is up. Whatever the page has on
// screen, `surSortie` is called and the window is let close.
class PorteDeSortie : public QObject {
public:
    PorteDeSortie(QWidget *fenetre, std::function<void()> surSortie);
    ~PorteDeSortie() override;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    QPointer<QWidget> fenetre;
    std::function<void()> surSortie;
};

} // namespace hote
