#include "hote/web/portee.h"

#include "hote/schemas.h"

#include <QApplication>
#include <QEvent>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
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

void garderLiensDeScript(QWebEngineProfile *profil)
{
    QWebEngineScript garde;
    garde.setName(QStringLiteral("korva-liens-de-script"));
    garde.setInjectionPoint(QWebEngineScript::DocumentCreation);
    garde.setWorldId(QWebEngineScript::ApplicationWorld);
    garde.setRunsOnSubFrames(false);
    // First on the window, before any of the page's listeners; the page's own click handlers
    // still run, only the link's navigation is cancelled. Links that would blank the page itself
    // go nowhere either (the engine loads about:blank without asking).
    garde.setSourceCode(QStringLiteral(R"((function () {
  function ici(lien) {
    var base = document.querySelector('base[target]');
    var cible = (lien.getAttribute('target') || (base ? base.getAttribute('target') : '') || '').toLowerCase();
    return cible === '' || cible === '_self' || cible === '_top' || cible === '_parent';
  }
  addEventListener('click', function (e) {
    var chemin = e.composedPath();
    for (var i = 0; i < chemin.length; ++i) {
      var n = chemin[i];
      if ((n instanceof HTMLAnchorElement || n instanceof HTMLAreaElement) && n.hasAttribute('href')) {
        var schema = n.protocol;
        if (schema === 'javascript:' || ((schema === 'about:' || schema === 'data:') && ici(n)))
          e.preventDefault();
        return;
      }
    }
  }, true);
})();)"));
    profil->scripts()->insert(garde);
}

bool telechargementAdmis(const QUrl &page, const QUrl &fichier, const QUrl &origine)
{
    // A frame of another origin downloads from its own origin; the page itself must be ours too.
    return hote::memeOrigine(page, origine) && hote::memeOrigine(hote::origineDe(fichier), origine);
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
