#pragma once

// Where the page's requests may carry a body. Shared by the host's tests and the web view
// component, so it names no web engine type.

#include "hote/vue_web.h"

#include <QByteArray>
#include <QUrl>

namespace hote {

// The service's account endpoints: the access code travels to them.
inline bool cheminDeCompte(const QUrl &adresse)
{
    const QString chemin = adresse.path();
    return chemin == QLatin1String("/api/signup") || chemin == QLatin1String("/api/login");
}

inline bool methodeSansCorps(const QByteArray &methode)
{
    return methode == "GET" || methode == "HEAD" || methode == "OPTIONS";
}

// Whether a request of the page to `adresse` may leave. The access code goes to the service's own
// origin and nowhere else: an account endpoint elsewhere is refused, and so is any request with a
// body to another origin while the program's account request is on its way (a redirection of it:
// the page's own scripts cannot run meanwhile, the request being synchronous).
inline bool requeteAdmise(const QUrl &service, const QUrl &adresse, const QByteArray &methode, bool compteEnRoute)
{
    if (methodeSansCorps(methode.toUpper()) || memeOrigine(adresse, service))
        return true;
    return !cheminDeCompte(adresse) && !compteEnRoute;
}

} // namespace hote
