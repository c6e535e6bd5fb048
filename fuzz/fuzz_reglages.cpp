// Any bytes as the host's settings file: it reads as its values or as empty, and a write after
// it leaves a whole file that reads back with every other value kept.
#include "fuzz/fuzz_commun.h"
#include "hote/reglages.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// In memory when the system has it: every write ends with a flush to disk.
QString dossierDeTravail()
{
    static QTemporaryDir dossier(QDir(QStringLiteral("/dev/shm")).exists()
                                     ? QStringLiteral("/dev/shm/korva-fuzz-XXXXXX")
                                     : QDir::tempPath() + QStringLiteral("/korva-fuzz-XXXXXX"));
    return dossier.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    preparerFuzz();
    const QString chemin = dossierDeTravail() + QStringLiteral("/reglages.json");
    const QByteArray octets(reinterpret_cast<const char *>(donnees), qsizetype(taille));
    {
        QFile f(chemin);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(octets);
    }
    // What a reader of the file finds: an object, or nothing at all.
    const QJsonDocument document = QJsonDocument::fromJson(octets);
    const QJsonObject contenu = document.isObject() ? document.object() : QJsonObject();

    hote::Reglages lus(chemin);
    for (const QString &cle : {QStringLiteral("derniereBoutique"), QStringLiteral("theme")}) {
        const QJsonValue v = contenu.value(cle);
        EXIGER(lus.lire(cle) == (v.isString() ? std::optional<QString>(v.toString()) : std::nullopt));
    }
    // Qt drops a leading U+FEFF whenever it turns stored UTF-8 back into text, so a key starting
    // with one cannot be found under the name it is listed by; the whole-file check covers it.
    const auto trouvable = [&](const QString &cle) { return contenu.contains(cle); };
    for (auto it = contenu.begin(); it != contenu.end(); ++it)
        if (trouvable(it.key()))
            EXIGER(lus.valeur(it.key()) == it.value());

    EXIGER(lus.ecrire(QStringLiteral("theme"), QStringLiteral("dark")));
    hote::Reglages relus(chemin);
    EXIGER(relus.lire(QStringLiteral("theme")) == std::optional<QString>(QStringLiteral("dark")));
    EXIGER(relus.lire(QStringLiteral("derniereBoutique")) == lus.lire(QStringLiteral("derniereBoutique")));
    // Nothing else in the file is lost by the write.
    for (auto it = contenu.begin(); it != contenu.end(); ++it)
        if (it.key() != QStringLiteral("theme") && trouvable(it.key()))
            EXIGER(relus.valeur(it.key()) == it.value());
    QFile ecrit(chemin);
    EXIGER(ecrit.open(QIODevice::ReadOnly));
    QJsonObject avant = contenu, apres = QJsonDocument::fromJson(ecrit.readAll()).object();
    avant.remove(QStringLiteral("theme"));
    apres.remove(QStringLiteral("theme"));
    EXIGER(QJsonDocument(avant).toJson() == QJsonDocument(apres).toJson());
    return 0;
}
