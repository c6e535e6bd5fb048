/*
 * Decides from the clock and a little memory whether a page's dialog or print request goes
 * through; dialog decisions change nothing, while an admitted print request restarts its own
 * delay.
 */
#include "hote/garde_dialogues.h"

namespace hote {

GardeDialogues::Suite GardeDialogues::decider(const DemandeDialogue &demande, bool surNosEcrans) const
{
    if (documentsMuets.count(demande.document) > 0)
        // Silenced: nothing stands between the user and leaving the page.
        return demande.genre == GenreDialogue::depart ? Suite::accepter : Suite::refuser;
    if (demande.genre == GenreDialogue::saisie && surNosEcrans)
        return Suite::refuser;
    return Suite::montrer;
}

bool GardeDialogues::offrirSilence(bool autreOuvert) const
{
    // After 2 s, 2,000,000 is within 3,000,000: offered. Before any card, jamais makes the gap
    // huge without overflowing.
    return autreOuvert || horloge.maintenant() - derniereFin <= delaiRafaleUs;
}

void GardeDialogues::ferme() { derniereFin = horloge.maintenant(); }

void GardeDialogues::taire(quint64 document) { documentsMuets.insert(document); }

GardeImpression::Suite GardeImpression::decider(bool gesteRecent, bool sansQuestion)
{
    const qint64 maintenant = horloge.maintenant();
    if (maintenant - derniere < intervalleUs || (!gesteRecent && !sansQuestion))
        return Suite::refuser;
    // Refusals leave the time alone, so repeated requests cannot prolong the wait.
    derniere = maintenant;
    return sansQuestion ? Suite::imprimer : Suite::demander;
}

} // namespace hote
