#pragma once

#include "hote/vue_web.h"
#include "plateforme/horloge.h"

#include <QString>

#include <functional>
#include <memory>

namespace hote {

struct SocleHote;

// The loads of the page and the one outcome each owes the program: the "etat" events "pret" and
// "horsLigne", a bound on a load that reports nothing, and the page brought back after a renderer's
// death, more slowly at each death in a row.
class ChargementPage {
public:
    explicit ChargementPage(SocleHote &socle);
    ChargementPage(const ChargementPage &) = delete;
    ChargementPage &operator=(const ChargementPage &) = delete;

    // Whether a page's dialog waits for its user: the load's bound then waits too.
    std::function<bool()> dialogueEnAttente;

    // Tells the program an "etat" event.
    void signaler(const QString &evenement);
    // A load the program asked for ("demarrer", "recharger") or the host's own fresh page.
    void commencerDu();
    // Starts the load's bound over, or holds it while a dialog waits.
    void surveiller();
    void recharger();
    // A script got no answer in time: the page's thread is stuck.
    void pageBloquee();
    // A page that asks its user something is alive, whatever its last load said.
    void pageVivante() { pageSuspecte = false; }

    bool enCours() const { return chargementEnCours; }
    // A load the program waits on the outcome of.
    bool issueAttendue() const { return chargementEnCours && issueDue; }
    bool renduMort() const { return mort; }
    void arreter();

    // As the component reports them.
    void commence();
    void termine(IssueChargement issue);
    void renduInterrompu();

private:
    void commencer();
    void terminer(const QString &evenement);
    void muet();
    void rechargerMaintenant();

    SocleHote &socle;
    bool chargementEnCours = false;
    // The load under way was asked for by the program ("demarrer", "recharger") or is the host's
    // own fresh page: it ends in exactly one "pret" or "horsLigne", whatever happens.
    bool issueDue = false;
    // The last load ran past its bound: its page may be stuck in a script, which only a fresh
    // page gets out of.
    bool pageSuspecte = false;
    // The page's renderer died and no document took its place yet.
    bool mort = false;
    // The load under way is the host's own, after a renderer's death.
    bool relanceApresMort = false;
    int rendusMortsDeSuite = 0;
    qint64 instantDerniereMort = 0;
    std::unique_ptr<plateforme::Minuterie> relanceDifferee;
    std::unique_ptr<plateforme::Minuterie> stabilite;
    std::unique_ptr<plateforme::Minuterie> surveillance;
};

} // namespace hote
