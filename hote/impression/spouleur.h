#pragma once

#include "hote/impression/travail.h"

#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

namespace hote {

// A paper a printer offers, by its own name.
struct Papier {
    QString nom;          // what the spooler calls it ("A4", "X80MMY297MM"…)
    QString libelle;      // what the user reads
    QSizeF millimetres;   // width × length
};

struct Imprimante {
    QString nom;         // the queue's name
    QString libelle;     // its description when it has one, else its name
    bool parDefaut = false;
    std::vector<Papier> papiers;
    QString papierParDefaut; // a `Papier::nom`, or empty
};

// Whether a printer can take a job now, and why not in the user's words.
struct EtatImprimante {
    QString libelle; // as the card names it
    QString raison;  // empty: ready
};

// A document handed to the spooler: the number of its job, or 0 and why it was not taken.
struct Envoi {
    int travail = 0;
    QString raison;
};

// The system's print spooler. Its calls may wait on the network: the host makes them off the GUI
// thread unless `bloquant()` is false.
class Spouleur {
public:
    virtual ~Spouleur() = default;
    // The printers the system knows, the default one first.
    virtual std::vector<Imprimante> imprimantes() = 0;
    virtual EtatImprimante etat(const QString &nom) = 0;
    // Hands the PDF file `pdf` to the queue `nom` (`libelle` is how the user knows it), on the
    // paper `papier` (the printer's own name; empty: its default). The file may go once this
    // returns: the spooler keeps its own copy.
    virtual Envoi envoyer(const QString &nom, const QString &libelle, const QString &pdf, const QString &titre,
                          const QString &papier, int copies) = 0;
    // Where the job `travail` on `nom` stands, and its printer.
    virtual FaitsTravail suivre(const QString &nom, int travail) = 0;
    // Takes the job out of the queue, so that it never prints after the user sent it elsewhere.
    virtual void retirer(const QString &nom, int travail) = 0;
    virtual bool bloquant() const { return true; }
};

// The system's CUPS, as the client library finds it (CUPS_SERVER, the user's client.conf…), from
// the module `module` (a path without its suffix), loaded at the first call. Without the module
// there is no printer, and a job is refused saying so.
std::shared_ptr<Spouleur> spouleurSysteme(const QString &module);

// How the card names a paper it has no words of its own for: "Rouleau 80 mm" for a roll, else
// its size ("210 × 297 mm").
QString libellePapier(const QString &nom, QSizeF millimetres);

} // namespace hote
