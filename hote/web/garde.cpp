#include "hote/web/garde.h"

#include "hote/requetes.h"

namespace web {

void GardeRequetes::scriptTermine()
{
    if (scriptsEnRoute > 0 && --scriptsEnRoute == 0)
        compteEnRoute = false;
}

void GardeRequetes::nouveauDocument()
{
    scriptsEnRoute = 0;
    compteEnRoute = false;
}

void GardeRequetes::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl adresse = info.requestUrl();
    const QByteArray methode = info.requestMethod().toUpper();
    // Only a script of the program makes the account request while one is under way: the
    // request is synchronous, so it holds the page's own scripts until it is answered.
    if (scriptsEnRoute > 0 && !hote::methodeSansCorps(methode) && hote::cheminDeCompte(adresse)
        && hote::memeOrigine(adresse, service))
        compteEnRoute = true;
    if (!hote::requeteAdmise(service, adresse, methode, compteEnRoute))
        info.block(true);
}

} // namespace web
