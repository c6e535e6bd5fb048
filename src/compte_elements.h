#pragma once

#include "apparence/bouton.h"
#include "apparence/texte.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QTextLayout>

class QVariantAnimation;

namespace korva {
struct Palette;
}

namespace korva::compte {

// Draws one icon of the bundled rounded set, centred in `boite`.
void peindreIcone(QPainter &peintre, const QString &nom, const QRectF &boite, const QColor &encre, qreal taille);

// The theme toggle: a 42 px disc showing a moon (light theme) or a sun (dark theme); when the
// theme changes the new icon turns in while the old one turns out. Its tooltip is its name.
class BoutonTheme : public BoutonPeint {
    Q_OBJECT
public:
    explicit BoutonTheme(QWidget *parent = nullptr);
    void definir(const Palette &palette);
    bool clair() const { return themeClair; }
    QSize sizeHint() const override { return {cote, cote}; }

    static constexpr int cote = 42;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const Palette *palette = nullptr;
    bool themeClair = true;
    QVariantAnimation *bascule;
};

// One of the two tabs: its fill follows the selection over 220 ms, its label colour at once.
class Onglet : public BoutonPeint {
    Q_OBJECT
public:
    explicit Onglet(QWidget *parent = nullptr);
    void definir(const QString &texte, bool selectionne, const Palette &palette);
    QColor fond() const { return fondAffiche; }
    QColor encre() const { return encreLibelle; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {} // only the mode decides which tab is selected

private:
    QColor fondAffiche;
    QColor fondCible;
    QColor encreLibelle;
    const Palette *palette = nullptr;
    QVariantAnimation *fondu;
};

// The bar that holds the two tabs side by side, 4 px apart.
class Onglets : public QWidget {
    Q_OBJECT
public:
    explicit Onglets(QWidget *parent = nullptr);
    void definir(const Palette &palette);
    Onglet *inscription() const { return premier; }
    Onglet *connexion() const { return second; }
    QSize sizeHint() const override { return {300, hauteur}; }

    static constexpr int hauteur = 46;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const Palette *palette = nullptr;
    Onglet *premier;
    Onglet *second;
};

// The submit button; while busy it is disabled, dimmed and shows a spinner instead of its label.
class BoutonEnvoi : public BoutonPeint {
    Q_OBJECT
public:
    explicit BoutonEnvoi(QWidget *parent = nullptr);
    void definir(const QString &libelle, bool occupe, const Palette &palette);
    bool occupe() const { return enCours; }
    bool roueTourne() const;
    QSize sizeHint() const override { return {300, hauteur}; }

    static constexpr int hauteur = 54;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void suivreRoue();
    void peindreRoue(QPainter &peintre, QPointF centre, const QColor &encre) const;

    bool enCours = false;
    const Palette *palette = nullptr;
    QVariantAnimation *roue;
};

// A small round button holding one icon (the show/hide control of the code).
class BoutonIcone : public BoutonPeint {
    Q_OBJECT
public:
    explicit BoutonIcone(QWidget *parent = nullptr);
    void definir(const QString &icone, const QString &infobulle, QColor encre, QColor focus);
    QString icone() const { return nom; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString nom;
    QColor encre;
    QColor couleurFocus;
};

// A text link: bold accent text, underlined under the pointer or the keyboard focus.
class Lien : public BoutonPeint {
    Q_OBJECT
public:
    explicit Lien(QWidget *parent = nullptr);
    void definir(const QString &texte, QColor encre, QColor focus);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor encre;
    QColor couleurFocus;
};

// The line under the card's button: a prompt and a link on one line, or on two when narrow.
class LigneBascule : public QWidget {
    Q_OBJECT
public:
    explicit LigneBascule(QWidget *parent = nullptr);
    void definir(const QString &invite, const QString &lien, const Palette &palette);
    TexteSimple *invite() const { return texteInvite; }
    Lien *lien() const { return texteLien; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largeur) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool surUneLigne(int largeur) const;
    TexteSimple *texteInvite;
    Lien *texteLien;
};

// The error box: an exclamation mark in a circle and the message, both in the error colour, on
// a translucent rose background.
class BoiteErreur : public QWidget {
    Q_OBJECT
public:
    explicit BoiteErreur(QWidget *parent = nullptr);
    void definir(const QString &message, const Palette &palette);
    TexteSimple *texte() const { return message; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largeur) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const Palette *palette = nullptr;
    TexteSimple *message;
};

// A centred line made of a small icon and a short text, both in one colour (the offer line).
class LigneIcone : public QWidget {
    Q_OBJECT
public:
    explicit LigneIcone(QWidget *parent = nullptr);
    void definir(const QString &icone, const QString &texte, const QFont &police, QColor encre, qreal tailleIcone);
    TexteSimple *texte() const { return contenu; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largeur) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF boiteIcone() const;
    QString nom;
    QColor encre;
    qreal tailleIcone = 17;
    TexteSimple *contenu;
};

} // namespace korva::compte
