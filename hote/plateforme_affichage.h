#pragma once

#include <QString>

namespace hote {

// Which of the session's displays the program opens, decided before the toolkit starts: native
// Wayland when the session offers it, X11 otherwise. The toolkit would abort without a word
// when it can open neither.
struct ChoixAffichage {
    QString plateformes; // for QT_QPA_PLATFORM, best first; empty when nothing can be opened
    bool impose = false; // the user or a test named the platform: left as it is
};

ChoixAffichage choisirAffichage(int argc, char **argv);

// Sets QT_QPA_PLATFORM from the choice. False, with the user told on standard error, when no
// display can be opened: the program then ends with status 1.
bool preparerAffichage(int argc, char **argv);

// Whether the compositor draws title bars itself (Wayland's xdg-decoration offered). Always true
// outside Wayland, where the window manager or the system does.
bool titresDessinesParLeSysteme();

} // namespace hote
