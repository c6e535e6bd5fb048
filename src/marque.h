#pragma once

#include <QString>
#include <QStringList>

namespace korva {

// The web service's page. Replaced only by reglerAdresse, before anything reads it.
extern QString adresseDepart;

// The production address, a build setting (KORVA_ADRESSE_PRODUCTION).
QString adresseProduction();

// Applies the last acceptable `--adresse=` option: plain http on localhost or 127.0.0.1 only.
void reglerAdresse(const QStringList &arguments);

inline const QString agentUtilisateur = QStringLiteral("KorvaLuneApp/1.2.2");
inline const QString texteVersion = QStringLiteral("Version 1.2.2");

} // namespace korva
