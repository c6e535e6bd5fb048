#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <httplib.h>

#include <optional>
#include <string>

// Small pieces of the HTTP side: JSON answers, the session cookie, the origin check.
namespace demo {

extern const char *const typeJson;
extern const std::string nomCookie;

void repondreJson(httplib::Response &res, int statut, const QJsonObject &objet);
// Written by hand to keep the members in the order the program documents: ok, nom, error.
void repondreCompte(httplib::Response &res, int statut, bool ok, const QString &nom, const QString &erreur);
// The body as a JSON object; none for anything else, broken UTF-8 included.
std::optional<QJsonObject> lireObjet(const std::string &corps);

QByteArray jetonDe(const httplib::Request &req);
// A session cookie: no Expires, out of reach of the page's scripts.
std::string cookieSession(const QByteArray &jeton);
std::string cookieEfface();
// Another site's page must not sign a shop in or out through the visitor's browser.
bool origineAdmise(const httplib::Request &req);

} // namespace demo
