#pragma once

#include "plateforme/horloge.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

namespace plateforme {

// The platform's error for a failed call.
class ErreurAppel : public std::runtime_error {
public:
    explicit ErreurAppel(const QString &code, const QString &message = {})
        : std::runtime_error(code.toStdString()), code(code), message(message)
    {
    }
    QString code;
    QString message;
};

// No handler for that method on the other side.
class ErreurSansGestionnaire : public std::runtime_error {
public:
    explicit ErreurSansGestionnaire(const QString &methode)
        : std::runtime_error("no handler for " + methode.toStdString()), methode(methode)
    {
    }
    QString methode;
};

// A named, in-process method-call channel between the program and its host.
// A value is a QVariant: QString, a number, bool, QVariantMap, QVariantList, or invalid for nothing.
// Both calls and replies travel through the clock at delay 0, so a reply is always delivered on
// a later turn of the event loop, never inside the call.
class Canal {
public:
    using Gestionnaire = std::function<QCoro::Task<QVariant>(QVariant argument)>;
    using GestionnaireProgramme = std::function<QCoro::Task<QVariant>(QString methode, QVariant argument)>;

    Canal(QString nom, Horloge &horloge);
    ~Canal();
    Canal(const Canal &) = delete;
    Canal &operator=(const Canal &) = delete;

    const QString &nom() const { return nomCanal; }
    Horloge &horloge() const { return horlogeCanal; }

    // Program side.
    QCoro::Task<QVariant> appeler(QString methode, QVariant argument = {});
    // Starts a call whose reply nobody waits for; its failure goes unnoticed.
    void envoyer(QString methode, QVariant argument = {});
    void definirGestionnaireProgramme(GestionnaireProgramme gestionnaire);
    void retirerGestionnaireProgramme();

    // Host side.
    void definirGestionnaireHote(const QString &methode, Gestionnaire gestionnaire);
    void retirerGestionnaireHote(const QString &methode);
    QCoro::Task<QVariant> appelerProgramme(QString methode, QVariant argument = {});

private:
    struct Etat;

    QString nomCanal;
    Horloge &horlogeCanal;
    std::shared_ptr<Etat> etat;
};

} // namespace plateforme
