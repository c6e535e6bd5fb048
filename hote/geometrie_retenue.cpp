/*
 * Reads and writes the window geometry as one settings value; each change replaces the pending
 * one-second timer, and an unchanged geometry is not written again.
 */
#include "hote/geometrie_retenue.h"

#include "contrat/canal_fenetre.h"
#include "hote/socle.h"

namespace hote {

void GeometrieRetenue::restaurer() { socle.fenetre->restaurerGeometrie(socle.reglages.valeur(contrat::cle::fenetre)); }

void GeometrieRetenue::changee()
{
    if (socle.fenetre->isVisible() && !socle.fin)
        attente = socle.horloge.unique(1'000'000, [this] { retenir(); });
}

void GeometrieRetenue::retenirSiAttendue()
{
    if (attente)
        retenir();
}

void GeometrieRetenue::retenir()
{
    // An empty handle means nothing is pending, so retenirSiAttendue() will not write again.
    attente.reset();
    const QJsonObject valeur = socle.fenetre->geometrie();
    if (socle.reglages.valeur(contrat::cle::fenetre) != valeur)
        socle.reglages.ecrireValeur(contrat::cle::fenetre, valeur);
}

} // namespace hote
