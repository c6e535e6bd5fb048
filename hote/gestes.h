#pragma once

#include "plateforme/horloge.h"

#include <QUrl>

#include <limits>

namespace hote {

// Only the user takes the page outside the program: an opening needs a click or a key press in the
// page within the second before, at most one opens a second (so one gesture opens one address), and
// the same address twice in a row opens once (a page that fires a link in a loop gets one window).
// A click gives a download of its own, that may come a while later.
class Gestes {
public:
    static constexpr qint64 delaiGesteUs = 1'000'000;
    static constexpr qint64 intervalleUs = 1'000'000;
    static constexpr qint64 delaiRepetitionUs = 5'000'000;
    // A file the user clicked for may come that long after the click (the server makes it first).
    static constexpr qint64 delaiTelechargementUs = 10'000'000;

    explicit Gestes(plateforme::Horloge &horloge) : horloge(horloge) {}

    // A click or a key press in the page, while it is shown.
    void geste();
    bool gesteRecent() const;
    // Whether `adresse` may open now; an admitted one is counted.
    bool admettre(const QUrl &adresse);
    // Whether a download starting now is the one the user's last click asked for: one per gesture,
    // within ten seconds of it.
    bool admettreTelechargement();

private:
    static constexpr qint64 jamais = std::numeric_limits<qint64>::min() / 2;

    plateforme::Horloge &horloge;
    qint64 dernierGeste = jamais;
    qint64 derniereSortie = jamais;
    quint64 gestes = 0;              // made so far
    quint64 gesteTelechargement = 0; // the last one a download was taken for
    QUrl derniereAdresse;
};

} // namespace hote
