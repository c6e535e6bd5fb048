#include "hote/traductions.h"

#include "hote/langues.h"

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

void langueDuMoteur(const QLocale &langue)
{
    QByteArray options = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (options.contains("--lang="))
        return;
    const QByteArray option = "--lang=" + languesDuBureau(langue.uiLanguages()).constFirst().toLatin1();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", options.isEmpty() ? option : options + ' ' + option);
}

} // namespace hote
