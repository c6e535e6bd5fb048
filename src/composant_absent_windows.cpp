/*
 * Supplies the Windows wording of the missing-component notice, whose button hands the download
 * address to the host method `ouvrirDehors`.
 */
#include "src/composant_absent.h"

#ifndef KORVA_ADRESSE_COMPOSANT
// Used just when the build defines no address of its own; a replacement must also be a string
// literal, since QStringLiteral wraps it below.
#define KORVA_ADRESSE_COMPOSANT "https://developer.microsoft.com/microsoft-edge/webview2/#download"
#endif

namespace korva {

QString adresseInstallationComposant() { return QStringLiteral(KORVA_ADRESSE_COMPOSANT); }

NoticeComposant noticeComposant()
{
    return {QStringLiteral("Un composant de Windows manque"),
            QStringLiteral("KorvaLune utilise « Microsoft Edge WebView2 », déjà présent sur Windows 11. Installez-le une "
                           "fois (gratuit, site de Microsoft), puis rouvrez KorvaLune."),
            QStringLiteral("Installer WebView2"), QStringLiteral("ouvrirDehors"), adresseInstallationComposant()};
}

std::optional<QString> noteApresReparation(const QVariant &) { return std::nullopt; }

} // namespace korva
