/*
 * Colours the title bar of a widget's top-level window through the platform's code, ignoring null.
 */
#include "hote/titre.h"

#include "apparence/couleurs.h"
#include "hote/titre_natif.h"

#include <QWidget>

namespace hote {

void colorerTitre(QWidget *fenetre, QRgb couleur)
{
    if (fenetre)
        colorerTitreNatif(fenetre->window(), couleur, korva::fondClair(couleur));
}

} // namespace hote
