#pragma once

#include <QString>

namespace plateforme {
class Canal;
}

namespace hote {

// Whether an application of the desktop answers addresses of `schema` (a default or an added
// association in a mimeapps.list, or an installed application that declares it), as the XDG
// folders of the environment say.
bool schemaPrisEnCharge(const QString &schema);

// How the missing component was offered back to the user.
enum class Reparation {
    logitheque, // the desktop's software centre opened on the program
    commande,   // no software centre answers: the command that reinstalls it is on the clipboard
};

// Opens the software centre on the program's AppStream entry where one answers, or else copies
// the reinstalling command.
Reparation reparerComposant();

// The command a user types to get the program back whole.
QString commandeReinstallation();

// Answers the program's "reparerComposant" on `canal` with "logitheque" or "commande".
void brancherReparation(plateforme::Canal &canal);
void debrancherReparation(plateforme::Canal &canal);

} // namespace hote
