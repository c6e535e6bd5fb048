#pragma once

#include "hote/garde_dialogues.h"
#include "hote/impression/avis.h"
#include "hote/impression/carte_impression.h"
#include "hote/impression/choix.h"
#include "hote/impression/spouleur.h"
#include "hote/reglages.h"
#include "hote/telechargements.h"
#include "plateforme/horloge.h"
#include "plateforme/vie.h"
#include "apparence/palette.h"

#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPageLayout;
class QPrinter;
class QTemporaryDir;
class QWidget;

namespace hote {

// What printing needs of the host.
struct ContexteImpression {
    plateforme::Horloge &horloge;
    Reglages &reglages;
    QWidget *fenetre = nullptr;
    std::function<const korva::Palette &()> palette;
    // Puts the card over the window; gives the keyboard back once it went.
    std::function<void(QWidget *carte)> poserCarte;
    std::function<void()> rendreFocus;
    // Prints the shop page on `imprimante`, which must live until `fin`; false when there is no
    // page to print.
    std::function<bool(QPrinter *imprimante, std::function<void(bool reussi)> fin)> imprimerPage;
    // Lays the shop page out for paper into the PDF file `chemin`; false when there is no page.
    std::function<bool(const QString &chemin, const QPageLayout &mise, std::function<void(bool reussi)> fin)> imprimerPdf;
    QString dossierTelechargements;
    std::function<EspaceDisque(const QString &dossier)> espaceDisque; // the system's when empty
    std::shared_ptr<Spouleur> spouleur;                               // the system's CUPS when empty
    // Stands in for the card when set (tests of the host): asks about `imprimante`, then `suite`.
    std::function<void(QPrinter *imprimante, QWidget *parent, std::function<void(bool)> suite)> dialogue;
};

// Where a print comes from: a pop-up's window, where the card goes, and the way to lay its page out
// for paper; none: the shop's page in the main window.
struct OrigineImpression {
    QPointer<QWidget> fenetre;
    std::function<bool(const QString &chemin, const QPageLayout &mise, std::function<void(bool reussi)> fin)> imprimerPdf;
};

// The page's and the user's prints: one at a time; the card, or at once on the remembered printer
// when the user chose so; a printer gone, paused or refusing brings the card back with the reason.
// The page is laid out into a PDF of our own, handed to the spooler, then followed for a while:
// a job the spooler or the printer gives up brings the card back with the same document.
class Impressions {
public:
    // How often and how long a job handed to the spooler is looked at.
    static constexpr qint64 intervalleSuiviUs = 1'000'000;
    static constexpr qint64 dureeSuiviUs = 30'000'000;

    explicit Impressions(ContexteImpression contexte);
    // A print being prepared keeps its printer: the engine may still be drawing on it.
    ~Impressions();
    Impressions(const Impressions &) = delete;
    Impressions &operator=(const Impressions &) = delete;

    // The page's window.print(); dropped, uncounted, while a print is under way.
    void parLaPage(bool gesteRecent, OrigineImpression origine = {});
    // The user's Ctrl+P: always the card.
    void parLUtilisateur(OrigineImpression origine = {});
    bool enCours() const { return occupe; }
    // Jobs handed to the spooler and still followed.
    std::size_t travauxSuivis() const { return enSuivi.size(); }

    CarteImpression *carte() const { return carteOuverte; }
    AvisImpression *avis() const { return avisImpression; }

private:
    struct Suivi;

    void demander(const QString &raison);
    void montrerCarte(std::vector<Imprimante> liste, const QString &raison);
    void reponseCarte(int action, const ChoixImpression &choix);
    void verifierPuisImprimer(const ChoixImpression &choix, bool sansCarte);
    void imprimerSur(const ChoixImpression &choix, const Imprimante &imprimante, bool sansCarte);
    void envoyer(const ChoixImpression &choix, const Imprimante &imprimante, bool sansCarte);
    void regarder(Suivi *suivi);
    void refuser(const QString &documentRefuse, const QString &raison);
    void enregistrerPdf();
    // The print under way is over: its document goes unless handed over, and the next refused
    // one, if any, comes back on the card.
    void terminer();
    QString nouveauDocument();
    bool depuisSurgissante() const { return bool(origine.imprimerPdf); }
    const std::function<bool(const QString &, const QPageLayout &, std::function<void(bool)>)> &imprimeurPdf() const;
    void annoncer(const QString &texte, bool actionChanger);
    std::optional<ChoixImpression> choixRetenu() const;
    // `travail` off the GUI thread when the spooler may wait, then `suite` back on it.
    template <class T> void horsFil(std::function<T()> travail, std::function<void(T)> suite);

    ContexteImpression ctx;
    GardeImpression garde;
    std::unique_ptr<QPrinter> imprimante;
    bool occupe = false;
    // Where the print under way comes from; the card over a pop-up goes with its window.
    OrigineImpression origine;
    // The PDF the print under way is about, once made; kept while the card asks about it again.
    QString document;
    std::unique_ptr<QTemporaryDir> dossierDocuments;
    int documentsFaits = 0;
    std::vector<std::unique_ptr<Suivi>> enSuivi;
    // Documents refused while another print was under way, each with why.
    std::deque<std::pair<QString, QString>> refusEnAttente;
    QPointer<CarteImpression> carteOuverte;
    QPointer<AvisImpression> avisImpression;
    plateforme::Vie vie;
};

// Where "Enregistrer en PDF" saves: a free name in the downloads folder, or empty when the folder
// cannot be made or its disk would be left too full.
QString cheminPdf(const QString &dossier, const EspaceDisque &espace);

} // namespace hote
