#pragma once

#include <QLocale>
#include <QStringList>

namespace hote {

// The toolkit's own texts (its menus, the print and file dialogs) and the engine's Qt side in the
// desktop's language, from the system's Qt translations (the component tells the engine's
// renderer the language itself). Installed on the running application; gives the files found.
QStringList chargerTraductions(const QLocale &langue = QLocale::system());

} // namespace hote
