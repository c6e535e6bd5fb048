#pragma once

#include "hote/notifications.h"
#include "hote/permissions.h"
#include "hote/vue_web.h"

#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace hote {

struct SocleHote;

// What the page may reach on the desktop: its devices (asked once, the same answer to every
// request meanwhile, kept across runs) and notifications (a click brings the window back).
class AccesPage {
public:
    // `ramener` brings the window to the front.
    AccesPage(SocleHote &socle, std::function<void()> ramener);
    AccesPage(const AccesPage &) = delete;
    AccesPage &operator=(const AccesPage &) = delete;

    // As the component reports them.
    void permissionDemandee(const QUrl &origine, Permission permission, std::function<void(bool)> reponse);
    void notificationDemandee(const QString &titre, const QString &message, const QString &etiquette,
                              std::function<void()> clic);

private:
    SocleHote &socle;
    Permissions permissions;
    // Questions on screen, each with the page's requests waiting for its answer.
    std::map<std::pair<QString, int>, std::vector<std::function<void(bool)>>> questions;
    NotificationsBureau notifications;
};

} // namespace hote
