/*
 * Drives the real program end to end on a private X server, against a local demo service, with its
 * settings and caches in directories of the test's own. Service and Programme each own a child
 * process; the first learns its port from a file, the second is followed through the lines it
 * prints. Keyboard input and screenshots go through command-line tools run by outil(), on the
 * display that affichage() names at that moment. Typing reaches whichever window has the focus, so
 * trouverFenetre() has to come before it.
 */
#include "tests/e2e/banc.h"
#include "tests/support/processus.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <httplib.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>

namespace e2e {

bool demanderFermeture(const QByteArray &affichage, unsigned long fenetre); // fermeture_x11.cpp

namespace {

// A helper of the test's own ends with the test process, even one killed outright (a timeout).
void lierAuTest(QProcess &processus)
{
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed. The
    // setting survives the exec, and must be installed before start() to have any effect. Linux
    // sends the signal when the thread that forked ends, not only the whole process.
    processus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Starts Xvfb with one screen of `taille` ("WxH") on a free display; its ":N", or nothing with
// `raison` set.
std::optional<QString> lancerXvfb(QProcess &processus, const QString &taille, QString &raison)
{
    // -displayfd 1: the server picks a free display and writes its number on its output.
    lierAuTest(processus);
    // With "1280x800" the screen argument becomes "1280x800x24", 24 being the colour depth.
    // -noreset matters because short-lived tools connect and leave: otherwise the server would
    // reset itself, losing its state, when the last client goes.
    processus.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                             QStringLiteral("0"), taille + QStringLiteral("x24"), QStringLiteral("-nolisten"),
                                             QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QByteArray sortie;
    QElapsedTimer chrono;
    chrono.start();
    // Waits for the newline, not just for some output, so that a number arriving in pieces is not
    // cut short. A server that exits ends the wait before the 30 seconds are up.
    while (!sortie.contains('\n') && chrono.elapsed() < 30'000 && processus.state() != QProcess::NotRunning) {
        processus.waitForReadyRead(200);
        sortie += processus.readAllStandardOutput();
    }
    bool ok = false;
    const int numero = sortie.trimmed().toInt(&ok);
    if (!ok) {
        raison = QStringLiteral("Xvfb did not start: %1").arg(QString::fromLocal8Bit(processus.readAllStandardError()));
        return std::nullopt;
    }
    return QStringLiteral(":%1").arg(numero);
}

// Ends a helper and whatever it started (a session bus and the services it woke).
void arreterAvecDescendants(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    // Listed before the parent is stopped: once it is gone its children are adopted by another
    // process and can no longer be found from its pid.
    const QList<qint64> enfants = soutien::descendants(p.processId()).keys();
    p.terminate();
    for (qint64 enfant : enfants)
        ::kill(pid_t(enfant), SIGTERM);
    // Five seconds to end on its own, then SIGKILL.
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// One X server per test process: two suites run side by side by ctest never share the keyboard
// focus, and a window manager that is not there cannot get in the way.
class ServeurX : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A tool that is not installed leaves `ecran` empty and names itself in `raison`;
        // E2E::SetUp turns that into a readable failure in each test of the fixture.
        for (const char *programme : {"Xvfb", "xdotool", "import"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(programme)).isEmpty()) {
                raison = QStringLiteral("%1 is missing (scripts/installer-dependances.sh installs it)")
                             .arg(QString::fromLatin1(programme));
                return;
            }
        }
        ecran = lancerXvfb(processus, QStringLiteral("1280x800"), raison).value_or(QString());
    }

    void TearDown() override { arreterAvecDescendants(processus); }

