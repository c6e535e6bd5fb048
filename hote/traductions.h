#pragma once

#include <QLocale>
#include <QStringList>

namespace hote {

// The toolkit's own texts (its menus, the print and file dialogs) and the engine's, in the
// desktop's language, from the system's Qt translations. Installed on the running application;
// gives the files it found.
QStringList chargerTraductions(const QLocale &langue = QLocale::system());

// The engine's built-in texts (its error pages, its form messages) in the desktop's language too:
// set before the engine starts, and left alone when the user set one.
void langueDuMoteur(const QLocale &langue = QLocale::system());

} // namespace hote
