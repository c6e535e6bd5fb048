#pragma once

#include "hote/impression/impressions.h"
#include "hote/vue_web.h"

namespace hote {

struct SocleHote;

// Printing the shop's page: the user's Ctrl+P always shows the card; the page's own request by the
// print rules (gesture, rate, the user's remembered choice).
class ImpressionPage {
public:
    explicit ImpressionPage(SocleHote &socle);

    void imprimer();
    // The page's own request.
    void demandee();
    // A pop-up's page's own request (`parLaPage`, by the same rules) or its user's Ctrl+P: the card
    // over that pop-up, and that page printed.
    void surgissante(QWidget *fenetre, bool parLaPage, SuiviVue::ImprimerPdf imprimer);

private:
    bool finOuSortie() const;

    SocleHote &socle;
    Impressions impressions;
};

} // namespace hote