    QProcess processus;
    QString ecran;
    QString raison;
};

// The desktop of a test's own that lives now, if any.
BureauX *bureauCourant = nullptr;

// Registered during static initialisation, but googletest calls SetUp only when the tests run, so
// `ecran` is empty before then. googletest owns and deletes the environment; this pointer only
// borrows it.
ServeurX *const serveurX = static_cast<ServeurX *>(::testing::AddGlobalTestEnvironment(new ServeurX));

void attendreMs(int ms) { QThread::msleep(ulong(ms)); }

httplib::Client client(int port)
{
    // A new client per request, so no connection is carried over a restart of the service.
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(5, 0);
    c.set_read_timeout(30, 0);
    return c;
}

// Valid JSON that is not an object, such as an array, is refused like a syntax error.
std::optional<QJsonObject> objetJson(const QByteArray &texte)
{
    QJsonParseError erreur{};
    const QJsonDocument document = QJsonDocument::fromJson(texte, &erreur);
    if (erreur.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

using soutien::descendants;

} // namespace

// The desktop made last wins over the shared server, so programs and tools started while a BureauX
// lives use its display without being told.
QString affichage() { return bureauCourant ? bureauCourant->ecran : serveurX->ecran; }

// ----- BureauX ------------------------------------------------------------------------------

BureauX::BureauX(QSize taille, const QList<QRect> &liste, GestionnaireFenetres choix) : precedent(bureauCourant)
{
    // An empty name stands for no window manager: it is skipped in the check below, and the
    // constructor then ends after the monitors. Wherever the constructor returns early on an
    // error, `raison` says why.
    const QString nomGestionnaire = choix == GestionnaireFenetres::xfwm4 ? QStringLiteral("xfwm4")
        : choix == GestionnaireFenetres::openbox                        ? QStringLiteral("openbox")
                                                                         : QString();
    for (const QString &programme : {QStringLiteral("Xvfb"), QStringLiteral("xrandr"), QStringLiteral("dbus-daemon"),
                                      nomGestionnaire}) {
        if (!programme.isEmpty() && QStandardPaths::findExecutable(programme).isEmpty()) {
            raison = QStringLiteral("%1 is missing (scripts/installer-dependances.sh installs it)").arg(programme);
            return;
        }
    }
    serveur.setStandardErrorFile(QProcess::nullDevice());
    const auto numero = lancerXvfb(serveur, QStringLiteral("%1x%2").arg(taille.width()).arg(taille.height()), raison);
    if (!numero)
        return;
    ecran = *numero;
    // Set before the first outil() call, which takes its DISPLAY from affichage(); otherwise
    // xrandr would act on the shared server.
    bureauCourant = this;
    // The primary monitor holds the server's one output; the others are monitors of their own.
    for (qsizetype i = 0; i < liste.size() && liste.size() > 1; ++i) {
        // Reached only with two rectangles or more; a single one leaves the server's own screen as
        // it is.
        const QRect &m = liste.at(i);
        // Sizes in millimetres for 96 dots per inch.
        const QString geometrie = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                      .arg(m.width())
                                      .arg(m.width() * 254 / 960)
                                      .arg(m.height())
                                      .arg(m.height() * 254 / 960)
                                      .arg(m.x())
                                      .arg(m.y());
        if (!outil(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("ecran%1").arg(i), geometrie,
                                              i == 0 ? QStringLiteral("screen") : QStringLiteral("none")})) {
            raison = QStringLiteral("xrandr could not make monitor %1").arg(geometrie);
            return;
        }
    }
    if (liste.size() > 1 && !outil(QStringLiteral("xrandr"), {QStringLiteral("--output"), QStringLiteral("screen"),
                                                              QStringLiteral("--primary")})) {
        raison = QStringLiteral("xrandr could not make the first monitor primary");
        return;
    }
    if (nomGestionnaire.isEmpty())
        return;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), ecran);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1")); // no accessibility bus to outlive it
    if (choix == GestionnaireFenetres::xfwm4) {
        // xfwm4 reads its settings from a bus service: a session bus of its own.
        lierAuTest(bus);
        bus.setStandardErrorFile(QProcess::nullDevice());
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
        // --print-address=1 makes the daemon write its address on standard output, so the first
        // line both proves it is up and gives the value to pass on.
        if (!bus.waitForReadyRead(30'000)) {
            raison = QStringLiteral("dbus-daemon did not start");
            return;
        }
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(bus.readLine()).trimmed());
    }
    lierAuTest(gestionnaire);
    // QProcess takes a copy of the environment, so the bus address has to be in it by now.
    gestionnaire.setProcessEnvironment(env);
    gestionnaire.setStandardOutputFile(QProcess::nullDevice());
    gestionnaire.setStandardErrorFile(QProcess::nullDevice());
    // No compositing: it only costs the machine here.
    if (choix == GestionnaireFenetres::xfwm4)
        gestionnaire.start(QStringLiteral("xfwm4"), {QStringLiteral("--compositor=off")});
    else
        gestionnaire.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // A window manager says it is there on the root window.
    QElapsedTimer chrono;
    chrono.start();
    // Connecting too early would let the program map its window unmanaged, so this polls until
    // xprop reports a "window id" for the property. Returning from here leaves `raison` empty,
    // which marks success; a manager that exits ends the loop at once.
    while (chrono.elapsed() < 30'000 && gestionnaire.state() != QProcess::NotRunning) {
        const auto propriete = outil(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        if (propriete && propriete->contains("window id"))
            return;
        QThread::msleep(100);
    }
    raison = QStringLiteral("%1 did not start").arg(nomGestionnaire);
}

BureauX::~BureauX()
{
    // Clients go before what they depend on: the window manager, then its bus, then the X server.
    // One that was not started is passed over.
    arreterAvecDescendants(gestionnaire);
    arreterAvecDescendants(bus);
    arreterAvecDescendants(serveur);
    // A constructor that failed before registering itself must not disturb the desktop in use;
    // otherwise the one that was current before comes back.
    if (bureauCourant == this)
        bureauCourant = precedent;
}

