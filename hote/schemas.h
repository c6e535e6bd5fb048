#pragma once

// Which addresses a page may load in its frames, and where the others go. Shared by the host and
// the web view component, so it names no web engine type.

#include "hote/vue_web.h"

#include <QStringList>
#include <QUrl>

namespace hote {

enum class Sortie {
    navigateur,  // a web address of another origin: the user's browser
    application, // mail, phone, text message, WhatsApp: the desktop's own handler
    refusee,     // anything else (files, other programs' schemes) never leaves the page
};

inline Sortie sortieDe(const QUrl &adresse)
{
    const QString schema = adresse.scheme();
    if ((schema == QLatin1String("http") || schema == QLatin1String("https")) && adresse.isValid()
        && !adresse.host().isEmpty())
        return Sortie::navigateur;
    if (schema == QLatin1String("mailto") || schema == QLatin1String("tel") || schema == QLatin1String("sms")
        || schema == QLatin1String("whatsapp"))
        return adresse.isValid() && !adresse.toString(QUrl::RemoveScheme).isEmpty() ? Sortie::application
                                                                               : Sortie::refusee;
    return Sortie::refusee;
}

// A web address of its own host: the only kind the program may start the page on or send to the
// user's browser.
inline bool adresseWeb(const QUrl &adresse) { return sortieDe(adresse) == Sortie::navigateur; }

// A mail link as it may reach the mail program: its addresses and the fields a message is written
// with (to, cc, bcc, subject, body), each kept as written. Any other field goes: some mail programs
// attach the file an attach= or attachment= names. Other links are left as they are.
inline QUrl courrielEpure(const QUrl &adresse)
{
    if (adresse.scheme() != QLatin1String("mailto"))
        return adresse;
    static const QStringList champs = {QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("bcc"),
                                       QStringLiteral("subject"), QStringLiteral("body")};
    QStringList gardes;
    const QString requete = adresse.query(QUrl::FullyEncoded);
    for (const QString &paire : requete.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString cle = QUrl::fromPercentEncoding(paire.section(QLatin1Char('='), 0, 0).toUtf8());
        if (champs.contains(cle, Qt::CaseInsensitive))
            gardes << paire;
    }
    // An address that hides a question mark would bring its fields back once the mail program
    // decodes it.
    const QString destinataires = adresse.path(QUrl::FullyDecoded).section(QLatin1Char('?'), 0, 0);
    QUrl epure;
    epure.setScheme(QStringLiteral("mailto"));
    epure.setPath(destinataires, QUrl::DecodedMode);
    if (!gardes.isEmpty())
        epure.setQuery(gardes.join(QLatin1Char('&')), QUrl::StrictMode);
    return epure;
}

// What a frame may show: the web, and the documents pages make themselves (about:blank and
// srcdoc frames, data: and blob: content). Any other scheme would hand the address to a program.
inline bool chargeableDansUnCadre(const QUrl &adresse)
{
    const QString schema = adresse.scheme();
    return schema == QLatin1String("http") || schema == QLatin1String("https") || schema == QLatin1String("about")
        || schema == QLatin1String("data") || schema == QLatin1String("blob");
}

// What may take the place of the page itself: the web (held to the service's origin) and the
// page's own blob: documents. An empty about:blank, a javascript: result, srcdoc or data: would
// blank the shop; frames inside it may still hold them.
inline bool chargeableEnPagePrincipale(const QUrl &adresse)
{
    const QString schema = adresse.scheme();
    return schema == QLatin1String("http") || schema == QLatin1String("https") || schema == QLatin1String("blob");
}

// A document of nothing the engine puts in a frame without asking anyone (about:blank, srcdoc,
// data:): in the main frame it would blank the shop.
inline bool documentSansPage(const QUrl &adresse)
{
    return adresse.scheme() == QLatin1String("about") || adresse.scheme() == QLatin1String("data");
}

// The origin a blob: address belongs to is the one written inside it.
inline QUrl origineDe(const QUrl &adresse)
{
    if (adresse.scheme() == QLatin1String("blob"))
        return QUrl(adresse.path());
    return adresse;
}

// A web address on the service's origin: one the main frame may always go back to.
inline bool adresseDuService(const QUrl &adresse, const QUrl &service)
{
    return (adresse.scheme() == QLatin1String("http") || adresse.scheme() == QLatin1String("https"))
        && memeOrigine(adresse, service);
}

enum class Navigation {
    acceptee, // the frame loads it
    dehors,   // not loaded: handed to the host, which opens it only for the user
    refusee,  // not loaded, and nothing else happens
};

// Where a frame's navigation goes: frames load the web and what pages make themselves, the main
// frame only the service's origin (`origine`) and never a document that would blank it.
inline Navigation navigationDe(const QUrl &adresse, bool cadrePrincipal, const QUrl &origine)
{
    // Accepted, the engine itself would hand it to the desktop, from any frame, unasked.
    if (!chargeableDansUnCadre(adresse))
        return Navigation::dehors;
    // Frames embed whatever the service chose to embed.
    if (!cadrePrincipal)
        return Navigation::acceptee;
    if (!chargeableEnPagePrincipale(adresse))
        return Navigation::refusee;
    // A foreign page in the main frame could bring up the program's account screen over itself.
    return memeOrigine(origineDe(adresse), origine) ? Navigation::acceptee : Navigation::dehors;
}

} // namespace hote
