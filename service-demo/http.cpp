/*
 * Builds the JSON answers and reads from requests what the service needs: the body as an object,
 * the session token, the origin. cookieSession(), cookieEfface() and jetonDe() share nomCookie, so
 * they must change together.
 */
#include "service-demo/http.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace demo {

const char *const typeJson = "application/json; charset=utf-8";
const std::string nomCookie = "kl_session";

void repondreJson(httplib::Response &res, int statut, const QJsonObject &objet)
{
    res.status = statut;
    res.set_content(QJsonDocument(objet).toJson(QJsonDocument::Compact).toStdString(), typeJson);
}

namespace {

// Lets Qt do the escaping: the text is wrapped in a one-element array, then the brackets are cut
// off, ["a"] becoming "a" with its quotes.
std::string chaineJson(const QString &texte)
{
    const QByteArray tableau = QJsonDocument(QJsonArray{texte}).toJson(QJsonDocument::Compact);
    return tableau.mid(1, tableau.size() - 2).toStdString();
}

} // namespace

void repondreCompte(httplib::Response &res, int statut, bool ok, const QString &nom, const QString &erreur)
{
    res.status = statut;
    res.set_content(std::string("{\"ok\":") + (ok ? "true" : "false") + ",\"nom\":" + chaineJson(nom)
                        + ",\"error\":" + chaineJson(erreur) + "}",
                    typeJson);
}

std::optional<QJsonObject> lireObjet(const std::string &corps)
{
    QJsonParseError erreur{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(corps), &erreur);
    if (erreur.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QByteArray jetonDe(const httplib::Request &req)
{
    const size_t nombre = req.get_header_value_count("Cookie");
    for (size_t i = 0; i < nombre; ++i) {
        const QByteArray entete = QByteArray::fromStdString(req.get_header_value("Cookie", i));
        for (const QByteArray &morceau : entete.split(';')) {
            const QByteArray paire = morceau.trimmed();
            // Comparing with the "=" included keeps a longer name that starts the same from
            // matching. The first match wins.
            if (paire.startsWith(QByteArray::fromStdString(nomCookie + "=")))
                return paire.mid(static_cast<qsizetype>(nomCookie.size()) + 1);
        }
    }
    return {};
}

std::string cookieSession(const QByteArray &jeton)
{
    return nomCookie + "=" + jeton.toStdString() + "; Path=/; HttpOnly; SameSite=Lax";
}

// Path must equal the one in cookieSession(), or the browser would keep the old cookie beside this
// one.
std::string cookieEfface()
{
    return nomCookie + "=; Path=/; HttpOnly; SameSite=Lax; Max-Age=0";
}

bool origineAdmise(const httplib::Request &req)
{
    if (!req.has_header("Origin"))
        return true;
    return req.get_header_value("Origin") == "http://" + req.get_header_value("Host");
}


} // namespace demo
