// The host and the process it runs in: where its files go and what the engine is told before it
// starts.

#include "hote/hote.h"
#include "hote/reglages.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace hote {

namespace {

void ajouterOption(const char *variable, const QByteArray &option)
{
    QByteArray valeur = qgetenv(variable);
    if (valeur.contains(option))
        return;
    qputenv(variable, valeur.isEmpty() ? option : valeur + ' ' + option);
}

} // namespace

OptionsHote OptionsHote::depuisEnvironnement()
{
    OptionsHote o;
    o.fichierReglages = Reglages::cheminParDefaut();
    o.dossierDonnees = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    o.dossierCache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    o.composant = QCoreApplication::applicationDirPath() + QStringLiteral("/korvaweb");
    o.dossierTelechargements = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (o.dossierTelechargements.isEmpty())
        o.dossierTelechargements = QDir::homePath() + QStringLiteral("/Downloads");
    // Leaves every loop at once: the engine's call into a page's dialog runs one of its own, and a
    // window asked to close first could still refuse.
    o.quitter = [] { QCoreApplication::exit(0); };
    return o;
}

void Hote::preparerProcessus()
{
#ifdef Q_OS_UNIX
    // Chromium refuses to run as root with its sandbox; everyone else keeps it.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    // Nothing is logged: neither the engine's start-up report nor Chromium's own messages. Set
    // through the API: rules from the environment are read once, at the first log category used.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    ajouterOption("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=3");
    // The engine warns, once, that it has no GL: loaded after the application started it lacks
    // the context it would share with Qt, and its GPU part finds GL turned off. Both on purpose.
    static const QtMessageHandler suivant = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &contexte, const QString &message) {
            if (type == QtWarningMsg
                && (message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin"))
                    || message.startsWith(QLatin1String("No suitable graphics backend found"))))
                return;
            if (suivant)
                suivant(type, contexte, message);
        });
}

} // namespace hote
