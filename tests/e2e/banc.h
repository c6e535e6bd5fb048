#pragma once

// The end-to-end bench: the real program, with the real web engine, on an X server of this test
// process's own, against the stand-in web service. It is driven from outside with real key events
// (xdotool) and watched through its KORVA_TRACE lines and screenshots.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace e2e {

// Bounds that only stop a broken run from hanging: the machine may be slow and shared.
constexpr int attenteEcranMs = 90'000;
constexpr int attenteOutilMs = 60'000;

// The display of this process's own X server (":N"), or empty when it could not be started; that
// of a test's own desktop (BureauX) while one lives.
QString affichage();
// Why the X server or a helper is missing, for the failure message.
QString manque();

// An X desktop of a test's own: a server of the given size cut into monitors (RandR), the first
// the primary, with a window manager or none. Programs started while it lives open on it, and
// the helpers act on it.
enum class GestionnaireFenetres { aucun, xfwm4, openbox };
class BureauX {
public:
    BureauX(QSize taille, const QList<QRect> &moniteurs, GestionnaireFenetres gestionnaire);
    ~BureauX();
    BureauX(const BureauX &) = delete;
    BureauX &operator=(const BureauX &) = delete;

    QString ecran; // ":N"
    QString raison; // why it is not usable; empty when it is

private:
    QProcess serveur;
    QProcess bus;
    QProcess gestionnaire;
    BureauX *precedent = nullptr;
};

// The monitors of the X server, as it reports them to programs.
QList<QRect> moniteurs();

// A window of a process as the X server shows it.
struct FenetreX {
    quint64 id = 0;
    QString titre;
    QRect ou; // on the root window, in the server's pixels
};
// The viewable windows of the given processes, each the outermost of theirs in its branch of the
// tree (inside a window manager's frame, for instance).
QList<FenetreX> fenetresVisibles(const QList<qint64> &pids); // fenetres_x11.cpp

// Runs a helper (xdotool, import) on our display; its standard output, or nothing on failure.
std::optional<QByteArray> outil(const QString &programme, const QStringList &arguments,
                                int attenteMs = attenteOutilMs);

// Where screenshots go: $KORVA_ARTEFACTS/e2e, else the build folder's artefacts/e2e.
QString dossierArtefacts();

// A user's own folders, fresh and absolute (a relative XDG folder is not a user's setup).
class Dossiers {
public:
    Dossiers();
    QString racine() const { return dossier.path(); }
    QString config() const { return racine() + QStringLiteral("/config"); }
    QString donnees() const { return racine() + QStringLiteral("/donnees"); }
    QString cache() const { return racine() + QStringLiteral("/cache"); }
    QString execution() const { return racine() + QStringLiteral("/execution"); }
    QString maison() const { return racine() + QStringLiteral("/maison"); } // HOME: Downloads is under it
    QString dossierReglages() const { return config() + QStringLiteral("/KorvaLune"); }
    QString fichierReglages() const { return dossierReglages() + QStringLiteral("/reglages.json"); }
    // The settings file as JSON, or nothing when it is absent or not a whole JSON object.
    std::optional<QJsonObject> reglages() const;
    QByteArray octetsReglages() const;
    void ecrireReglages(const QByteArray &contenu) const;

private:
    QTemporaryDir dossier;
};

// The stand-in web service in its own process, in test mode, on a loopback port.
class Service {
public:
    explicit Service(const QStringList &options = {});
    ~Service();
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    bool enMarche() const { return processus.state() == QProcess::Running && numeroPort > 0; }
    int port() const { return numeroPort; }
    QString adresse() const;
    // The service dies at once (SIGKILL), as a crashed server would.
    void tuer();
    // Again on the same port, with a fresh memory: every shop and session is gone.
    bool redemarrer(const QStringList &options = {});
    // Switches faults at run time (POST /_test/faute).
    bool fautes(const QJsonObject &changement);
    // The faults in force and the state of the maintenance (GET /_test/faute); nothing if no answer.
    std::optional<QJsonObject> etat();
    // What a script of the test's own in the page sent to /_test/rapport; nothing before it came.
    std::optional<QJsonObject> rapport();
    // The body of the last /api/ request the service received, and its path; nothing before any.
    std::optional<QJsonObject> derniereRequete();
    // A shop made from outside the program, for drills that need one that already exists.
    bool inscrire(const QString &nom, const QString &code);

private:
    bool lancer(const QStringList &options, int port);

    QProcess processus;
    QTemporaryDir dossier;
    int numeroPort = 0;
};

// One run of the program on our display, with KORVA_TRACE=1.
class Programme {
public:
    // `executable` replaces the built program (a copy of it elsewhere, for the missing component).
    // `variables` are set in its environment, or removed from it when their value is empty.
    Programme(const Dossiers &dossiers, const QString &adresse, const QString &executable = {},
              const QHash<QString, QString> &variables = {});
    ~Programme();
    Programme(const Programme &) = delete;
    Programme &operator=(const Programme &) = delete;

