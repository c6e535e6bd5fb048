#pragma once

#include "hote/appels.h"

#include <QRgb>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace plateforme {
class Canal;
}

namespace hote {

class Reglages;

// What the host does for each of the channel's methods, once its argument is read.
struct ActionsCanal {
    std::function<void(const QVariant &argument)> demarrer;
    std::function<void(bool visible)> afficherSite;
    std::function<void(QRgb couleur)> couleurTitre;
    // Sends the script to the page: the reply to wait for, or nothing when there is no page to run it.
    std::function<std::optional<AppelsEnCours::Reponse>(const QString &script)> executer;
    std::function<void()> recharger;
    // The program kept a new theme (the user's toggle, or the page's own).
    std::function<void()> themeRetenu;
};

// The host's side of the channel "korvalune/fenetre": one handler per method, each reading its
// argument as the contract says and dropping what it cannot read. The settings are answered here.
class MethodesCanal {
public:
    MethodesCanal(plateforme::Canal &canal, Reglages &reglages, ActionsCanal actions);
    // The handlers go with it: a call made later finds none.
    ~MethodesCanal();
    MethodesCanal(const MethodesCanal &) = delete;
    MethodesCanal &operator=(const MethodesCanal &) = delete;

private:
    plateforme::Canal &canal;
    Reglages &reglages;
    ActionsCanal actions;
};

} // namespace hote
