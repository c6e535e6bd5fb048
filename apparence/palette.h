#pragma once

#include <QColor>
#include <QRgb>

namespace korva {

// One of exactly two constant palettes; screens hold a reference and compare by identity.
struct Palette {
    bool clair;
    QRgb fond;
    QRgb carte;
    QRgb surfaceDouce;
    QRgb bordure;
    QRgb champ;
    QRgb texte;
    QRgb texteSecondaire;
    QRgb texteDiscret;
    QRgb accentTexte;
    QRgb primaire;
    QRgb surPrimaire;
    QRgb accent;
    QRgb erreur;
    QRgb fondErreur;
    QRgb succes;

    // A constructor rather than aggregate initialisation: a deleted copy makes the type a
    // non-aggregate, and copies are what identity comparison must rule out.
    constexpr Palette(bool clair_, QRgb fond_, QRgb carte_, QRgb surfaceDouce_, QRgb bordure_, QRgb champ_,
                      QRgb texte_, QRgb texteSecondaire_, QRgb texteDiscret_, QRgb accentTexte_, QRgb primaire_,
                      QRgb surPrimaire_, QRgb accent_, QRgb erreur_, QRgb fondErreur_, QRgb succes_)
        : clair(clair_), fond(fond_), carte(carte_), surfaceDouce(surfaceDouce_), bordure(bordure_), champ(champ_),
          texte(texte_), texteSecondaire(texteSecondaire_), texteDiscret(texteDiscret_), accentTexte(accentTexte_),
          primaire(primaire_), surPrimaire(surPrimaire_), accent(accent_), erreur(erreur_), fondErreur(fondErreur_),
          succes(succes_)
    {
    }
    Palette(const Palette &) = delete;
    Palette &operator=(const Palette &) = delete;

    // Two palettes are the same only if they are the same constant.
    friend constexpr bool operator==(const Palette &a, const Palette &b) { return &a == &b; }
};

inline constexpr Palette paletteClaire{true,       0xFFF5F7FB, 0xFFFFFFFF, 0xFFF8FAFD, 0xFFD6DFEC, 0xFFFFFFFF,
                                       0xFF0F1E3A, 0xFF4A5875, 0xFF687489, 0xFFB85A00, 0xFF0D2A5C, 0xFFFFFFFF,
                                       0xFFF28C18, 0xFFBE123C, 0x14E11D48, 0xFF15803D};
inline constexpr Palette paletteSombre{false,      0xFF081226, 0xFF0F1D3A, 0xFF132445, 0xFF1F3358, 0xFF0B1630,
                                       0xFFEEF3FC, 0xFFB4C2DA, 0xFF7F8EAA, 0xFFFFB35C, 0xFFF28C18, 0xFF0D2A5C,
                                       0xFFF28C18, 0xFFFB7185, 0x26E11D48, 0xFF4ADE80};

inline const Palette &paletteDe(bool clair) { return clair ? paletteClaire : paletteSombre; }

// Fixed pairs chosen by the palette's flag rather than stored in it.
inline QColor accentVif(const Palette &p) { return QColor::fromRgba(p.clair ? 0xFFE07B0C : 0xFFF28C18); }
inline constexpr QRgb noirOmbre = 0xFF0B1220;
inline QColor ombre(const Palette &p)
{
    QColor c = QColor::fromRgba(noirOmbre);
    c.setAlphaF(p.clair ? 0.07f : 0.35f);
    return c;
}

// A page's own dialogs (its alert, confirm, prompt): neutral greys, light or dark with the theme,
// never the navy and orange of the program's screens, so that a page's card is never taken for
// one of ours.
struct CouleursPage {
    QRgb fond;
    QRgb bandeau; // the strip naming the page
    QRgb bordure;
    QRgb texte;
    QRgb texteSecondaire;
    QRgb champ;
    QRgb principal; // the answer button
    QRgb surPrincipal;
};
inline constexpr CouleursPage couleursPageClaire{0xFFE8E8E8, 0xFFD3D3D3, 0xFF9E9E9E, 0xFF1C1C1C,
                                                 0xFF4D4D4D, 0xFFFFFFFF, 0xFF3B3B3B, 0xFFFFFFFF};
inline constexpr CouleursPage couleursPageSombre{0xFF2A2A2A, 0xFF3A3A3A, 0xFF5E5E5E, 0xFFEDEDED,
                                                 0xFFB8B8B8, 0xFF1E1E1E, 0xFFE4E4E4, 0xFF1C1C1C};
inline const CouleursPage &couleursPage(const Palette &p) { return p.clair ? couleursPageClaire : couleursPageSombre; }

// The veil laid over the window under a page's card, and the card's shadow over it: over the
// veil the account card's own 7 % would not show, so a deeper one of the same colour.
inline QColor voilePage(const Palette &p)
{
    QColor c = QColor::fromRgba(noirOmbre);
    c.setAlphaF(p.clair ? 0.42f : 0.6f);
    return c;
}
inline QColor ombrePage(const Palette &p)
{
    QColor c = QColor::fromRgba(noirOmbre);
    c.setAlphaF(p.clair ? 0.22f : 0.5f);
    return c;
}

// Colours that do not follow the theme.
inline constexpr QRgb orangeMarque = 0xFFF28C18;
inline constexpr QRgb orangeClair = 0xFFFFB35C;
inline constexpr QRgb marine = 0xFF0D2A5C;
inline constexpr QRgb bleuNuit = 0xFF081226;

// A dark card floating over the page (the downloads panel), read the same over a light or a dark
// page, whatever the theme.
struct CouleursFlottantes {
    QRgb fond;
    QRgb bordure;
    QRgb texte;
    QRgb bouton;
    QRgb boutonSurvol;
    QRgb focus;
};
// Navy with the light theme's ink and background swapped, white veils, the brand's orange focus.
inline constexpr CouleursFlottantes couleursFlottantes{paletteClaire.texte, 0x28FFFFFF, paletteClaire.fond,
                                                       0x1EFFFFFF,          0x32FFFFFF, orangeMarque};

// The title bar the program draws where the compositor draws none: the window's background
// until the program names its colour, ink chosen by the bar's brightness, a red close button.
struct CouleursBarreTitre {
    QRgb fond;
    QRgb encreClaire; // on a dark bar
    QRgb encreSombre; // on a light bar
    QRgb fermerSurvol;
    QRgb encreFermerSurvol;
};
inline constexpr CouleursBarreTitre couleursBarreTitre{paletteSombre.fond, paletteClaire.fond, 0xFF111A2B, 0xFFC42B1C,
                                                       0xFFFFFFFF};

} // namespace korva
