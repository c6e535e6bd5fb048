#include "hote/web/portee.h"

#include "hote/schemas.h"

#include <QApplication>
#include <QEvent>
#include <QWebEngineDownloadRequest>
#include <QWebEngineView>

#include <algorithm>

namespace portee {

bool accepterNavigation(const QUrl &adresse, bool cadrePrincipal, const QUrl &origine, hote::SuiviVue &suivi)
{
    switch (hote::navigationDe(adresse, cadrePrincipal, origine)) {
    case hote::Navigation::acceptee:
        return true;
    case hote::Navigation::dehors:
        suivi.versDehors(adresse);
        return false;
    case hote::Navigation::refusee:
        break;
    }
    return false;
}

bool telechargementAdmis(const QWebEngineDownloadRequest &demande, const QUrl &origine)
{
    // A frame of another origin downloads from its own origin; the page itself must be ours too.
    const QWebEnginePage *page = demande.page();
    return page && hote::memeOrigine(page->url(), origine)
        && hote::memeOrigine(hote::origineDe(demande.url()), origine);
}

GuetteurGestes::GuetteurGestes(hote::SuiviVue &suivi) : suivi(suivi) { qApp->installEventFilter(this); }

GuetteurGestes::~GuetteurGestes() { qApp->removeEventFilter(this); }

void GuetteurGestes::guetter(QWebEngineView *vue)
{
    vues.erase(std::remove(vues.begin(), vues.end(), nullptr), vues.end());
    vues.push_back(vue);
}

bool GuetteurGestes::dansUneVue(QObject *objet)
{
    if (!objet->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(objet);
    for (const QPointer<QWebEngineView> &vue : vues)
        if (vue && (widget == vue || widget == vue->focusProxy() || vue->isAncestorOf(widget)))
            return true;
    return false;
}

bool GuetteurGestes::eventFilter(QObject *objet, QEvent *evenement)
{
    // Pressed, not released: the page acts on the press as often as on the click.
    const QEvent::Type type = evenement->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::TouchBegin)
        && dansUneVue(objet))
        suivi.gesteUtilisateur();
    return false;
}

} // namespace portee
