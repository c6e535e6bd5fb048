#pragma once

// How far the page reaches: which navigations a frame may make, which downloads start, and which
// of the user's acts count as a gesture. The engine side of rules the host finishes.

#include "hote/vue_web.h"

#include <QObject>
#include <QPointer>
#include <QWebEnginePage>

#include <vector>

class QWebEngineProfile;
class QWebEngineView;

namespace portee {

// A frame loads the web and what pages make themselves; the main frame stays on the service's
// origin and is never blanked. Other origins and schemes are handed to the host, which opens them
// only for the user (hote::navigationDe).
bool accepterNavigation(const QUrl &adresse, bool cadrePrincipal, const QUrl &origine, hote::SuiviVue &suivi);

// A click on a link of the shop's own page that would take the page's place with a document of
// nothing (javascript:, or about:blank and data: in the page itself) does not follow the link.
// Run in a world of the host's own, which the page's scripts cannot reach.
void garderLiensDeScript(QWebEngineProfile *profil);

// Only the service's own pages save files, from its own origin: a file at `fichier` that a page
// at `page` would save.
bool telechargementAdmis(const QUrl &page, const QUrl &fichier, const QUrl &origine);

// Reports clicks and key presses made in the views it watches: the gestures the host asks of the
// page before it lets it reach the desktop.
class GuetteurGestes : public QObject {
public:
    explicit GuetteurGestes(hote::SuiviVue &suivi);
    ~GuetteurGestes() override;
    void guetter(QWebEngineView *vue);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    bool dansUneVue(QObject *objet);

    hote::SuiviVue &suivi;
    std::vector<QPointer<QWebEngineView>> vues;
};

} // namespace portee
