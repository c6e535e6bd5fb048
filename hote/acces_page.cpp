/*
 * Answers the page's permission requests and passes its notifications to the desktop. A request
 * that `permissions` can already settle is answered at once; any other waits under its question's
 * text and permission until the user replies, and that reply is remembered and given to the whole
 * group. Once `socle.fin` is set, requests are refused and notifications dropped.
 */
#include "hote/acces_page.h"

#include "hote/socle.h"

namespace hote {

AccesPage::AccesPage(SocleHote &socle, std::function<void()> ramener)
    : socle(socle), permissions(socle.reglages),
      notifications(std::move(ramener), socle.horloge, socle.options.busNotifications)
{
}

void AccesPage::permissionDemandee(const QUrl &origine, Permission permission, std::function<void(bool)> reponse)
{
    const DecisionPermission decision =
        socle.fin ? DecisionPermission::refusee : permissions.decider(socle.adresseService, origine, permission);
    if (decision != DecisionPermission::demander) {
        reponse(decision == DecisionPermission::accordee);
        return;
    }
    const QString question = questionPermission(origine, permission);
    auto &enAttente = questions[{question, int(permission)}];
    enAttente.push_back(std::move(reponse));
    if (enAttente.size() > 1)
        return; // already asked: the same answer goes to every request
    socle.demanderAccord(question, [this, temoin = socle.vie.temoin(), question, origine, permission](bool accordee) {
        if (!plateforme::vivant(temoin))
            return;
        permissions.retenir(origine, permission, accordee);
        // The list leaves the map before any reply runs, so a reply that asks again opens a fresh
        // question instead of joining one already answered.
        const auto reponses = std::move(questions[{question, int(permission)}]);
        questions.erase({question, int(permission)});
        for (const auto &r : reponses)
            r(accordee && !socle.fin);
    });
}

void AccesPage::notificationDemandee(const QString &titre, const QString &message, const QString &etiquette,
                                     std::function<void()> clic)
{
    if (!socle.fin)
        notifications.montrer(titre, message, etiquette, std::move(clic));
}

} // namespace hote
