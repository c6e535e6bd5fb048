#pragma once

#include "plateforme/horloge.h"

#include <QFrame>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hote {

// A name the server suggested, made safe to save under: its file name part only, without
// control or invisible characters, leading dots or characters other systems refuse, of a sane
// length, never empty.
QString nomDeFichierSur(const QString &propose);
// `nom` in `dossier`, numbered "ventes (1).csv", "ventes (2).csv"… past every file already there
// and every path in `reserves` (downloads still under way): nothing is ever overwritten. Nothing
// once "ventes (99).csv" is taken too: a page saving the same name without end is refused.
QString cheminLibre(const QString &dossier, const QString &nom, const QSet<QString> &reserves);
// Whether the saved file at `chemin` may be opened in one click: documents only, by its real
// extension. Anything else (a .desktop, a .jar, a script) is only shown in its folder.
bool documentOuvrable(const QString &chemin);

// Downloads under way at once; a further one is refused until one ends.
constexpr int telechargementsSimultanesMaximum = 3;
// The last number "ventes (n).csv" may take.
constexpr int numerotationMaximum = 99;

// The disk that holds a folder, in bytes; negative where it cannot be read.
struct EspaceDisque {
    qint64 libre = -1; // what this user may still write
    qint64 total = -1;
};
// Read from the system, for `dossier` or its nearest existing parent.
EspaceDisque espaceDisque(const QString &dossier);

// What a download must leave free on its disk: 1 GiB, or 5 % of a disk larger than 20 GiB.
constexpr qint64 reserveDisqueMinimum = qint64(1) << 30;
constexpr int reserveDisquePourcent = 5;
qint64 reserveDisque(const EspaceDisque &espace);
// Whether `aEcrire` more bytes still leave the reserve free; a disk that cannot be read is not
// held against the download.
bool placeSuffisante(const EspaceDisque &espace, qint64 aEcrire);

// How many downloads may start within a sliding minute, on the host's clock.
class CadenceTelechargements {
public:
    static constexpr int maximum = 20;
    static constexpr qint64 fenetreUs = 60'000'000;

    explicit CadenceTelechargements(plateforme::Horloge &horloge) : horloge(horloge) {}
    // Whether one more may start now.
    bool libre();
    // One started now.
    void noter();

private:
    plateforme::Horloge &horloge;
    std::deque<qint64> debuts;
};

// The downloads the page started, shown at the bottom of the window above everything: progress,
// failure said plainly, and once done a way to open the file or its folder. It never takes the
// focus, and hides itself a while after the last download ended.
class PanneauTelechargements : public QFrame {
public:
    enum class Etat { enCours, termine, echoue };

    PanneauTelechargements(plateforme::Horloge &horloge, QString dossier, qint64 delaiMasquageUs, QWidget *parent);
    ~PanneauTelechargements() override;

    // Chooses where the download goes and shows it. Nothing when the folder cannot be made, when
    // too many downloads are under way or the name is taken too many times (the download is then
    // shown as refused or failed). A held one waits for the user's answer (`reprendre`).
    QString commencer(quint32 numero, const QString &nomPropose, bool retenu = false);
    // Shows a download the host refused before it started, saying why.
    void refuser(quint32 numero, const QString &nomPropose, const QString &raison);
    // A held download goes on.
    void reprendre(quint32 numero);
    // Ends a download under way that the host cancelled, saying why.
    void arreter(quint32 numero, const QString &raison);
    void avancer(quint32 numero, qint64 recus, qint64 total);
    void terminer(quint32 numero, bool reussi, const QString &chemin);
    // The folder the downloads go to.
    const QString &dossierCible() const { return dossier; }

    int nombre() const { return int(lignes.size()); }
    bool enCours(quint32 numero) const;
    Etat etat(int ligne) const;
    QString texte(int ligne) const;
    QString chemin(int ligne) const;
    QPushButton *boutonOuvrir(int ligne) const;
    QPushButton *boutonDossier(int ligne) const;
    QToolButton *boutonFermer() const { return fermer; }

    // Called when the panel's wanted size changes or it shows or hides: the window places it.
    std::function<void()> surChangement;
    // Called when the panel hides while it held the focus (reached with Tab).
    std::function<void()> surFocusRendu;

private:
    struct Ligne;
    Ligne *trouver(quint32 numero);
    const Ligne *trouver(quint32 numero) const;
    Ligne &ajouter(quint32 numero, const QString &nom);
    void mettreAJour(Ligne &ligne);
    void apresChangement();
    void masquer();

    plateforme::Horloge &horloge;
    QString dossier;
    qint64 delaiMasquageUs;
    std::vector<std::unique_ptr<Ligne>> lignes;
    QVBoxLayout *colonne = nullptr;
    QToolButton *fermer = nullptr;
    std::unique_ptr<plateforme::Minuterie> masquage;
};

} // namespace hote
