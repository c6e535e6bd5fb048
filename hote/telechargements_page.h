#pragma once

#include "hote/telechargements.h"
#include "hote/vue_web.h"

#include <QPointer>
#include <QString>

#include <map>
#include <optional>

namespace hote {

struct SocleHote;

// The page's downloads: which it may save (the user's click, or the user's yes to downloads
// nobody clicked for), how many a minute, and never so many bytes that the disk fills up.
class TelechargementsPage {
public:
    explicit TelechargementsPage(SocleHote &socle);
    TelechargementsPage(const TelechargementsPage &) = delete;
    TelechargementsPage &operator=(const TelechargementsPage &) = delete;

    // Once a download was asked for.
    PanneauTelechargements *panneau() const { return liste; }

    // As the component reports them.
    AccordTelechargement demande(quint32 numero, const QString &nomPropose, qint64 taille);
    void avance(quint32 numero, qint64 recus, qint64 total);
    void termine(quint32 numero, bool reussi, const QString &chemin);

private:
    PanneauTelechargements &panneauTelechargements();
    EspaceDisque lireEspaceDisque();
    void demanderTelechargements(quint32 numero, const QString &origine);
    void arreter(quint32 numero, const QString &raison);
    bool dansLeDossierTelechargements(const QString &chemin) const;

    SocleHote &socle;
    QPointer<PanneauTelechargements> liste;
    CadenceTelechargements cadence;
    // The user's answer about downloads nobody clicked for, per origin, for this run only.
    std::map<QString, bool> automatiques;
    bool questionPosee = false; // on screen
    // The download held for the user's answer, and its end if the engine reported it meanwhile
    // (a small file is all in before the engine can hold it).
    struct TelechargementRetenu {
        quint32 numero = 0;
        std::optional<bool> reussi;
        QString chemin;
    };
    std::optional<TelechargementRetenu> retenu;
    // Downloads under way: how many bytes they had at their last look at the disk (none yet: -1),
    // and the size they were known to have then.
    struct ControleDisque {
        qint64 recus = -1;
        qint64 total = -1;
    };
    std::map<quint32, ControleDisque> suivis;
};

} // namespace hote
