/*
 * Turns timer ticks, notices from the page model and account submissions into the home's state,
 * from which the visible screen is computed rather than stored. Events mostly pass through maj(),
 * which applies the change, asks for a rebuild, then settles the theme, the opening fade, the
 * automatic retry and, last, the window. Callbacks handed to the clock and the page model are
 * wrapped by gardee(), so they do nothing once dispose() has ended the home's life.
 */
#include "src/accueil.h"

#include "contrat/canal_fenetre.h"
#include "src/preferences.h"

namespace korva {

namespace {

// Nobody waits for a preference write; its failures are the store's own business.
void retenirSansAttendre(const QString &cle, const QString &valeur) { Preferences::retenir(cle, valeur); }

// A shop name given by the server or typed in the form, as text.
QString texteDe(const QVariant &valeur)
{
    if (!valeur.isValid() || valeur.isNull())
        return {};
    return valeur.toString();
}

} // namespace

AccueilState::AccueilState(plateforme::Canal &canalHote) : canal(canalHote)
{
    clair = contrat::theme::estClair(Preferences::lire(contrat::cle::theme));

    site = std::make_unique<SiteWindows>(canal);
    ecouteur = site->ajouterEcouteur(gardee([this] { maj(); }));

    auto &h = horloge();
    minuteries.push_back(h.unique(delaiIntro, gardee([this] { maj([this] { introTerminee = true; }); })));
    minuteries.push_back(h.unique(delaiAttenteLongue, gardee([this] { maj([this] { attenteLongue = true; }); })));
    minuteries.push_back(h.unique(delaiAbandon, gardee([this] { site->abandonner(); })));
    // No event marks the moment when phaseConnue() turns true by time alone, so this plain update
    // looks again. A page ready at 3 s has waited 9 s by then, past the 8 s bound, and the fade
    // can start.
    minuteries.push_back(h.unique(delaiRevision, gardee([this] { maj(); })));
}

AccueilState::~AccueilState()
{
    if (monte())
        dispose();
}

std::function<void()> AccueilState::gardee(std::function<void()> action)
{
    // The witness is taken when the callback is made and tested before the action runs, since the
    // action holds a bare pointer to the home.
    return [temoin = vie.temoin(), action = std::move(action)] {
        if (plateforme::vivant(temoin))
            action();
    };
}

Ecran AccueilState::ecran() const
{
    // The order of the tests is the priority: a network failure while the shop is opening shows
    // horsLigne, not ouvertureBoutique. Any phase other than compte ends at boutique.
    if (!ouvertureFinie)
        return Ecran::ouverture;
    if (site->composantManquant)
        return Ecran::composantAbsent;
    if (attenteReseau())
        return Ecran::horsLigne;
    if (boutiqueEnOuverture)
        return Ecran::ouvertureBoutique;
    if (site->phase == PhaseSite::compte)
        return Ecran::compte;
    return Ecran::boutique;
}

bool AccueilState::attenteReseau() const
{
    if (site->enEchec)
        return true;
    if (site->rechargement)
        return !site->pagePrete;
    return false;
}

bool AccueilState::phaseConnue() const
{
    if (site->phase == PhaseSite::compte || site->phase == PhaseSite::boutique)
        return true;
    // pretDepuis is empty while the page is not ready, so time spent loading before that never
    // counts towards the bound.
    if (!pretDepuis)
        return false;
    return maintenant() - *pretDepuis > bornePhaseConnue;
}

void AccueilState::changerEtReconstruire(const std::function<void()> &changement)
{
    if (changement)
        changement();
    if (reconstruire)
        reconstruire();
}

void AccueilState::maj(std::function<void()> changement)
{
    if (!monte())
        return;
    changerEtReconstruire(changement);

    // Marks the start of the current ready stretch; later updates leave it alone, and losing
    // readiness restarts the count.
    if (!site->pagePrete)
        pretDepuis.reset();
    else if (!pretDepuis)
        pretDepuis = maintenant();

    accorderTheme();

    if (boutiqueEnOuverture && site->phase == PhaseSite::boutique) {
        boutiqueEnOuverture = false;
        if (minuterieOuverture)
            minuterieOuverture->annuler();
    }

    // fonduLance lets the fade start only once. With a page ready at 1 s in a known phase, it
    // still waits for the intro at 3 s, and ouvertureFinie follows 380 ms later.
    if (!fonduLance && introTerminee
        && (site->composantManquant || site->enEchec || (site->pagePrete && phaseConnue()))) {
        fonduLance = true;
        // Owned by the clock, not by the home: it may come after the home is gone.
        horloge().differer(dureeFondu, gardee([this] { maj([this] { ouvertureFinie = true; }); }));
    }

    // The periodic timer outlives each reload it triggers, and stops only when the page is ready
    // without a failure.
    if (site->enEchec && site->reseauAbsent && !relanceAuto) {
        relanceAuto = horloge().periodique(periodeRelance, gardee([this] { relancer(); }));
    } else if (site->pagePrete && !site->enEchec && relanceAuto) {
        relanceAuto->annuler();
        relanceAuto.reset();
    }

    // Comes last because the steps above may change boutiqueEnOuverture and clair, which decide
    // what the window gets.
    fenetreWindows();
}

void AccueilState::apresPremiereImage()
{
    if (premiereImageVue || !monte())
        return;
    premiereImageVue = true;
    fenetreWindows();
}

void AccueilState::relancer()
{
    if (!monte())
        return;
    // recharger() clears the failure, so later ticks wait for the host to report another one.
    if (site->enEchec && site->reseauAbsent && !site->rechargement && !site->relanceManuelle)
        site->recharger();
}

void AccueilState::accorderTheme()
{
    if (!site->pagePrete)
        return;
    if (site->phase != PhaseSite::compte && site->phase != PhaseSite::boutique)
        return;
    const std::optional<bool> choix = site->themeChoisi;

    // At the first agreement a theme chosen in the page wins, and a page without one receives
    // ours. Afterwards a missing choice changes nothing.
    if (!accordFait) {
        accordFait = true;
        if (!choix) {
            poserThemeDansLaPage();
            return;
        }
    } else {
        // After light is pushed, an answer of dark 1 s later is ignored, but at 4 s it is adopted.
        // An answer that agrees ends the grace period early.
        if (themePousse) {
            // The page may still answer with its old theme for a while after our write.
            if (choix != themePousse && maintenant() - *datePousse < graceTheme)
                return;
            themePousse.reset();
        }
        if (!choix)
            return;
    }

    if (*choix != clair) {
        clair = *choix;
        retenirSansAttendre(contrat::cle::theme, contrat::theme::nom(clair));
    }
}

void AccueilState::poserThemeDansLaPage()
{
    themePousse = clair;
    datePousse = maintenant();
    site->poserTheme(clair);
}

void AccueilState::basculerTheme()
{
    if (!monte())
        return;
    // Does not go through maj(): its accorderTheme() could read the page's old theme and undo the
    // switch before the new one is pushed.
    changerEtReconstruire([this] { clair = !clair; });
    retenirSansAttendre(contrat::cle::theme, contrat::theme::nom(clair));
    if (site->pagePrete)
        poserThemeDansLaPage();
    fenetreWindows();
}

void AccueilState::fenetreWindows()
{
    const bool montrer = ecran() == Ecran::boutique && site->pagePrete;
    if (montrer != siteAffiche) {
        siteAffiche = montrer;
        site->montrerSite(montrer);
    }
    if (montrer) {
        // Cleared so that the colour goes out again when our own screens come back.
        couleurEnvoyee.reset();
        return;
    }
    const QRgb couleur = paletteDe(clair).fond;
    // An empty optional differs from every colour, so the first one is sent, then only changes.
    if (couleurEnvoyee != couleur) {
        couleurEnvoyee = couleur;
        site->couleurFenetre(couleur);
    }
}

QCoro::Task<std::optional<QString>> AccueilState::envoyerCompte(bool inscription, QVariantMap formulaire)
{
    const auto temoin = vie.temoin();
    const QString chemin = inscription ? QStringLiteral("/api/signup") : QStringLiteral("/api/login");
    // Read now, because the form is moved into the call below.
    const QString nomSaisi = texteDe(formulaire.value(QStringLiteral("nom")));

    const ReponseCompte reponse = co_await site->appeler(chemin, std::move(formulaire));
    if (!reponse.reussie())
        co_return reponse.message();
    // Disposed or deleted while the request was out: the home no longer opens anything.
    if (!plateforme::vivant(temoin))
        co_return std::nullopt;

    const QVariant nomServeur = reponse.corps.value(QStringLiteral("nom"));
    // An empty name from the server gives way to the typed one: "" with " Lune " typed stores
    // "Lune".
    const bool serveurNomme = nomServeur.isValid() && !nomServeur.isNull()
                              && !(nomServeur.typeId() == QMetaType::QString && nomServeur.toString().isEmpty());
    const QString nom = (serveurNomme ? texteDe(nomServeur) : nomSaisi).trimmed();
    if (!nom.isEmpty())
        retenirSansAttendre(contrat::cle::derniereBoutique, nom);

    maj([this] { boutiqueEnOuverture = true; });

    // Replacing the handle cancels the previous submission's timer.
    minuterieOuverture = horloge().unique(dureeOuvertureBoutique,
                                          gardee([this] { maj([this] { boutiqueEnOuverture = false; }); }));

    poserThemeDansLaPage();

    // Nothing of the home is used after this wait, so the witness is not tested again.
    co_await site->ouvrirBoutique();
    co_return std::nullopt;
}

void AccueilState::dispose()
{
    if (!monte())
        return;
    for (auto &minuterie : minuteries)
        minuterie->annuler();
    if (relanceAuto)
        relanceAuto->annuler();
    if (minuterieOuverture)
        minuterieOuverture->annuler();
    // The listener goes first: monte() is still true here, so a notice raised during the disposal
    // would otherwise run a full update.
    site->retirerEcouteur(ecouteur);
    site->dispose();
    // From here on the home counts as unmounted: late timers, the fade's delayed step and
    // submissions still out do nothing.
    vie.terminer();
}

} // namespace korva
