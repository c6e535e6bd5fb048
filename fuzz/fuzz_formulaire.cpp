// Form texts through the account script's encoding: whatever is typed, the literal embedded
// in the script decodes, twice, to exactly the form.
#include "fuzz/fuzz_commun.h"
#include "src/site.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonValue litteral(const QString &texte)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + texte.toUtf8() + "]");
    if (!document.isArray() || document.array().size() != 1)
        return QJsonValue::Undefined;
    return document.array().at(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    preparerFuzz();
    const QStringList morceaux = texteDe(donnees, taille).split(QChar(0));
    QVariantMap formulaire;
    for (qsizetype i = 0; i + 1 < morceaux.size(); i += 2)
        formulaire.insert(morceaux[i], morceaux[i + 1]);
    const QString script = korva::Site::scriptCompte(QStringLiteral("/api/signup"), formulaire);
    const QString avant = QStringLiteral("x.send(");
    const QString apres = QStringLiteral(");var j={};");
    const qsizetype debut = script.indexOf(avant);
    const qsizetype fin = script.lastIndexOf(apres);
    EXIGER(debut >= 0 && fin > debut);
    const QJsonValue premier = litteral(script.mid(debut + avant.size(), fin - debut - avant.size()));
    EXIGER(premier.isString());
    const QByteArray attendu = QJsonDocument(QJsonObject::fromVariantMap(formulaire)).toJson(QJsonDocument::Compact);
    EXIGER(premier.toString().toUtf8() == attendu);
    const QJsonValue second = litteral(premier.toString());
    EXIGER(second.isObject() && second.toObject() == QJsonObject::fromVariantMap(formulaire));
    // Nothing typed can close the script early.
    EXIGER(!script.contains(QStringLiteral("</")));
    return 0;
}
