// The whole argument list, split on NUL bytes, through the start address rule.
#include "fuzz/fuzz_commun.h"
#include "src/marque.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    preparerFuzz();
    const QStringList arguments = texteDe(donnees, taille).split(QChar(0));
    const QString production = korva::adresseProduction();
    korva::adresseDepart = production;
    korva::reglerAdresse(arguments);
    if (korva::adresseDepart != production) {
        const QUrl adresse(korva::adresseDepart);
        EXIGER(adresse.scheme() == QStringLiteral("http"));
        EXIGER(adresse.host() == QStringLiteral("localhost") || adresse.host() == QStringLiteral("127.0.0.1"));
    }
    return 0;
}
