/*
 * Decides from clock readings and a gesture count whether an opening or a download may go ahead; a
 * refusal changes no state, so refused tries do not delay the next one.
 */
#include "hote/gestes.h"

namespace hote {

void Gestes::geste()
{
    dernierGeste = horloge.maintenant();
    ++gestes;
}

bool Gestes::gesteRecent() const { return horloge.maintenant() - dernierGeste <= delaiGesteUs; }

bool Gestes::admettre(const QUrl &adresse)
{
    const qint64 maintenant = horloge.maintenant();
    if (!gesteRecent() || maintenant - derniereSortie < intervalleUs)
        return false;
    if (adresse == derniereAdresse && maintenant - derniereSortie < delaiRepetitionUs)
        return false;
    derniereSortie = maintenant;
    derniereAdresse = adresse;
    return true;
}

bool Gestes::admettreTelechargement()
{
    // Both counts start at 0, so nothing passes before the first gesture.
    if (gestes == gesteTelechargement || horloge.maintenant() - dernierGeste > delaiTelechargementUs)
        return false;
    gesteTelechargement = gestes;
    return true;
}

} // namespace hote