QList<QRect> moniteurs()
{
    // " 0: +*ecran0 1920/508x1080/286+1920+0  screen"
    QList<QRect> liste;
    const auto sortie = outil(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")});
    // Captures width, height, x and y and skips the millimetres: the line above gives QRect(1920,
    // 0, 1920, 1080). The heading line of the listing does not match, and if xrandr fails the list
    // is empty.
    static const QRegularExpression motif(QStringLiteral("(\\d+)/\\d+x(\\d+)/\\d+\\+(-?\\d+)\\+(-?\\d+)"));
    for (const QString &ligne : QString::fromUtf8(sortie.value_or(QByteArray())).split(QLatin1Char('\n')))
        if (const auto m = motif.match(ligne); m.hasMatch())
            liste << QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    return liste;
}

QString manque() { return serveurX->raison; }

// Nothing is returned when the tool cannot start, runs out of time, crashes or exits with a
// non-zero code. An empty array is a success without output, so callers must test the optional,
// not the bytes. Only standard output is returned.
std::optional<QByteArray> outil(const QString &programme, const QStringList &arguments, int attenteMs)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Read at each call, so the tool follows the desktop that is current now.
    env.insert(QStringLiteral("DISPLAY"), affichage());
    p.setProcessEnvironment(env);
    p.start(programme, arguments);
    if (!p.waitForFinished(attenteMs)) {
        p.kill();
        p.waitForFinished(5000);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

QString dossierArtefacts()
{
    // A variable that is set but empty counts as unset, so the path does not collapse to "/e2e".
    const QString racine = qEnvironmentVariableIsEmpty("KORVA_ARTEFACTS")
                               ? QStringLiteral(KORVA_DOSSIER_BUILD "/artefacts")
                               : qEnvironmentVariable("KORVA_ARTEFACTS");
    return racine + QStringLiteral("/e2e");
}

// ----- Dossiers -----------------------------------------------------------------------------

Dossiers::Dossiers()
{
    for (const QString &d : {config(), donnees(), cache(), execution(), maison()})
        QDir().mkpath(d);
    // The XDG rules want the runtime directory open to its owner alone, mode 0700, whatever the
    // umask gave.
    QFile::setPermissions(execution(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QByteArray Dossiers::octetsReglages() const
{
    // A file that cannot be opened and an empty one both come back as empty bytes; reglages()
    // looks for the file first.
    QFile f(fichierReglages());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::optional<QJsonObject> Dossiers::reglages() const
{
    if (!QFileInfo::exists(fichierReglages()))
        return std::nullopt;
    return objetJson(octetsReglages());
}

void Dossiers::ecrireReglages(const QByteArray &contenu) const
{
    // The bytes are written as given, without parsing, so a test can also plant settings that are
    // not valid JSON.
    QDir().mkpath(dossierReglages());
    QFile f(fichierReglages());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(contenu);
}

// ----- Service ------------------------------------------------------------------------------

Service::Service(const QStringList &options) { lancer(options, 0); }

Service::~Service() { tuer(); }

QString Service::adresse() const { return QStringLiteral("http://127.0.0.1:%1/gestion").arg(numeroPort); }

bool Service::lancer(const QStringList &options, int port)
{
    const QString fichier = dossier.path() + QStringLiteral("/port");
    // The last run's file must go first: on a restart the loop below would otherwise read the old
    // number at once and report a service that is not listening yet.
    QFile::remove(fichier);
    processus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processus.setStandardOutputFile(QProcess::nullDevice());
    lierAuTest(processus);
    processus.start(QStringLiteral(KORVA_SERVICE_DEMO),
                    QStringList{QStringLiteral("--port"), QString::number(port), QStringLiteral("--fichier-port"),
                                fichier, QStringLiteral("--test")}
                        + options);
    if (!processus.waitForStarted(30'000))
        return false;
    QElapsedTimer chrono;
    chrono.start();
    // The file appears when the service writes it; until it holds a positive number each pass
    // tries again after 20 ms. A service that exits, for instance because it cannot take its port,
    // ends the loop early with false.
    while (chrono.elapsed() < 30'000 && processus.state() != QProcess::NotRunning) {
        QFile f(fichier);
        if (f.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const int lu = f.readAll().trimmed().toInt(&ok);
            if (ok && lu > 0) {
                numeroPort = lu;
                return true;
            }
        }
        attendreMs(20);
    }
    numeroPort = 0;
    return false;
}

void Service::tuer()
{
    if (processus.state() == QProcess::NotRunning)
        return;
    // SIGKILL gives the service no chance to finish requests or tidy up, like a sudden crash.
    processus.kill();
    processus.waitForFinished(10'000);
}

bool Service::redemarrer(const QStringList &options)
{
    // Kept aside because a failed lancer() resets numeroPort to 0, and the later attempts still
    // need the old number.
    const int ancien = numeroPort;
    tuer();
    // The port may be a moment in coming back; the address must stay the same.
    for (int essai = 0; essai < 50; ++essai) {
        // Up to 50 attempts, with 100 ms after each failure. Options are not remembered from the
        // first start: the new process gets only those passed here.
        if (lancer(options, ancien))
            return true;
        attendreMs(100);
    }
    return false;
}

bool Service::fautes(const QJsonObject &changement)
{
    auto c = client(numeroPort);
    const auto r = c.Post("/_test/faute", QJsonDocument(changement).toJson(QJsonDocument::Compact).toStdString(),
                          "application/json");
    // The result is empty when the request itself fails, so it is tested before the status is
    // read.
    return r && r->status == 200;
}

std::optional<QJsonObject> Service::etat()
{
    auto c = client(numeroPort);
    const auto r = c.Get("/_test/faute");
    if (!r || r->status != 200)
        return std::nullopt;
    return objetJson(QByteArray::fromStdString(r->body));
}

std::optional<QJsonObject> Service::rapport()
{
    auto c = client(numeroPort);
    const auto r = c.Get("/_test/rapport");
    if (!r || r->status != 200)
        return std::nullopt;
    return objetJson(QByteArray::fromStdString(r->body));
}

std::optional<QJsonObject> Service::derniereRequete()
{
    auto c = client(numeroPort);
    const auto r = c.Get("/_test/derniere-requete");
    if (!r || r->status != 200)
        return std::nullopt;
    const auto reponse = objetJson(QByteArray::fromStdString(r->body));
    if (!reponse)
        return std::nullopt;
    QJsonObject requete;
    requete.insert(QStringLiteral("chemin"), reponse->value(QStringLiteral("chemin")));
    // The service reports the body as text inside a JSON string: "{\"nom\":\"A\"}" becomes an
    // object whose fields can be compared. A body that is no JSON object becomes an empty one, so
    // the caller sees a mismatch instead of no request.
    requete.insert(QStringLiteral("corps"),
                   objetJson(reponse->value(QStringLiteral("corps")).toString().toUtf8()).value_or(QJsonObject()));
    return requete;
}

bool Service::inscrire(const QString &nom, const QString &code)
{
    // Creates the account directly over HTTP, without the program's form, with a fixed phone
    // number and country; only the name and the code vary.
    QJsonObject corps;
    corps.insert(QStringLiteral("nom"), nom);
    corps.insert(QStringLiteral("code"), code);
    corps.insert(QStringLiteral("tel"), QStringLiteral("0700000000"));
    corps.insert(QStringLiteral("pays"), QStringLiteral("Mali"));
    auto c = client(numeroPort);
    const auto r =
        c.Post("/api/signup", QJsonDocument(corps).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    return r && r->status == 200;
}

// ----- Programme ----------------------------------------------------------------------------

Programme::Programme(const Dossiers &dossiers, const QString &adresse, const QString &executable,
                     const QHash<QString, QString> &variables)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This test process runs offscreen; the program gets our X server.
    for (const char *nom : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "KORVA_MESURE", "QTWEBENGINE_CHROMIUM_FLAGS"})
        env.remove(QString::fromLatin1(nom));
    env.insert(QStringLiteral("DISPLAY"), affichage());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dossiers.config());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dossiers.donnees());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dossiers.cache());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dossiers.execution());
    env.insert(QStringLiteral("HOME"), dossiers.maison());
    env.insert(QStringLiteral("KORVA_TRACE"), QStringLiteral("1"));
    // Applied last, so a test's own variables override those set above. An empty value removes the
    // variable: {"HOME", ""} starts the program without HOME.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        if (it.value().isEmpty())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    processus.setProcessEnvironment(env);
    lierAuTest(processus);
    processus.start(executable.isEmpty() ? QStringLiteral(KORVA_PROGRAMME) : executable,
                    {QStringLiteral("--adresse=") + adresse});
    // The result is not checked here: a program that failed to start is not running, and
    // attendreParmi() then gives up at once.
    processus.waitForStarted(30'000);
}

Programme::~Programme()
{
    if (processus.state() == QProcess::NotRunning)
        return;
    // Taken before the kill, while the children can still be traced to the program.
    const QList<qint64> enfants = descendants(pid()).keys();
    tuer();
    // The engine's processes follow their browser on their own; this is only in case they lag.
    for (qint64 enfant : enfants)
        ::kill(pid_t(enfant), SIGKILL);
}

void Programme::lire()
{
    // Empties both pipes into the buffers the other methods share, and they call it before looking
    // at those buffers. Standard output is kept twice: whole in toutLeReste, and cut into lines.
    flotErreur += processus.readAllStandardError();
    const QByteArray neuf = processus.readAllStandardOutput();
    toutLeReste += neuf;
    partiel += neuf;
    qsizetype fin = partiel.indexOf('\n');
    // Only complete lines move on: "a\nb" adds "a" and leaves "b" in `partiel` until its newline
    // arrives.
    while (fin >= 0) {
        lignes << QString::fromUtf8(partiel.left(fin));
        partiel.remove(0, fin + 1);
        fin = partiel.indexOf('\n');
    }
}

// Waits for the first line that matches one of the candidates and returns the candidate, not the
// line. `curseur` remembers how far earlier waits have read: lines passed over are not offered
// again, so waits must follow the order in which the program prints.
std::optional<QString> Programme::attendreParmi(const QStringList &attendues, int attenteMs)
{
    auto correspond = [](const QString &ligne, const QString &attendue) {
        // The whole line, or its first words: "page" matches "page 2" but not "pages".
        return ligne == attendue || ligne.startsWith(attendue + QLatin1Char(' '));
    };
    QElapsedTimer chrono;
    chrono.start();
    for (;;) {
        lire();
        for (; curseur < lignes.size(); ++curseur) {
            for (const QString &attendue : attendues) {
                if (correspond(lignes.at(curseur), attendue)) {
                    ++curseur;
                    return attendue;
                }
            }
        }
        // Tested after reading, so lines printed just before the program ended still count.
        if (processus.state() == QProcess::NotRunning || chrono.elapsed() > attenteMs)
            return std::nullopt;
        // The short sleep keeps the loop from spinning when the wait returns at once without data.
        if (!processus.waitForReadyRead(100))
            attendreMs(20);
    }
}

bool Programme::attendre(const QString &ligne, int attenteMs) { return attendreParmi({ligne}, attenteMs).has_value(); }

// Returns the lines read so far and leaves `curseur` alone, so a look at the trace does not affect
// later waits.
QStringList Programme::trace()
{
    lire();
    return lignes;
}

QByteArray Programme::sortie()
{
    lire();
    // All of standard output, then all of standard error: the order between the two streams is not
    // kept.
    return toutLeReste + flotErreur;
}

QByteArray Programme::erreurs()
{
    lire();
    return flotErreur;
}

// On success the window's id is stored in idFenetre for the calls that follow; on failure the old
// id stays there, so callers must test the result before using it.
bool Programme::chercherFenetre()
{
    // Several windows carry the program's pid (Qt's own helpers, unmapped):
    // the one titled exactly as the program. It is searched for afresh each time, and for a few
    // seconds: Qt makes the window again when the web view first comes into it.
    QElapsedTimer montre;
    montre.start();
    do {
        const auto trouvees = outil(QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--pid"), QString::number(pid()), QStringLiteral("--name"),
                                     QStringLiteral("^KorvaLune$")});
        // A window destroyed during the search fails it: searched again.
        const QList<QByteArray> ids = trouvees ? trouvees->trimmed().split('\n') : QList<QByteArray>();
        // Candidates are tried from the last one listed; a window that vanishes between the search
        // and this question yields no name and is passed over.
        for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
            // The search also matches on other names than the title.
            const QString id = QString::fromLatin1(it->trimmed());
            const auto nom = outil(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id});
            if (!id.isEmpty() && nom && nom->trimmed() == "KorvaLune") {
                idFenetre = id;
                return true;
            }
        }
        QThread::msleep(200);
    } while (montre.elapsed() < 10'000 && processus.state() == QProcess::Running);
    return false;
}

std::optional<QString> Programme::fenetreNommee(const QString &titre, int attenteMs)
{
    QElapsedTimer montre;
    montre.start();
    do {
        // xdotool reads the name as a regular expression, hence the escaping. It matches anywhere
        // in a name, so the exact test comes below.
        const auto trouvees = outil(QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                     QString::number(pid()), QStringLiteral("--name"), QRegularExpression::escape(titre)});
        const QList<QByteArray> ids = trouvees ? trouvees->trimmed().split('\n') : QList<QByteArray>();
        for (const QByteArray &brut : ids) {
            const QString id = QString::fromLatin1(brut.trimmed());
            const auto nom = outil(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id});
            // Qt adds the program's name to its other windows' titles.
            const QString lu = nom ? QString::fromUtf8(nom->trimmed()) : QString();
            // For "Aide" this accepts "Aide" and "Aide — KorvaLune", but not "Aide en ligne".
            if (!id.isEmpty() && (lu == titre || lu.startsWith(titre + QStringLiteral(" — "))))
                return id;
        }
        // Checked after the search, so even a wait of 0 looks once.
        if (montre.elapsed() >= attenteMs)
            break;
        QThread::msleep(100);
    } while (processus.state() == QProcess::Running);
    return std::nullopt;
}

bool Programme::demanderFermeture(const QString &id)
{
    // The id is the decimal text printed by xdotool; text that is not a number would become 0.
    return e2e::demanderFermeture(affichage().toLocal8Bit(), id.toULong());
}

bool Programme::focaliser(const QString &id)
{
    return outil(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}).has_value();
}

