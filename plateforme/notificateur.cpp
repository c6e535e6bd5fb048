#include "plateforme/notificateur.h"

#include <algorithm>

namespace plateforme {

Notificateur::Jeton Notificateur::ajouterEcouteur(Ecouteur ecouteur)
{
    const Jeton jeton = prochain++;
    ecouteurs.push_back({jeton, std::move(ecouteur)});
    return jeton;
}

void Notificateur::retirerEcouteur(Jeton jeton)
{
    std::erase_if(ecouteurs, [jeton](const Entree &e) { return e.jeton == jeton; });
}

void Notificateur::retirerTousLesEcouteurs() { ecouteurs.clear(); }

void Notificateur::notifierEcouteurs()
{
    // Listeners may add or remove listeners (or end this object's listening) while we call them:
    // walk a snapshot of tokens and look each one up again before calling it.
    std::vector<Jeton> jetons;
    jetons.reserve(ecouteurs.size());
    for (const auto &e : ecouteurs)
        jetons.push_back(e.jeton);
    for (Jeton jeton : jetons) {
        auto it = std::find_if(ecouteurs.begin(), ecouteurs.end(), [jeton](const Entree &e) { return e.jeton == jeton; });
        if (it == ecouteurs.end())
            continue;
        auto ecouteur = it->ecouteur;
        ecouteur();
    }
}

} // namespace plateforme
