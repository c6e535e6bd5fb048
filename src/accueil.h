#pragma once

#include "apparence/palette.h"
#include "plateforme/canal.h"
#include "plateforme/horloge.h"
#include "plateforme/notificateur.h"
#include "plateforme/vie.h"
#include "src/site_windows.h"

#include <QCoroTask>
#include <QRgb>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korva {

// Which screen the home shows.
enum class Ecran { ouverture, composantAbsent, horsLigne, ouvertureBoutique, compte, boutique };

// The state of the home: owns the page model and the home's timers, decides the screen, keeps the
// theme in line between program, page and window, and carries an account submission through.
// Fields are public for reading; only this class and the layout (dernierRetour) write them.
class AccueilState {
public:
    // Start-up bounds and durations, in microseconds.
    static constexpr qint64 delaiIntro = plateforme::secondes(3);
    static constexpr qint64 delaiAttenteLongue = plateforme::secondes(9);
    static constexpr qint64 delaiAbandon = plateforme::secondes(25);
    static constexpr qint64 delaiRevision = plateforme::secondes(12);
    // The opening overlay's fade; the overlay is removed when it ends.
    static constexpr qint64 dureeFondu = plateforme::ms(380);
    static constexpr qint64 periodeRelance = plateforme::secondes(6);
    static constexpr qint64 dureeOuvertureBoutique = plateforme::secondes(20);
    // A ready page still loading counts as settled after this long.
    static constexpr qint64 bornePhaseConnue = plateforme::secondes(8);
    // How long a theme written into the page may be contradicted by the page's answers.
    static constexpr qint64 graceTheme = plateforme::secondes(4);

    // Creates the page model (which sends "demarrer"), listens to it and starts the four timers.
    explicit AccueilState(plateforme::Canal &canal);
    ~AccueilState();
    AccueilState(const AccueilState &) = delete;
    AccueilState &operator=(const AccueilState &) = delete;

    std::unique_ptr<SiteWindows> site;
    bool clair = true;
    bool accordFait = false;
    std::optional<bool> themePousse;
    std::optional<qint64> datePousse;
    bool introTerminee = false;
    bool fonduLance = false;
    bool ouvertureFinie = false;
    bool attenteLongue = false;
    bool boutiqueEnOuverture = false;
    std::unique_ptr<plateforme::Minuterie> minuterieOuverture;
    bool siteAffiche = false;
    std::optional<QRgb> couleurEnvoyee;
    std::optional<qint64> dernierRetour;
    std::optional<qint64> pretDepuis;
    std::vector<std::unique_ptr<plateforme::Minuterie>> minuteries;
    std::unique_ptr<plateforme::Minuterie> relanceAuto;

    // Asks the widget for a rebuild at its next frame. It must only schedule the rebuild: it is
    // called in the middle of an update step, whose later steps the rebuild has to show.
    std::function<void()> reconstruire;

    Ecran ecran() const;
    bool attenteReseau() const;
    bool phaseConnue() const;
    const Palette &palette() const { return paletteDe(clair); }
    plateforme::Horloge &horloge() const { return canal.horloge(); }
    // True from construction until dispose().
    bool monte() const { return vie.vivante(); }

    // The one update step every event goes through; `changement` sets fields of this object.
    void maj(std::function<void()> changement = {});
    // For the widget, once its first frame is drawn: the window sync, once.
    void apresPremiereImage();
    // One tick of the automatic retry after a network failure.
    void relancer();

    void accorderTheme();
    void poserThemeDansLaPage();
    void basculerTheme();
    void fenetreWindows();

    // Gives the message to show on failure, or nothing once the shop is being opened.
    QCoro::Task<std::optional<QString>> envoyerCompte(bool inscription, QVariantMap formulaire);

    // Cancels every timer, stops listening and disposes of the page model; the object may then be
    // deleted while a delayed step or a submission is still out.
    void dispose();

private:
    void changerEtReconstruire(const std::function<void()> &changement);
    qint64 maintenant() const { return canal.horloge().maintenant(); }
    // Runs `action` on the home only while it is mounted.
    std::function<void()> gardee(std::function<void()> action);

    plateforme::Canal &canal;
    plateforme::Notificateur::Jeton ecouteur = 0;
    bool premiereImageVue = false;
    plateforme::Vie vie;
};

} // namespace korva
