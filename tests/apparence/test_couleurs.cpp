// The colour helpers each mean one thing: setting an opacity is not scaling it.

#include "apparence/couleurs.h"
#include "apparence/palette.h"

#include <gtest/gtest.h>

namespace {

using namespace korva;

constexpr qreal unSur255 = 1.0 / 255;

TEST(Couleurs, AvecOpaciteRemplaceLOpaciteEcrite)
{
    struct Cas {
        QRgb ecrite;
        qreal opacite;
        qreal attendue;
    };
    // The written alpha plays no part: 0x14 (8 %) set to 1.0 comes out opaque. Values outside 0 to
    // 1 are clamped, 1.5 to 1 and -1 to 0.
    for (const Cas c : {Cas{0xFFE11D48, 0.25, 0.25}, Cas{0x14E11D48, 1.0, 1.0}, Cas{0x80E11D48, 0.0, 0.0},
                        Cas{0x14E11D48, 0.5, 0.5}, Cas{0xFF0D2A5C, 1.5, 1.0}, Cas{0xFF0D2A5C, -1, 0.0}}) {
        const QColor resultat = avecOpacite(c.ecrite, c.opacite);
        EXPECT_NEAR(resultat.alphaF(), c.attendue, unSur255) << std::hex << c.ecrite << " at " << c.opacite;
        // rgb() forces the alpha to opaque on both sides, so only red, green and blue are
        // compared, even at opacity 0.
        EXPECT_EQ(resultat.rgb(), QColor::fromRgba(c.ecrite).rgb()) << "the hue stays";
    }
}

TEST(Couleurs, AttenueeMultiplieLOpaciteEcrite)
{
    struct Cas {
        QRgb ecrite;
        qreal facteur;
        qreal attendue;
    };
    // The error box's rose is written at 0x14 (8 %): at full strength it stays 8 %, at half 4 %.
    for (const Cas c : {Cas{0xFFE11D48, 0.25, 0.25}, Cas{0x14E11D48, 1.0, 0x14 / 255.0},
                        Cas{0x14E11D48, 0.5, 0x14 / 510.0}, Cas{0x80E11D48, 0.5, 0x80 / 510.0},
                        Cas{0x80E11D48, 0.0, 0.0}, Cas{0x80E11D48, 2.0, 0x80 / 255.0}}) {
        // The factor is clamped before it multiplies: 0x80 by 2.0 stays 0x80/255, about 0.5, where
        // a clamped product would reach 1.
        const QColor resultat = attenuee(c.ecrite, c.facteur);
        EXPECT_NEAR(resultat.alphaF(), c.attendue, unSur255) << std::hex << c.ecrite << " by " << c.facteur;
        EXPECT_EQ(resultat.rgb(), QColor::fromRgba(c.ecrite).rgb()) << "the hue stays";
    }
}

TEST(Couleurs, CouleurGardeLOpaciteEcrite)
{
    EXPECT_EQ(couleur(paletteClaire.fondErreur).alpha(), 0x14);
    EXPECT_EQ(couleur(paletteSombre.texte), QColor(0xEE, 0xF3, 0xFC));
}

TEST(Couleurs, Melange)
{
    EXPECT_EQ(melange(0xFF000000, 0xFFFFFFFF, 0), QColor(0, 0, 0));
    EXPECT_EQ(melange(0xFF000000, 0xFFFFFFFF, 1), QColor(255, 255, 255));
    // Halves round up: red runs from 8 to 245, so its middle is 126.5 and becomes 127 (0x7F).
    EXPECT_EQ(melange(0xFF081226, 0xFFF5F7FB, 0.5), QColor(0x7F, 0x85, 0x91));
}

TEST(Couleurs, PourFeuilleDeStyle)
{
    EXPECT_EQ(pourFeuilleDeStyle(0xFF0F1E3A), QStringLiteral("#0f1e3a"));
    // Only an opaque colour takes the short # form; otherwise the alpha is written from 0 to 255,
    // here 0x28 = 40.
    EXPECT_EQ(pourFeuilleDeStyle(0x28FFFFFF), QStringLiteral("rgba(255,255,255,40)"));
    EXPECT_EQ(pourFeuilleDeStyle(0x00000000), QStringLiteral("rgba(0,0,0,0)"));
}

TEST(Couleurs, UneSeuleRegleDeClarte)
{
    EXPECT_NEAR(luminanceRelative(0xFFFFFFFF), 1.0, 1e-9);
    EXPECT_NEAR(luminanceRelative(0xFF000000), 0.0, 1e-9);
    // The channel is made linear first: 0x80 is 0.502 as written but only 0.216 in luminance.
    EXPECT_NEAR(luminanceRelative(0xFF808080), 0.2158605, 1e-6);
    // Exactly 0.45 still takes light ink.
    EXPECT_FALSE(luminanceClaire(0.45));
    EXPECT_TRUE(luminanceClaire(0.4500001));
    EXPECT_TRUE(fondClair(paletteClaire.fond));
    EXPECT_FALSE(fondClair(paletteSombre.fond));
    EXPECT_TRUE(fondClair(0xFFFFFFFF));
    EXPECT_FALSE(fondClair(0xFF13244A));
}

} // namespace
