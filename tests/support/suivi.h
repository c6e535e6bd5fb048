/*
 * Lets a test inspect a coroutine's outcome without awaiting it. suivre wraps the task in a second
 * coroutine that writes the value or the exception into an Etat, shared with the returned Suivi so
 * that either side may go away first.
 */
#pragma once

#include "tests/support/impression.h"

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace soutien {

// Follows a task that a test started: whether it has finished, with what value or error.
template <typename T>
struct Suivi {
    struct Etat {
        bool fini = false;
        std::optional<T> valeur;
        std::exception_ptr erreur;
    };
    std::shared_ptr<Etat> etat = std::make_shared<Etat>();

    bool fini() const { return etat->fini; }
    bool enErreur() const { return etat->erreur != nullptr; }
    // Valid only once the task has finished without error; before that the optional is empty and
    // must not be dereferenced.
    const T &valeur() const { return *etat->valeur; }
    template <typename E>
    bool erreurDe() const
    {
        if (!etat->erreur)
            return false;
        // Rethrowing is how the stored exception's type is tested, so base classes match too: a
        // std::runtime_error satisfies erreurDe<std::exception>().
        try {
            std::rethrow_exception(etat->erreur);
        } catch (const E &) {
            return true;
        } catch (...) {
            return false;
        }
    }
};

// Separate because std::optional<void> cannot exist.
template <>
struct Suivi<void> {
    struct Etat {
        bool fini = false;
        std::exception_ptr erreur;
    };
    std::shared_ptr<Etat> etat = std::make_shared<Etat>();
    bool fini() const { return etat->fini; }
    bool enErreur() const { return etat->erreur != nullptr; }
    template <typename E>
    bool erreurDe() const
    {
        if (!etat->erreur)
            return false;
        try {
            std::rethrow_exception(etat->erreur);
        } catch (const E &) {
            return true;
        } catch (...) {
            return false;
        }
    }
};

template <typename T>
Suivi<T> suivre(QCoro::Task<T> tache)
{
    Suivi<T> suivi;
    // Task and state are passed as parameters so that the coroutine frame owns them after suivre
    // returns.
    [](QCoro::Task<T> t, std::shared_ptr<typename Suivi<T>::Etat> etat) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await t;
            else
                etat->valeur = co_await t;
        } catch (...) {
            etat->erreur = std::current_exception();
        }
        // Set last, on both paths, so a true `fini` means the value or error is already in place.
        etat->fini = true;
    }(std::move(tache), suivi.etat);
    return suivi;
}

} // namespace soutien
