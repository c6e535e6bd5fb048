#pragma once

#include <QKeySequence>

#include <functional>
#include <vector>

class QShortcut;

namespace hote {

struct SocleHote;

// The page's keys: zoom in, zoom out, back to normal size (kept in the settings file), print and
// reload.
// They belong to the page: on the program's own screens, or under a dialog, they are off.
class RaccourcisPage {
public:
    RaccourcisPage(SocleHote &socle, std::function<void()> imprimer, std::function<void(bool sansCache)> recharger);
    RaccourcisPage(const RaccourcisPage &) = delete;
    RaccourcisPage &operator=(const RaccourcisPage &) = delete;

    void activer(bool actifs);
    // Gives a new view the zoom kept from last time.
    void zoomerVue();

private:
    void changerZoom(int pourcent);
    void ajouter(const QKeySequence &touches, std::function<void()> action);

    SocleHote &socle;
    int zoom;
    std::vector<QShortcut *> raccourcis; // children of the window
};

} // namespace hote
