#pragma once

#include "hote/impression/impressions.h"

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
    // A pop-up's page asks: whether its print dialog may open now; an admitted request is counted.
    bool admise();

private:
    bool finOuSortie() const;

    SocleHote &socle;
    Impressions impressions;
};

} // namespace hote
