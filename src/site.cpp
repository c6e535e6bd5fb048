#include "src/site.h"

#include "contrat/canal_fenetre.h"
#include "plateforme/canal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <climits>
#include <cmath>

namespace korva {

using plateforme::vivant;

namespace {

// After a failure reported by the host, the page is left alone this long before it is probed.
constexpr qint64 pauseApresEchec = 1'500'000;

// The timer skips its tick while this many probes of the current generation are still out.
// Answers that come within a tick never reach it; a failure or a give-up starts afresh, since
// the answers still out are void by then.
constexpr int sondesEnRouteMax = 2;

bool estNul(const QVariant &v) { return !v.isValid() || v.typeId() == QMetaType::Nullptr; }

// `texte`: a QStringView or a QLatin1StringView.
template <typename Texte>
bool estTexte(const QVariant &v, Texte texte)
{
    return v.typeId() == QMetaType::QString && v.toString() == texte;
}

bool estNombre(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool estNonSigne(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// One colour channel: rounded half away from zero, then the lowest 8 bits of that integer.
// fmod is exact on doubles, so even 1e300 reduces correctly without an overflowing cast.
// NaN and infinities have no integer to reduce: they void the answer, like a non-number.
std::optional<int> composante(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        double reste = std::fmod(std::round(d), 256.0);
        if (reste < 0)
            reste += 256.0;
        return static_cast<int>(reste);
    }
    if (estNonSigne(v))
        return static_cast<int>(v.toULongLong() & 0xFFu);
    return static_cast<int>(v.toLongLong() & 0xFF);
}

// Reads a sampled colour into `couleur`. Anything but a list of at least three items leaves it
// as it is; false when one of the first three items is not a number, which voids the answer.
bool lireCouleur(const QVariant &membre, QRgb &couleur)
{
    QVariantList elements;
    if (membre.typeId() == QMetaType::QVariantList)
        elements = membre.toList();
    else if (membre.typeId() == QMetaType::QStringList)
        for (const QString &t : membre.toStringList())
            elements << QVariant(t);
    else
        return true;
    if (elements.size() < 3)
        return true;
    int rvb[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (!estNombre(elements.at(i)))
            return false;
        const auto c = composante(elements.at(i));
        if (!c)
            return false;
        rvb[i] = *c;
    }
    couleur = qRgb(rvb[0], rvb[1], rvb[2]);
    return true;
}

// A status is an integer with its fraction dropped. One that no int can hold (or NaN, infinity)
// is no usable answer at all.
std::optional<int> statutDe(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double t = std::trunc(v.toDouble());
        if (!std::isfinite(t) || t < INT_MIN || t > INT_MAX)
            return std::nullopt;
        return static_cast<int>(t);
    }
    if (estNonSigne(v)) {
        const qulonglong n = v.toULongLong();
        if (n > static_cast<qulonglong>(INT_MAX))
            return std::nullopt;
        return static_cast<int>(n);
    }
    const qlonglong n = v.toLongLong();
    if (n < INT_MIN || n > INT_MAX)
        return std::nullopt;
    return static_cast<int>(n);
}

ReponseCompte lireReponseCompte(const QVariant &valeur)
{
    if (valeur.typeId() != QMetaType::QVariantMap)
        return ReponseCompte::repli();
    const QVariantMap reponse = valeur.toMap();
    int statut = 0;
    const QVariant s = reponse.value(QStringLiteral("s"));
    if (estNombre(s)) {
        const auto entier = statutDe(s);
        if (!entier)
            return ReponseCompte::repli();
        statut = *entier;
    } else if (!estNul(s)) {
        return ReponseCompte::repli();
    }
    const QVariant ok = reponse.value(QStringLiteral("ok"));
    QVariant nom = reponse.value(QStringLiteral("nom"));
    QVariant erreur = reponse.value(QStringLiteral("error"));
    QVariantMap corps;
    corps.insert(QStringLiteral("ok"), ok.typeId() == QMetaType::Bool && ok.toBool());
    corps.insert(QStringLiteral("nom"), estNul(nom) ? QVariant(QString()) : nom);
    corps.insert(QStringLiteral("error"), estNul(erreur) ? QVariant(QString()) : erreur);
    return ReponseCompte(statut, corps);
}

// A JSON string literal that is also safe as a script literal: besides quotes, backslashes and
// control characters, U+2028/U+2029 (line ends to older script engines), every '<' (so no
// "</script>" or "<!--" can appear) and lone surrogates are written as \u escapes.
QString litteral(const QString &texte)
{
    QString sortie;
    sortie.reserve(texte.size() + 2);
    sortie += u'"';
    const auto echapper = [&sortie](char16_t u) {
        sortie += QStringLiteral("\\u%1").arg(static_cast<uint>(u), 4, 16, QLatin1Char('0'));
    };
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate()) {
            sortie += c;
            sortie += texte.at(++i);
            continue;
        }
        switch (u) {
        case u'"':
            sortie += QStringLiteral("\\\"");
            break;
        case u'\\':
            sortie += QStringLiteral("\\\\");
            break;
        case u'\n':
            sortie += QStringLiteral("\\n");
            break;
        case u'\r':
            sortie += QStringLiteral("\\r");
            break;
        case u'\t':
            sortie += QStringLiteral("\\t");
            break;
        case u'\b':
            sortie += QStringLiteral("\\b");
            break;
        case u'\f':
            sortie += QStringLiteral("\\f");
            break;
        default:
            if (u < 0x20 || u == 0x2028 || u == 0x2029 || u == u'<' || c.isSurrogate())
                echapper(u);
            else
                sortie += c;
        }
    }
    sortie += u'"';
    return sortie;
}

} // namespace

