#include "hote/chargement_page.h"

#include "contrat/canal_fenetre.h"
#include "hote/mesure.h"
#include "hote/socle.h"

#include <QCoroTask>

#include <algorithm>
#include <utility>

namespace hote {

namespace {

using contrat::evenement::horsLigne;
using contrat::evenement::pret;

// A stopped load may be followed at once by the navigation that replaces it; the outcome owed to
// the program is that of the last one.
constexpr qint64 delaiRemplacementUs = 1'000'000;
// A renderer that dies on every load (a page that exhausts its memory) is retried ever more slowly,
// and after this many deaths in a row only when the user asks.
constexpr int rendusMortsMaximum = 5;
// A page that has lived this long after its load no longer counts as dying again and again.
constexpr qint64 delaiStabiliteUs = 30'000'000;

// The wait before the retry that follows `morts` deaths in a row: doubled at each, then capped.
qint64 delaiApresRenduMort(qint64 premierUs, int morts)
{
    return morts <= 0 ? 0 : premierUs << std::min(morts - 1, 3);
}

} // namespace

ChargementPage::ChargementPage(SocleHote &socle) : socle(socle) {}

void ChargementPage::signaler(const QString &evenement)
{
    if (evenement == pret)
        noterMesure("pret");
    else if (evenement == contrat::evenement::composantAbsent)
        noterMesure("composant-absent");
    QVariantMap argument;
    argument.insert(contrat::champ::evenement, evenement);
    // The program stops its automatic retries: only the user's own brings the page back.
    if (evenement == horsLigne && rendusMortsDeSuite >= rendusMortsMaximum)
        argument.insert(contrat::champ::relance, QString(contrat::relance::manuelle));
    [](QCoro::Task<QVariant> appel) -> QCoro::Task<void> {
        try {
            co_await appel;
        } catch (...) {
            // The program's reply is not needed, nor its failure.
        }
    }(socle.canal.appelerProgramme(contrat::methode::etat, argument));
}

void ChargementPage::commencer()
{
    chargementEnCours = true;
    surveiller();
    socle.presence.chargement(true);
}

void ChargementPage::surveiller()
{
    // A page waiting on its user's answer is neither offline nor slow: the bound starts over
    // once the dialog is gone. Nor is a load the machine slept through.
    if (!dialogueEnAttente || !dialogueEnAttente())
        surveillance = plateforme::borne(socle.horloge, socle.options.delaiChargementUs, [this] { muet(); });
    else
        surveillance.reset();
}

void ChargementPage::commencerDu()
{
    issueDue = true;
    commencer();
}

// The one outcome of the load under way.
void ChargementPage::terminer(const QString &evenement)
{
    chargementEnCours = false;
    issueDue = false;
    relanceApresMort = false;
    surveillance.reset();
    relanceDifferee.reset();
    if (evenement == pret && rendusMortsDeSuite > 0)
        stabilite = socle.horloge.unique(delaiStabiliteUs, [this] { rendusMortsDeSuite = 0; });
    if (!evenement.isEmpty())
        signaler(evenement);
    socle.presence.chargement(false);
}

void ChargementPage::muet()
{
    pageSuspecte = true;
    terminer(horsLigne);
    if (socle.vue)
        socle.vue->arreter(); // its stopped status then reports nothing
}

void ChargementPage::commence()
{
    if (socle.fin)
        return;
    // Scripts out belong to the document that is going away: their answers may never come.
    socle.appels.toutAnnuler();
    mort = false;
    commencer();
}

void ChargementPage::termine(IssueChargement issue)
{
    if (socle.fin || !chargementEnCours)
        return;
    switch (issue) {
    case IssueChargement::reussi:
    case IssueChargement::pageDuService:
    case IssueChargement::indisponible:
        // A document is in place, a page of the service or the engine's error page: its
        // renderer is live, even when a crash kept the engine from reporting the load's start.
        mort = false;
        pageSuspecte = false;
        terminer(issue == IssueChargement::indisponible ? horsLigne : pret);
        break;
    case IssueChargement::arrete:
        if (relanceDifferee && relanceDifferee->active()) {
            // The load the renderer's death cut short ends now; ours is still to come.
        } else if (issueDue) {
            // Nothing was loaded: unless another navigation takes over, a failure, so the
            // program's offline notice and automatic retry take over.
            surveillance = socle.horloge.unique(delaiRemplacementUs, [this] { terminer(horsLigne); });
        } else {
            // The page's own navigation went nowhere (a link elsewhere, a download): the page
            // it left is still there.
            terminer(QString());
        }
        break;
    }
}

void ChargementPage::renduInterrompu()
{
    if (socle.fin)
        return;
    socle.appels.toutAnnuler();
    mort = true;
    instantDerniereMort = socle.horloge.maintenant();
    stabilite.reset();
    ++rendusMortsDeSuite;
    // A failed load for the program: its offline notice shows while the host brings the page back
    // by itself, a little later at each death in a row, without waiting for the program's retry.
    terminer(horsLigne);
    if (rendusMortsDeSuite < rendusMortsMaximum)
        relanceDifferee = socle.horloge.unique(
            delaiApresRenduMort(socle.options.delaiApresRenduMortUs, rendusMortsDeSuite), [this] {
                relanceApresMort = true;
                commencer(); // the load's bound counts from its real start
                rechargerMaintenant();
            });
}

void ChargementPage::recharger()
{
    if (!socle.vue)
        return;
    // The host's own reload after a death, due or under way, answers the program's.
    const bool relanceDue = relanceDifferee && relanceDifferee->active();
    if (relanceDue || (relanceApresMort && chargementEnCours)) {
        issueDue = true;
        if (relanceDue)
            commencer();
        return;
    }
    commencerDu();
    // After a renderer's death the retry waits a little longer each time, counted from the
    // death (the program's own retry may come later still); once the program only retries at
    // the user's word (after many deaths), the user's retry is not kept waiting.
    const qint64 delai = rendusMortsDeSuite >= rendusMortsMaximum
        ? 0
        : std::max<qint64>(0, delaiApresRenduMort(socle.options.delaiApresRenduMortUs, rendusMortsDeSuite)
                                  - (socle.horloge.maintenant() - instantDerniereMort));
    if (delai == 0) {
        rechargerMaintenant();
        return;
    }
    relanceDifferee = socle.horloge.unique(delai, [this] {
        commencer(); // the load's bound counts from its real start
        rechargerMaintenant();
    });
}

void ChargementPage::rechargerMaintenant()
{
    if (std::exchange(pageSuspecte, false))
        socle.vue->relancer();
    else
        socle.vue->recharger();
}

void ChargementPage::pageBloquee()
{
    // No answer for that long: the page's thread is stuck (a request that never returns).
    // Only a fresh page releases it; every other script of the old one gets nothing.
    socle.appels.toutAnnuler();
    if (socle.vue && !mort && !socle.fin) {
        commencerDu();
        socle.vue->relancer();
    }
}

void ChargementPage::arreter()
{
    surveillance.reset();
    relanceDifferee.reset();
    stabilite.reset();
}

} // namespace hote
