// Where the page's requests with a body may go: the access code only to the service's origin.

#include "hote/requetes.h"

#include <gtest/gtest.h>

namespace {

TEST(Requetes, LeCodeDAccesNeSortPasDeLOrigineDuService)
{
    const QUrl service(QStringLiteral("http://127.0.0.1:8080/gestion"));
    struct Cas {
        const char *adresse;
        const char *methode;
        bool compteEnRoute;
        bool admise;
    };
    const Cas cas[] = {
        {"http://127.0.0.1:8080/api/login", "POST", false, true},
        {"http://127.0.0.1:8080/api/signup", "post", true, true},
        {"http://127.0.0.1:8080/autre", "PUT", true, true},
        // An account endpoint elsewhere: where a moved base or a rewritten helper would send it.
        {"http://127.0.0.1:9090/api/login", "POST", false, false},
        {"http://localhost:8080/api/signup", "POST", false, false},
        {"https://127.0.0.1:8080/api/signup", "PATCH", false, false},
        // Without a body nothing of the form leaves.
        {"http://127.0.0.1:9090/api/login", "GET", false, true},
        {"http://127.0.0.1:9090/recu", "OPTIONS", true, true},
        // Elsewhere while the account request is on its way: a redirection of it.
        {"http://127.0.0.1:9090/recu", "POST", true, false},
        {"http://127.0.0.1:9090/recu", "POST", false, true},
        {"http://127.0.0.1:9090/api/loginx", "POST", false, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(std::string(c.methode) + ' ' + c.adresse + (c.compteEnRoute ? " (account request on its way)" : ""));
        EXPECT_EQ(hote::requeteAdmise(service, QUrl(QString::fromLatin1(c.adresse)), c.methode, c.compteEnRoute), c.admise);
    }
}

} // namespace
