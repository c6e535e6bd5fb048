#pragma once

#include "hote/vue_web.h"
#include "plateforme/horloge.h"

#include <limits>
#include <set>

namespace hote {

// What the page's dialogs may do to the user. A page script may be hostile: it may ask over the
// program's own screens, or ask again and again.
class GardeDialogues {
public:
    // From the second dialog this soon after the previous one went, the card offers to silence
    // the page.
    static constexpr qint64 delaiRafaleUs = 3'000'000;

    enum class Suite {
        montrer,
        refuser,  // answered as cancelled, nothing shown
        accepter, // answered yes, nothing shown: the page is left, never held
    };

    explicit GardeDialogues(plateforme::Horloge &horloge) : horloge(horloge) {}

    // `surNosEcrans`: the card would lie over the program's own screens, where a field the page
    // fills in would pass for ours.
    Suite decider(const DemandeDialogue &demande, bool surNosEcrans) const;
    // Whether the card about to show offers to silence the page: another one is up, or the last
    // went a moment ago.
    bool offrirSilence(bool autreOuvert) const;
    // A card went (answered or taken down).
    void ferme();
    // The user asked for no more dialogs from this document.
    void taire(quint64 document);

private:
    static constexpr qint64 jamais = std::numeric_limits<qint64>::min() / 2;

    plateforme::Horloge &horloge;
    qint64 derniereFin = jamais;
    std::set<quint64> documentsMuets;
};

// The page's own print requests (window.print()): at most one a second, whatever else, so a page
// printing in a loop never brings the card back nor empties a roll. The card opens only right
// after a user's gesture in the page; once the user chose to print receipts without a question,
// the page prints at once with no gesture (a till prints when the server has recorded the sale,
// which comes a while after the click).
class GardeImpression {
public:
    static constexpr qint64 intervalleUs = 1'000'000;

    enum class Suite {
        refuser,  // nothing happens
        demander, // the card opens
        imprimer, // printed at once on the remembered printer
    };

    explicit GardeImpression(plateforme::Horloge &horloge) : horloge(horloge) {}

    // What the page's request comes to now; one not refused is counted.
    Suite decider(bool gesteRecent, bool sansQuestion);
    // Whether the card may open now (a pop-up's page); an admitted request is counted.
    bool admettre(bool gesteRecent) { return decider(gesteRecent, false) == Suite::demander; }

private:
    static constexpr qint64 jamais = std::numeric_limits<qint64>::min() / 2;

    plateforme::Horloge &horloge;
    qint64 derniere = jamais;
};

} // namespace hote
