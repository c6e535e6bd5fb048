#pragma once

// The spelling of the page's fields: which of the dictionaries built with the program (Debian's
// hunspell dictionaries, converted for the engine at build time) the desktop's languages call
// for. Shared by the web view component and the host's tests.

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

namespace hote {

// Where the engine reads its dictionaries, in its own order: the variable, the program's folder,
// Qt's data folder.
inline QString dossierDictionnaires()
{
    if (const QString env = qEnvironmentVariable("QTWEBENGINE_DICTIONARIES_PATH"); !env.isEmpty())
        return env;
    const QString nom = QStringLiteral("/qtwebengine_dictionaries");
    const QString aCote = QCoreApplication::applicationDirPath() + nom;
    return QDir(aCote).exists() ? aCote : QLibraryInfo::path(QLibraryInfo::DataPath) + nom;
}

// The dictionaries there, by name ("fr", "en-US"): each file is <name>.bdic.
inline QStringList dictionnairesDisponibles(const QString &dossier = dossierDictionnaires())
{
    QStringList noms;
    for (const QString &fichier : QDir(dossier).entryList({QStringLiteral("*.bdic")}, QDir::Files, QDir::Name))
        noms << fichier.chopped(5);
    return noms;
}

// For each of the desktop's languages ("fr-CA", "fr", "en-US"…), best first: the dictionary of
// that very name, else the first of its language ("fr" for "fr-CA", "en-US" for "en"); each once.
inline QStringList languesOrthographe(const QStringList &languesBureau, const QStringList &dictionnaires)
{
    const auto base = [](const QString &nom) { return nom.section(QLatin1Char('-'), 0, 0).toLower(); };
    QStringList choisies;
    for (const QString &langue : languesBureau) {
        QString trouve;
        for (const QString &nom : dictionnaires)
            if (nom.compare(langue, Qt::CaseInsensitive) == 0)
                trouve = nom;
        for (qsizetype i = 0; trouve.isEmpty() && i < dictionnaires.size(); ++i)
            if (base(dictionnaires.at(i)) == base(langue))
                trouve = dictionnaires.at(i);
        if (!trouve.isEmpty() && !choisies.contains(trouve))
            choisies << trouve;
    }
    return choisies;
}

} // namespace hote
