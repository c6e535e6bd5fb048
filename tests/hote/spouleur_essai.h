#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace essai {

// A CUPS spooler of the test's own: its own cupsd, in a temporary folder (configuration, spool,
// logs), on its own loopback port, never the machine's. Its printers write each job, filtered as a
// receipt printer's would be, to a PDF file in that folder. CUPS_SERVER points the client library
// (ours and the toolkit's) at it; set before anything in the process talks to a spooler.
class SpouleurEssai {
public:
    SpouleurEssai();
    ~SpouleurEssai();

    // Starts cupsd and waits until it answers; false (with the reason in `erreur`) when it cannot.
    bool demarrer();
    QString erreur;

    // A receipt printer offering A4 and the 80 mm and 58 mm rolls.
    bool ajouter(const QString &nom, const QString &description, bool parDefaut = false);
    // A printer whose device cannot be written: the spooler takes its jobs, then stops them.
    bool ajouterEnPanne(const QString &nom, const QString &description);
    bool retirer(const QString &nom);
    bool suspendre(const QString &nom);
    // Jobs done on `nom` so far.
    int travauxFinis(const QString &nom);
    // Jobs still in the queue of `nom`.
    int travauxEnAttente(const QString &nom);
    // What the last job on `nom` produced.
    QString fichierSortie(const QString &nom) const;
    QString dossier() const { return racine.path(); }
    QString journal() const;

private:
    bool ajouterVers(const QString &nom, const QString &description, const QString &sortie);
    bool commande(const QString &programme, const QStringList &arguments, QString *sortie = nullptr);

    QTemporaryDir racine;
    quint16 port = 0;
    std::unique_ptr<QProcess> cupsd;
};

} // namespace essai
