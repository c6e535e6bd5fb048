#include "hote/composant.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QLibraryInfo>
#include <QOpenGLContext>

// Qt's global share context, which the engine draws through. Exported by Qt GUI for this use.
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace hote {

namespace {

bool unExiste(const QStringList &chemins)
{
    for (const QString &chemin : chemins)
        if (QFileInfo(chemin).isFile())
            return true;
    return false;
}

// What Qt::AA_ShareOpenGLContexts makes when the application starts, made now instead: the GL
// driver's loading is then paid after the first frame, not before it. The engine finds the
// context when its library loads and asks for nothing more.
bool preparerPartageGl()
{
    if (qt_gl_global_share_context())
        return true;
    auto *contexte = new QOpenGLContext; // lives as long as the engine, that is the process
    if (!contexte->create()) {
        delete contexte;
        return false;
    }
    qt_gl_set_global_share_context(contexte);
    return true;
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
    if (const QString env = qEnvironmentVariable("QTWEBENGINE_RESOURCES_PATH"); !env.isEmpty())
        chemins << env + nom;
    chemins << QLibraryInfo::path(QLibraryInfo::DataPath) + QStringLiteral("/resources") + nom
            << QCoreApplication::applicationDirPath() + nom;
    return chemins;
}

bool fichiersMoteurPresents() { return unExiste(candidatsProcessusMoteur()) && unExiste(candidatsRessourcesMoteur()); }

FabriqueVue chargerComposant(const QString &chemin)
{
    if (chemin.isEmpty() || !fichiersMoteurPresents() || !preparerPartageGl())
        return nullptr;
    // Never unloaded: the engine keeps threads and process-wide state of its own.
    auto *bibliotheque = new QLibrary(chemin);
    if (!bibliotheque->load()) {
        delete bibliotheque;
        return nullptr;
    }
    auto version = reinterpret_cast<FonctionVersionVue>(bibliotheque->resolve(symboleVersionVue));
    auto fabrique = reinterpret_cast<FabriqueVue>(bibliotheque->resolve(symboleFabriqueVue));
    if (!version || !fabrique || version() != versionInterfaceVue)
        return nullptr;
    return fabrique;
}

} // namespace hote
