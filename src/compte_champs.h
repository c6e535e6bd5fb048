#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace korva {
class TexteSimple;
}

namespace korva::compte {

// The look of one input: fill, borders, leading icon, hint and an optional trailing control.
struct Decoration {
    QString icone;
    QString indice;
    QColor fond;
    QColor bordure;
    QColor bordureFocus;
    QColor encreIcone;
    QWidget *suffixe = nullptr;
};

// A borderless line edit that draws its own text cursor in the accent colour and tells the
// platform which action its Enter key performs.
class Saisie : public QLineEdit {
    Q_OBJECT
public:
    explicit Saisie(QWidget *parent = nullptr);

    void definirCurseur(QColor couleur);
    QColor curseur() const { return couleurCurseur; }
    void definirToucheAction(Qt::EnterKeyType touche) { toucheEntree = touche; }
    Qt::EnterKeyType toucheAction() const { return toucheEntree; }
    // Kept for the platforms that have an autofill service; the desktop has none, so nothing
    // reads them but the accessibility description and the tests.
    void definirIndicesRemplissage(const QStringList &liste) { indices = liste; }
    QStringList indicesRemplissage() const { return indices; }
    // What Enter does in this input: move on, or submit.
    std::function<void()> surEntree;

    QVariant inputMethodQuery(Qt::InputMethodQuery requete) const override;

signals:
    void focusChange(bool aLeFocus);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void relancerClignotement();

    QColor couleurCurseur;
    Qt::EnterKeyType toucheEntree = Qt::EnterKeyDefault;
    QStringList indices;
    QBasicTimer clignotement;
    bool curseurVisible = true;
};

// The box around a text input: fill, border (thicker, in the accent colour, while the input has
// the focus), leading icon and an optional trailing control. A click anywhere in it focuses the
// input.
class CadreSaisie : public QWidget {
    Q_OBJECT
public:
    explicit CadreSaisie(QWidget *parent = nullptr);
    Saisie *saisie() const { return edition; }
    void definir(const Decoration &decoration);
    QSize sizeHint() const override { return {240, hauteur}; }

    static constexpr int hauteur = 52;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Decoration look;
    Saisie *edition;
};

// The country drop-down, painted like the text inputs (globe, chosen text, chevron). Enter moves
// on to the next field, as it does in the text inputs.
class ChoixPays : public QComboBox {
    Q_OBJECT
public:
    explicit ChoixPays(QWidget *parent = nullptr);
    void definir(const Decoration &decoration, QColor texte, QColor fondMenu, QColor texteMenu, QColor choixMenu,
                 QColor texteChoixMenu);
    std::function<void()> suivant;
    QSize sizeHint() const override { return {240, CadreSaisie::hauteur}; }
    QSize minimumSizeHint() const override { return {120, CadreSaisie::hauteur}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    Decoration look;
    QColor encreTexte;
};

// A labelled control: the label above, the control (an input box or the drop-down), and an
// optional help line under it.
class ChampEtiquete : public QWidget {
    Q_OBJECT
public:
    ChampEtiquete(QWidget *controle, QWidget *parent = nullptr);
    TexteSimple *libelle() const { return etiquette; }
    TexteSimple *aide() const { return ligneAide; }
    QWidget *controle() const { return centre; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largeur) const override;
    QSize sizeHint() const override { return {240, heightForWidth(240)}; }
    void disposer();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TexteSimple *etiquette;
    QWidget *centre;
    TexteSimple *ligneAide;
};

// The WhatsApp number and the country: side by side when the block is at least 430 px wide,
// the drop-down under the number otherwise.
class BlocTelPays : public QWidget {
    Q_OBJECT
public:
    BlocTelPays(ChampEtiquete *tel, ChampEtiquete *pays, QWidget *parent = nullptr);
    bool coteACote() const { return coteACotePour(width()); }
    static bool coteACotePour(int largeur) { return largeur >= largeurMinimaleCoteACote; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largeur) const override;
    QSize sizeHint() const override { return {440, heightForWidth(440)}; }
    void disposer();

    static constexpr int largeurMinimaleCoteACote = 430;
    static constexpr int ecart = 12;
    static constexpr int ecartEmpile = 16;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ChampEtiquete *tel;
    ChampEtiquete *pays;
};

} // namespace korva::compte
