#pragma once

// What the host and its web view component say to each other. The component is loaded late, from
// a library beside the program, so this header names no web engine type.

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QPageLayout;
class QPrinter;
class QWidget;

namespace hote {

// How a main-frame load ended, as the component reads the engine's status.
enum class IssueChargement {
    reussi,
    // No page of the service now: refused, not resolved, timed out, offline, certificate refused,
    // or an answer that says so (404, 408, 429, 5xx). Worth another try.
    indisponible,
    pageDuService, // another 4xx (401, 403, 410…): a page the service shows on purpose
    arrete,        // stopped before the end (refused, turned into a download, Stop): nothing new shown
};

// What a page asks of the user: its alert(), confirm() and prompt(), and whether it may be left
// (its beforeunload question).
enum class GenreDialogue { alerte, confirmation, saisie, depart };

struct DemandeDialogue {
    GenreDialogue genre = GenreDialogue::alerte;
    QString texte;          // the page's own words: plain text, never markup
    QString valeurParDefaut; // what the prompt's field starts with
    QUrl origine;           // the asking frame's origin, as the engine knows it: never the page's say
    // The document that asks, a number of the component's that no other document of any page
    // gets: a page that loads again is a new document.
    quint64 document = 0;
};

struct ReponseDialogue {
    bool accepte = false;
    QString valeur; // the prompt's field, when accepted
};

// What a page may ask to reach, as the component reads the engine's requests.
enum class Permission {
    notifications,
    camera,
    micro,
    cameraEtMicro,
    position,
    ecran,  // the screen's picture, or its sound
    souris, // the pointer held by the page
};

// The host's answer to a download the page started.
struct AccordTelechargement {
    // The full path to save it as (a file that does not exist yet); nothing refuses it.
    QString chemin;
    // Accepted there but held still until the host says (VueWeb::poursuivreTelechargement).
    bool retenu = false;
};

// The host's side, called by the component from inside the engine's signals and callbacks.
class SuiviVue {
public:
    // A main-frame load of a new document has started.
    virtual void chargementCommence(const QUrl &adresse) = 0;
    virtual void chargementTermine(IssueChargement issue) = 0;
    // The page's renderer process crashed or was killed.
    virtual void renduInterrompu() = 0;
    // An address the page wants outside the program: a main-frame navigation to another origin, a
    // new window on another origin, or a link of a scheme no frame loads (mailto:, tel:…). The
    // host decides whether it opens.
    virtual void versDehors(const QUrl &adresse) = 0;
    // A click or a key press in one of the page's windows.
    virtual void gesteUtilisateur() = 0;
    // The value of the script numbered `numero`; may come late, or from inside a page's deletion.
    virtual void resultatScript(quint64 numero, const QVariant &valeur) = 0;

    // A download the page started from the service's origin, of `taille` bytes (negative when the
    // server did not say).
    virtual AccordTelechargement telechargementDemande(quint32 numero, const QString &nomPropose, qint64 taille) = 0;
    // `total` is negative when the server did not say.
    virtual void telechargementAvance(quint32 numero, qint64 recus, qint64 total) = 0;
    // `chemin` is where the file really is (the engine may have changed the name).
    virtual void telechargementTermine(quint32 numero, bool reussi, const QString &chemin) = 0;
    // The page called window.print().
    virtual void impressionDemandee() = 0;
    // Lays a pop-up's page out for paper into the PDF file `chemin`, then `fin` once, with the
    // outcome (false when its window went first).
    using ImprimerPdf = std::function<void(const QString &chemin, const QPageLayout &mise, std::function<void(bool)> fin)>;
    // A pop-up's page called window.print() (`parLaPage`), or the user pressed Ctrl+P in it: the
    // host asks over `fenetre`, the pop-up's window, by the page's print rules, and prints that
    // page with `imprimer`.
    virtual void impressionSurgissante(QWidget *fenetre, bool parLaPage, ImprimerPdf imprimer) = 0;

