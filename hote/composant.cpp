/*
 * Checks that the engine's files are on disk, then loads the view library on a worker thread and
 * passes its factory function, or null, back to the constructing thread. The file check runs
 * before the worker starts, and the result returns as a queued call, so the constructing thread
 * needs a running event loop to receive it.
 */
#include "hote/composant.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QLibraryInfo>
#include <QThread>

namespace hote {

namespace {

bool unExiste(const QStringList &chemins)
{
    for (const QString &chemin : chemins)
        if (QFileInfo(chemin).isFile())
            return true;
    return false;
}

} // namespace

QStringList candidatsProcessusMoteur()
{
    QStringList chemins;
    const QString nom = QStringLiteral("/QtWebEngineProcess");
    if (const QString env = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH"); !env.isEmpty())
        chemins << env;
    chemins << QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + nom
            << QCoreApplication::applicationDirPath() + nom;
    return chemins;
}

QStringList candidatsRessourcesMoteur()
{
    QStringList chemins;
    const QString nom = QStringLiteral("/qtwebengine_resources.pak");
    // This variable names a directory, so the file name is added; the one for the helper process
    // already names the file itself.
    if (const QString env = qEnvironmentVariable("QTWEBENGINE_RESOURCES_PATH"); !env.isEmpty())
        chemins << env + nom;
    chemins << QLibraryInfo::path(QLibraryInfo::DataPath) + QStringLiteral("/resources") + nom
            << QCoreApplication::applicationDirPath() + nom;
    return chemins;
}

bool fichiersMoteurPresents() { return unExiste(candidatsProcessusMoteur()) && unExiste(candidatsRessourcesMoteur()); }

namespace {

FabriqueVue chargerBibliotheque(const QString &chemin)
{
    // Never unloaded: the engine keeps threads and process-wide state of its own.
    auto *bibliotheque = new QLibrary(chemin);
    if (!bibliotheque->load()) {
        delete bibliotheque;
        return nullptr;
    }
    auto version = reinterpret_cast<FonctionVersionVue>(bibliotheque->resolve(symboleVersionVue));
    auto fabrique = reinterpret_cast<FabriqueVue>(bibliotheque->resolve(symboleFabriqueVue));
    // The version function is called only once both symbols are found, and the factory is given
    // out only if the versions match.
    if (!version || !fabrique || version() != versionInterfaceVue)
        return nullptr;
    return fabrique;
}

} // namespace

ChargementComposant::ChargementComposant(const QString &chemin, std::function<void(FabriqueVue)> suite)
{
    // The engine's files are looked for here: the application's paths belong to its thread.
    const bool present = !chemin.isEmpty() && fichiersMoteurPresents();
    fil.reset(QThread::create([this, chemin, present, suite = std::move(suite)]() mutable {
        // A failed check still goes through the worker and the queue, so `suite` never runs inside
        // the constructor.
        const FabriqueVue fabrique = present ? chargerBibliotheque(chemin) : nullptr;
        QMetaObject::invokeMethod(&recepteur, [suite = std::move(suite), fabrique] { suite(fabrique); },
                                  Qt::QueuedConnection);
    }));
    fil->setObjectName(QStringLiteral("korva-composant"));
    fil->start();
}

ChargementComposant::~ChargementComposant()
{
    // The worker uses `recepteur`, so it must finish before the members go. A call still queued
    // then is dropped with `recepteur`.
    fil->wait();
}

} // namespace hote
