#pragma once

#include "apparence/bouton.h"
#include "apparence/palette.h"

#include <QPointer>
#include <QRgb>
#include <QWidget>

namespace hote {

// One of the window's buttons, drawn in the title bar's ink.
class BoutonFenetre : public korva::BoutonPeint {
public:
    enum class Role { reduire, agrandir, fermer };
    BoutonFenetre(Role role, QWidget *parent);

    Role role() const { return quel; }
    void colorer(QRgb fond, QRgb encre);
    void montrerRestaurer(bool restaurer);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evenement) override;

private:
    Role quel;
    QRgb fond = korva::couleursBarreTitre.fond;
    QRgb encre = korva::couleursBarreTitre.encreClaire;
    bool restaurer = false;
};

// The title bar the program draws where the compositor draws none (GNOME, weston): the theme's
// colour, the title and the window buttons. Moving and resizing are the compositor's, asked for
// with the pointer's press.
class BarreTitre : public QWidget {
public:
    static constexpr int hauteur = 36;

    explicit BarreTitre(QWidget *fenetre);

    void colorer(QRgb couleur);
    QRgb couleur() const { return fond; }
    QRgb encre() const { return couleurEncre; }
    // Follows the window's maximised state: the middle button's picture and name.
    void suivreEtat();

    BoutonFenetre *bouton(BoutonFenetre::Role role) const;

protected:
    void paintEvent(QPaintEvent *evenement) override;
    void mousePressEvent(QMouseEvent *evenement) override;
    void mouseDoubleClickEvent(QMouseEvent *evenement) override;
    void resizeEvent(QResizeEvent *evenement) override;

private:
    void agrandirOuRestaurer();

    QRgb fond = korva::couleursBarreTitre.fond;
    QRgb couleurEncre = korva::couleursBarreTitre.encreClaire;
    QPointer<BoutonFenetre> reduire;
    QPointer<BoutonFenetre> agrandir;
    QPointer<BoutonFenetre> fermer;
};

// A thin strip along an edge or a corner of a window without a frame: pressed, it hands the
// resize to the compositor.
class PoigneeBord : public QWidget {
public:
    PoigneeBord(Qt::Edges bords, QWidget *fenetre);
    Qt::Edges bords() const { return cote; }

protected:
    void mousePressEvent(QMouseEvent *evenement) override;

private:
    Qt::Edges cote;
};

} // namespace hote