    // The page waits for the user's answer to dialog `numero`: the host shows it and, once the
    // user answered, hands the answer to VueWeb::repondreDialogue. Never answered on the user's
    // behalf, except with a refusal when the host goes. `fenetre` is the window of its own a
    // pop-up page shows in, where the dialog goes; none for the main page.
    virtual void dialogueOuvert(quint64 numero, const DemandeDialogue &demande, QWidget *fenetre) = 0;
    // The page no longer waits for dialog `numero` (its renderer went, the page was let go): the
    // host takes it down without an answer.
    virtual void dialogueFerme(quint64 numero) = 0;

    // A frame of `origine` asks for `permission`. The host calls `reponse` exactly once, at once
    // or after asking the user; the component drops an answer that comes after its page went.
    virtual void permissionDemandee(const QUrl &origine, Permission permission,
                                    std::function<void(bool accordee)> reponse) = 0;
    // A notification the page shows; one with the `etiquette` (tag) of an earlier one replaces it.
    // `clic` tells the page it was clicked; it does nothing once the page or its notification is gone.
    virtual void notificationDemandee(const QString &titre, const QString &message, const QString &etiquette,
                                      std::function<void()> clic) = 0;

protected:
    ~SuiviVue() = default;
};

struct ParametresVue {
    QUrl adresse;            // the start address; the main frame stays on its origin
    QString agent;           // user agent
    QString dossierDonnees;  // the persistent profile's storage
    QString dossierCache;
};

// The web view, as made by the component.
class VueWeb {
public:
    virtual ~VueWeb() = default;
    virtual QWidget *widget() = 0;
    // Makes `adresse` the start address and loads it.
    virtual void charger(const QUrl &adresse) = 0;
    // Loads the current address again (or the start address when the page has none).
    virtual void recharger() = 0;
    // The user's reload past the cache: the document and everything it loads asked for afresh.
    virtual void rechargerSansCache() = 0;
    virtual void arreter() = 0;
    // Puts a fresh page in place of a hung one (this releases its renderer and answers its
    // scripts) and loads the current address in it.
    virtual void relancer() = 0;
    virtual void executer(quint64 numero, const QString &script) = 0;
    // The page's zoom (1.0 is 100 %), kept for every page the view makes from now on.
    virtual void zoomer(double facteur) = 0;
    // Prints the page on `imprimante`, which stays alive until `fin` is called (with the outcome).
    virtual void imprimer(QPrinter *imprimante, std::function<void(bool reussi)> fin) = 0;
    // Lays the page out for paper into the PDF file `chemin` (the engine writes it off the GUI
    // thread), then `fin` with the outcome.
    virtual void imprimerPdf(const QString &chemin, const QPageLayout &mise, std::function<void(bool reussi)> fin) = 0;
    // The user's answer to dialog `numero`; ignored when the page no longer waits for it.
    virtual void repondreDialogue(quint64 numero, const ReponseDialogue &reponse) = 0;
    // Lets a held download go on, or cancels it, held or under way; ignored once it ended.
    virtual void poursuivreTelechargement(quint32 numero, bool poursuivre) = 0;
};

// Checked by the host before it creates anything: a component of another build is not used.
constexpr int versionInterfaceVue = 9;
using FonctionVersionVue = int (*)();
using FabriqueVue = VueWeb *(*)(const ParametresVue &parametres, SuiviVue &suivi, QWidget *parent);
inline constexpr const char *symboleVersionVue = "korva_version_vue";
inline constexpr const char *symboleFabriqueVue = "korva_creer_vue";

// Same scheme, host and port (the scheme's default port when none is written).
inline bool memeOrigine(const QUrl &a, const QUrl &b)
{
    auto portDe = [](const QUrl &u) {
        return u.port(u.scheme() == QLatin1String("https") ? 443 : u.scheme() == QLatin1String("http") ? 80 : -1);
    };
    return a.isValid() && b.isValid() && !a.host().isEmpty() && a.scheme() == b.scheme()
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portDe(a) == portDe(b);
}

} // namespace hote