bool Programme::trouverFenetre()
{
    // No window manager: focus goes to the window by request, and --sync waits for it.
    return chercherFenetre()
        && outil(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), idFenetre})
               .has_value();
}

// No window is named, so the keys go to the one that has the focus: call trouverFenetre() or
// focaliser() first. Success means that xdotool sent them, not that the program has handled them.
bool Programme::taper(const QString &texte)
{
    return outil(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("25"), texte})
        .has_value();
}

bool Programme::touches(const QStringList &liste)
{
    return outil(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + liste)
        .has_value();
}

QImage Programme::capture(const QString &nom)
{
    if (!chercherFenetre())
        return {};
    QDir().mkpath(dossierArtefacts());
    const QString fichier = dossierArtefacts() + QLatin1Char('/') + nom + QStringLiteral(".png");
    // Removes the picture of an earlier run, so that a failed capture cannot be taken for a new
    // one.
    QFile::remove(fichier);
    if (!outil(QStringLiteral("import"), {QStringLiteral("-window"), idFenetre, fichier}))
        return {};
    return QImage(fichier);
}

QImage Programme::instantane()
{
    if (!chercherFenetre())
        return {};
    // The pid in the name keeps suites running side by side from overwriting each other's picture.
    // The image is fully loaded before the file is removed.
    const QString fichier = QDir::tempPath() + QStringLiteral("/korva-e2e-%1.png").arg(pid());
    const bool ok = outil(QStringLiteral("import"), {QStringLiteral("-window"), idFenetre, fichier}).has_value();
    QImage image = ok ? QImage(fichier) : QImage();
    QFile::remove(fichier);
    return image;
}

