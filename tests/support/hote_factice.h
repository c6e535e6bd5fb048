#pragma once

#include "plateforme/canal.h"
#include "tests/support/impression.h"

#include <QStringList>
#include <QVariant>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace soutien {

// A scripted stand-in for the host window: records every call in order, answers as the test
// says, and delivers its answers through the channel, hence through the test's virtual clock.
class HoteFactice {
public:
    struct Appel {
        QString methode;
        QVariant argument;
    };

    // What the host does with one call.
    struct Reponse {
        enum class Genre { valeur, echec, sansGestionnaire, retenue };
        Genre genre = Genre::valeur;
        QVariant valeur;
        static Reponse de(QVariant v) { return {Genre::valeur, std::move(v)}; }
        static Reponse rien() { return {}; }
        static Reponse echec() { return {Genre::echec, {}}; }
        static Reponse sansGestionnaire() { return {Genre::sansGestionnaire, {}}; }
        // Held until the test answers it with liberer(); never answered otherwise.
        static Reponse retenue() { return {Genre::retenue, {}}; }
    };
    using Script = std::function<Reponse(const QVariant &argument)>;

    explicit HoteFactice(plateforme::Canal &canal);
    ~HoteFactice();

    // Answer every later call of `methode` through `script` (default: nothing).
    void scripter(const QString &methode, Script script);
    void repondre(const QString &methode, QVariant valeur);
    void echouer(const QString &methode);
    void retirer(const QString &methode); // the host has no handler for it
    void retenir(const QString &methode); // calls stay out until liberer()

    // Held calls, in the order they came.
    int retenues() const;
    void liberer(int indice, QVariant valeur);
    void libererEnEchec(int indice);
    void libererTout(QVariant valeur);

    // "etat" event sent to the program; the result is the program's reply, or its error.
    QCoro::Task<QVariant> evenement(const QString &evenement);
    QCoro::Task<QVariant> appelerProgramme(const QString &methode, QVariant argument);
    // Starts an "etat" event without waiting for the program's reply.
    void signaler(const QString &evenement);

    const std::vector<Appel> &appels() const { return journal; }
    QStringList methodes() const;
    std::vector<Appel> appelsDe(const QString &methode) const;
    void oublier() { journal.clear(); }

    static const QStringList methodesConnues;

    struct Attente;

private:
    plateforme::Canal &canal;
    std::vector<Appel> journal;
    std::vector<std::shared_ptr<Attente>> enAttente;
};

} // namespace soutien
