/*
 * Pins the light and dark palettes to exact ARGB values and to the relations between their
 * colours. A table pairs a pointer to a Palette field with its two expected values, so one loop
 * reads both palettes through the same row. The other tests cover how palettes compare, which one
 * a boolean selects, and the colours computed from a palette.
 */
#include <gtest/gtest.h>

#include "apparence/palette.h"

namespace {

using korva::Palette;

struct Role {
    const char *nom;
    // Applied below as `palette.*champ`, so a row reads the same field in both palettes; a colour
    // without a row here is not compared by the loop.
    QRgb Palette::*champ;
    QRgb claire;
    QRgb sombre;
};

const Role roles[] = {
    {"fond", &Palette::fond, 0xFFF5F7FB, 0xFF081226},
    {"carte", &Palette::carte, 0xFFFFFFFF, 0xFF0F1D3A},
    {"surfaceDouce", &Palette::surfaceDouce, 0xFFF8FAFD, 0xFF132445},
    {"bordure", &Palette::bordure, 0xFFD6DFEC, 0xFF1F3358},
    {"champ", &Palette::champ, 0xFFFFFFFF, 0xFF0B1630},
    {"texte", &Palette::texte, 0xFF0F1E3A, 0xFFEEF3FC},
    {"texteSecondaire", &Palette::texteSecondaire, 0xFF4A5875, 0xFFB4C2DA},
    {"texteDiscret", &Palette::texteDiscret, 0xFF687489, 0xFF7F8EAA},
    {"accentTexte", &Palette::accentTexte, 0xFFB85A00, 0xFFFFB35C},
    {"primaire", &Palette::primaire, 0xFF0D2A5C, 0xFFF28C18},
    {"surPrimaire", &Palette::surPrimaire, 0xFFFFFFFF, 0xFF0D2A5C},
    {"accent", &Palette::accent, 0xFFF28C18, 0xFFF28C18},
    {"erreur", &Palette::erreur, 0xFFBE123C, 0xFFFB7185},
    {"fondErreur", &Palette::fondErreur, 0x14E11D48, 0x26E11D48},
    {"succes", &Palette::succes, 0xFF15803D, 0xFF4ADE80},
};

TEST(Palette, LesQuinzeCouleursDesDeuxPalettes)
{
    for (const Role &r : roles) {
        EXPECT_EQ(korva::paletteClaire.*r.champ, r.claire) << r.nom;
        EXPECT_EQ(korva::paletteSombre.*r.champ, r.sombre) << r.nom;
    }
    EXPECT_TRUE(korva::paletteClaire.clair);
    EXPECT_FALSE(korva::paletteSombre.clair);
}

TEST(Palette, CompareesParIdentite)
{
    EXPECT_TRUE(korva::paletteClaire == korva::paletteClaire);
    EXPECT_FALSE(korva::paletteClaire == korva::paletteSombre);
    // Addresses are compared: paletteDe must hand out the shared object itself, not an equal copy.
    EXPECT_EQ(&korva::paletteDe(true), &korva::paletteClaire);
    EXPECT_EQ(&korva::paletteDe(false), &korva::paletteSombre);
}

TEST(Palette, CouleursChoisiesParClair)
{
    EXPECT_EQ(korva::accentVif(korva::paletteClaire).rgba(), 0xFFE07B0Cu);
    EXPECT_EQ(korva::accentVif(korva::paletteSombre).rgba(), 0xFFF28C18u);
    const QColor ombreClaire = korva::ombre(korva::paletteClaire), ombreSombre = korva::ombre(korva::paletteSombre);
    // rgb() reports the colour as opaque, so the tint is checked here and the opacity on its own
    // below.
    EXPECT_EQ(ombreClaire.rgb(), 0xFF0B1220u);
    EXPECT_EQ(ombreSombre.rgb(), 0xFF0B1220u);
    // Half of one 8-bit step, about 0.002, absorbs the rounding of a stored alpha.
    EXPECT_NEAR(ombreClaire.alphaF(), 0.07, 0.5 / 255);
    EXPECT_NEAR(ombreSombre.alphaF(), 0.35, 0.5 / 255);
}

TEST(Palette, Invariants)
{
    EXPECT_EQ(korva::paletteClaire.accent, korva::paletteSombre.accent);
    // Changing 0xFFF28C18 or 0xFF0D2A5C in one theme means changing its partner in the other.
    EXPECT_EQ(korva::paletteSombre.primaire, korva::paletteClaire.accent);
    EXPECT_EQ(korva::paletteSombre.surPrimaire, korva::paletteClaire.primaire);
    // The error background is translucent in both, so the card shows through.
    EXPECT_LT(qAlpha(korva::paletteClaire.fondErreur), 255);
    EXPECT_LT(qAlpha(korva::paletteSombre.fondErreur), 255);
}

} // namespace
