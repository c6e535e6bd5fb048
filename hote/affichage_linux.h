#pragma once

// The desktops that run Wayland or X11: what each display system's file answers.

#include <QByteArray>

namespace hote {

// Whether a local socket answers, by its path (a leading '@' names an abstract one).
bool socketRepond(const QByteArray &chemin);

// affichage_wayland.cpp
bool waylandJoignable();
// Whether the compositor offers to draw title bars (xdg-decoration).
bool compositeurDecore();

// affichage_x11.cpp
bool x11Joignable();

} // namespace hote
