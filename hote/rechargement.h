#pragma once

#include <QKeySequence>

#include <vector>

namespace hote {

// The keys that reload the shop page, as a browser's do: F5 and Ctrl+R, and Ctrl+Shift+R past
// the cache. They belong to the page: over the program's own screens they do nothing.
struct ToucheRechargement {
    QKeySequence touches;
    bool sansCache = false;
};
const std::vector<ToucheRechargement> &touchesRechargement();

} // namespace hote
