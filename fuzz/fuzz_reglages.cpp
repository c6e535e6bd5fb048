// Any bytes as the host's settings file: it reads as values or as empty, and a write after it
// leaves a whole file that reads back.
#include "fuzz/fuzz_commun.h"
#include "hote/reglages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    preparerFuzz();
    static QTemporaryDir dossier;
    const QString chemin = dossier.path() + QStringLiteral("/reglages.json");
    {
        QFile f(chemin);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(donnees), qint64(taille));
    }
    hote::Reglages lus(chemin);
    const auto boutique = lus.lire(QStringLiteral("derniereBoutique"));
    lus.lire(QStringLiteral("theme"));
    EXIGER(lus.ecrire(QStringLiteral("theme"), QStringLiteral("dark")));
    hote::Reglages relus(chemin);
    EXIGER(relus.lire(QStringLiteral("theme")) == std::optional<QString>(QStringLiteral("dark")));
    EXIGER(relus.lire(QStringLiteral("derniereBoutique")) == boutique);
    return 0;
}
