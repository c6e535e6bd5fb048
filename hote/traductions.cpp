#include "hote/traductions.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace hote {

QStringList chargerTraductions(const QLocale &langue)
{
    QStringList chargees;
    const QString dossier = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Debian ships the engine's for a few languages only: the toolkit's alone is fine.
    for (const QString &module : {QStringLiteral("qtbase"), QStringLiteral("qtwebengine")}) {
        auto *traduction = new QTranslator(QCoreApplication::instance());
        if (traduction->load(langue, module, QStringLiteral("_"), dossier)
            && QCoreApplication::installTranslator(traduction)) {
            chargees << traduction->filePath();
        } else {
            delete traduction;
        }
    }
    return chargees;
}

} // namespace hote
