#pragma once

// What each platform's file tells the display choice (affichage_linux.cpp for the desktops that
// run Wayland or X11, affichage_windows.cpp), picked by the build.

#include <QStringList>

namespace hote {

// The toolkit platforms this session can open, best first; empty when none can be.
QStringList affichagesJoignables();

} // namespace hote
