#include "hote/couleur_titre.h"

#include "apparence/palette.h"
#include "hote/socle.h"
#include "hote/titre.h"

namespace hote {

namespace {

// The title bar's colour until the program sends its own: its background in that theme.
QRgb couleurDeTitre(bool clair) { return korva::paletteDe(clair).fond; }

} // namespace

CouleurTitre::CouleurTitre(SocleHote &socle) : socle(socle), couleur(couleurDeTitre(socle.themeClair())) {}

void CouleurTitre::poserAvantAffichage() { changer(couleurDeTitre(socle.themeClair())); }

void CouleurTitre::changer(QRgb nouvelle)
{
    couleur = nouvelle;
    colorerTitre(socle.fenetre.get(), couleur);
    socle.fenetre->colorerBarre(couleur);
}

void CouleurTitre::fenetreNativeRefaite() { colorerTitre(socle.fenetre.get(), couleur); }

} // namespace hote
