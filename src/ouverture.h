#pragma once

#include "apparence/palette.h"
#include "src/decorations.h"
#include "src/ecrans_elements.h"
#include "src/logo.h"

#include <QAbstractAnimation>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QVariantAnimation;

namespace korva {

// What the opening screen draws at one instant, from its timeline and its waiting loop. Each
// field is one painter's inputs, so a frame repaints only the parts whose inputs changed.
struct SceneOuverture {
    PeintrePoints points;
    PeintreLogo logo;
    Ondes ondes;
    qreal marque = 0;  // fade-and-rise of the word mark
    qreal slogan = 0;  // fade-and-rise of the tagline
    PeintreVentes ventes;
    qreal opaciteVentes = 0;
    qreal opaciteVersion = 0;

    static SceneOuverture pour(qreal t, std::optional<qreal> vague, const Palette &palette);
};

// The opening screen's state, kept across rebuilds: its two clocks and the status lines still
// on screen. The clocks tick with Qt's animation timer, so when both are stopped nothing runs.
class OuvertureState {
public:
    OuvertureState(bool sansIntro, bool enAttente, std::optional<QString> message, std::function<void()> surTic,
                   std::function<void()> surStatut);
    ~OuvertureState();
    OuvertureState(const OuvertureState &) = delete;
    OuvertureState &operator=(const OuvertureState &) = delete;

    // New inputs: starts or stops the waiting loop, cross-fades the status line if its identity
    // changed. The intro is never restarted.
    void recevoir(bool enAttente, std::optional<QString> message);

    qreal temps() const;
    qreal boucle() const;
    bool boucleEnCours() const;
    bool enAttente() const { return attente; }

    // The clocks themselves, for tests that set their current time rather than wait.
    QAbstractAnimation &horlogeTemps() { return *tempsIntro; }
    QAbstractAnimation &horlogeBoucle() { return *boucleAttente; }

    // curve(((t − debut) / (fin − debut)) clamped to [0, 1]); ease-in-out-cubic by default.
    static qreal entre(qreal t, qreal debut, qreal fin, std::function<qreal(qreal)> courbe = {});

    struct LigneStatut {
        QString texte;
        QVariantAnimation *fondu = nullptr; // none: fully shown, as on the first frame
        qreal opacite() const;
    };
    // Oldest first; the last one is the current line, the others are fading out.
    const std::vector<LigneStatut> &lignesStatut() const { return lignes; }

    static constexpr int dureeTemps = 3000;
    static constexpr int dureeBoucle = 1600;
    static constexpr int dureeFonduStatut = 380;

private:
    using Identite = std::variant<QString, bool>;
    static Identite identitePour(bool enAttente, const std::optional<QString> &message);
    static QString textePour(bool enAttente, const std::optional<QString> &message);
    void retirer(QVariantAnimation *fondu);

    void lancerFondu(LigneStatut &ligne, qreal de, qreal vers, int dureeMs, bool sortante);

    std::unique_ptr<HorlogeAnimation> tempsIntro;
    std::unique_ptr<HorlogeAnimation> boucleAttente;
    std::unique_ptr<QObject> proprietaireFondus;
    std::vector<LigneStatut> lignes;
    Identite identite;
    bool attente;
    std::function<void()> statutChange;
};

// The full-window opening screen: the 3 s intro, the waiting sway of the sales bars and a status
// line. Everything is painted by this one widget, so the rings, the overshooting bars and the
// rising texts are never clipped by a neighbour's box. It reacts to no input.
class Ouverture : public QWidget {
    Q_OBJECT
public:
    Ouverture(const Palette &palette, bool sansIntro, bool enAttente, std::optional<QString> message,
              QWidget *parent = nullptr);
    ~Ouverture() override;

    void reconstruire(const Palette &palette, bool enAttente, std::optional<QString> message);

    qreal temps() const { return etat->temps(); }
    qreal boucle() const { return etat->boucle(); }
    const OuvertureState &state() const { return *etat; }
    OuvertureState &state() { return *etat; }
    const SceneOuverture &scene() const { return courante; }
    const Palette &palette() const { return *couleurs; }

    static qreal entre(qreal t, qreal debut, qreal fin, std::function<qreal(qreal)> courbe = {})
    {
        return OuvertureState::entre(t, debut, fin, std::move(courbe));
    }

    // Where each part of the column sits in the present size.
    struct Disposition {
        QRectF logo, marque, slogan, ventes, statut, version;
        qreal hauteurColonne = 0;
        QSize taille; // the size it was computed for
    };
    const Disposition &disposition() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rafraichir();
    void disposer() const;
    void invaliderCaches();
    void peindreLogo(QPainter &peintre, qreal dpr);
    QRect zoneStatut() const;
    QRect zoneLogo() const;
    QRect zoneVentes(const SceneOuverture &scene) const;
    QRect zoneOndes(const SceneOuverture &scene) const;

    const Palette *couleurs;
    std::unique_ptr<OuvertureState> etat;
    SceneOuverture courante;
    // Kept up to date with the size, also while hidden (a hidden widget gets its resize late).
    mutable Disposition place;

    // Layers kept between frames: the finished dot grid, the logo at its last inputs and the
    // texts, which only move and fade.
    QPixmap fondPoints;
    QPixmap imageLogo;
    std::optional<PeintreLogo> logoDansImage;
    QPixmap imageMarque, imageSlogan, imageVersion;
    QFont policeMarque, policeSlogan, policeStatut, policeVersion;
};

} // namespace korva
