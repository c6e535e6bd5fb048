/*
 * Turns the remembered print choice into JSON and back, treating what it reads as untrusted.
 * Reading gives a whole choice or nothing, so callers never get one half filled, while writing
 * checks nothing.
 */
#include "hote/impression/choix.h"

#include <cmath>

namespace hote {

namespace {

// Length counts UTF-16 units; format characters are refused too, since they are invisible in a
// name.
bool texteSain(const QString &texte, qsizetype maximum)
{
    if (texte.size() > maximum)
        return false;
    for (const QChar c : texte)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}

} // namespace

std::optional<ChoixImpression> choixLu(const QJsonValue &valeur)
{
    if (!valeur.isObject())
        return std::nullopt;
    const QJsonObject o = valeur.toObject();
    const QJsonValue imprimante = o.value(QStringLiteral("imprimante"));
    const QJsonValue papier = o.value(QStringLiteral("papier"));
    const QJsonValue copies = o.value(QStringLiteral("copies"));
    const QJsonValue sansQuestion = o.value(QStringLiteral("sansQuestion"));
    if (!imprimante.isString() || !papier.isString() || !copies.isDouble() || !sansQuestion.isBool())
        return std::nullopt;
    ChoixImpression choix;
    choix.imprimante = imprimante.toString();
    choix.papier = papier.toString();
    const double n = copies.toDouble();
    // The paper may be empty, the printer may not, even as blanks. Copies must be whole from 1 to
    // 99: 2.5 differs from its floor and 100 passes the maximum, so both give nothing, and the int
    // conversion below cannot overflow.
    if (choix.imprimante.trimmed().isEmpty() || !texteSain(choix.imprimante, longueurNomImprimanteMaximale)
        || !texteSain(choix.papier, longueurPapierMaximale) || !std::isfinite(n) || n != std::floor(n) || n < 1
        || n > copiesMaximum)
        return std::nullopt;
    choix.copies = int(n);
    choix.sansQuestion = sansQuestion.toBool();
    return choix;
}

QJsonObject versJson(const ChoixImpression &choix)
{
    QJsonObject o;
    o.insert(QStringLiteral("imprimante"), choix.imprimante);
    o.insert(QStringLiteral("papier"), choix.papier);
    o.insert(QStringLiteral("copies"), choix.copies);
    o.insert(QStringLiteral("sansQuestion"), choix.sansQuestion);
    return o;
}

} // namespace hote
