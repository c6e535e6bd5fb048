// The account request's answer through SiteWindows::executer and appeler to ReponseCompte and
// its message. The first byte picks the form of the input:
// - even: the host's reply itself (text, a value that is not text, nothing, a failed call);
// - odd: an HTTP status (two bytes) and the server's body text, turned into the page's answer the
//   way the account script does it, so that the server's own texts can be checked end to end.
#include "fuzz/fuzz_commun.h"
#include "fuzz/site_fuzz.h"

#include <QJsonObject>

namespace {

const QString messageSansReponse = QStringLiteral("Connexion au serveur impossible. Vérifiez internet puis réessayez.");
const QString messageTropDEssais =
    QStringLiteral("Trop d’essais d’affilée. Patientez quelques minutes puis réessayez.");

// Truthiness as the page's script sees a JSON value (`j.nom || ""`).
bool vrai(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double:
        return v.toDouble() != 0;
    case QJsonValue::String:
        return !v.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return true;
    default:
        return false;
    }
}

// A value as it comes out of Qt's JSON reader after writing: that reader drops a U+FEFF that
// opens a string, which is Qt's doing and outside this check.
QJsonValue relu(const QJsonValue &v)
{
    return QJsonDocument::fromJson(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).array().first();
}

struct Attendu {
    int statut = 0;
    bool ok = false;
    QJsonValue nom;
    QJsonValue erreur;
};

// What the account script gives back for this status and body:
// JSON.stringify({s:x.status,ok:j.ok===true,nom:j.nom||"",error:j.error||""}).
QString reponsePage(int statut, const QString &corps, Attendu &attendu)
{
    QJsonObject j;
    if (const auto v = valeurJson(corps); v && v->typeId() == QMetaType::QVariantMap)
        j = QJsonObject::fromVariantMap(v->toMap());
    attendu.statut = statut;
    attendu.ok = j.value(QStringLiteral("ok")) == QJsonValue(true);
    attendu.nom = vrai(j.value(QStringLiteral("nom"))) ? j.value(QStringLiteral("nom")) : QJsonValue(QString());
    attendu.erreur = vrai(j.value(QStringLiteral("error"))) ? j.value(QStringLiteral("error")) : QJsonValue(QString());
    QJsonObject page;
    page.insert(QStringLiteral("s"), statut);
    page.insert(QStringLiteral("ok"), attendu.ok);
    page.insert(QStringLiteral("nom"), attendu.nom);
    page.insert(QStringLiteral("error"), attendu.erreur);
    return QString::fromUtf8(QJsonDocument(page).toJson(QJsonDocument::Compact));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    preparerFuzz();
    if (taille < 1)
        return 0;
    const uint8_t choix = donnees[0];
    const bool serveur = (choix & 1) && taille >= 3;

    BancFuzz banc;
    std::optional<Attendu> attendu;
    BancFuzz::Genre genre = BancFuzz::Genre::texte;
    QVariant valeur;
    if (serveur) {
        Attendu a;
        QString page = reponsePage(donnees[1] | (donnees[2] << 8), texteDe(donnees + 3, taille - 3), a);
        // A host may hand the value over as JSON text of the text.
        if (choix & 2)
            page = QString::fromUtf8(QJsonDocument(QJsonArray{page}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        valeur = page;
        attendu = a;
    } else {
        const QString texte = texteDe(donnees + 1, taille - 1);
        valeur = texte;
        switch ((choix >> 1) & 3) {
        case 2:
            if (const auto v = valeurJson(texte); v && v->typeId() != QMetaType::QString) {
                genre = BancFuzz::Genre::valeur;
                valeur = *v;
            }
            break;
        case 3:
            genre = (choix & 8) ? BancFuzz::Genre::echec : BancFuzz::Genre::rien;
            break;
        default:
            break;
        }
    }
    banc.repondre(genre, valeur);

    QVariantMap formulaire;
    formulaire.insert(QStringLiteral("nom"), QStringLiteral("Boutique"));
    formulaire.insert(QStringLiteral("code"), QStringLiteral("1234"));
    const QString chemin = (choix & 16) ? QStringLiteral("/api/signup") : QStringLiteral("/api/login");
    const auto issue = banc.mener(banc.site->appeler(chemin, formulaire));
    EXIGER(issue->fini && !issue->erreur); // appeler never fails
    const korva::ReponseCompte &reponse = issue->valeur;
    EXIGER(banc.scripts == QStringList{korva::Site::scriptCompte(chemin, formulaire)});

    // The body is the fallback (empty) or exactly the three members, "ok" a boolean.
    EXIGER(reponse.corps.isEmpty() || reponse.corps.keys() == (QStringList{"error", "nom", "ok"}));
    if (!reponse.corps.isEmpty())
        EXIGER(reponse.corps.value(QStringLiteral("ok")).typeId() == QMetaType::Bool);
    if (reponse.corps.isEmpty())
        EXIGER(reponse.statut == 0);
    if (genre != BancFuzz::Genre::texte
        || korva::Site::decoder(korva::Site::decoder(valeur)).typeId() != QMetaType::QVariantMap)
        EXIGER(reponse.statut == 0 && reponse.corps.isEmpty());
    if (reponse.reussie())
        EXIGER(reponse.statut >= 200 && reponse.statut <= 299 && reponse.corps.value(QStringLiteral("ok")).toBool());

    const QString message = reponse.message();
    EXIGER(!message.trimmed().isEmpty());
    if (reponse.statut == 0)
        EXIGER(message == messageSansReponse);
    if (reponse.statut == 429)
        EXIGER(message == messageTropDEssais);

    if (attendu) {
        // The server's answer arrives whole: status, success, shop name and its own error text.
        EXIGER(reponse.statut == attendu->statut);
        EXIGER(reponse.reussie() == (attendu->statut >= 200 && attendu->statut <= 299 && attendu->ok));
        EXIGER(QJsonValue::fromVariant(reponse.corps.value(QStringLiteral("nom"))) == relu(attendu->nom));
        const QString erreur = relu(attendu->erreur).toString().trimmed();
        const bool traduite = erreur == QStringLiteral("Nom de boutique requis et code d'au moins 4 caracteres.")
            || erreur == QStringLiteral("Le numero de telephone est obligatoire.");
        if (attendu->statut != 0 && attendu->statut != 429 && attendu->erreur.isString() && !erreur.isEmpty()
            && !traduite)
            EXIGER(message == erreur);
    }
    return 0;
}
