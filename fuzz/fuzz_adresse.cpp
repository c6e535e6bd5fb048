// The whole argument list, split on NUL bytes, through the start address rule.
#include "fuzz/fuzz_commun.h"
#include "src/marque.h"

#include <QUrl>

namespace {

// The start address after reglerAdresse with these arguments, starting from production.
QString regler(const QStringList &arguments)
{
    korva::adresseDepart = korva::adresseProduction();
    korva::reglerAdresse(arguments);
    return korva::adresseDepart;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    preparerFuzz();
    const QStringList arguments = texteDe(donnees, taille).split(QChar(0));
    const QString production = korva::adresseProduction();
    const QString adresse = regler(arguments);
    if (adresse == production)
        return 0;

    // Only plain http on the two loopback names gets through, written in its normal form.
    const QUrl url(adresse, QUrl::StrictMode);
    EXIGER(url.isValid());
    EXIGER(url.scheme() == QStringLiteral("http"));
    EXIGER(url.host() == QStringLiteral("localhost") || url.host() == QStringLiteral("127.0.0.1"));
    EXIGER(QString::fromUtf8(url.toEncoded()) == adresse);
    // The normal form, given again, is taken as it is.
    EXIGER(regler({QStringLiteral("--adresse=") + adresse}) == adresse);

    // The last argument that is acceptable on its own wins.
    QString dernier = production;
    for (const QString &argument : arguments) {
        const QString seul = regler({argument});
        if (seul != production)
            dernier = seul;
    }
    EXIGER(dernier == adresse);
    return 0;
}
