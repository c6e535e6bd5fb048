#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace hote {

// The printer, paper and copies the user last printed with, kept in the settings file under a key
// of its own; with `sansQuestion` the page's receipts print there at once, no card.
struct ChoixImpression {
    QString imprimante; // the system's name of the queue
    QString papier;     // the printer's own name of the size ("A4", "X80MMY297MM"…); empty: its default
    int copies = 1;
    bool sansQuestion = false;

    bool operator==(const ChoixImpression &) const = default;
};

inline const QString cleImpression = QStringLiteral("impression");

// Bounds of what is kept: a queue name as the spooler allows it, a paper name, a few copies.
constexpr qsizetype longueurNomImprimanteMaximale = 127;
constexpr qsizetype longueurPapierMaximale = 64;
constexpr int copiesMaximum = 99;

// The choice in the settings file; nothing when any part is missing, of the wrong type, out of
// bounds or holds a control character (a hand-edited or damaged file).
std::optional<ChoixImpression> choixLu(const QJsonValue &valeur);
QJsonObject versJson(const ChoixImpression &choix);

} // namespace hote
