#pragma once

// The pieces of a page's dialog card, drawn as the account card's: its words, its buttons, the
// prompt's field, the card itself and its shadow.

#include "src/palette.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class QTextLayout;

namespace hote {

constexpr int margeCote = 28; // inside the card, as on the account card
constexpr int margeHaut = 26;
constexpr int margeBas = 24;
constexpr int disque = 40; // the icon's disc
constexpr int hauteurChamp = 48;
constexpr int hauteurBouton = 46;
constexpr qreal rayonCarte = 22;

QColor couleur(QRgb argb, qreal alpha = 1);

// Plain text with the account card's generous line height.
class TexteDialogue : public QLabel {
public:
    TexteDialogue(const QString &texte, const QFont &police, qreal interligne, QWidget *parent);
    void definirEncre(const QColor &c);
    int heightForWidth(int largeur) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal mettreEnPage(QTextLayout &mise, qreal largeur) const;

    qreal interligne;
    QColor encre;
};

// The card's two buttons: the answer in the palette's main colour, the refusal outlined.
class BoutonDialogue : public QPushButton {
public:
    BoutonDialogue(const QString &libelle, bool principal, const korva::Palette &palette, QWidget *parent);
    QSize sizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    bool principal;
    const korva::Palette &couleurs;
};

// The prompt's field, drawn as the account card's inputs.
class ChampDialogue : public QLineEdit {
public:
    ChampDialogue(const QString &valeur, const korva::Palette &palette, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    const korva::Palette &couleurs;
};

// The card itself: its fill, its border and the disc of its icon; the words and buttons are its
// children.
class CarteDialogue : public QWidget {
public:
    CarteDialogue(const QString &icone, const korva::Palette &palette, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString icone;
    const korva::Palette &couleurs;
};

// A rounded card's shadow of `teinte`, blurred over `flou` pixels on every side of `carte`.
QImage ombreFloue(QSize carte, int flou, const QColor &teinte);

} // namespace hote
