#pragma once

#include "plateforme/canal.h"

#include <QHash>
#include <QString>

#include <optional>

namespace korva {

// The program's two persistent settings, kept by the host and held in memory for the whole run.
class Preferences {
public:
    // Loads "theme" then "derniereBoutique", one after the other; called once before the home shows.
    static QCoro::Task<void> charger(plateforme::Canal &canal);
    static std::optional<QString> lire(const QString &cle);
    // Stores at once, then sends to the host only when the value changed.
    static QCoro::Task<void> retenir(QString cle, QString valeur);

    // For tests: forget the map and the channel.
    static void reinitialiser();

private:
    static QHash<QString, std::optional<QString>> valeurs;
    static plateforme::Canal *canal;
};

} // namespace korva
