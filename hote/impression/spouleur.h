#pragma once

#include <QSizeF>
#include <QString>

class QPrinter;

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

// The system's print spooler. Its calls may wait on the network: the host makes them off the GUI
// thread unless `bloquant()` is false.
class Spouleur {
public:
    virtual ~Spouleur() = default;
    // The printers the system knows, the default one first.
    virtual std::vector<Imprimante> imprimantes() = 0;
    virtual EtatImprimante etat(const QString &nom) = 0;
    // Points `imprimante` at the queue `nom`; false when the toolkit does not know that queue (it
    // would print elsewhere).
    virtual bool viser(QPrinter &imprimante, const QString &nom) = 0;
    virtual bool bloquant() const { return true; }
};

// The system's CUPS, as the client library finds it (CUPS_SERVER, the user's client.conf…).
std::shared_ptr<Spouleur> spouleurCups();

// How the card names a paper it has no words of its own for: "Rouleau 80 mm" for a roll, else
// its size ("210 × 297 mm").
QString libellePapier(const QString &nom, QSizeF millimetres);

} // namespace hote
