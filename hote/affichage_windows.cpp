// The display on Windows: the toolkit's own platform, always there; the system draws the title
// bars (their colour is titre_windows.cpp's).

#include "hote/affichage_natif.h"
#include "hote/plateforme_affichage.h"

namespace hote {

QStringList affichagesJoignables() { return {QStringLiteral("windows")}; }

bool titresDessinesParLeSysteme() { return true; }

} // namespace hote
