#pragma once

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <optional>

namespace korva {

// An animation clock ticked by Qt's animation timer, like every running animation of the
// program: it costs nothing while stopped. `valeur` runs from 0 to 1 over one loop.
class HorlogeAnimation : public QAbstractAnimation {
    Q_OBJECT
public:
    HorlogeAnimation(int dureeMs, bool repeter, std::function<void()> surTic, QObject *parent = nullptr);

    int duration() const override { return duree; }
    qreal valeur() const;

protected:
    void updateCurrentTime(int) override;

private:
    int duree;
    std::function<void()> tic;
};

// Centred, word-wrapped plain text with an exact line height (a multiple of the font size, or
// the face's own when none). A QLabel underneath so assistive technologies read it as text.
class TexteCentre : public QLabel {
    Q_OBJECT
public:
    explicit TexteCentre(QWidget *parent = nullptr);

    void definir(const QString &texte, const QFont &police, qreal taillePx, QColor couleur,
                 std::optional<qreal> hauteurLigne = std::nullopt);
    qreal hauteurPour(int largeur) const;
    QColor couleur() const { return encre; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largeur) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void mettreEnPage(int largeur) const;

    QFont police;
    qreal taille = 14;
    QColor encre;
    std::optional<qreal> interligne;
    mutable QTextLayout miseEnPage;
    mutable int largeurMiseEnPage = -1;
    mutable qreal hauteurMiseEnPage = 0;
};

// The main action: a filled rounded button, icon then label, as wide as its content. Its
// accessible name is its label.
class BoutonPrincipal : public QAbstractButton {
    Q_OBJECT
public:
    explicit BoutonPrincipal(QWidget *parent = nullptr);

    void definir(const QString &icone, const QString &libelle, QColor fond, QColor encre);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int hauteur = 48;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString glyphe;
    QColor couleurFond;
    QColor couleurEncre;
    bool focusClavier = false;
};

// The waiting spinner: an arc that lengthens and shortens while it turns. It runs only while
// shown, so a hidden notice costs nothing.
class Roue : public QWidget {
    Q_OBJECT
public:
    Roue(qreal diametre, qreal epaisseur, QWidget *parent = nullptr);
    ~Roue() override;

    void definirCouleur(QColor couleur);
    QColor couleur() const { return encre; }
    bool tourne() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal diametre;
    qreal epaisseur;
    QColor encre;
    std::unique_ptr<HorlogeAnimation> horloge;
};

} // namespace korva
