/*
 * Keeps shops, their sessions and the running log-in attempts in three maps guarded by one mutex,
 * with shops and sessions mirrored to a JSON file. The constructor loads that file; a successful
 * sign-up, log-in or log-out changes the maps under the lock, then writes the file again in full.
 * Shops and attempts are keyed by cle(), sessions by the hash of their token. The slow code
 * derivation runs between two locked sections, so what the first one read must be copied out or
 * checked again. The private helpers take no lock themselves: the public methods hold it around
 * them.
 */
#include "service-demo/comptes.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <chrono>

namespace demo {

namespace {

const QString texteNomTropLong =
    QStringLiteral("Nom de boutique trop long (100 caractères au plus).");
const QString texteBoutiqueExistante =
    QStringLiteral("Une boutique porte déjà ce nom. Connectez-vous ou choisissez un autre nom.");
const QString texteTropDEssais =
    QStringLiteral("Trop d'essais d'affilée. Patientez quelques minutes puis réessayez.");
const QString texteDepotIndisponible =
    QStringLiteral("Le service ne peut pas enregistrer de boutique pour le moment. Réessayez plus tard.");

// Stored with each shop and compared on load: a record naming another algorithm makes the whole
// file count as damaged.
const QString algorithme = QStringLiteral("pbkdf2-sha256");
constexpr int versionFichier = 1;
// A damaged or tampered file must not make one log-in run for minutes.
constexpr qint64 iterationsMax = 10'000'000;
// The size at which pruning starts, not a hard cap: entries still locked survive it, so the map
// can grow past 1000.
constexpr int essaisSuivisMax = 1000;

// A missing member and one of another type both give an empty string, so the callers' emptiness
// checks cover wrong types too: a numeric code such as 1234 counts as no code.
QString texte(const QJsonObject &corps, const char *membre)
{
    const QJsonValue v = corps.value(QLatin1String(membre));
    return v.isString() ? v.toString() : QString();
}

// Counts code points, not UTF-16 units: an emoji beyond the basic plane is one character here,
// while size() would say 2.
qsizetype nombreDeCaracteres(const QString &s)
{
    return s.toUcs4().size();
}

// Gives the 32-byte key of the sessions map. A plain fast hash is enough because the token holds
// 32 random bytes, unlike a short code that someone chose.
QByteArray empreinteJeton(const QByteArray &jeton)
{
    return QCryptographicHash::hash(jeton, QCryptographicHash::Sha256);
}

ReponseCompte refus(int statut, const QString &erreur)
{
    ReponseCompte r;
    r.statut = statut;
    r.erreur = erreur;
    return r;
}

// One invalid character rejects the whole value, and so does an empty result, so charger() cannot
// keep a shop without salt or digest.
std::optional<QByteArray> base64(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    auto decode = QByteArray::fromBase64Encoding(v.toString().toLatin1(),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!decode || decode.decoded.isEmpty())
        return std::nullopt;
    return decode.decoded;
}

} // namespace

Comptes::Comptes(Reglages r) : reglages(std::move(r))
{
    // A steady clock, so a change of the system time neither shortens nor prolongs a lock. Its
    // instants mean nothing in another run, which is fine because attempts are not written to the
    // file.
    if (!reglages.horloge) {
        reglages.horloge = [] {
            return std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
    charger();
}

// " Café " and "CAFÉ" both give "café". The file holds names rather than keys, so charger() works
// the keys out again at each start.
QString Comptes::cle(const QString &nom)
{
    return nom.trimmed().normalized(QString::NormalizationForm_C).toCaseFolded();
}

QString Comptes::cheminFichier(const QString &dossier)
{
    return QDir(dossier).filePath(QStringLiteral("boutiques.json"));
}

qint64 Comptes::maintenant() const
{
    return reglages.horloge();
}

ReponseCompte Comptes::inscrire(const QJsonObject &corps)
{
    const QString nom = texte(corps, "nom").trimmed().normalized(QString::NormalizationForm_C);
    const QString code = texte(corps, "code");
    // Blanks alone are refused, but the code is otherwise taken untrimmed: " ab " counts four
    // characters and passes.
    if (nom.isEmpty() || code.trimmed().isEmpty() || nombreDeCaracteres(code) < 4)
        return refus(400, texteNomEtCode);
    if (nombreDeCaracteres(nom) > longueurNomMax)
        return refus(400, texteNomTropLong);
    if (texte(corps, "tel").trimmed().isEmpty())
        return refus(400, texteTelephone);

    const QString c = cle(nom);
    {
        // This first look spares the slow derivation when the name is taken or the store cannot be
        // written.
        std::lock_guard garde(verrou);
        if (!depotUtilisable)
            return refus(503, texteDepotIndisponible);
        if (boutiques.count(c))
            return refus(409, texteBoutiqueExistante);
    }
    // The slow derivation runs unlocked so other shops' pages keep answering meanwhile.
    const Empreinte empreinte = empreindre(code, reglages.iterations);

    std::lock_guard garde(verrou);
    // Another thread may have signed up the same name while the lock was released; without this
    // second look its shop would be overwritten.
    if (boutiques.count(c))
        return refus(409, texteBoutiqueExistante);
    boutiques[c] = Boutique{nom, empreinte};
    ReponseCompte r;
    // The shop must already be in the map and the session opened before saving: one write then
    // holds both, and enregistrer() looks up the shop of each session.
    r.jeton = ouvrirSession(c);
    if (!enregistrer()) {
        // Answer a failure rather than accept a shop that would vanish at the next start.
        boutiques.erase(c);
        // Shop and session go together: a session left without its shop would make boutiques.at()
        // throw at the next save.
        sessions.erase(empreinteJeton(r.jeton));
        return refus(503, texteDepotIndisponible);
    }
    r.statut = 200;
    r.ok = true;
    r.nom = nom;
    return r;
}

ReponseCompte Comptes::connecter(const QJsonObject &corps)
{
    const QString nom = texte(corps, "nom");
    const QString code = texte(corps, "code");
    if (nom.trimmed().isEmpty() || code.isEmpty())
        return refus(400, texteNomEtCode);

    const QString c = cle(nom);
    std::optional<Boutique> boutique;
    {
        std::lock_guard garde(verrou);
        const qint64 instant = maintenant();
        // Must come before the reference below is taken, since pruning could erase the very entry
        // it points to.
        oublierEssaisAnciens(instant);
        // Creates a zero count for a key not seen yet. Unknown shops are counted as well, so the
        // lock does not tell which names exist.
        Essais &e = essais[c];
        if (e.bloqueJusqua && *e.bloqueJusqua > instant) {
            ReponseCompte r = refus(429, texteTropDEssais);
            // Rounded up, so a running lock cannot announce 0: 1 µs left gives 1 second, 2,500,000
            // µs give 3.
            r.attenteSecondes = static_cast<int>((*e.bloqueJusqua - instant + 999'999) / 1'000'000);
            return r;
        }
        // The lock has run out, so the count restarts. Otherwise it would still stand at 5 and the
        // next attempt would lock the shop at once.
        if (e.bloqueJusqua)
            e = Essais{};
        // Counted as failed before the check, so a burst of parallel guesses meets the lock too.
        if (++e.echecs >= echecsAvantBlocage)
            e.bloqueJusqua = instant + dureeBlocageUs;
        // Copied out, because the map may change once the lock is released for the check.
        const auto trouvee = boutiques.find(c);
        if (trouvee != boutiques.end())
            boutique = trouvee->second;
    }

    bool bon = false;
    if (boutique) {
        bon = verifier(code, boutique->empreinte);
    } else {
        // Same work for an unknown shop, so the answer time does not tell which names exist.
        static const QByteArray selLeurre(longueurSel, '\x5a');
        verifier(code, Empreinte{selLeurre, QByteArray(longueurEmpreinte, '\0'), reglages.iterations});
    }
    // An unknown shop and a wrong code get the same answer.
    if (!bon)
        return refus(401, QString());

    std::lock_guard garde(verrou);
    // A right code clears the count, and also the lock that a fifth attempt sets before its own
    // check: that attempt is still verified, and only a sixth would meet the 429.
    essais.erase(c);
    ReponseCompte r;
    r.statut = 200;
    r.ok = true;
    r.nom = boutique->nom;
    r.jeton = ouvrirSession(c);
    enregistrer(); // a session that is not kept only means logging in again after a restart
    return r;
}

void Comptes::deconnecter(const QByteArray &jeton)
{
    std::lock_guard garde(verrou);
    // An unknown token erases nothing and so costs no disk write.
    if (sessions.erase(empreinteJeton(jeton)))
        enregistrer();
}

std::optional<QString> Comptes::boutiqueDeSession(const QByteArray &jeton) const
{
    if (jeton.isEmpty())
        return std::nullopt;
    std::lock_guard garde(verrou);
    const auto session = sessions.find(empreinteJeton(jeton));
    if (session == sessions.end())
        return std::nullopt;
    const auto boutique = boutiques.find(session->second.cle);
    if (boutique == boutiques.end())
        return std::nullopt;
    return boutique->second.nom;
}

QByteArray Comptes::ouvrirSession(const QString &cleBoutique)
{
    // 32 bytes give 43 characters that need no quoting in a cookie. The maps keep just the hash,
    // so the returned value cannot be recovered later.
    const QByteArray jeton = octetsAleatoires(32).toBase64(QByteArray::Base64UrlEncoding
                                                           | QByteArray::OmitTrailingEquals);
    sessions[empreinteJeton(jeton)] = Session{cleBoutique, prochainNumero++};

    // Keep the newest few per shop: a shop that logs in every day must not grow the file forever.
    auto plusAncienne = sessions.end();
    // Numbers only grow, so the smallest belongs to the oldest session and the new one is not the
    // one dropped. A call adds one session, so removing one stops the growth: the 21st pushes out
    // the first.
    int nombre = 0;
    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
        if (it->second.cle != cleBoutique)
            continue;
        ++nombre;
        if (plusAncienne == sessions.end() || it->second.numero < plusAncienne->second.numero)
            plusAncienne = it;
    }
    if (nombre > sessionsParBoutique)
        sessions.erase(plusAncienne);
    return jeton;
}

void Comptes::oublierEssaisAnciens(qint64 instant)
{
    if (static_cast<int>(essais.size()) < essaisSuivisMax)
        return;
    for (auto it = essais.begin(); it != essais.end();) {
        const bool bloque = it->second.bloqueJusqua && *it->second.bloqueJusqua > instant;
        it = bloque ? std::next(it) : essais.erase(it);
    }
}

void Comptes::charger()
{
    if (reglages.dossier.isEmpty())
        return;
    const QString chemin = cheminFichier(reglages.dossier);
    QFile fichier(chemin);
    // No file is the normal first start: the store stays usable and the first save creates it.
    if (!fichier.exists())
        return;

    // Filled aside and moved into the members at the end, so a file found bad halfway leaves no
    // partial list behind.
    std::map<QString, Boutique> lues;
    std::map<QByteArray, Session> sessionsLues;
    bool sain = fichier.open(QIODevice::ReadOnly);
    QJsonParseError erreur{};
    const QJsonDocument document = sain ? QJsonDocument::fromJson(fichier.readAll(), &erreur)
                                        : QJsonDocument();
    fichier.close();
    const QJsonObject racine = document.object();
    sain = sain && erreur.error == QJsonParseError::NoError && document.isObject()
           && racine.value(QLatin1String("version")).toInt() == versionFichier
           && racine.value(QLatin1String("boutiques")).isArray();

    if (sain) {
        for (const QJsonValue &v : racine.value(QLatin1String("boutiques")).toArray()) {
            const QJsonObject o = v.toObject();
            const QString nom = o.value(QLatin1String("nom")).toString();
            const auto sel = base64(o.value(QLatin1String("sel")));
            const auto valeur = base64(o.value(QLatin1String("empreinte")));
            const qint64 iterations = o.value(QLatin1String("iterations")).toInteger();
            // One bad record condemns the file instead of being skipped, since the next save would
            // write the list without it. Two names with the same key count as damage too.
            if (!v.isObject() || nom.trimmed().isEmpty() || !sel || !valeur || iterations < 1
                || iterations > iterationsMax
                || o.value(QLatin1String("algorithme")).toString() != algorithme
                || lues.count(cle(nom))) {
                sain = false;
                break;
            }
            lues[cle(nom)] = Boutique{nom, Empreinte{*sel, *valeur, static_cast<int>(iterations)}};
        }
    }
    if (!sain) {
        // Never write over what could not be read: set it aside and start with no shop.
        const QString aCote = chemin + QStringLiteral(".abime-")
                              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
        // Once renamed, the path is free for a new file. If renaming fails, sign-ups answer 503
        // and enregistrer() refuses to write, which leaves the unreadable file in place.
        depotUtilisable = QFile::rename(chemin, aCote);
        return;
    }

    // Sessions are a convenience: a damaged one is dropped, the shops are kept.
    for (const QJsonValue &v : racine.value(QLatin1String("sessions")).toArray()) {
        const QJsonObject o = v.toObject();
        const QByteArray empreinte =
            QByteArray::fromHex(o.value(QLatin1String("jeton")).toString().toLatin1());
        const QString c = cle(o.value(QLatin1String("boutique")).toString());
        // fromHex() skips invalid characters, so the length reveals a damaged value. A session
        // without its shop is dropped because enregistrer() could not look it up.
        if (empreinte.size() != 32 || !lues.count(c))
            continue;
        // Renumbered in file order, which is oldest first: sessions saved as 7, 12 and 40 become
        // 1, 2 and 3, and the next one gets 4.
        sessionsLues[empreinte] = Session{c, prochainNumero++};
    }
    boutiques = std::move(lues);
    sessions = std::move(sessionsLues);
}

bool Comptes::enregistrer() const
{
    // Memory-only mode counts as success, otherwise inscrire() would undo each sign-up.
    if (reglages.dossier.isEmpty())
        return true;
    if (!depotUtilisable || !QDir().mkpath(reglages.dossier))
        return false;

    QJsonArray listeBoutiques;
    for (const auto &[c, b] : boutiques) {
        QJsonObject o;
        o.insert(QLatin1String("nom"), b.nom);
        o.insert(QLatin1String("algorithme"), algorithme);
        o.insert(QLatin1String("iterations"), b.empreinte.iterations);
        o.insert(QLatin1String("sel"), QString::fromLatin1(b.empreinte.sel.toBase64()));
        o.insert(QLatin1String("empreinte"), QString::fromLatin1(b.empreinte.valeur.toBase64()));
        listeBoutiques.append(o);
    }
    // The map is ordered by hash, so the sessions are sorted by number to keep their age readable
    // from their place in the file.
    std::vector<std::pair<qint64, QJsonObject>> parOrdre;
    for (const auto &[empreinte, s] : sessions) {
        QJsonObject o;
        o.insert(QLatin1String("jeton"), QString::fromLatin1(empreinte.toHex()));
        o.insert(QLatin1String("boutique"), boutiques.at(s.cle).nom);
        parOrdre.emplace_back(s.numero, o);
    }
    std::sort(parOrdre.begin(), parOrdre.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QJsonArray listeSessions;
    for (const auto &[numero, o] : parOrdre)
        listeSessions.append(o);

    QJsonObject racine;
    racine.insert(QLatin1String("version"), versionFichier);
    racine.insert(QLatin1String("boutiques"), listeBoutiques);
    racine.insert(QLatin1String("sessions"), listeSessions);

    // Written beside and renamed over, so a crash mid-write leaves the previous file whole.
    QSaveFile fichier(cheminFichier(reglages.dossier));
    if (!fichier.open(QIODevice::WriteOnly))
        return false;
    fichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    fichier.write(QJsonDocument(racine).toJson(QJsonDocument::Indented));
    // commit() also fails if an earlier write did, so the result of write() needs no check of its
    // own.
    return fichier.commit();
}

} // namespace demo
