// Form texts through the account script's encoding: whatever is typed, the literal embedded in
// the script decodes to exactly the form's JSON text, and that text decodes to exactly the form.
// The first byte picks how the rest is read: UTF-8, or raw UTF-16 units (lone surrogates
// included, as a text field may hold them). Pieces are separated by NUL: key, value, key, value…;
// a last piece without a value is the request's path.
#include "fuzz/fuzz_commun.h"
#include "src/site.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Reads a JSON literal as a script engine or a server would. Qt's reader drops a U+FEFF that
// opens a string, so every non-ASCII unit is handed to it as a \u escape (JSON allows them only
// inside strings, where both forms mean the same).
QJsonValue litteral(const QString &texte)
{
    QByteArray ascii = "[";
    for (const QChar c : texte) {
        if (c.unicode() < 0x80)
            ascii += char(c.unicode());
        else
            ascii += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toLatin1();
    }
    ascii += ']';
    const QJsonDocument document = QJsonDocument::fromJson(ascii);
    if (!document.isArray() || document.array().size() != 1)
        return QJsonValue::Undefined;
    return document.array().at(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    preparerFuzz();
    if (taille < 1)
        return 0;
    QString texte;
    if (donnees[0] & 1) {
        for (size_t i = 1; i + 1 < taille; i += 2)
            texte += QChar(char16_t(donnees[i] | (donnees[i + 1] << 8)));
    } else {
        texte = texteDe(donnees + 1, taille - 1);
    }
    const QStringList morceaux = texte.split(QChar(0));
    QVariantMap formulaire;
    for (qsizetype i = 0; i + 1 < morceaux.size(); i += 2)
        formulaire.insert(morceaux[i], morceaux[i + 1]);
    const QString chemin = morceaux.size() % 2 ? morceaux.last() : QStringLiteral("/api/signup");

    const QString script = korva::Site::scriptCompte(chemin, formulaire);
    const QString debut = QStringLiteral(R"JS((function(){try{var x=new XMLHttpRequest();x.open("POST",location.origin+)JS");
    const QString milieu = QStringLiteral(R"JS(,false);x.setRequestHeader("Content-Type","application/json");x.send()JS");
    const QString fin = QStringLiteral(
        R"JS();var j={};try{j=JSON.parse(x.responseText)||{};}catch(e){}return JSON.stringify({s:x.status,ok:j.ok===true,nom:j.nom||"",error:j.error||""});}catch(e){return JSON.stringify({s:0});}})())JS");
    EXIGER(script.startsWith(debut) && script.endsWith(fin));
    // Nothing typed can leave its literal: the path's literal ends at the one fixed middle piece.
    const qsizetype coupure = script.indexOf(milieu, debut.size());
    EXIGER(coupure > debut.size());
    EXIGER(script.indexOf(milieu, coupure + 1) < 0);

    const QJsonValue cheminLu = litteral(script.mid(debut.size(), coupure - debut.size()));
    EXIGER(cheminLu.isString() && cheminLu.toString() == chemin);

    const qsizetype depart = coupure + milieu.size();
    const QJsonValue premier = litteral(script.mid(depart, script.size() - fin.size() - depart));
    EXIGER(premier.isString());
    const QByteArray attendu = QJsonDocument(QJsonObject::fromVariantMap(formulaire)).toJson(QJsonDocument::Compact);
    EXIGER(premier.toString() == QString::fromUtf8(attendu));
    const QJsonValue second = litteral(premier.toString());
    EXIGER(second.isObject() && second.toObject().toVariantMap() == formulaire);

    // Nothing in the script can end the page's script element or break a line for an older engine.
    EXIGER(!script.contains(u'<'));
    EXIGER(!script.contains(QChar(0x2028)) && !script.contains(QChar(0x2029)));
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        EXIGER(c.unicode() >= 0x20);
        // Surrogates only in whole pairs: a lone one would not survive the trip to UTF-8.
        if (c.isHighSurrogate())
            EXIGER(i + 1 < script.size() && script.at(++i).isLowSurrogate());
        else
            EXIGER(!c.isLowSurrogate());
    }
    return 0;
}
