#pragma once

#include "hote/vue_web.h"

class QWebEngineNotification;
class QWebEnginePage;
class QWebEngineProfile;

#include <memory>
#include <vector>

namespace web {

// Every permission request of the page gets the host's answer; what the engine asks for no
// permission (reading the clipboard, full screen) stays switched off.
void brancherPermissions(QWebEnginePage *page, hote::SuiviVue &suivi);

// The page's notifications go to the host. The engine's notification objects are kept here until
// the page closes them, and go with this object, before the profile.
class Notifications {
public:
    Notifications(QWebEngineProfile *profil, hote::SuiviVue &suivi);
    ~Notifications();
    Notifications(const Notifications &) = delete;
    Notifications &operator=(const Notifications &) = delete;

private:
    void montrer(std::unique_ptr<QWebEngineNotification> notification);

    QWebEngineProfile *profil;
    hote::SuiviVue &suivi;
    std::vector<std::unique_ptr<QWebEngineNotification>> montrees;
};

} // namespace web
