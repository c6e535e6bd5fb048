#include "src/site_windows.h"

#include "contrat/canal_fenetre.h"
#include "src/marque.h"

namespace korva {

namespace {

QCoro::Task<QVariant> sansReponse() { co_return QVariant(); }

} // namespace

SiteWindows::SiteWindows(plateforme::Canal &canal) : Site(canal.horloge()), canal(canal)
{
    // The handler may be called after the model is gone (a late event still on its way).
    canal.definirGestionnaireProgramme(
        [this, temoin = vie.temoin()](QString methode, QVariant argument) -> QCoro::Task<QVariant> {
            if (!plateforme::vivant(temoin))
                return sansReponse();
            return recu(std::move(methode), std::move(argument));
        });
    QVariantMap depart;
    depart.insert(contrat::champ::adresse, adresseDepart);
    depart.insert(contrat::champ::agent, agentUtilisateur);
    canal.envoyer(contrat::methode::demarrer, depart);
}

SiteWindows::~SiteWindows()
{
    if (!ferme)
        canal.retirerGestionnaireProgramme();
}

QCoro::Task<QVariant> SiteWindows::recu(QString methode, QVariant argument)
{
    if (methode != contrat::methode::etat)
        co_return QVariant();
    QVariantMap carte;
    if (argument.typeId() == QMetaType::QVariantMap)
        carte = argument.toMap();
    else if (argument.isValid() && argument.typeId() != QMetaType::Nullptr) // null counts as absent
        throw plateforme::ErreurAppel(QStringLiteral("argument"), QStringLiteral("etat attend une table"));

    const auto temoin = vie.temoin();
    const QString evenement = carte.value(contrat::champ::evenement).toString();
    if (evenement == contrat::evenement::pret) {
        pagePrete = true;
        enEchec = false;
        relanceManuelle = false;
        rechargement = false;
        relire();
    } else if (evenement == contrat::evenement::horsLigne) {
        // Before the failure is told: a listener may delete the model.
        relanceManuelle = carte.value(contrat::champ::relance) == QVariant(contrat::relance::manuelle);
        chargementEchoue();
    } else if (evenement == contrat::evenement::composantAbsent) {
        composantManquant = true;
    }
    // A listener called above may have deleted the model.
    if (plateforme::vivant(temoin))
        signaler();
    co_return QVariant();
}

QCoro::Task<QVariant> SiteWindows::executer(QString script)
{
    QVariant reponse;
    bool echec = false;
    try {
        reponse = co_await canal.appeler(contrat::methode::executer, script);
    } catch (const plateforme::ErreurAppel &) {
        echec = true;
    }
    // Only `reponse` is used from here: the model may be gone by now.
    if (echec || !reponse.isValid() || reponse.typeId() == QMetaType::Nullptr)
        co_return QVariant();
    if (reponse.typeId() != QMetaType::QString)
        throw ReponseInattendue("executer: reply is neither text nor nothing");
    co_return decoder(std::move(reponse));
}

QCoro::Task<void> SiteWindows::demanderRechargement() { co_await canal.appeler(contrat::methode::recharger); }

void SiteWindows::montrerSite(bool visible) { canal.envoyer(contrat::methode::afficherSite, visible); }

void SiteWindows::couleurFenetre(QRgb couleur)
{
    // The unsigned 32-bit ARGB value, whole: a qint64 holds it without turning negative.
    canal.envoyer(contrat::methode::couleurTitre, QVariant::fromValue<qint64>(static_cast<qint64>(couleur)));
}

void SiteWindows::ouvrirDehors(const QString &adresse) { canal.envoyer(contrat::methode::ouvrirDehors, adresse); }

QCoro::Task<QVariant> SiteWindows::demanderAuHote(QString methode, QVariant argument)
{
    // Only the channel is used: the model may be gone when the reply comes.
    co_return co_await canal.appeler(std::move(methode), std::move(argument));
}

void SiteWindows::dispose()
{
    const bool dejaFerme = ferme;
    Site::dispose();
    // Late host events then reach nobody; removed once only, the slot may belong to someone else.
    if (!dejaFerme)
        canal.retirerGestionnaireProgramme();
}

} // namespace korva