    // Waits for the next trace line that is `ligne` (or starts with `ligne` and a space) after the
    // lines already waited for; false if it did not come, or the program ended first.
    bool attendre(const QString &ligne, int attenteMs = attenteEcranMs);
    // The first of `lignes` to come, as `attendre` matches them; nothing if none came.
    std::optional<QString> attendreParmi(const QStringList &lignes, int attenteMs = attenteEcranMs);
    // Every trace line so far, and the position just after the last line waited for.
    QStringList trace();
    qsizetype lu() const { return curseur; }
    QByteArray sortie();  // everything the program printed, both streams
    QByteArray erreurs(); // its standard error only
    qint64 pid() const { return processus.processId(); }
    bool enMarche() const { return processus.state() == QProcess::Running; }

    // Finds the program's window and gives it the keyboard focus. The window is made again when
    // the web view joins it: call this once the first screen after the opening is shown.
    bool trouverFenetre();
    // Finds the window and leaves the keyboard where it is.
    bool reperer() { return chercherFenetre(); }
    QString fenetre() const { return idFenetre; }
    bool taper(const QString &texte);
    bool touches(const QStringList &touches);
    // A screenshot of the window, also written as <nom>.png among the artefacts.
    QImage capture(const QString &nom);
    // A screenshot kept out of the artefacts, to look at a detail.
    QImage instantane();

    // Another window of the program, titled `titre` (a pop-up, named by its page; Qt adds the
    // program's name after it): its id, or nothing if none shows by then.
    std::optional<QString> fenetreNommee(const QString &titre, int attenteMs = 10'000);
    // Asks window `id` to close as a window manager would (WM_DELETE_WINDOW), and waits for nothing.
    bool demanderFermeture(const QString &id);
    // Gives window `id` the keyboard.
    bool focaliser(const QString &id);

    // Closes the window as a window manager would (WM_DELETE_WINDOW) and waits for the end.
    // True when the program ended by itself with code 0.
    bool fermer();
    void tuer(); // SIGKILL, at once
    // Asks the program to stop as the system does when the desktop session ends (SIGTERM).
    void demanderArret();
    // The exit code once the program has ended by itself; nothing if it still runs by then.
    std::optional<int> attendreFin(int attenteMs = attenteEcranMs);
    // The engine's page renderers: the processes its zygote forked.
    QList<qint64> rendus() const;
    QString resume(); // the trace and the error stream, for failure messages

private:
    void lire();
    bool chercherFenetre();

    QProcess processus;
    QStringList lignes;
    QByteArray partiel;
    QByteArray toutLeReste;
    QByteArray flotErreur;
    qsizetype curseur = 0;
    QString idFenetre;
};

// The account screen driven from the keyboard. Every helper first tabs to the theme toggle, the
// first control of the screen, recognised by its focus ring on a screenshot; from there the second
// Tab reaches the shop's name. Enter moves from the name to the number, to the country and to the
// code, and submits from the code.
struct Inscription {
    QString nom;
    QString tel;
    QString code;
    bool paysSuivant = false; // Down on the country list: "Sénégal" after "Côte d'Ivoire"
};
// How many presses of Tab it took (0 when the toggle had the focus already); -1 if it never came.
int tabulerJusquAuTheme(Programme &programme, int appuisMax = 24);
bool remplirInscription(Programme &programme, const Inscription &formulaire);
// Submits again what the sign-up form holds, without typing anything.
bool renvoyerInscription(Programme &programme);
// Log-in with the remembered name already in place: only the code is typed.
bool remplirConnexion(Programme &programme, const QString &code);
bool basculerTheme(Programme &programme);

// A shop name no earlier run used: "<debut> <four digits>".
QString nomDeBoutique(const char *debut);
// A code of access no one else uses: whatever the program writes can be searched for it.
QString codeUnique();
// Files under `dossier` holding `secret` (as UTF-8 or UTF-16), the engine's own cookie and session
// stores left out.
QStringList fichiersAvec(const QString &dossier, const QString &secret);
// The colour most of a few background points of a screenshot share (its left and right margins).
QRgb couleurDeFond(const QImage &image);
bool proche(QRgb a, QRgb b, int tolerance = 10);
QString nomCouleur(QRgb c);
// Compact JSON text, keys in order: comparable, and readable in a failure message.
QString texteJson(const QJsonObject &objet);
// The last request the service received is the sign-up of `formulaire`, exactly as typed, with the
// country chosen from the list.
void verifierInscriptionRecue(Service &service, const Inscription &formulaire);
// Lines of the error stream other than the engine's known notice about its sandbox.
QStringList lignesInattendues(const QByteArray &erreurs);

// Each test starts from a fresh user and checks the bench is usable.
class E2E : public ::testing::Test {
protected:
    void SetUp() override;
    // The access code is nowhere in the user's folders nor in anything the program printed.
    void verifierSecret(const QString &code, const QList<Programme *> &programmes);

    Dossiers dossiers;
};

} // namespace e2e
