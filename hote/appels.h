#pragma once

#include "plateforme/horloge.h"

#include <QHash>
#include <QVariant>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace hote {

// The host's own account of the scripts that are out in the page. The engine may answer a script
// late, twice removed, inside a page's deletion, or never: each call gets exactly one reply all the
// same, and the waiting coroutine always resumes on a later turn of the clock, never inside the
// engine's callback.
class AppelsEnCours {
public:
    struct Etat {
        std::optional<QVariant> valeur;
        std::coroutine_handle<> suite;
    };

    // What a handler co_awaits: the reply to one call.
    class Reponse {
    public:
        explicit Reponse(std::shared_ptr<Etat> etat) : etat(std::move(etat)) {}
        bool await_ready() const noexcept { return etat->valeur.has_value(); }
        void await_suspend(std::coroutine_handle<> suite) { etat->suite = suite; }
        QVariant await_resume() const { return etat->valeur.value_or(QVariant()); }

    private:
        std::shared_ptr<Etat> etat;
    };

    explicit AppelsEnCours(plateforme::Horloge &horloge);
    // Calls still out get nothing.
    ~AppelsEnCours();
    AppelsEnCours(const AppelsEnCours &) = delete;
    AppelsEnCours &operator=(const AppelsEnCours &) = delete;

    // Opens a call; `surDelai` runs when no reply came within `delaiUs` (the call has then
    // already been answered with nothing).
    std::pair<quint64, Reponse> ouvrir(qint64 delaiUs, std::function<void()> surDelai);
    // A reply that already came: for calls answered at once.
    Reponse repondue(QVariant valeur);
    // Ignored for a call already answered.
    void repondre(quint64 numero, const QVariant &valeur);
    // Every call out gets nothing.
    void toutAnnuler();
    int nombre() const { return int(appels.size()); }

    // While suspended no bound runs: the time a page spends waiting on its user is not a hang.
    // Resuming gives every call still out its whole bound again.
    void suspendre();
    void reprendre();

private:
    struct Appel {
        std::shared_ptr<Etat> etat;
        qint64 delaiUs = 0;
        std::function<void()> surDelai;
        std::unique_ptr<plateforme::Minuterie> delai;
    };
    void armer(quint64 numero, Appel &appel);
    void livrer(const std::shared_ptr<Etat> &etat, const QVariant &valeur);

    plateforme::Horloge &horloge;
    quint64 prochain = 1;
    bool suspendu = false;
    std::unordered_map<quint64, Appel> appels;
};

// The completion value of a script as the channel carries it: text as it is, maps, lists, numbers
// and booleans as JSON text, anything else (undefined, null, a thrown error) as nothing.
QVariant texteResultat(const QVariant &valeur);

} // namespace hote
