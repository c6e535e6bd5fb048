#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <ostream>

// Readable failure messages for Qt values in GoogleTest.
inline void PrintTo(const QString &texte, std::ostream *flux) { *flux << '"' << texte.toStdString() << '"'; }
inline void PrintTo(const QVariant &valeur, std::ostream *flux)
{
    *flux << "QVariant(" << valeur.typeName() << ", " << valeur.toString().toStdString() << ")";
}
