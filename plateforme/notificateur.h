#pragma once

#include <functional>
#include <vector>

namespace plateforme {

// Change-notification base: listeners are called directly, in the order they were added.
class Notificateur {
public:
    using Ecouteur = std::function<void()>;
    using Jeton = unsigned long long;

    virtual ~Notificateur() = default;

    Jeton ajouterEcouteur(Ecouteur ecouteur);
    void retirerEcouteur(Jeton jeton);
    void retirerTousLesEcouteurs();
    bool aDesEcouteurs() const { return !ecouteurs.empty(); }

protected:
    void notifierEcouteurs();

private:
    struct Entree {
        Jeton jeton;
        Ecouteur ecouteur;
    };
    std::vector<Entree> ecouteurs;
    Jeton prochain = 1;
};

} // namespace plateforme
