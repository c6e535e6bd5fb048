#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QObject;
class QSocketNotifier;

namespace hote {

// One running program per user's settings folder: a second start asks the first to come to the
// front and leaves, so two never fight over the settings file and the session cookie.
class InstanceUnique {
public:
    // `dossier`: the settings folder, which the lock file lives in and the socket's name is drawn from.
    // Makes the settings folder, and the socket's own folder there when the session has no runtime one.
    explicit InstanceUnique(const QString &dossier);
    ~InstanceUnique();
    InstanceUnique(const InstanceUnique &) = delete;
    InstanceUnique &operator=(const InstanceUnique &) = delete;

    enum class Issue {
        premiere,  // this process is the one: go on
        signalee,  // another one runs and was asked to come to the front: leave
        injoignable, // another one holds the lock but does not answer: leave, saying so
    };
    Issue obtenir();

    // Called when a later start asks this one to come to the front.
    std::function<void()> surDemande;
    // How long a connection has to say its request before it is dropped.
    std::chrono::milliseconds delaiDemande{2000};

    // The socket's path, in a folder only this user can reach: the runtime folder the session
    // gives, or else one of our own in the settings folder. Empty when neither is sound.
    QString nomServeur() const { return serveurNom; }

private:
    bool ecouter();
    void accepter();

    QString serveurNom;
    QString cheminVerrou;
    // The lock file, kept open and locked for the life of the process: the system lets go of it
    // when the process ends, however it ends.
    int verrou = -1;
    // A bare local socket, not the toolkit's network module: that module and what it links are not
    // loaded before the first frame.
    int ecoute = -1;
    std::unique_ptr<QSocketNotifier> guetteur;
    std::unique_ptr<QObject> connexions; // the parent of the open connections
};

} // namespace hote
