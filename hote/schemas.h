#pragma once

// Which addresses a page may load in its frames, and where the others go. Shared by the host and
// the web view component, so it names no web engine type.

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

// What a frame may show: the web, and the documents pages make themselves (about:blank and
// srcdoc frames, data: and blob: content). Any other scheme would hand the address to a program.
inline bool chargeableDansUnCadre(const QUrl &adresse)
{
    const QString schema = adresse.scheme();
    return schema == QLatin1String("http") || schema == QLatin1String("https") || schema == QLatin1String("about")
        || schema == QLatin1String("data") || schema == QLatin1String("blob");
}

// The origin a blob: address belongs to is the one written inside it.
inline QUrl origineDe(const QUrl &adresse)
{
    if (adresse.scheme() == QLatin1String("blob"))
        return QUrl(adresse.path());
    return adresse;
}

} // namespace hote
