#pragma once

#include <QString>
#include <QStringList>

namespace hote {

// What the spooler says, at one look, of a job it took and of the printer it waits for. The
// numbers are the printing protocol's own.
struct FaitsTravail {
    enum class Reponse {
        lue,         // the spooler answered
        sansReponse, // it did not (busy, restarting): looked at again later
        inconnu,     // it no longer has that job
    };
    Reponse reponse = Reponse::lue;
    int etat = 0;                  // job-state: 3 waiting, 4 held, 5 printing, 6 stopped, 7 cancelled, 8 aborted, 9 done
    bool imprimanteConnue = true;  // false: the queue itself is gone
    int etatImprimante = 3;        // printer-state: 3 idle, 4 printing, 5 stopped
    QStringList raisonsImprimante; // printer-state-reasons ("paused", "media-empty-error"…)
    QString messageImprimante;     // printer-state-message, as whoever stopped the printer wrote it
};

// Where a job handed to the spooler stands for the user.
struct ConstatTravail {
    enum class Issue {
        enCours, // still on its way: looked at again
        fini,    // printed
        refuse,  // will not print: the user is told why and gets the document back
    };
    Issue issue = Issue::enCours;
    QString raison; // why, in the user's words, when refused
    // A refused job still in the queue: taken out, so that it never prints after the user sent
    // the document elsewhere.
    bool retirer = false;
};

// The job the printer `libelle` was given, as `faits` say. `dernier`: the last look the host takes;
// a job still waiting then behind a printer in error is taken for refused, one waiting behind a
// busy printer is left to the spooler.
ConstatTravail constaterTravail(const FaitsTravail &faits, const QString &libelle, bool dernier);

// Why the printer `libelle` does not print, in the user's words, from its state reasons; `sinon`
// when none of them says. A message its user wrote when pausing it is quoted.
QString raisonImprimante(const QStringList &raisons, const QString &message, const QString &libelle, const QString &sinon);

} // namespace hote
