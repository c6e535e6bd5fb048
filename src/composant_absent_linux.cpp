#include "src/composant_absent.h"

namespace korva {

// The web component is the program's own module, built on the system's Qt WebEngine: a
// reinstallation of the package brings both back.
NoticeComposant noticeComposant()
{
    return {QStringLiteral("Le composant web de KorvaLune manque"),
            QStringLiteral("KorvaLune affiche votre boutique avec son composant web (le module korvaweb et Qt WebEngine), "
                           "qui est absent ou incomplet sur cet ordinateur. Réinstallez le paquet « korvalune », puis "
                           "rouvrez KorvaLune."),
            QStringLiteral("Réinstaller KorvaLune…"), QStringLiteral("reparerComposant"), QVariant()};
}

std::optional<QString> noteApresReparation(const QVariant &reponse)
{
    if (reponse == QStringLiteral("commande"))
        return QStringLiteral("Aucune logithèque ne répond : la commande « sudo apt install --reinstall korvalune » "
                              "est copiée. Collez-la dans un terminal, puis rouvrez KorvaLune.");
    return std::nullopt;
}

} // namespace korva
