#pragma once

#include "hote/garde_dialogues.h"

#include <memory>

class QPrinter;

namespace hote {

struct SocleHote;

// Printing the shop's page: one print at a time, asked for by the user (Ctrl+P) or by the page
// right after the user's gesture in it, at most once a second.
class ImpressionPage {
public:
    explicit ImpressionPage(SocleHote &socle);
    ~ImpressionPage();
    ImpressionPage(const ImpressionPage &) = delete;
    ImpressionPage &operator=(const ImpressionPage &) = delete;

    void imprimer();
    // The page's own request.
    void demandee();
    // A pop-up's page asks: whether its print dialog may open now; an admitted request is counted.
    bool admise();

private:
    SocleHote &socle;
    std::unique_ptr<QPrinter> imprimante;
    bool enCours = false;
    GardeImpression garde;
};

} // namespace hote
