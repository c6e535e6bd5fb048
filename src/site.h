#pragma once

#include "plateforme/horloge.h"
#include "plateforme/notificateur.h"
#include "plateforme/vie.h"

#include <QCoroTask>
#include <QRgb>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>

namespace korva {

enum class PhaseSite { inconnue, chargement, compte, boutique };

// The host answered a script with something that is neither text nor nothing.
class ReponseInattendue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The outcome of an account request made from inside the page.
class ReponseCompte {
public:
    ReponseCompte() = default;
    ReponseCompte(int statut, QVariantMap corps) : statut(statut), corps(std::move(corps)) {}
    // The value for an answer that cannot be used: status 0, empty body.
    static ReponseCompte repli() { return {}; }

    bool reussie() const;
    QString message() const;

    int statut = 0;
    QVariantMap corps;
};

// What the program knows of the service's page running out of sight in the host's web view.
// Readers use the fields directly and never write them.
class Site : public plateforme::Notificateur {
public:
    explicit Site(plateforme::Horloge &horloge);
    ~Site() override;

    bool pagePrete = false;
    bool enEchec = false;
    bool reseauAbsent = false;
    bool rechargement = false;
    // The page's renderer died load after load: only the user's own retry brings it back.
    bool relanceManuelle = false;
    bool composantManquant = false;
    PhaseSite phase = PhaseSite::inconnue;
    std::optional<bool> themeClair;
    std::optional<bool> themeChoisi;
    QRgb couleurHaut = 0xFF081226;
    QRgb couleurBas = 0xFF081226;
    std::unique_ptr<plateforme::Minuterie> sondage;
    bool ferme = false;
    qint64 generation = 0;
    std::optional<qint64> dateEchec;

    void abandonner();
    virtual QCoro::Task<void> recharger();
    QCoro::Task<void> relire();
    void chargementEchoue();
    void signaler();
    // Runs a script in the page and gives its decoded value, or nothing (invalid QVariant).
    virtual QCoro::Task<QVariant> executer(QString script) = 0;
    static QVariant decoder(QVariant valeur);
    QCoro::Task<bool> reculer();
    virtual void dispose();

    QCoro::Task<void> poserTheme(bool clair);
    QCoro::Task<void> ouvrirBoutique();
    QCoro::Task<ReponseCompte> appeler(QString chemin, QVariantMap formulaire);

    static const QString scriptSonde;
    static const QString scriptBoutique;
    static QString scriptTheme(bool clair);
    static QString scriptCompte(const QString &chemin, const QVariantMap &formulaire);

protected:
    // The host call behind recharger(), after the flags have changed and been notified.
    virtual QCoro::Task<void> demanderRechargement() = 0;

    plateforme::Horloge &horloge;
    plateforme::Vie vie;

private:
    // Reads a decoded probe answer into the fields; an answer of the wrong shape changes nothing.
    void appliquerSonde(const QVariant &reponse);

    // Probes of generation `generationEnRoute` still out. A page that answers late, or never,
    // would otherwise gather one more waiting script every tick.
    int sondesEnRoute = 0;
    qint64 generationEnRoute = 0;
};

} // namespace korva
