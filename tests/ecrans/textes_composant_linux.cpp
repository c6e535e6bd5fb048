// The missing-component notice on Linux: the component really missing, and the way to get it back.
#include "src/composant_absent.h"

#include <gtest/gtest.h>

using namespace korva;

// The texts are compared whole, so any change of wording, typography or invisible characters must
// be made here too.
TEST(TextesComposant, LinuxNommeLeComposantEtLePaquet)
{
    const NoticeComposant notice = noticeComposant();
    EXPECT_EQ(notice.titre, QStringLiteral("Le composant web de KorvaLune manque"));
    EXPECT_EQ(notice.explication,
              QStringLiteral("KorvaLune affiche votre boutique avec son composant web (le module korvaweb et Qt "
                             "WebEngine), qui est absent ou incomplet sur cet ordinateur. Réinstallez le paquet "
                             "«\u00A0korvalune\u00A0», puis rouvrez KorvaLune."));
    EXPECT_EQ(notice.libelleBouton, QStringLiteral("Réinstaller KorvaLune…"));
    EXPECT_EQ(notice.methode, QStringLiteral("reparerComposant"));
    // The notice must not borrow words from the Windows one, and it uses the typographic
    // apostrophe and ellipsis instead of the plain ones.
    for (const QString &texte : {notice.titre, notice.explication, notice.libelleBouton})
        for (const char *ailleurs : {"Windows", "WebView2", "Microsoft", "'", "..."})
            EXPECT_FALSE(texte.contains(QLatin1String(ailleurs))) << ailleurs;
    // Only the "commande" outcome yields a note here. U+2060 is an invisible joiner that prevents
    // a line break inside the option.
    EXPECT_EQ(noteApresReparation(QStringLiteral("commande")),
              QStringLiteral("Aucune logithèque ne répond : la commande «\u00A0sudo apt install --\u2060reinstall korvalune\u00A0» "
                             "est copiée. Collez-la dans un terminal, puis rouvrez KorvaLune."));
    EXPECT_EQ(noteApresReparation(QStringLiteral("logitheque")), std::nullopt);
    // An invalid variant, meaning no result, gives no note.
    EXPECT_EQ(noteApresReparation(QVariant()), std::nullopt);
}
