#include "hote/demarrage.h"

#include "contrat/canal_fenetre.h"
#include "hote/chargement_page.h"
#include "hote/mesure.h"
#include "hote/schemas.h"
#include "hote/socle.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace hote {

Demarrage::Demarrage(SocleHote &socle, SuiviVue &suivi, ChargementPage &chargement)
    : socle(socle), suivi(suivi), chargement(chargement)
{
}

void Demarrage::demarrer(const QVariant &argument)
{
    const QVariantMap m = argument.toMap();
    const QUrl adresse(m.value(contrat::champ::adresse).toString(), QUrl::StrictMode);
    if (!adresseWeb(adresse))
        return;
    socle.adresseService = adresse;
    if (socle.vue) {
        chargement.commencerDu();
        socle.vue->charger(adresse);
        return;
    }
    if (composantAbsent) {
        chargement.signaler(contrat::evenement::composantAbsent);
        return;
    }
    demande = ParametresVue{adresse, m.value(contrat::champ::agent).toString(), socle.options.dossierDonnees,
                            socle.options.dossierCache};
    if (socle.fenetre->premiereImageFaite()) {
        lancerAuTourSuivant();
    } else if (!secoursPremiereImage) {
        // A window that is never exposed (started minimised) must not keep the page waiting.
        secoursPremiereImage = socle.horloge.unique(3'000'000, [this] { lancerVue(); });
    }
}

void Demarrage::premiereImage()
{
    if (demande) {
        retenirImage();
        lancerAuTourSuivant();
    }
}

void Demarrage::lancerAuTourSuivant()
{
    socle.horloge.differer(0, [this, temoin = socle.vie.temoin()] {
        if (plateforme::vivant(temoin))
            lancerVue();
    });
}

void Demarrage::composantCharge(FabriqueVue fabrique)
{
    noterMesure("composant");
    fabriqueChargee = fabrique;
    if (std::exchange(vueAttendue, false))
        lancerVue();
}

void Demarrage::retenirImage()
{
    if (imageRetenue)
        return;
    imageRetenue = true;
    socle.fenetre->setUpdatesEnabled(false);
    // A machine slow to load the engine sees the opening move meanwhile.
    finRetenue = socle.horloge.unique(1'000'000, [this] { libererImage(); });
}

void Demarrage::libererImage()
{
    finRetenue.reset();
    if (std::exchange(imageRetenue, false) && socle.fenetre) {
        socle.fenetre->setUpdatesEnabled(true);
        // Qt drops the update requests made while updates were off and would then post no
        // new one until something else repaints: one is posted here.
        QCoreApplication::postEvent(socle.fenetre.get(), new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
}

void Demarrage::lancerVue()
{
    secoursPremiereImage.reset();
    if (!demande || socle.vue || socle.fin)
        return;
    const OptionsHote &options = socle.options;
    if (!options.fabrique && !options.composant.isEmpty() && !fabriqueChargee) {
        // Started only now: a worker loading libraries beside the first frame slows it down.
        if (!chargementComposant)
            chargementComposant =
                std::make_unique<ChargementComposant>(options.composant, [this](FabriqueVue f) { composantCharge(f); });
        vueAttendue = true; // back here once the worker is done
        return;
    }
    const ParametresVue parametres = *demande;
    demande.reset();
    VueWeb *nouvelle = nullptr;
    try {
        if (options.fabrique)
            nouvelle = options.fabrique(parametres, suivi, socle.fenetre.get());
        else if (fabriqueChargee && *fabriqueChargee)
            nouvelle = (*fabriqueChargee)(parametres, suivi, socle.fenetre.get());
    } catch (...) {
        nouvelle = nullptr;
    }
    if (!nouvelle) {
        libererImage();
        composantAbsent = true;
        chargement.signaler(contrat::evenement::composantAbsent);
        return;
    }
    socle.vue.reset(nouvelle);
    noterMesure("vue-web");
    if (surVueNee)
        surVueNee();
    // The first load sets the engine's page up (about 60 ms more): in a turn of its own, still
    // behind the held picture, which then moves with nothing long left to run.
    socle.horloge.differer(0, [this, temoin = socle.vie.temoin(), adresse = parametres.adresse] {
        if (!plateforme::vivant(temoin))
            return;
        if (socle.vue && !chargement.enCours()) {
            chargement.commencerDu();
            socle.vue->charger(adresse);
            noterMesure("chargement-demande");
        }
        libererImage();
    });
}

void Demarrage::arreter()
{
    secoursPremiereImage.reset();
    finRetenue.reset();
}

} // namespace hote
