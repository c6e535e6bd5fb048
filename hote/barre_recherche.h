#pragma once

#include "apparence/bouton.h"
#include "apparence/palette.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace korva {
class TexteSimple;
}

namespace hote {

inline const QString nomChampRecherche = QStringLiteral("Rechercher dans la page");

// "2 sur 5" for the match shown and how many there are, "Aucun résultat" when the text is found
// nowhere, nothing while the field is empty.
QString texteCompte(const QString &recherche, int actif, int total);

// One of the bar's buttons: an icon of the bundled set, named for screen readers and in its tip.
class BoutonRecherche : public korva::BoutonPeint {
public:
    BoutonRecherche(const QString &icone, const QString &nom, QWidget *parent);
    void colorer(const korva::Palette &palette);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evenement) override;

private:
    QString icone;
    const korva::Palette *couleurs = &korva::paletteClaire;
};

// The field, drawn in the theme: its border takes the accent while it has the keyboard.
class ChampRecherche : public QLineEdit {
public:
    explicit ChampRecherche(QWidget *parent);
    void colorer(const korva::Palette &palette);

protected:
    void paintEvent(QPaintEvent *evenement) override;

private:
    const korva::Palette *couleurs = &korva::paletteClaire;
};

// Finding in the shop's page: a small card of the program's own over the top right of the page,
// in its theme. The field finds as the user types; Enter and "Suivant" show the next match,
// Shift+Enter and "Précédent" the one before; Escape and "Fermer" close it. It never searches by
// itself: `surRecherche` asks the page and the owner brings the answer to `montrerResultat`.
class BarreRecherche : public QWidget {
    Q_OBJECT
public:
    explicit BarreRecherche(const korva::Palette &palette, QWidget *parent = nullptr);
    ~BarreRecherche() override;

    // Asks the page for `texte` (empty: the search ends), forward or back.
    std::function<void(const QString &texte, bool arriere)> surRecherche;
    // The user closed the bar: the page's highlights go and the page takes the keyboard back.
    std::function<void()> surFermeture;

    // Shows the bar (or keeps it) with the keyboard in its field, its text selected; a text kept
    // from last time is looked for again.
    void ouvrir();
    // Hides it; `surFermeture` once, when it was open.
    void fermer();
    bool ouverte() const { return !isHidden(); }
    // Nothing while the field is empty.
    void suivant();
    void precedent();
    // The page's answer to the last request.
    void montrerResultat(int actif, int total);

    void colorer(const korva::Palette &palette);
    const korva::Palette &palette() const { return *couleurs; }

    QLineEdit *champ() const { return saisie; }
    QString compte() const;
    QAbstractButton *boutonPrecedent() const { return precedente; }
    QAbstractButton *boutonSuivant() const { return suivante; }
    QAbstractButton *boutonFermer() const { return fermeture; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent *evenement) override;
    bool eventFilter(QObject *objet, QEvent *evenement) override;
    void keyPressEvent(QKeyEvent *evenement) override;
    void paintEvent(QPaintEvent *evenement) override;
    void resizeEvent(QResizeEvent *evenement) override;

private:
    void chercher(bool arriere);
    void afficherCompte(const QString &texte);
    void suivreOmbre();
    void activerBoutons(bool actifs);

    const korva::Palette *couleurs;
    ChampRecherche *saisie = nullptr;
    korva::TexteSimple *nombre = nullptr;
    BoutonRecherche *precedente = nullptr;
    BoutonRecherche *suivante = nullptr;
    BoutonRecherche *fermeture = nullptr;
    QPointer<QWidget> ombre; // beside the bar, under it, in the same parent
};

} // namespace hote
