// The missing-component notice on Windows: the web view runtime, from Microsoft's site.
#include "src/composant_absent.h"

#include <gtest/gtest.h>

using namespace korva;

// Here the button's method takes an argument, the installation address, which must be the one
// `adresseInstallationComposant()` returns.
TEST(TextesComposant, WindowsNommeWebView2)
{
    const NoticeComposant notice = noticeComposant();
    EXPECT_EQ(notice.titre, QStringLiteral("Un composant de Windows manque"));
    EXPECT_EQ(notice.explication,
              QStringLiteral("KorvaLune utilise « Microsoft Edge WebView2 », déjà présent sur Windows 11. Installez-le "
                             "une fois (gratuit, site de Microsoft), puis rouvrez KorvaLune."));
    EXPECT_EQ(notice.libelleBouton, QStringLiteral("Installer WebView2"));
    EXPECT_EQ(notice.methode, QStringLiteral("ouvrirDehors"));
    EXPECT_EQ(notice.argument, adresseInstallationComposant());
    // The same result that yields a note on Linux yields none here, since no command is offered.
    EXPECT_EQ(noteApresReparation(QStringLiteral("commande")), std::nullopt);
}
