#include "src/marque.h"

#include <QRegularExpression>
#include <QUrl>

#ifndef KORVA_ADRESSE_PRODUCTION
#define KORVA_ADRESSE_PRODUCTION "https://app.korvalune.com/gestion"
#endif

namespace korva {

QString adresseProduction() { return QStringLiteral(KORVA_ADRESSE_PRODUCTION); }

QString adresseDepart = adresseProduction();

namespace {

const QString prefixe = QStringLiteral("--adresse=");

// The host exactly as the argument writes it, between "//" (after any user info) and the port,
// path, query or fragment. QUrl would turn 127.1 or 0x7f.0.0.1 into 127.0.0.1; those stay refused.
QString hoteEcrit(const QString &adresse)
{
    const int debut = adresse.indexOf(QStringLiteral("//"));
    if (debut < 0)
        return {};
    QString reste = adresse.mid(debut + 2);
    const int fin = reste.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (fin >= 0)
        reste.truncate(fin);
    const int arobase = reste.lastIndexOf(u'@');
    if (arobase >= 0)
        reste = reste.mid(arobase + 1);
    if (reste.startsWith(u'['))
        return reste; // an IPv6 literal is never one of the accepted hosts
    const int deuxPoints = reste.indexOf(u':');
    if (deuxPoints >= 0)
        reste.truncate(deuxPoints);
    return reste.toLower();
}

} // namespace

void reglerAdresse(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (!argument.startsWith(prefixe))
            continue;
        const QString texte = argument.mid(prefixe.size());
        if (texte.isEmpty())
            continue;
        const QUrl uri(texte, QUrl::TolerantMode);
        if (!uri.isValid() || uri.isRelative())
            continue;
        if (uri.scheme() != QStringLiteral("http"))
            continue;
        const QString hote = uri.host();
        if (hote != QStringLiteral("localhost") && hote != QStringLiteral("127.0.0.1"))
            continue;
        if (hoteEcrit(texte) != hote)
            continue;
        adresseDepart = QString::fromUtf8(uri.toEncoded());
    }
}

} // namespace korva
