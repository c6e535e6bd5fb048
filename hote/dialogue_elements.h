#pragma once

// The pieces of a page's dialog card: its words, its buttons, the prompt's field, the box that
// silences the page, the card itself and its shadow. Drawn in the page's neutral greys, never in
// the look of the program's own cards: a page must not pass its words off as ours.

#include "apparence/bouton.h"
#include "apparence/palette.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>

namespace hote {

constexpr int margeCote = 20; // inside the card
constexpr int hauteurBandeau = 44; // the strip naming the page, at the card's top
constexpr int margeBas = 16;
constexpr int hauteurChamp = 38;
constexpr int hauteurBouton = 36;
constexpr qreal rayonCarte = 6;

// The card's two buttons: the answer filled, the refusal outlined.
class BoutonDialogue : public korva::BoutonPeint {
public:
    BoutonDialogue(const QString &libelle, bool principal, const korva::CouleursPage &couleurs, QWidget *parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool principal;
    const korva::CouleursPage &couleurs;
};

// The prompt's field.
class ChampDialogue : public QLineEdit {
public:
    ChampDialogue(const QString &valeur, const korva::CouleursPage &couleurs, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    const korva::CouleursPage &couleurs;
};

// "Ne plus afficher de boîtes de dialogue de cette page": a box the user ticks.
class CaseDialogue : public QCheckBox {
public:
    CaseDialogue(const QString &libelle, const korva::CouleursPage &couleurs, QWidget *parent);
    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint &) const override;
    void paintEvent(QPaintEvent *) override;

private:
    const korva::CouleursPage &couleurs;
};

// The card itself: its fill, its border and, across its top, the strip that names the page with
// a globe; the words and buttons are its children.
class CarteDialogue : public QWidget {
public:
    CarteDialogue(const korva::CouleursPage &couleurs, QWidget *parent);
    // The strip's height: taller when the page's name takes two lines.
    void definirBandeau(int hauteur);
    int bandeau() const { return hauteurStrip; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const korva::CouleursPage &couleurs;
    int hauteurStrip = hauteurBandeau;
};

// A rounded card's shadow of `teinte`, blurred over `flou` pixels on every side of `carte`.
QImage ombreFloue(QSize carte, int flou, const QColor &teinte);

} // namespace hote
