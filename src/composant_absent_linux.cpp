#include "src/composant_absent.h"

#include "contrat/canal_fenetre.h"

namespace korva {

// The web component is the program's own module, built on the system's Qt WebEngine: a
// reinstallation of the package brings both back.
NoticeComposant noticeComposant()
{
    return {QStringLiteral("Le composant web de KorvaLune manque"),
            QStringLiteral("KorvaLune affiche votre boutique avec son composant web (le module korvaweb et Qt WebEngine), "
                           "qui est absent ou incomplet sur cet ordinateur. Réinstallez le paquet «\u00A0korvalune\u00A0», puis "
                           "rouvrez KorvaLune."),
            QStringLiteral("Réinstaller KorvaLune…"), QString(contrat::methode::reparerComposant), QVariant()};
}

// The command shown whole on one line (a word joiner keeps its option together); the clipboard
// holds it as typed.
std::optional<QString> noteApresReparation(const QVariant &reponse)
{
    if (reponse == QString(contrat::reparation::commande))
        return QStringLiteral("Aucune logithèque ne répond : la commande «\u00A0sudo apt install --\u2060reinstall korvalune\u00A0» "
                              "est copiée. Collez-la dans un terminal, puis rouvrez KorvaLune.");
    return std::nullopt;
}

} // namespace korva
