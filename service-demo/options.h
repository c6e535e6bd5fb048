#pragma once

#include "service-demo/service.h"

#include <QString>
#include <QStringList>

#include <variant>

namespace demo {

struct OptionsLigne {
    OptionsService service;
    QString fichierPort;
    bool aide = false;
};

// Arguments after the program's name; "--option valeur" and "--option=valeur" both work.
// Gives the options, or the text of the mistake. The file named by --script is read here.
std::variant<OptionsLigne, QString> lireOptions(const QStringList &arguments);
QString texteAide();

} // namespace demo