bool ReponseCompte::reussie() const
{
    const QVariant ok = corps.value(QStringLiteral("ok"));
    return statut >= 200 && statut <= 299 && ok.typeId() == QMetaType::Bool && ok.toBool();
}

QString ReponseCompte::message() const
{
    if (statut == 0)
        return QStringLiteral("Connexion au serveur impossible. Vérifiez internet puis réessayez.");
    if (statut == 429)
        return QStringLiteral("Trop d’essais d’affilée. Patientez quelques minutes puis réessayez.");
    const QString erreur = corps.value(QStringLiteral("error")).toString().trimmed();
    if (!erreur.isEmpty()) {
        if (erreur == QStringLiteral("Nom de boutique requis et code d'au moins 4 caracteres."))
            return QStringLiteral("Nom de boutique requis et code d’au moins 4 caractères.");
        if (erreur == QStringLiteral("Le numero de telephone est obligatoire."))
            return QStringLiteral("Le numéro WhatsApp est obligatoire.");
        return erreur;
    }
    if (statut == 401)
        return QStringLiteral("Boutique ou code incorrect.");
    return QStringLiteral("Une erreur est survenue (%1). Réessayez.").arg(statut);
}

const QString Site::scriptSonde = QStringLiteral(R"JS((function(){
  function rvb(x, y) {
    var e = document.elementFromPoint(x, y);
    while (e) {
      var m = (getComputedStyle(e).backgroundColor || '').match(/rgba?\(([^)]+)\)/);
      if (m) {
        var p = m[1].split(',').map(parseFloat);
        if (p.length < 4 || p[3] > 0.5) return p.slice(0, 3).map(Math.round);
      }
      e = e.parentElement;
    }
    var b = (getComputedStyle(document.body || document.documentElement).backgroundColor || '').match(/rgba?\(([^)]+)\)/);
    var q = b ? b[1].split(',').map(parseFloat) : [5, 8, 14];
    return (q.length < 4 || q[3] > 0.5) ? q.slice(0, 3).map(Math.round) : [5, 8, 14];
  }
  var d = document;
  var phase = d.querySelector('.shell') ? 'boutique' : (d.querySelector('.login') ? 'compte' : 'chargement');
  var choisi = null;
  try { choisi = localStorage.getItem('kl_theme'); } catch (e) {}
  var w = window.innerWidth / 2;
  return JSON.stringify({
    phase: phase,
    theme: d.documentElement.getAttribute('data-theme') || 'dark',
    choisi: choisi,
    haut: rvb(w, 1),
    bas: rvb(w, window.innerHeight - 2)
  });
})()
)JS");

