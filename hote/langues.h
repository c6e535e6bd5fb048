#pragma once

// The languages the page is given: the desktop's, not the toolkit's (the program keeps Qt's own
// texts in English). Shared by the host's tests and the web view component.

#include <QLocale>
#include <QStringList>

namespace hote {

// The desktop's languages (QLocale::system().uiLanguages()) as a browser states them: the
// script-spelled doubles Qt adds ("fr-Latn-FR" beside "fr-FR") dropped, each language's bare name
// after its first regional form, "en-US" when the desktop names none (the C locale).
inline QStringList languesDuBureau(const QStringList &langues = QLocale::system().uiLanguages())
{
    QStringList etiquettes;
    for (QString langue : langues) {
        langue.replace(QLatin1Char('_'), QLatin1Char('-'));
        // "C" and "POSIX" name no language.
        const qsizetype taille = langue.section(QLatin1Char('-'), 0, 0).size();
        if (taille == 2 || taille == 3)
            etiquettes << langue;
    }
    auto present = [](const QStringList &liste, const QString &langue) {
        return liste.contains(langue, Qt::CaseInsensitive);
    };
    QStringList resultat;
    for (const QString &langue : etiquettes) {
        const QStringList parties = langue.split(QLatin1Char('-'));
        if (parties.size() == 3 && parties.at(1).size() == 4
            && present(etiquettes, parties.at(0) + QLatin1Char('-') + parties.at(2)))
            continue;
        if (!present(resultat, langue))
            resultat << langue;
    }
    for (qsizetype i = 0; i < resultat.size(); ++i) {
        const QString base = resultat.at(i).section(QLatin1Char('-'), 0, 0);
        if (!present(resultat, base))
            resultat.insert(i + 1, base);
    }
    return resultat.isEmpty() ? QStringList{QStringLiteral("en-US"), QStringLiteral("en")} : resultat;
}

} // namespace hote
