#pragma once

#include "service-demo/empreinte.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace demo {

// Texts the program recognises and replaces with its own wording: kept exactly, accents left out.
inline const QString texteNomEtCode =
    QStringLiteral("Nom de boutique requis et code d'au moins 4 caracteres.");
inline const QString texteTelephone = QStringLiteral("Le numero de telephone est obligatoire.");

// The outcome of an account request, before it becomes an HTTP answer.
struct ReponseCompte {
    int statut = 200;
    bool ok = false;
    QString nom;
    QString erreur;
    QByteArray jeton;        // new session token on success, to be sent as a cookie
    int attenteSecondes = 0; // with 429: how long the shop stays locked
};

// Shops, their sessions and the count of failed log-ins. Safe to call from several threads:
// the HTTP server answers each connection on its own thread.
class Comptes {
public:
    // Monotonic microseconds; tests drive it by hand.
    using Horloge = std::function<qint64()>;

    struct Reglages {
        QString dossier; // empty: nothing is written, all is forgotten when the service stops
        int iterations = iterationsParDefaut;
        Horloge horloge;
    };

    static constexpr int echecsAvantBlocage = 5;
    static constexpr qint64 dureeBlocageUs = qint64(5) * 60 * 1000 * 1000;
    static constexpr int sessionsParBoutique = 20;
    static constexpr int longueurNomMax = 100;

    explicit Comptes(Reglages reglages);

    ReponseCompte inscrire(const QJsonObject &corps);
    ReponseCompte connecter(const QJsonObject &corps);
    void deconnecter(const QByteArray &jeton);
    // The shop's name as it was signed up, when the token opens a live session.
    std::optional<QString> boutiqueDeSession(const QByteArray &jeton) const;

    // Names are told apart after trimming, in composed form and without case.
    static QString cle(const QString &nom);
    static QString cheminFichier(const QString &dossier);

private:
    struct Boutique {
        QString nom;
        Empreinte empreinte;
    };
    struct Session {
        QString cle;
        qint64 numero = 0;
    };
    struct Essais {
        int echecs = 0;
        std::optional<qint64> bloqueJusqua;
    };

    qint64 maintenant() const;
    QByteArray ouvrirSession(const QString &cleBoutique);
    void oublierEssaisAnciens(qint64 instant);
    void charger();
    bool enregistrer() const;

    Reglages reglages;
    mutable std::mutex verrou;
    std::map<QString, Boutique> boutiques;
    std::map<QByteArray, Session> sessions; // by SHA-256 of the token: the file never holds a usable token
    std::map<QString, Essais> essais;
    qint64 prochainNumero = 1;
    bool depotUtilisable = true;
};

} // namespace demo