// On the document's own origin too: a relative address would follow whatever base the page set.
const QString Site::scriptBoutique = QStringLiteral(
    "(function(){try{localStorage.removeItem('kl_emp');}catch(e){}location.replace(location.origin+'/gestion');return 1;})()");

QString Site::scriptTheme(bool clair)
{
    const QString nom = contrat::theme::nom(clair);
    const QString fond = clair ? QStringLiteral("#F5F7FB") : QStringLiteral("#081226");
    return QStringLiteral("(function(){try{localStorage.setItem('kl_theme','") + nom
        + QStringLiteral("');}catch(e){}document.documentElement.setAttribute('data-theme','") + nom
        + QStringLiteral("');var m=document.querySelector('meta[name=theme-color]');if(m)m.setAttribute('content','")
        + fond + QStringLiteral("');return 1;})()");
}

QString Site::scriptCompte(const QString &chemin, const QVariantMap &formulaire)
{
    // The form goes to the page as the JSON text of the body, itself written as a string literal:
    // nothing the user types can leave that literal.
    const QString corps = QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(formulaire)).toJson(QJsonDocument::Compact));
    // The request goes to the document's own origin, never where its base or history would send
    // a relative path: a page script may move those just before the user submits.
    return QStringLiteral(R"JS((function(){try{var x=new XMLHttpRequest();x.open("POST",location.origin+)JS")
        + litteral(chemin)
        + QStringLiteral(R"JS(,false);x.setRequestHeader("Content-Type","application/json");x.send()JS")
        + litteral(corps)
        + QStringLiteral(
            R"JS();var j={};try{j=JSON.parse(x.responseText)||{};}catch(e){}return JSON.stringify({s:x.status,ok:j.ok===true,nom:j.nom||"",error:j.error||""});}catch(e){return JSON.stringify({s:0});}})())JS");
}

Site::Site(plateforme::Horloge &horloge) : horloge(horloge)
{
    sondage = horloge.periodique(plateforme::ms(1200), [this, temoin = vie.temoin()] {
        if (!vivant(temoin) || ferme)
            return;
        if (generationEnRoute == generation && sondesEnRoute >= sondesEnRouteMax)
            return;
        relire();
    });
}

Site::~Site() = default;

void Site::signaler()
{
    if (!ferme)
        notifierEcouteurs();
}

void Site::chargementEchoue()
{
    enEchec = true;
    reseauAbsent = true;
    rechargement = false;
    pagePrete = false;
    ++generation;
    dateEchec = horloge.maintenant();
    signaler();
}

void Site::abandonner()
{
    if (pagePrete || enEchec)
        return;
    enEchec = true;
    reseauAbsent = false;
    rechargement = false;
    ++generation;
    signaler();
}

QCoro::Task<void> Site::recharger()
{
    enEchec = false;
    reseauAbsent = false;
    relanceManuelle = false;
    rechargement = true;
    const auto temoin = vie.temoin();
    signaler();
    if (!vivant(temoin))
        co_return;
    bool echec = false;
    try {
        co_await demanderRechargement();
    } catch (const plateforme::ErreurAppel &) {
        echec = true;
    }
    // A failed reload would otherwise leave the model reloading for good, with no retry: count it
    // as a network failure, unless an event has settled the load in the meantime.
    if (echec && vivant(temoin) && !ferme && rechargement)
        chargementEchoue();
}

