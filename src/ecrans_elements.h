#pragma once

#include "apparence/bouton.h"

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

// The main action: a filled rounded button, icon then label, as wide as its content. Its
// accessible name is its label.
class BoutonPrincipal : public BoutonPeint {
    Q_OBJECT
public:
    explicit BoutonPrincipal(QWidget *parent = nullptr);

    void definir(const QString &icone, const QString &libelle, QColor fond, QColor encre);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int hauteur = 48;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString glyphe;
    QColor couleurFond;
    QColor couleurEncre;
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
