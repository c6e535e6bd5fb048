#include "hote/presence.h"

#include "hote/fenetre.h"
#include "hote/mesure.h"

namespace hote {

PresenceVue::PresenceVue(plateforme::Horloge &horloge, FenetreHote &fenetre, qint64 delaiReposUs)
    : horloge(horloge), fenetre(fenetre), delaiReposUs(delaiReposUs)
{
}

void PresenceVue::poserVue(QWidget *nouvelle)
{
    vue = nouvelle;
    fenetre.poserVue(vue);
    if (affiche && vue)
        vue->setFocus(Qt::OtherFocusReason);
    programmerRepos();
}

void PresenceVue::chargement(bool enCours)
{
    chargementEnCours = enCours;
    if (enCours)
        reveiller();
    else
        programmerRepos();
}

void PresenceVue::afficherSite(bool visible)
{
    affiche = visible;
    if (visible)
        reveiller();
    fenetre.montrerVue(visible);
    if (!visible)
        programmerRepos();
}

void PresenceVue::redimensionnee()
{
    // The page must see the window's real size: a resting view wakes to take it.
    if (!repose)
        return;
    reveiller();
    programmerRepos();
}

void PresenceVue::reveiller()
{
    repos.reset();
    if (vue && repose) {
        repose = false;
        vue->setVisible(true);
    }
}

void PresenceVue::programmerRepos()
{
    if (!vue || affiche || chargementEnCours)
        return;
    repos = horloge.unique(delaiReposUs, [this] { reposer(); });
}

void PresenceVue::reposer()
{
    if (!vue || affiche || chargementEnCours || repose)
        return;
    // A view hidden before it was ever shown at the window's size would keep a 640×480 page.
    if (!vue->isVisible() || vue->size() != fenetre.zoneContenu().size()) {
        programmerRepos();
        return;
    }
    repose = true;
    vue->setVisible(false);
    noterMesure("vue-repos");
}

} // namespace hote