QCoro::Task<void> Site::relire()
{
    if (ferme)
        co_return;
    if (enEchec && dateEchec && horloge.maintenant() - *dateEchec < pauseApresEchec)
        co_return;
    const auto temoin = vie.temoin();
    const qint64 depart = generation;
    if (generationEnRoute != depart) {
        generationEnRoute = depart;
        sondesEnRoute = 0;
    }
    ++sondesEnRoute;
    QVariant reponse;
    bool echec = false;
    try {
        reponse = decoder(co_await executer(scriptSonde));
    } catch (...) {
        echec = true; // a failed probe leaves the model as it was
    }
    // The model may have been disposed or deleted while the script ran; a failure or a give-up
    // in the meantime voids the answer.
    if (!vivant(temoin))
        co_return;
    if (generationEnRoute == depart)
        --sondesEnRoute;
    if (echec || ferme || generation != depart)
        co_return;
    appliquerSonde(reponse);
}

void Site::appliquerSonde(const QVariant &reponse)
{
    if (reponse.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap carte = reponse.toMap();

    const QVariant textePhase = carte.value(QStringLiteral("phase"));
    const PhaseSite nouvellePhase = estTexte(textePhase, u"boutique") ? PhaseSite::boutique
        : estTexte(textePhase, u"compte")                             ? PhaseSite::compte
                                                                      : PhaseSite::chargement;
    QRgb haut = couleurHaut;
    QRgb bas = couleurBas;
    if (!lireCouleur(carte.value(QStringLiteral("haut")), haut) || !lireCouleur(carte.value(QStringLiteral("bas")), bas))
        return;
    const bool clair = estTexte(carte.value(QStringLiteral("theme")), contrat::theme::clair);
    const QVariant texteChoisi = carte.value(QStringLiteral("choisi"));
    std::optional<bool> choisi;
    if (estTexte(texteChoisi, contrat::theme::clair))
        choisi = true;
    else if (estTexte(texteChoisi, contrat::theme::sombre))
        choisi = false;

    const bool nouveau = (!pagePrete || enEchec) && nouvellePhase != PhaseSite::chargement;
    if (nouveau) {
        pagePrete = true;
        enEchec = false;
        rechargement = false;
        reseauAbsent = false;
    }
    if (!pagePrete)
        return;
    if (!nouveau && nouvellePhase == phase && haut == couleurHaut && bas == couleurBas && themeClair == clair
        && themeChoisi == choisi)
        return;
    phase = nouvellePhase;
    couleurHaut = haut;
    couleurBas = bas;
    themeClair = clair;
    themeChoisi = choisi;
    signaler();
}

QVariant Site::decoder(QVariant valeur)
{
    // QJsonDocument only takes an array or an object at the top: the brackets let a bare string,
    // number or null through, and exactly one element must come out.
    for (int couche = 0; couche < 2 && valeur.typeId() == QMetaType::QString; ++couche) {
        QJsonParseError erreur;
        const QJsonDocument document =
            QJsonDocument::fromJson('[' + valeur.toString().toUtf8() + ']', &erreur);
        if (erreur.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
            break;
        valeur = document.array().first().toVariant();
    }
    return valeur;
}

QCoro::Task<bool> Site::reculer() { co_return false; }

void Site::dispose()
{
    ferme = true;
    if (sondage)
        sondage->annuler();
    retirerTousLesEcouteurs();
}

QCoro::Task<void> Site::poserTheme(bool clair)
{
    // Set before the first wait, so that a probe answered meanwhile compares with the new theme.
    themeClair = clair;
    themeChoisi = clair;
    co_await executer(scriptTheme(clair));
}

QCoro::Task<void> Site::ouvrirBoutique()
{
    phase = PhaseSite::chargement;
    const auto temoin = vie.temoin();
    signaler();
    if (!vivant(temoin))
        co_return;
    co_await executer(scriptBoutique);
}

QCoro::Task<ReponseCompte> Site::appeler(QString chemin, QVariantMap formulaire)
{
    QVariant valeur;
    try {
        valeur = decoder(co_await executer(scriptCompte(chemin, formulaire)));
    } catch (...) {
        co_return ReponseCompte::repli();
    }
    co_return lireReponseCompte(valeur);
}

} // namespace korva
