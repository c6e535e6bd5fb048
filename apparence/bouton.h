#pragma once

#include <QAbstractButton>

class QPainter;

namespace korva {

// The base of every button the program paints itself. It owns what they share:
// - the pointer's tint: entering or leaving repaints, `survole()` says whether to draw it;
// - Enter (and the keypad's) presses it, as Space does;
// - one focus rule, the keyboard-visible one: the ring shows when the keyboard brought the focus
//   (Tab, Back-Tab, a shortcut) or the program placed it, and as soon as a key is pressed on
//   the button; a press of the pointer hides it; the window losing or regaining activation
//   leaves it as it was. The subclass paints the ring where `focusVisible()` says.
class BoutonPeint : public QAbstractButton {
    Q_OBJECT
public:
    explicit BoutonPeint(QWidget *parent = nullptr);

    bool focusVisible() const { return hasFocus() && focusClavier; }
    bool survole() const { return underMouse() && isEnabled(); }

    // A ring of `epaisseur` drawn inside `boite`, its corners of `rayon`.
    static void peindreAnneau(QPainter &peintre, const QRectF &boite, qreal rayon, const QColor &couleur,
                              qreal epaisseur = 2);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool focusClavier = false;
};

} // namespace korva
