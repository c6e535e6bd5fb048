/*
 * Answers a channel's host calls from per-method scripts: each handler logs the call, then returns
 * a value, throws, or holds the call. A held call suspends its coroutine on an Attente shared with
 * enAttente; releasing it stores the answer and lets the channel's clock resume the coroutine.
 * Events for the program take the opposite direction over the same channel. The channel is kept by
 * reference and used again in the destructor, so it must outlive this object.
 */
#include "tests/support/hote_factice.h"

namespace soutien {

// Drives both the constructor and the destructor, so a name added here gets a default answer and
// its removal.
const QStringList HoteFactice::methodesConnues = {"demarrer", "afficherSite", "couleurTitre", "executer",
                                                  "recharger", "ouvrirDehors", "preference", "retenir",
                                                  "reparerComposant"};

struct HoteFactice::Attente {
    plateforme::Horloge *horloge = nullptr;
    std::coroutine_handle<> suite;
    bool pret = false;
    bool echec = false;
    QVariant valeur;

    void resoudre(QVariant v, bool enEchec)
    {
        // The first answer wins. libererTout relies on this, as it also walks over entries
        // answered earlier.
        if (pret)
            return;
        pret = true;
        echec = enEchec;
        valeur = std::move(v);
        // Resumed through the clock, not directly: the resumed code could lead to another held
        // call, whose push_back could invalidate the loop in libererTout.
        if (suite)
            horloge->differer(0, [s = suite] { s.resume(); });
    }
};

namespace {

struct AttendreReponse {
    std::shared_ptr<HoteFactice::Attente> attente;
    bool await_ready() const noexcept { return attente->pret; }
    void await_suspend(std::coroutine_handle<> suite) { attente->suite = suite; }
    void await_resume() const noexcept {}
};

} // namespace

HoteFactice::HoteFactice(plateforme::Canal &canal) : canal(canal)
{
    for (const auto &m : methodesConnues)
        scripter(m, [](const QVariant &) { return Reponse::rien(); });
}

HoteFactice::~HoteFactice()
{
    // These handlers capture `this`, so they must leave the channel before the object is gone.
    for (const auto &m : methodesConnues)
        canal.retirerGestionnaireHote(m);
}

void HoteFactice::scripter(const QString &methode, Script script)
{
    canal.definirGestionnaireHote(methode, [this, methode, script](QVariant argument) -> QCoro::Task<QVariant> {
        // Logged before the script runs, so calls that fail or are held appear in the journal too.
        journal.push_back({methode, argument});
        const Reponse reponse = script(argument);
        switch (reponse.genre) {
        case Reponse::Genre::valeur:
            co_return reponse.valeur;
        case Reponse::Genre::echec:
            throw plateforme::ErreurAppel("echec", "scripted failure");
        case Reponse::Genre::sansGestionnaire:
            throw plateforme::ErreurSansGestionnaire(methode);
        case Reponse::Genre::retenue:
            break;
        }
        auto attente = std::make_shared<Attente>();
        attente->horloge = &canal.horloge();
        // Entries stay in the list once answered; `pret` is what tells held calls from finished
        // ones.
        enAttente.push_back(attente);
        // A named awaiter: GCC 12 destroys a temporary awaiter holding a shared_ptr twice.
        AttendreReponse attendre{attente};
        // From here on the body reads only its own frame, not the lambda's captures, so resuming
        // does not depend on the handler still being registered.
        co_await attendre;
        if (attente->echec)
            throw plateforme::ErreurAppel("echec", "scripted failure");
        co_return attente->valeur;
    });
}

void HoteFactice::repondre(const QString &methode, QVariant valeur)
{
    scripter(methode, [valeur](const QVariant &) { return Reponse::de(valeur); });
}

void HoteFactice::echouer(const QString &methode)
{
    scripter(methode, [](const QVariant &) { return Reponse::echec(); });
}

// Unlike a script returning sansGestionnaire, which logs the call before throwing, a removed
// handler logs nothing.
void HoteFactice::retirer(const QString &methode) { canal.retirerGestionnaireHote(methode); }

void HoteFactice::retenir(const QString &methode)
{
    scripter(methode, [](const QVariant &) { return Reponse::retenue(); });
}

int HoteFactice::retenues() const
{
    int n = 0;
    for (const auto &a : enAttente)
        n += a->pret ? 0 : 1;
    return n;
}

void HoteFactice::liberer(int indice, QVariant valeur)
{
    // The index counts unanswered calls only, so it shifts after each release: with A, B and C
    // held, liberer(0) answers A, and a second liberer(0) answers B. An index out of range does
    // nothing.
    int n = 0;
    for (const auto &a : enAttente) {
        if (a->pret)
            continue;
        if (n++ == indice) {
            a->resoudre(std::move(valeur), false);
            return;
        }
    }
}

void HoteFactice::libererEnEchec(int indice)
{
    int n = 0;
    for (const auto &a : enAttente) {
        if (a->pret)
            continue;
        if (n++ == indice) {
            a->resoudre({}, true);
            return;
        }
    }
}

void HoteFactice::libererTout(QVariant valeur)
{
    // Copied for each entry; moving it would leave the later calls without the value.
    for (const auto &a : enAttente)
        a->resoudre(valeur, false);
}

QCoro::Task<QVariant> HoteFactice::evenement(const QString &evenement)
{
    return canal.appelerProgramme("etat", QVariantMap{{"evenement", evenement}});
}

QCoro::Task<QVariant> HoteFactice::appelerProgramme(const QString &methode, QVariant argument)
{
    return canal.appelerProgramme(methode, std::move(argument));
}

void HoteFactice::signaler(const QString &evenement)
{
    // The task is a parameter, not a capture, so it lives in the coroutine frame after this
    // temporary lambda is gone. Errors from the program are dropped here.
    [](QCoro::Task<QVariant> appel) -> QCoro::Task<void> {
        try {
            co_await appel;
        } catch (...) {
        }
    }(this->evenement(evenement));
}

QStringList HoteFactice::methodes() const
{
    QStringList liste;
    for (const auto &a : journal)
        liste << a.methode;
    return liste;
}

std::vector<HoteFactice::Appel> HoteFactice::appelsDe(const QString &methode) const
{
    std::vector<Appel> liste;
    for (const auto &a : journal)
        if (a.methode == methode)
            liste.push_back(a);
    return liste;
}

} // namespace soutien