bool Programme::fermer()
{
    // Qt makes the window again when the web view first comes into it: a request sent to the old
    // one in that instant is lost, so it is sent again to the window found then.
    if (processus.state() == QProcess::NotRunning)
        return false;
    // True only if the program ends after a request made here, with exit code 0; one that has
    // already stopped gives false.
    bool fini = false;
    for (int essai = 0; essai < 4 && !fini; ++essai) {
        // On the first attempt no window means there is nothing to close, hence false. After a
        // request has been sent it means the window is already gone, and the process gets a minute
        // to finish.
        if (!chercherFenetre()) {
            // No window left: the program is on its way out.
            fini = essai > 0 && processus.waitForFinished(60'000);
            break;
        }
        if (!e2e::demanderFermeture(affichage().toLocal8Bit(), idFenetre.toULong()))
            return false;
        // Three short waits of 5 seconds leave room to ask again; the last attempt waits a full
        // minute.
        fini = processus.waitForFinished(essai < 3 ? 5'000 : 60'000);
    }
    lire();
    return fini && processus.exitStatus() == QProcess::NormalExit && processus.exitCode() == 0;
}

// Nothing comes back for a program still running after the wait or for one that crashed; an exit
// code, even non-zero, is returned as it is.
std::optional<int> Programme::attendreFin(int attenteMs)
{
    if (processus.state() != QProcess::NotRunning && !processus.waitForFinished(attenteMs))
        return std::nullopt;
    lire();
    if (processus.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return processus.exitCode();
}

void Programme::tuer()
{
    if (processus.state() == QProcess::NotRunning)
        return;
    processus.kill();
    processus.waitForFinished(10'000);
    lire();
}

void Programme::demanderArret()
{
    // Only sends SIGTERM and returns: the program may still be running afterwards, and
    // attendreFin() is there to wait for it.
    if (processus.state() != QProcess::NotRunning)
        ::kill(pid_t(pid()), SIGTERM);
}

QList<qint64> Programme::rendus() const
{
    // The browser's children are the engine's zygotes; what they fork are the page renderers.
    const QHash<qint64, qint64> tous = descendants(processus.processId());
    QList<qint64> resultat;
    // The map goes from pid to parent pid. With the program at 100, a child 101 and its own child
    // 102, only 102 is kept, because its parent is not 100.
    for (auto it = tous.cbegin(); it != tous.cend(); ++it)
        if (it.value() != processus.processId())
            resultat << it.key();
    return resultat;
}

QString Programme::resume()
{
    lire();
    // The exit status means something only once the process has stopped, so the running case is
    // tested first.
    const QString fin = processus.state() != QProcess::NotRunning ? QStringLiteral("still running")
        : processus.exitStatus() == QProcess::CrashExit           ? QStringLiteral("crashed")
                                                                   : QStringLiteral("exit code %1").arg(processus.exitCode());
    return QStringLiteral("trace: [%1]\nerrors: %2\nprocess: %3")
        .arg(lignes.join(QStringLiteral(" | ")), QString::fromUtf8(flotErreur), fin);
}

// ----- The account screen from the keyboard ------------------------------------------------

namespace {

const QString tab = QStringLiteral("Tab");
const QString entree = QStringLiteral("Return");

// The keyboard ring around the theme toggle, at the right end of the top bar, in either theme's
// bright accent; the button's own edge is a dull blue or grey.
bool anneauSurLeTheme(const QImage &image)
{
    if (image.isNull())
        return false;
    int touches = 0;
    // Two columns on the ring's left side and two on its right: 1214, 1215, 1254 and 1255 in a
    // window 1280 wide. Three hits out of four are enough, so one blended pixel does no harm. The
    // offsets and row 30 follow the layout of the top bar and must move with it.
    for (int x : {image.width() - 66, image.width() - 65, image.width() - 26, image.width() - 25}) {
        const QRgb c = image.pixel(x, 30);
        if (proche(c, 0xFFE07B0C, 24) || proche(c, 0xFFF28C18, 24))
            ++touches;
    }
    return touches >= 3;
}

} // namespace

// Returns the number of Tab presses used, or -1. It looks before pressing anything, so 0 means the
// toggle already had the focus. The other form helpers start here because it gives them a known
// position, wherever the focus was.
int tabulerJusquAuTheme(Programme &p, int appuisMax)
{
    QImage derniere;
    for (int appuis = 0; appuis <= appuisMax; ++appuis) {
        if (appuis > 0 && !p.touches({tab}))
            return -1;
        // A loaded machine may paint the focus ring late: a second look before the next Tab.
        for (const int attente : {150, 350}) {
            // The looks come 150 ms and then 500 ms after the key press, plus the time the
            // captures take.
            QThread::msleep(ulong(attente));
            derniere = p.instantane();
            if (anneauSurLeTheme(derniere))
                return appuis;
        }
    }
    // What the window showed, and which window had the keyboard, for whoever reads the failure.
    QDir().mkpath(dossierArtefacts());
    const QString fichier = dossierArtefacts() + QStringLiteral("/sans-anneau-%1.png").arg(p.pid());
    derniere.save(fichier);
    const auto focus = outil(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")});
    // Records the failure itself, with the picture's path; callers then only have to stop on -1.
    ADD_FAILURE() << "no focus ring on the theme toggle after " << appuisMax << " Tab presses; keyboard on \""
                  << (focus ? focus->trimmed().toStdString() : std::string("?")) << "\"; last look: "
                  << fichier.toStdString();
    return -1;
}

bool remplirInscription(Programme &p, const Inscription &f)
{
    // Two Tabs lead from the toggle to the name, and Return moves on to the next field. The &&
    // chain stops at the first step that fails, so nothing is typed into the wrong field.
    bool ok = tabulerJusquAuTheme(p) >= 0 && p.touches({tab, tab}) && p.taper(f.nom) && p.touches({entree})
        && p.taper(f.tel);
    // The first Return leaves the phone field for the country list, Down picks the next entry and
    // the second Return goes on to the code. verifierInscriptionRecue() expects "Sénégal" with
    // Down and "Côte d'Ivoire" without it.
    if (f.paysSuivant)
        ok = ok && p.touches({entree, QStringLiteral("Down"), entree});
    else
        ok = ok && p.touches({entree, entree});
    return ok && p.taper(f.code) && p.touches({entree});
}

bool renvoyerInscription(Programme &p)
{
    // For a form already filled in: the four Returns pass through name, phone and country, and the
    // last one, on the code, sends it.
    return tabulerJusquAuTheme(p) >= 0 && p.touches({tab, tab, entree, entree, entree, entree});
}

bool remplirConnexion(Programme &p, const QString &code)
{
    return tabulerJusquAuTheme(p) >= 0 && p.touches({tab, tab, entree}) && p.taper(code) && p.touches({entree});
}

// Space presses the focused button, so the toggle must have the focus first.
bool basculerTheme(Programme &p) { return tabulerJusquAuTheme(p) >= 0 && p.touches({QStringLiteral("space")}); }

// ----- Checks -------------------------------------------------------------------------------

QString nomDeBoutique(const char *debut)
{
    // The upper bound is excluded, so the number runs from 1000 to 9998; two shops can still draw
    // the same one.
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(debut)).arg(QRandomGenerator::global()->bounded(1000, 9999));
}

QString codeUnique()
{
    // The drawn signs leave out l, I, O, 0 and 1, which are easily confused. Ten draws from 57
    // signs make about 3.6e17 codes, so finding one in a file by chance can be ruled out.
    static const QString signes = QStringLiteral("abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString code = QStringLiteral("Kl");
    for (int i = 0; i < 10; ++i)
        code += signes.at(int(QRandomGenerator::system()->bounded(quint32(signes.size()))));
    return code;
}

// Lists the files under a directory that hold the secret, by relative path. The secret must not be
// empty, since empty text is found in any file.
QStringList fichiersAvec(const QString &dossier, const QString &secret)
{
    const QByteArray utf8 = secret.toUtf8();
    // Qt strings are UTF-16 in memory, two bytes per unit, so a file written from such memory
    // would escape a search for UTF-8 alone.
    const QByteArray utf16(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
    QStringList trouves;
    // Hidden files and directories are skipped by default, and profile data often lives in them.
    QDirIterator it(dossier, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        const QString nom = QFileInfo(chemin).fileName();
        // The engine's own stores for cookies and the page's session storage are out of scope.
        if (nom.startsWith(QLatin1String("Cookies")) || chemin.contains(QLatin1String("/Session Storage/")))
            continue;
        QFile f(chemin);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray contenu = f.readAll();
        if (contenu.contains(utf8) || contenu.contains(utf16))
            trouves << QDir(dossier).relativeFilePath(chemin);
    }
    return trouves;
}

QRgb couleurDeFond(const QImage &image)
{
    if (image.isNull())
        return 0;
    QHash<QRgb, int> nombres;
    const int w = image.width();
    const int h = image.height();
    // Samples 24 points, three columns near each side and four rows around mid-height, and the
    // most frequent colour wins, so a few points on other content do not matter. For 1280x800 the
    // rows are 340, 380, 420 and 460. The alpha is forced to 0xFF, so a real result differs from
    // the 0 returned for a null image.
    for (int x : {6, 14, 22, w - 7, w - 15, w - 23})
        for (int y : {h / 2 - 60, h / 2 - 20, h / 2 + 20, h / 2 + 60})
            ++nombres[image.pixel(x, y) | 0xFF000000];
    QRgb meilleure = 0;
    int plus = 0;
    for (auto it = nombres.cbegin(); it != nombres.cend(); ++it)
        if (it.value() > plus) {
            plus = it.value();
            meilleure = it.key();
        }
    return meilleure;
}

// Each channel is compared on its own and alpha is ignored: with a tolerance of 24, a red of 0xE0
// (224) accepts 200 to 248.
bool proche(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString texteJson(const QJsonObject &objet)
{
    // QJsonObject keeps its keys sorted, so equal objects give equal text whatever the order of
    // insertion, and a failed comparison shows both in full.
    return QString::fromUtf8(QJsonDocument(objet).toJson(QJsonDocument::Compact));
}

void verifierInscriptionRecue(Service &service, const Inscription &formulaire)
{
    const auto requete = service.derniereRequete();
    // A fatal check in a helper leaves only this function; the calling test goes on.
    ASSERT_TRUE(requete.has_value());
    EXPECT_EQ(requete->value(QStringLiteral("chemin")).toString(), QStringLiteral("/api/signup"));
    QJsonObject attendu;
    attendu.insert(QStringLiteral("nom"), formulaire.nom);
    attendu.insert(QStringLiteral("tel"), formulaire.tel);
    attendu.insert(QStringLiteral("pays"), formulaire.paysSuivant ? QStringLiteral("Sénégal") : QStringLiteral("Côte d'Ivoire"));
    attendu.insert(QStringLiteral("code"), formulaire.code);
    // The whole body is compared, so a field too many fails just like a wrong one.
    EXPECT_EQ(texteJson(requete->value(QStringLiteral("corps")).toObject()), texteJson(attendu));
}

QStringList lignesInattendues(const QByteArray &erreurs)
{
    QStringList lignes;
    for (const QByteArray &ligne : erreurs.split('\n')) {
        // Chromium's own notice when it runs as root without its sandbox (the CI container).
        if (ligne.trimmed().isEmpty() || ligne.trimmed() == "Sandboxing disabled by user.")
            continue;
        lignes << QString::fromUtf8(ligne);
    }
    return lignes;
}

// The mask drops the alpha and the padding keeps six digits: 0xFF0D2A5C gives "#0d2a5c".
QString nomCouleur(QRgb c) { return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

// ----- Fixture ------------------------------------------------------------------------------

void E2E::SetUp()
{
    // A fatal failure in SetUp keeps the test body from running, so without a display the reason
    // is shown instead of a series of timeouts.
    ASSERT_FALSE(affichage().isEmpty()) << manque().toStdString();
    ASSERT_TRUE(dossiers.racine().startsWith(QLatin1Char('/')));
}

void E2E::verifierSecret(const QString &code, const QList<Programme *> &programmes)
{
    // Programs that have already ended can be checked too, since their output stays in the
    // buffers. Call this after the actions under test: it sees only what has been printed and
    // written so far.
    for (Programme *p : programmes)
        EXPECT_FALSE(p->sortie().contains(code.toUtf8())) << "the access code reached the program's output";
    // Comparing with an empty list makes the failure message name the files.
    EXPECT_EQ(fichiersAvec(dossiers.racine(), code), QStringList()) << "files holding the access code";
}

} // namespace e2e
