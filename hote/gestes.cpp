#include "hote/gestes.h"

namespace hote {

void Gestes::geste() { dernierGeste = horloge.maintenant(); }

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

} // namespace hote
