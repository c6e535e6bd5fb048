#pragma once

#include "hote/vue_web.h"

#include <QPointer>
#include <QUrl>

#include <functional>

class QWebEngineView;

namespace web {

// The menus the user asks over the pages (a right click, the menu key, Shift+F10): the engine
// shows none of its own; each request goes to the host described in plain terms, and what the
// user picks is done on the page it was asked on.
class MenusPages {
public:
    // `service` gives the service's address: what the downloads' rules let the page save from.
    MenusPages(hote::SuiviVue &suivi, std::function<QUrl()> service);

    void brancher(QWebEngineView *vue);
    void executer(hote::ActionMenu action);
    void remplacerMot(const QString &mot);

private:
    void demande(QWebEngineView *vue);

    hote::SuiviVue &suivi;
    std::function<QUrl()> service;
    QPointer<QWebEngineView> derniere; // the view the last menu was asked on
};

} // namespace web
