#pragma once

#include "plateforme/horloge.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace hote {

class FenetreHote;

// Out of sight is not hidden. Covered by the program's screens, the web view stays visible (live:
// the page keeps its real viewport, its timers and its animation frames) while a page loads and
// for a while after; then it rests (hidden: an animated page costs nothing) until a load, a resize
// or the site being shown wakes it.
class PresenceVue {
public:
    PresenceVue(plateforme::Horloge &horloge, FenetreHote &fenetre, qint64 delaiReposUs);

    void poserVue(QWidget *vue);
    void chargement(bool enCours);
    void afficherSite(bool visible);
    void redimensionnee();

    bool siteAffiche() const { return affiche; }
    bool auRepos() const { return repose; }

private:
    void reveiller();
    void programmerRepos();
    void reposer();

    plateforme::Horloge &horloge;
    FenetreHote &fenetre;
    qint64 delaiReposUs;
    QPointer<QWidget> vue;
    bool affiche = false;
    bool chargementEnCours = false;
    bool repose = false;
    std::unique_ptr<plateforme::Minuterie> repos;
};

} // namespace hote
