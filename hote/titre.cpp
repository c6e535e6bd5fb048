#include "hote/titre.h"

#include "hote/titre_natif.h"

#include <QWidget>

#include <cmath>

namespace hote {

namespace {

double lineaire(int canal)
{
    const double c = canal / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double luminanceRelative(QRgb couleur)
{
    return 0.2126 * lineaire(qRed(couleur)) + 0.7152 * lineaire(qGreen(couleur)) + 0.0722 * lineaire(qBlue(couleur));
}

// The same bound the program uses for the system bars' icons.
bool titreClair(QRgb couleur) { return luminanceRelative(couleur) > 0.45; }

void colorerTitre(QWidget *fenetre, QRgb couleur)
{
    if (fenetre)
        colorerTitreNatif(fenetre->window(), couleur, titreClair(couleur));
}

} // namespace hote
