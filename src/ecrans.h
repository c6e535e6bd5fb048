#pragma once

#include "apparence/palette.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace korva {

class BoutonPrincipal;
class ColonneCadre;
class LogoKorvaLune;
class Pastille;
class Roue;
class TexteSimple;

// The shared layout of the notices: the finished logo with a badge, a title, an explanation,
// one action button (or a spinner in its place) and an optional note, in one centred column at
// most 420 wide that scrolls when the window is too short.
class Cadre : public QWidget {
    Q_OBJECT
public:
    struct Entrees {
        QString icone;
        QString iconeBouton;
        QString titre;
        QString explication;
        std::optional<QString> libelleBouton; // none: a spinner instead of the button
        std::function<void()> action;
        std::optional<QString> note;
    };

    Cadre(const Palette &palette, Entrees entrees, QWidget *parent = nullptr);
    ~Cadre() override;

    // New inputs: the widgets stay, their contents change, the scroll position is kept.
    void reconstruire(const Palette &palette, Entrees entrees);

    const Palette &palette() const { return *couleurs; }
    const Entrees &entrees() const { return courantes; }

    static constexpr int largeurMaximale = 420;
    static constexpr int margeCote = 24;
    static constexpr int margeHaut = 32;
    static constexpr int tailleLogo = 76;
    static constexpr int taillePastille = 34;
    static constexpr int debordPastille = 10;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *objet, QEvent *event) override;

private:
    void appliquer();
    void disposer();

    const Palette *couleurs;
    const Palette *couleursBarre = nullptr;
    Entrees courantes;
    QScrollArea *defilement;
    ColonneCadre *colonne;
};

// Shown while the page cannot be loaded: offline, abandoned as too slow, or reloading.
class EcranHorsLigne : public QWidget {
    Q_OBJECT
public:
    // `relanceManuelle`: no automatic retry is under way, only the user's own brings the page back.
    EcranHorsLigne(bool rechargementEnCours, bool pageLente, bool relanceManuelle, std::function<void()> reessayer,
                   const Palette &palette, QWidget *parent = nullptr);
    void reconstruire(bool rechargementEnCours, bool pageLente, bool relanceManuelle, std::function<void()> reessayer,
                      const Palette &palette);

    Cadre *cadre() const { return contenu; }
    static Cadre::Entrees entrees(bool rechargementEnCours, bool pageLente, bool relanceManuelle,
                                  std::function<void()> reessayer);

private:
    Cadre *contenu;
};

// Shown when the host cannot find the web view component; stays for the rest of the run.
class EcranComposantAbsent : public QWidget {
    Q_OBJECT
public:
    EcranComposantAbsent(std::function<void()> installer, const Palette &palette, QWidget *parent = nullptr);
    // `note`: what the host did for the component, when it is worth saying.
    void reconstruire(std::function<void()> installer, const Palette &palette,
                      std::optional<QString> note = std::nullopt);

    Cadre *cadre() const { return contenu; }
    static Cadre::Entrees entrees(std::function<void()> installer, std::optional<QString> note = std::nullopt);

private:
    Cadre *contenu;
};

} // namespace korva
