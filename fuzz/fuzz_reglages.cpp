// Any bytes as the host's settings file: it reads as its values or as empty, and a write after
// it leaves a whole file that reads back with every other value kept. The same bytes as a value
// asked for from outside: only what the bounds admit is written, and never into a file the
// reader would refuse.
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

QByteArray lireFichier(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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

    // What any text Qt writes of it reads back as: a text starting with U+FEFF that Qt stored as
    // UTF-8 comes back without it, whoever writes the file. Values after a write are held to this.
    const QJsonObject ecrivable =
        QJsonDocument::fromJson(QJsonDocument(contenu).toJson(QJsonDocument::Compact)).object();
    const auto texteEcrivable = [&](const QString &cle) {
        const QJsonValue v = ecrivable.value(cle);
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };

    EXIGER(lus.ecrire(QStringLiteral("theme"), QStringLiteral("dark")));
    hote::Reglages relus(chemin);
    EXIGER(relus.lire(QStringLiteral("theme")) == std::optional<QString>(QStringLiteral("dark")));
    EXIGER(relus.lire(QStringLiteral("derniereBoutique")) == texteEcrivable(QStringLiteral("derniereBoutique")));
    // Nothing else in the file is lost by the write.
    for (auto it = ecrivable.begin(); it != ecrivable.end(); ++it)
        if (it.key() != QStringLiteral("theme") && ecrivable.contains(it.key()))
            EXIGER(relus.valeur(it.key()) == it.value());
    QFile ecrit(chemin);
    EXIGER(ecrit.open(QIODevice::ReadOnly));
    QJsonObject avant = ecrivable, apres = QJsonDocument::fromJson(ecrit.readAll()).object();
    avant.remove(QStringLiteral("theme"));
    apres.remove(QStringLiteral("theme"));
    EXIGER(QJsonDocument(avant).toJson() == QJsonDocument(apres).toJson());

    const QString texte = texteDe(donnees, taille);
    const std::optional<QString> theme = hote::valeurAdmise(QStringLiteral("theme"), texte);
    EXIGER(theme == (texte == QStringLiteral("light") || texte == QStringLiteral("dark") ? std::optional(texte)
                                                                                        : std::nullopt));
    const std::optional<QString> nom = hote::valeurAdmise(QStringLiteral("derniereBoutique"), texte);
    // Leading U+FEFF would not read back, so the name is the text after them.
    qsizetype debut = 0;
    while (debut < texte.size() && texte.at(debut) == QChar::ByteOrderMark)
        ++debut;
    const QString sansMarque = texte.mid(debut);
    EXIGER(nom && sansMarque.startsWith(*nom) && nom->size() <= hote::longueurBoutiqueMaximale);
    // Cut at the bound, one unit short only to keep a character whole, never between two halves.
    const qsizetype n = nom->size();
    EXIGER(n == std::min(sansMarque.size(), hote::longueurBoutiqueMaximale)
           || (n == hote::longueurBoutiqueMaximale - 1 && sansMarque.size() > n + 1
               && sansMarque.at(n).isHighSurrogate() && sansMarque.at(n + 1).isLowSurrogate()));
    EXIGER(n == 0 || n == sansMarque.size()
           || !(sansMarque.at(n - 1).isHighSurrogate() && sansMarque.at(n).isLowSurrogate()));
    // No other key is written, whatever its name.
    const QString cle = QString::fromUtf8(octets.left(32));
    EXIGER(!hote::valeurAdmise(cle, texte) || cle == QStringLiteral("theme") || cle == QStringLiteral("derniereBoutique"));

    const QByteArray fichierAvant = lireFichier(chemin);
    const std::optional<QString> nomAvant = relus.lire(QStringLiteral("derniereBoutique"));
    const bool accepte = relus.ecrire(QStringLiteral("derniereBoutique"), *nom);
    hote::Reglages derniers(chemin);
    if (accepte) {
        EXIGER(derniers.lire(QStringLiteral("derniereBoutique")) == nom);
    } else {
        // Refused: the file the reader took stays, byte for byte, and so does the value in memory.
        EXIGER(lireFichier(chemin) == fichierAvant);
        EXIGER(relus.lire(QStringLiteral("derniereBoutique")) == nomAvant);
    }
    // A bounded name always fits beside a file of the sizes fuzzed.
    EXIGER(accepte || taille > 64 * 1024);
    EXIGER(derniers.lire(QStringLiteral("theme")) == std::optional<QString>(QStringLiteral("dark")));
    return 0;
}
