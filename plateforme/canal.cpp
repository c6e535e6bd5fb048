/*
 * Carries asynchronous calls both ways between program and host, with handlers held in one shared
 * state: a table by method name for calls to the host, a single handler for calls to the program.
 * A call waits one clock turn, looks up its handler, runs it, then waits another turn before it
 * returns the value or throws. A handler set after the call is still found if it is there when the
 * first turn comes.
 */
#include "plateforme/canal.h"

#include <coroutine>

namespace plateforme {

struct Canal::Etat {
    QHash<QString, Gestionnaire> hote;
    GestionnaireProgramme programme;
};

namespace {

struct Tour {
    Horloge &horloge;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> suite) { horloge.differer(0, [suite] { suite.resume(); }); }
    void await_resume() const noexcept {}
};

} // namespace

Canal::Canal(QString nom, Horloge &horloge)
    : nomCanal(std::move(nom)), horlogeCanal(horloge), etat(std::make_shared<Etat>())
{
}

Canal::~Canal() = default;

QCoro::Task<QVariant> Canal::appeler(QString methode, QVariant argument)
{
    // Hold the handlers' table, not the channel: a call may outlive the channel object.
    auto etatAppel = etat;
    // Taken before the first suspension, since the channel may be gone afterwards; the clock
    // itself must outlive the call.
    Horloge &horloge = horlogeCanal;
    co_await Tour{horloge};
    // A copy, so removing or replacing the handler during the call leaves the running one intact.
    const auto gestionnaire = etatAppel->hote.value(methode);
    if (!gestionnaire) {
        co_await Tour{horloge};
        throw ErreurSansGestionnaire(methode);
    }
    std::exception_ptr erreur;
    QVariant reponse;
    try {
        reponse = co_await gestionnaire(std::move(argument));
    } catch (...) {
        // co_await is not allowed inside a catch block, so the error is kept and rethrown after
        // the reply's turn.
        erreur = std::current_exception();
    }
    co_await Tour{horloge};
    if (erreur)
        std::rethrow_exception(erreur);
    co_return reponse;
}

void Canal::envoyer(QString methode, QVariant argument)
{
    // The task is a parameter, not a capture, so it lives in the coroutine's frame after this
    // function returns.
    [](QCoro::Task<QVariant> appel) -> QCoro::Task<void> {
        try {
            co_await appel;
        } catch (...) {
            // Nobody waits for this reply: its failure goes unnoticed.
        }
    }(appeler(std::move(methode), std::move(argument)));
}

void Canal::definirGestionnaireProgramme(GestionnaireProgramme gestionnaire) { etat->programme = std::move(gestionnaire); }

void Canal::retirerGestionnaireProgramme() { etat->programme = nullptr; }

void Canal::definirGestionnaireHote(const QString &methode, Gestionnaire gestionnaire)
{
    etat->hote.insert(methode, std::move(gestionnaire));
}

void Canal::retirerGestionnaireHote(const QString &methode) { etat->hote.remove(methode); }

QCoro::Task<QVariant> Canal::appelerProgramme(QString methode, QVariant argument)
{
    auto etatAppel = etat;
    Horloge &horloge = horlogeCanal;
    co_await Tour{horloge};
    const auto gestionnaire = etatAppel->programme;
    if (!gestionnaire) {
        co_await Tour{horloge};
        throw ErreurSansGestionnaire(methode);
    }
    std::exception_ptr erreur;
    QVariant reponse;
    try {
        reponse = co_await gestionnaire(std::move(methode), std::move(argument));
    } catch (...) {
        erreur = std::current_exception();
    }
    co_await Tour{horloge};
    if (erreur)
        std::rethrow_exception(erreur);
    co_return reponse;
}

} // namespace plateforme
