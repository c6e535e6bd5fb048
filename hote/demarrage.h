#pragma once

#include "hote/composant.h"
#include "hote/vue_web.h"
#include "plateforme/horloge.h"

#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace hote {

class ChargementPage;
struct SocleHote;

// From "demarrer" to the web view: the component loads once the window's first frame is out, the
// view is made in a turn of its own, and meanwhile the window holds its first picture.
class Demarrage {
public:
    // `suivi` hears the view's reports.
    Demarrage(SocleHote &socle, SuiviVue &suivi, ChargementPage &chargement);
    Demarrage(const Demarrage &) = delete;
    Demarrage &operator=(const Demarrage &) = delete;

    // The view was just made and laid in the window.
    std::function<void()> surVueNee;

    void demarrer(const QVariant &argument);
    // The window's first frame is out.
    void premiereImage();
    void arreter();

private:
    void lancerAuTourSuivant();
    void composantCharge(FabriqueVue fabrique);
    void retenirImage();
    void libererImage();
    void lancerVue();

    SocleHote &socle;
    SuiviVue &suivi;
    ChargementPage &chargement;
    // "demarrer" waits for the window's first frame: the engine's start-up blocks the GUI thread.
    std::optional<ParametresVue> demande;
    std::unique_ptr<plateforme::Minuterie> secoursPremiereImage;
    bool composantAbsent = false;
    // The component loads on a worker thread once the first frame is out; a test's fabrique
    // needs none.
    std::unique_ptr<ChargementComposant> chargementComposant;
    std::optional<FabriqueVue> fabriqueChargee;
    bool vueAttendue = false;
    // From the first frame until the engine has started the window keeps its first picture: the
    // engine's start cannot be split, and a still picture reads as the window appearing where a
    // stall in the opening's moves reads as a freeze.
    bool imageRetenue = false;
    std::unique_ptr<plateforme::Minuterie> finRetenue;
};

} // namespace hote
