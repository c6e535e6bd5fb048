#pragma once

#include "service-demo/comptes.h"
#include "service-demo/pages.h"

#include <QString>

#include <memory>

namespace demo {

// Faults the end-to-end tests switch on, at start or while running.
struct Fautes {
    bool muet = false;        // hold every request, never answer while it lasts
    bool muetCompte = false;  // hold only /api/signup and /api/login
    int lentMs = 0;           // answer every request this late
    int statut = 0;           // /gestion answers this error status (400 to 599) while set; 0: none
    OptionsPage page;
};

// /gestion answers an error status for a while, as a service being deployed or overloaded does.
struct Maintenance {
    int statut = 0;  // 0: none
    int dureeMs = 0; // counted from the first request for /gestion
};

struct OptionsService {
    int port = 0; // 0: any free loopback port
    QString dossierDonnees;
    int refuserPendantMs = 0; // the port is reserved but refuses connections for this long
    Maintenance maintenance;
    Fautes fautes;
    bool modeTest = false;    // opens /_test/faute, /_test/derniere-requete and /_test/rapport
    QString journal;          // a line per request answered, appended to this file; empty: none
    int iterations = iterationsParDefaut;
};

// The stand-in web service on 127.0.0.1, served from threads of its own.
class Service {
public:
    explicit Service(OptionsService options);
    ~Service();
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    // Takes the port and starts serving; gives the port, or 0 when it cannot be had.
    int demarrer();
    // Held requests are let go and every thread is joined.
    void arreter();

    int port() const;
    // Listening failed after the refusal period (the port was taken meanwhile).
    bool enPanne() const;

    Fautes fautes() const;
    // Held and delayed requests are weighed again at once against the new faults.
    void changerFautes(const Fautes &fautes);
    // Requests received and not yet answered because of a fault.
    int requetesRetenues() const;

private:
    struct Interne;
    std::unique_ptr<Interne> d;
};

} // namespace demo
