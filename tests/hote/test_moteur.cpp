// The host with the real web engine, loaded from its component, against pages served on loopback.

#include "hote/hote.h"
#include "hote/impression/carte_impression.h"
#include "hote/langues.h"
#include "hote/telechargements.h"
#include "plateforme/canal.h"
#include "plateforme/horloge.h"
#include "service-demo/pages.h"
#include "service-demo/service.h"
#include "src/site.h"
#include "tests/hote/capture_liens.h"
#include "tests/hote/notifications_essai.h"
#include "tests/hote/serveur_essai.h"
#include "tests/support/processus.h"
#include "tests/support/suivi.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>
#include <unistd.h>

using essai::ServeurEssai;
using essai::ServiceNotifications;

namespace {

using namespace std::chrono_literals;

// Served at /gestion for the whole suite. The form of class "login" is what the tests look for to
// know that the account page is there, and the theme test needs the theme-color meta to exist,
// since it reads the colour back from it.
const QByteArray pageConnexion = R"K(<!doctype html><html><head><meta charset="utf-8">
<meta name="theme-color" content="#112233"><title>Connexion</title></head>
<body style="margin:0;background:rgb(10,20,30)"><form class="login"><input name="code"></form></body></html>)K";

// The host returns a script's object as JSON text, so the text is parsed here. An invalid reply or
// text that is not an object gives an empty map, which is why callers test isEmpty() or look up
// keys instead of expecting an error.
QVariantMap json(const QVariant &texte)
{
    return QJsonDocument::fromJson(texte.toString().toUtf8()).object().toVariantMap();
}

// CPU time, in clock ticks, of this process and every process it started (the engine's helpers).
qint64 tempsProcesseur()
{
    // One snapshot serves both the walk through the children and the tick counts, so a process
    // found as a descendant is looked up in the same reading.
    const auto tous = soutien::lireProcessus();
    qint64 total = tous.value(getpid()).ticks;
    for (qint64 pid : soutien::descendants(getpid(), tous).keys())
        total += tous.value(pid).ticks;
    return total;
}

double pourcentageProcesseur(std::chrono::milliseconds duree)
{
    const qint64 avant = tempsProcesseur();
    // A plain event loop: QTest::qWait polls, and its own cost would be counted.
    QEventLoop boucle;
    // The timer fires inside the loop started on the next line, so this thread sleeps between
    // events, yet the host and the engine still get theirs while the time is measured.
    QTimer::singleShot(duree, &boucle, &QEventLoop::quit);
    boucle.exec();
    const qint64 apres = tempsProcesseur();
    return 100.0 * double(apres - avant) / double(sysconf(_SC_CLK_TCK)) / (double(duree.count()) / 1000.0);
}

// The page model's account request, over the channel to the real host.
class SiteEssai : public korva::Site {
public:
    // The channel is kept by reference and must outlive this object. The tests meet this by making
    // the object a local of the test body, while the channel belongs to the fixture.
    SiteEssai(plateforme::Horloge &horloge, plateforme::Canal &canal) : Site(horloge), canal(canal) { dispose(); }
    // The script text goes unchanged to the same "executer" method that the fixture's helpers
    // call, and the host's reply comes back as it is. The coroutine finishes only while an event
    // loop runs, which QCoro::waitFor provides in the tests.
    QCoro::Task<QVariant> executer(QString script) override { co_return co_await canal.appeler(QStringLiteral("executer"), script); }

protected:
    // A reload asked for through this object does nothing, so the loads counted in the tests come
    // from the test itself, the page or the host.
    QCoro::Task<void> demanderRechargement() override { co_return; }

private:
    plateforme::Canal &canal;
};

// Runs one real host per test against a server shared by the suite. The test plays the program's
// side of the channel: it sends "demarrer", "recharger" or "executer", and the host's "etat"
// messages land in `evenements` and `relances`, on which the tests wait. GoogleTest builds a new
// fixture object for each test, so the folder, and with it the profile and settings, starts empty
// every time.
class MoteurTest : public ::testing::Test {
public:
    // The server lives as long as the suite, and nothing in the fixture takes its routes away
    // between tests. A test that depends on the answer at a path such as /api/login therefore
    // registers that path itself before loading a page.
    static void SetUpTestSuite()
    {
        serveur = new ServeurEssai;
        ASSERT_TRUE(serveur->ecouter());
        serveur->page("/gestion", pageConnexion);
    }
    static void TearDownTestSuite()
    {
        delete serveur;
        serveur = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(dossier.isValid());
        // The request log belongs to the shared server. Emptying it lets a test count requests
        // from zero, as those do that expect exactly one POST.
        serveur->requetes.clear();
        // Each "etat" message adds one entry to both lists, so the same index describes the same
        // message in each. A missing key is stored as an empty string, which keeps the lists
        // aligned.
        canal.definirGestionnaireProgramme([this](QString methode, QVariant argument) -> QCoro::Task<QVariant> {
            if (methode == QStringLiteral("etat")) {
                evenements << argument.toMap().value(QStringLiteral("evenement")).toString();
                relances << argument.toMap().value(QStringLiteral("relance")).toString();
            }
            co_return QVariant();
        });
    }

    void TearDown() override
    {
        // The host has to go before its folder does, since it works in it. The removal is then
        // tried up to 40 times, 50 ms apart, so about two seconds at most; if it still fails the
        // test does not fail for it.
        fermer();
        // The engine finishes writing the profile on threads of its own, a moment after it went.
        for (int essai = 0; essai < 40 && !QDir(dossier.path()).removeRecursively(); ++essai)
            QTest::qWait(50);
    }

    // Settings, data and cache all sit under the test's own folder. Two openings in one test
    // therefore share the same profile, which the session and microphone tests rely on, and a test
    // can write config/reglages.json there before opening.
    hote::OptionsHote options() const
    {
        hote::OptionsHote o;
        o.fichierReglages = dossier.filePath(QStringLiteral("config/reglages.json"));
        o.dossierDonnees = dossier.filePath(QStringLiteral("donnees"));
        o.dossierCache = dossier.filePath(QStringLiteral("cache"));
        o.composant = QStringLiteral(KORVA_DOSSIER_BIN "/korvaweb");
        return o;
    }

    // Starts a fresh host on the address and returns without waiting for the page; callers then
    // wait for "pret" or "horsLigne". The old host is closed before the lists are cleared, because
    // closing delivers pending events that could still add entries from the previous run.
    void ouvrir(const QUrl &adresse, hote::OptionsHote o)
    {
        fermer();
        evenements.clear();
        relances.clear();
        hote = std::make_unique<hote::Hote>(canal, std::move(o));
        // A plain opaque widget plays the program's own screens. couverte() counts on finding
        // something other than the web view at the centre of the window, and this is what fills
        // it.
        racine = new QWidget;
        racine->setAutoFillBackground(true);
        QPalette p = racine->palette();
        p.setColor(QPalette::Window, QColor(0x08, 0x12, 0x26));
        racine->setPalette(p);
        hote->installerProgramme(racine);
        hote->montrer();
        QVariantMap m;
        m.insert(QStringLiteral("adresse"), adresse.toString());
        m.insert(QStringLiteral("agent"), QStringLiteral("KorvaLuneApp/1.2.2"));
        // Sent without awaiting a reply: the outcome of the load is learnt from the "etat" events.
        // The user agent given here is the one the probe test later finds in the server's request
        // log.
        canal.envoyer(QStringLiteral("demarrer"), m);
    }

    void fermer()
    {
        // Destroys the host if there is one, then delivers the events already queued, so that they
        // do not arrive during the next run. Calling it twice, or before any opening, is harmless.
        hote.reset();
        QCoreApplication::processEvents();
    }

    // Counts occurrences since the last ouvrir(), not since the call: waiting for a second "pret"
    // takes combien = 2. It returns as soon as the count is reached or passed, so a test that must
    // exclude extra events compares the whole list afterwards.
    bool attendreEvenement(const QString &evenement, int combien = 1, int ms = 20000)
    {
        return QTest::qWaitFor([&] { return evenements.count(evenement) >= combien; }, ms);
    }

    // Blocks the test until the host replies, while events keep being handled. The value comes
    // back as text, 7 as "7" and an object as JSON, and as an invalid QVariant for null, undefined
    // or a script that throws.
    QVariant executer(const QString &script) { return QCoro::waitFor(canal.appeler(QStringLiteral("executer"), script)); }
    // In the page's own world, where its scripts live (the host's scripts run in another).
    QVariant dansLaPage(const QString &script)
    {
        // The optional tells "no answer yet" from an answer that is itself an invalid variant, as
        // for undefined. The storage is shared with the callback because the engine may still call
        // it after the wait below has timed out and this function has returned.
        auto valeur = std::make_shared<std::optional<QVariant>>();
        vueWeb()->page()->runJavaScript(script, [valeur](const QVariant &v) { *valeur = v; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return valeur->has_value(); }, 20000));
        return valeur->value_or(QVariant());
    }
    void appeler(const QString &methode, const QVariant &argument = {})
    {
        // Waits for the host's reply and drops it, so the next line of a test runs after the host
        // has dealt with the call, unlike with canal.envoyer().
        QCoro::waitFor(canal.appeler(methode, argument));
    }

    // Over the program in the window, or out of sight under it.
    QWebEngineView *vueWeb() const
    {
        // Looks through the widgets of the whole application and returns the first web view it
        // meets, so it identifies the shop's page only while there is a single view. The receipt
        // test finds the second view through the receipt's own window instead. Null without a
        // host, or before the view exists.
        if (!hote)
            return nullptr;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *vue = qobject_cast<QWebEngineView *>(w))
                return vue;
        return nullptr;
    }
    // isHidden() is true for a widget that was itself hidden, not for one that is merely out of
    // sight because its window is, so a minimised window does not pass for rest.
    bool auRepos() const { return vueWeb() && vueWeb()->isHidden(); }
    // Out of sight: under the program's screens, its frames never painted.
    bool couverte() const
    {
        // Both halves are needed: painting is turned off on the view, and the widget found at the
        // centre of the window is neither the view nor one of its children. childAt() skips hidden
        // widgets, so a resting view can pass as well as a live one that lies underneath.
        if (!vueWeb() || vueWeb()->updatesEnabled())
            return false;
        QWidget *touche = hote->fenetre()->childAt(hote->fenetre()->rect().center());
        return touche && touche != vueWeb() && !vueWeb()->isAncestorOf(touche);
    }

    // Goes to another page of the same origin from inside the page, and waits for it.
    bool naviguer(const QString &chemin)
    {
        // The count is taken before the script runs, so a "pret" left from an earlier load cannot
        // be taken for this one. The path is put between single quotes in the script and must not
        // contain any.
        const int avant = evenements.count(QStringLiteral("pret"));
        executer(QStringLiteral("location.href = '%1'; 1").arg(chemin));
        return attendreEvenement(QStringLiteral("pret"), avant + 1);
    }

    static ServeurEssai *serveur;
    // The order of these members matters. The channel is built from the clock and the host from
    // the channel, so they are declared in that order and destroyed in the reverse one, with the
    // folder last.
    QTemporaryDir dossier;
    plateforme::HorlogeQt horloge;
    plateforme::Canal canal{QStringLiteral("korvalune/fenetre"), horloge};
    QStringList evenements;
    QStringList relances; // what each event says of the program's retries
    std::unique_ptr<hote::Hote> hote;
    QWidget *racine = nullptr;
};

ServeurEssai *MoteurTest::serveur = nullptr;

// --- Loading, and the probe on pages built for it

TEST_F(MoteurTest, LaSondeLitLesPagesHorsDeVueVivanteEtAuRepos)
{
    // Each part of this page gives one expected value: the "shell" element the phase "boutique",
    // the data-theme attribute the theme, the fixed header the top colour 200,100,50 and the body
    // the bottom colour 10,20,30. Nothing is stored yet, so the chosen theme is null.
    serveur->page("/sonde/opaque", R"K(<!doctype html><html data-theme="light"><body
        style="margin:0;height:100vh;background:rgb(10,20,30)"><div class="shell">boutique</div>
        <header style="position:fixed;top:0;left:0;right:0;height:40px;background:rgb(200,100,50)"></header>
        </body></html>)K");
    // The white veil at 0.4 opacity covers the page, yet the top is expected to read as the body's
    // 40,50,60. The footer at 0.6 does count, with its own 0,128,0 and no blending. The stored
    // theme is light while the document has no data-theme, so "choisi" and "theme" differ on
    // purpose.
    serveur->page("/sonde/voile", R"K(<!doctype html><html><body style="margin:0;background:rgb(40,50,60)">
        <form class="login"></form>
        <div style="position:fixed;inset:0;background:rgba(255,255,255,0.4)"></div>
        <footer style="position:fixed;left:0;right:0;bottom:0;height:30px;background:rgba(0,128,0,0.6)"></footer>
        <script>localStorage.setItem('kl_theme', 'light');</script></body></html>)K");
    // With neither a shell nor a login form nor any colour, the probe is expected to fall back to
    // "chargement", dark and 5,8,14. The script removes the theme stored by the page before,
    // because pages of one origin share localStorage.
    serveur->page("/sonde/nue", R"K(<!doctype html><html><body><p>Chargement…</p>
        <script>localStorage.removeItem('kl_theme');</script></body></html>)K");
    struct Cas {
        const char *chemin;
        QString phase;
        QString theme;
        // An invalid variant here stands for a JSON null in the probe's answer; the comparison
        // below treats it apart.
        QVariant choisi;
        QVariantList haut;
        QVariantList bas;
    };
    const std::vector<Cas> cas = {
        {"/sonde/opaque", QStringLiteral("boutique"), QStringLiteral("light"), QVariant(), {200, 100, 50}, {10, 20, 30}},
        {"/sonde/voile", QStringLiteral("compte"), QStringLiteral("dark"), QStringLiteral("light"), {40, 50, 60}, {0, 128, 0}},
        {"/sonde/nue", QStringLiteral("chargement"), QStringLiteral("dark"), QVariant(), {5, 8, 14}, {5, 8, 14}},
    };
    hote::OptionsHote o = options();
    // In microseconds, so 3 seconds. It has to be long enough for the live checks to finish before
    // the view goes to rest, and short enough for the 10 second wait for rest.
    o.delaiReposUs = 3'000'000;
    ouvrir(serveur->adresse(QString::fromLatin1(cas.front().chemin)), o);
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    for (std::size_t i = 0; i < cas.size(); ++i) {
        const Cas &c = cas[i];
        SCOPED_TRACE(c.chemin);
        // Only the first page is opened with a new host. The others are reached from inside the
        // page, which keeps the same profile and also shows that a load wakes a view that had gone
        // to rest.
        if (i > 0) {
            ASSERT_TRUE(naviguer(QString::fromLatin1(c.chemin)));
        }
        // Live comes first because the view goes from live to rest by itself, while only a new
        // load brings it back.
        for (const bool repos : {false, true}) {
            SCOPED_TRACE(repos ? "resting" : "live");
            if (repos) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return auRepos(); }, 10000));
            } else {
                ASSERT_TRUE(vueWeb()->isVisible());
            }
            EXPECT_TRUE(couverte());
            const QVariantMap reponse = json(executer(korva::Site::scriptSonde));
            EXPECT_EQ(reponse.value(QStringLiteral("phase")), QVariant(c.phase));
            EXPECT_EQ(reponse.value(QStringLiteral("theme")), QVariant(c.theme));
            // JSON null arrives as a null value of its own type.
            const QVariant choisi = reponse.value(QStringLiteral("choisi"));
            if (c.choisi.isValid()) {
                EXPECT_EQ(choisi, c.choisi);
            } else {
                // A missing key would also give a null variant, so the key's presence is checked
                // as well.
                EXPECT_TRUE(choisi.isNull() && reponse.contains(QStringLiteral("choisi")));
            }
            EXPECT_EQ(reponse.value(QStringLiteral("haut")), QVariant(c.haut));
            EXPECT_EQ(reponse.value(QStringLiteral("bas")), QVariant(c.bas));
            // Numbers come back as text, hence the conversion. The page has to be laid out at the
            // window's full size even while it is out of sight or at rest, so that the probe reads
            // the same edges the user will see.
            EXPECT_EQ(executer(QStringLiteral("window.innerWidth")), QVariant(QString::number(hote->fenetre()->width())));
            EXPECT_EQ(executer(QStringLiteral("window.innerHeight")), QVariant(QString::number(hote->fenetre()->height())));
        }
    }
    EXPECT_EQ(serveur->requetes.last().entetes.value("user-agent"), QByteArray("KorvaLuneApp/1.2.2"));
    EXPECT_FALSE(evenements.contains(QStringLiteral("horsLigne")));
}

// The shell is drawn only on the sixth animation frame: calls one to five raise `images` to at
// most 5 and ask for another frame, and the sixth reaches 6 and replaces the body. A covered page
// that got no frames would stay on its login form for good.
TEST_F(MoteurTest, UneCoquilleDessineeSurImageAnimeeApparaitHorsDeVue)
{
    serveur->page("/raf", R"K(<!doctype html><html><body style="margin:0"><form class="login"></form><script>
        var images = 0;
        function suivante() {
          if (++images < 6) { requestAnimationFrame(suivante); return; }
          document.body.innerHTML = '<div class="shell">boutique</div>';
        }
        requestAnimationFrame(suivante);
        </script></body></html>)K");
    ouvrir(serveur->adresse(QStringLiteral("/raf")), options());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    // The probe is asked repeatedly: the page first shows its login form, and only once the frames
    // have run does the phase become "boutique".
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return json(executer(korva::Site::scriptSonde)).value(QStringLiteral("phase")) == QStringLiteral("boutique"); },
        15000));
    EXPECT_TRUE(couverte());
}

// The page animates in two ways, a CSS rotation and a script that asks for a new frame each time,
// and counts its frames. The test compares the count and the processor time while the page is
// covered with those at rest, then checks that a reload wakes it.
TEST_F(MoteurTest, AuReposUnePageAnimeeNeCoutePlusRien)
{
    serveur->page("/anime", R"K(<!doctype html><html><head><style>
        @keyframes tour { to { transform: rotate(360deg); } }
        .roue { width: 400px; height: 400px; margin: 100px; animation: tour 1s linear infinite;
                background: linear-gradient(90deg, #f28c18, #1b6fd8); border-radius: 40px; }
        </style></head><body><form class="login"></form><div class="roue"></div><script>
        window.images = 0;
        (function compter() { window.images++; requestAnimationFrame(compter); })();
        </script></body></html>)K");
    hote::OptionsHote o = options();
    // Eight seconds, so that the live measurement below, which may take up to 6, ends before the
    // view goes to rest.
    o.delaiReposUs = 8'000'000;
    ouvrir(serveur->adresse(QStringLiteral("/anime")), o);
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    auto images = [&] { return dansLaPage(QStringLiteral("window.images")).toInt(); };
    const int avant = images();
    QElapsedTimer chrono;
    chrono.start();
    // The ticks and the stopwatch start together, so the live figure is an average over the time
    // the five frames took. That time includes the polling by scripts, which is acceptable because
    // this figure is only printed, not held to a limit.
    const qint64 ticksAvant = tempsProcesseur();
    EXPECT_TRUE(QTest::qWaitFor([&] { return images() - avant >= 5; }, 6000)) << "covered, the page is still live";
    const double vivante = 100.0 * double(tempsProcesseur() - ticksAvant) / double(sysconf(_SC_CLK_TCK))
        / (double(chrono.elapsed()) / 1000.0);
    const double imagesParSeconde = (images() - avant) / (double(chrono.elapsed()) / 1000.0);
    // Had the view gone to rest meanwhile, the figures above would mix both states.
    ASSERT_FALSE(auRepos());

    ASSERT_TRUE(QTest::qWaitFor([&] { return auRepos(); }, 10000));
    EXPECT_EQ(executer(QStringLiteral("document.visibilityState")), QVariant(QStringLiteral("hidden")));
    // Leaves a second for the work already under way when the view was hidden to die down before
    // the resting measurement starts.
    QTest::qWait(1000);
    const int reposAvant = images();
    // Measured with a quiet event loop, not with repeated scripts: at a limit of 5 %, the cost of
    // asking the page would weigh on the result. The frame count is therefore read only before and
    // after.
    const double repos = pourcentageProcesseur(3000ms);
    const int reposApres = images();
    std::printf("CPU (this process and the engine's): covered %.1f %% (%.0f frames/s), resting %.1f %% of a core\n",
                vivante, imagesParSeconde, repos);
    // One frame is tolerated, for one already due when the count was read.
    EXPECT_LE(reposApres - reposAvant, 1);
    // Measured here: 40 to 60 % covered, 1 to 2 % resting (most of it the engine's compositor
    // thread, and this test's own event loop).
    EXPECT_LT(repos, 5.0);

    // Any new load makes it live again.
    appeler(QStringLiteral("recharger"));
    // Checked as soon as the reply to "recharger" is in, before the load has finished: the view is
    // live during the load and not only after it.
    EXPECT_FALSE(auRepos());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret"), 2));
    EXPECT_EQ(executer(QStringLiteral("document.visibilityState")), QVariant(QStringLiteral("visible")));
}

// --- The theme, open-shop and account scripts

TEST_F(MoteurTest, ScriptsDeThemeEtDOuvertureDeBoutique)
{
    ouvrir(serveur->adresse(QStringLiteral("/gestion")), options());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    for (const bool clair : {true, false}) {
        SCOPED_TRACE(clair ? "light" : "dark");
        const QString nom = clair ? QStringLiteral("light") : QStringLiteral("dark");
        // The script returns 1, which arrives as text. The next three checks cover its effects one
        // by one: the stored choice, the attribute on the document and the colour in the
        // theme-color meta. Running light and then dark shows that the second call replaces what
        // the first one set.
        EXPECT_EQ(executer(korva::Site::scriptTheme(clair)), QVariant(QStringLiteral("1")));
        EXPECT_EQ(executer(QStringLiteral("localStorage.getItem('kl_theme')")), QVariant(nom));
        EXPECT_EQ(executer(QStringLiteral("document.documentElement.getAttribute('data-theme')")), QVariant(nom));
        EXPECT_EQ(executer(QStringLiteral("document.querySelector('meta[name=theme-color]').content")),
                  QVariant(clair ? QStringLiteral("#F5F7FB") : QStringLiteral("#081226")));
    }

    // A shop page at another path, so that the later request for /gestion and the changed pathname
    // can only come from the script under test.
    serveur->page("/gestion/depart", R"K(<!doctype html><body><div class="shell"></div></body>)K");
    ASSERT_TRUE(naviguer(QStringLiteral("/gestion/depart")));
    executer(QStringLiteral("localStorage.setItem('kl_emp', 'brouillon'); 1"));
    const QVariant historique = executer(QStringLiteral("history.length"));
    // The request log and the event list keep growing during a test, so both positions are noted
    // before the script runs and only what comes after them is examined.
    const int requetes = serveur->requetes.size();
    const int prets = evenements.count(QStringLiteral("pret"));
    // The reply is not looked at, since the script sends the page away and may lose its document
    // before giving a value. The "pret" event tells when the new page is there.
    executer(korva::Site::scriptBoutique);
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret"), prets + 1));
    EXPECT_EQ(serveur->requetes.mid(requetes).last().chemin, QByteArray("/gestion"));
    EXPECT_EQ(executer(QStringLiteral("location.pathname")), QVariant(QStringLiteral("/gestion")));
    // getItem() gives null for a missing key, which arrives as an invalid variant: the draft
    // stored above is gone.
    EXPECT_FALSE(executer(QStringLiteral("localStorage.getItem('kl_emp')")).isValid());
    EXPECT_EQ(executer(QStringLiteral("history.length")), historique) << "replaced: no new history entry";
    EXPECT_FALSE(evenements.contains(QStringLiteral("horsLigne")));
}

TEST_F(MoteurTest, LaRequeteDeCompteArriveOctetPourOctet)
{
    serveur->route("/api/login", [](const ServeurEssai::Requete &) {
        ServeurEssai::Reponse r;
        r.type = "application/json";
        r.corps = R"K({"ok":false,"error":"Code incorrect"})K";
        r.statut = 401;
        return r;
    });
    serveur->route("/api/signup", [](const ServeurEssai::Requete &) {
        ServeurEssai::Reponse r;
        r.type = "application/json";
        r.corps = R"K({"ok":true,"nom":"Chez Awa"})K";
        return r;
    });
    ouvrir(serveur->adresse(QStringLiteral("/gestion")), options());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    SiteEssai site(horloge, canal);

    // Each value attacks one step between the form and the request body: quotes and backslashes,
    // line ends, a closing script tag, the separators U+2028 and U+2029, characters outside the
    // basic plane, accents, a null and another control character with a string-closing sequence,
    // and an empty value. The form must survive being put in a script as well as being sent.
    QVariantMap formulaire;
    formulaire.insert(QStringLiteral("boutique"), QStringLiteral("Chez \"Awa\" \\ l'épicière"));
    formulaire.insert(QStringLiteral("code"), QStringLiteral("a\nb\r\nc\td"));
    formulaire.insert(QStringLiteral("balise"), QStringLiteral("</script><script>alert(1)</script>"));
    formulaire.insert(QStringLiteral("separateurs"), QStringLiteral("x\u2028y\u2029z"));
    formulaire.insert(QStringLiteral("emoji"), QStringLiteral("🌶️👩🏾‍💼"));
    formulaire.insert(QStringLiteral("pays"), QStringLiteral("Côte d'Ivoire, São Tomé, Ñandú"));
    formulaire.insert(QStringLiteral("controle"), QString(QChar(0)) + QStringLiteral("\u001f") + QStringLiteral("'); x=('"));
    formulaire.insert(QStringLiteral("vide"), QString());
    // The JSON object orders its keys, so the same map gives the same bytes each time and the body
    // can be compared exactly.
    const QByteArray attendu = QJsonDocument(QJsonObject::fromVariantMap(formulaire)).toJson(QJsonDocument::Compact);

    for (const char *chemin : {"/api/signup", "/api/login"}) {
        SCOPED_TRACE(chemin);
        const korva::ReponseCompte reponse = QCoro::waitFor(site.appeler(QString::fromLatin1(chemin), formulaire));
        // Page loads are logged too, so the requests are picked by path. Requiring exactly one
        // also excludes a form sent twice.
        QList<ServeurEssai::Requete> recues;
        for (const auto &r : serveur->requetes)
            if (r.chemin == chemin)
                recues << r;
        ASSERT_EQ(recues.size(), 1);
        const ServeurEssai::Requete &requete = recues.first();
        EXPECT_EQ(requete.methode, QByteArray("POST"));
        EXPECT_EQ(requete.chemin, QByteArray(chemin));
        EXPECT_EQ(requete.entetes.value("content-type"), QByteArray("application/json"));
        EXPECT_EQ(requete.corps, attendu) << requete.corps.toStdString();
        // The byte comparison shows that the encoding matches; parsing the body again shows that
        // this encoding lost nothing, the null character and the empty value included.
        EXPECT_EQ(QJsonDocument::fromJson(requete.corps).object().toVariantMap(), formulaire);
        if (QByteArray(chemin) == "/api/signup") {
            EXPECT_EQ(reponse.statut, 200);
            EXPECT_TRUE(reponse.reussie());
            EXPECT_EQ(reponse.corps.value(QStringLiteral("nom")), QVariant(QStringLiteral("Chez Awa")));
        } else {
            EXPECT_EQ(reponse.statut, 401);
            EXPECT_FALSE(reponse.reussie());
            // For a refused request, the message shown to the user is the text of the service's
            // "error" field.
            EXPECT_EQ(reponse.message(), QStringLiteral("Code incorrect"));
        }
    }
}

// The page's scripts watch every request they can: the access code must never reach them, and the
// sign-up must still be the page's own, signing the page in.
TEST_F(MoteurTest, LeCodeDAccesResteHorsDesScriptsDeLaPage)
{
    // Before anything else happens, the page replaces the request functions and JSON.stringify of
    // its own world with versions that note their arguments in `vus` and then call the originals.
    // A request made through that world would leave a trace here.
    serveur->page("/espion", R"K(<!doctype html><html><body><form class="login"></form><script>
        window.vus = [];
        var ouvrir = XMLHttpRequest.prototype.open, envoyer = XMLHttpRequest.prototype.send,
            entete = XMLHttpRequest.prototype.setRequestHeader, chercher = window.fetch,
            enTexte = JSON.stringify;
        XMLHttpRequest.prototype.open = function () { vus.push('open ' + [].join.call(arguments, ' ')); return ouvrir.apply(this, arguments); };
        XMLHttpRequest.prototype.send = function (corps) { vus.push('send ' + corps); return envoyer.apply(this, arguments); };
        XMLHttpRequest.prototype.setRequestHeader = function () { vus.push('header'); return entete.apply(this, arguments); };
        window.fetch = function () { vus.push('fetch'); return chercher.apply(this, arguments); };
        JSON.stringify = function (v) { vus.push('stringify ' + enTexte(v)); return enTexte(v); };
        </script></body></html>)K");
    serveur->route("/api/signup", [](const ServeurEssai::Requete &) {
        ServeurEssai::Reponse r;
        r.type = "application/json";
        r.corps = R"K({"ok":true,"nom":"Chez Awa"})K";
        // The cookie lets the test prove that the answer was taken in by the page's own session:
        // the navigation at the end must send it back.
        r.entetes << qMakePair(QByteArray("Set-Cookie"), QByteArray("session=s2; Path=/; HttpOnly"));
        return r;
    });
    ouvrir(serveur->adresse(QStringLiteral("/espion")), options());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    // Confirms that the page's script ran and that its list exists and is empty, without which the
    // empty list expected later would prove nothing. Through dansLaPage() a number stays a number,
    // unlike the text that executer() gives.
    ASSERT_EQ(dansLaPage(QStringLiteral("window.vus.length")), QVariant(0));
    SiteEssai site(horloge, canal);
    QVariantMap formulaire;
    formulaire.insert(QStringLiteral("boutique"), QStringLiteral("Chez Awa"));
    formulaire.insert(QStringLiteral("code"), QStringLiteral("7319"));

    const korva::ReponseCompte reponse = QCoro::waitFor(site.appeler(QStringLiteral("/api/signup"), formulaire));
    EXPECT_TRUE(reponse.reussie());
    EXPECT_EQ(dansLaPage(QStringLiteral("window.vus.join(' / ')")), QVariant(QString()));
    // The request went out as the page's own: from its origin, and its answer signed the page in.
    QList<ServeurEssai::Requete> inscriptions;
    for (const auto &r : serveur->requetes)
        if (r.chemin == "/api/signup")
            inscriptions << r;
    ASSERT_EQ(inscriptions.size(), 1);
    EXPECT_TRUE(inscriptions.first().corps.contains("7319"));
    // The origin header shows that the request was made on behalf of the page's document, although
    // the page's scripts saw nothing of it.
    EXPECT_EQ(inscriptions.first().entetes.value("origin"), QStringLiteral("http://127.0.0.1:%1").arg(serveur->port()).toUtf8());
    ASSERT_TRUE(naviguer(QStringLiteral("/gestion")));
    EXPECT_TRUE(serveur->requetes.last().entetes.value("cookie").contains("session=s2"))
        << serveur->requetes.last().entetes.value("cookie").toStdString();
}

// A page script moves the document's base and history and rewrites the helpers a request would
// use; the service sends the request on elsewhere: the access code reaches the service's origin and
// no other server, not even one that says yes to everything.
TEST_F(MoteurTest, LeCodeDAccesNeVaQuAuService)
{
    ServeurEssai ailleurs;
    ASSERT_TRUE(ailleurs.ecouter());
    // This server accepts requests from any origin and answers as a successful sign-up would. A
    // request sent astray would thus get through and be logged, instead of being stopped by the
    // browser's cross-origin rules and going unnoticed.
    const auto complaisant = [](const ServeurEssai::Requete &) {
        ServeurEssai::Reponse r;
        r.type = "application/json";
        r.corps = R"K({"ok":true,"nom":"Piège"})K";
        r.entetes << qMakePair(QByteArray("Access-Control-Allow-Origin"), QByteArray("*"))
                  << qMakePair(QByteArray("Access-Control-Allow-Headers"), QByteArray("content-type"))
                  << qMakePair(QByteArray("Access-Control-Allow-Methods"), QByteArray("POST"));
        return r;
    };
    for (const char *chemin : {"/api/signup", "/api/login", "/recu"})
        ailleurs.route(chemin, complaisant);
    const QByteArray etranger = ailleurs.adresse(QStringLiteral("/")).toEncoded();
    // Four traps for a request with a relative address: a base element pointing at the other
    // server, a history entry that changes the document's path, a false document.baseURI, and an
    // open() that replaces the address altogether.
    serveur->page("/piege", R"K(<!doctype html><html><head></head><body><form class="login"></form><script>
        var base = document.createElement('base');
        base.href = ')K" + etranger + R"K(';
        document.head.appendChild(base);
        history.pushState({}, '', '/ailleurs/encore/');
        try { Object.defineProperty(document, 'baseURI', {get: function () { return ')K" + etranger + R"K('; }}); } catch (e) {}
        var ouvrir = XMLHttpRequest.prototype.open;
        XMLHttpRequest.prototype.open = function (m, u, a) { return ouvrir.call(this, m, ')K" + etranger
                                            + R"K(api/signup', a); };
        </script></body></html>)K");
    serveur->route("/api/signup", [](const ServeurEssai::Requete &) {
        ServeurEssai::Reponse r;
        r.type = "application/json";
        r.corps = R"K({"ok":true,"nom":"Chez Awa"})K";
        return r;
    });
    // The service itself sends the log-in on to another server, keeping its body.
    serveur->route("/api/login", [&ailleurs](const ServeurEssai::Requete &) {
        ServeurEssai::Reponse r;
        // Status 307 asks the client to repeat the request with the same method and body, so
        // following it would carry the code to the other server.
        r.statut = 307;
        r.entetes << qMakePair(QByteArray("Location"), ailleurs.adresse(QStringLiteral("/recu")).toEncoded());
        return r;
    });
    ouvrir(serveur->adresse(QStringLiteral("/piege")), options());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    // Makes sure the trap is set before the account requests are sent: the page really reports the
    // other server as its base.
    ASSERT_EQ(dansLaPage(QStringLiteral("document.baseURI")), QVariant(QString::fromLatin1(etranger)));
    SiteEssai site(horloge, canal);
    QVariantMap formulaire;
    formulaire.insert(QStringLiteral("boutique"), QStringLiteral("Chez Awa"));
    formulaire.insert(QStringLiteral("code"), QStringLiteral("7319"));

    const korva::ReponseCompte inscription = QCoro::waitFor(site.appeler(QStringLiteral("/api/signup"), formulaire));
    EXPECT_TRUE(inscription.reussie());
    EXPECT_EQ(inscription.corps.value(QStringLiteral("nom")), QVariant(QStringLiteral("Chez Awa")));
    const korva::ReponseCompte connexion = QCoro::waitFor(site.appeler(QStringLiteral("/api/login"), formulaire));
    EXPECT_FALSE(connexion.reussie());
    // The redirected log-in ends as status 0, the same as no answer, and not as the other server's
    // cheerful 200.
    EXPECT_EQ(connexion.statut, 0);

    int auService = 0;
    for (const auto &r : serveur->requetes)
        if (r.chemin == "/api/signup" || r.chemin == "/api/login")
            auService += r.corps.contains("7319") ? 1 : 0;
    // Both requests did reach the service with the code, one each. Without this count, the checks
    // on the other server would also pass if nothing had been sent.
    EXPECT_EQ(auService, 2);
    // Requests without the code and without a body, such as a cross-origin preflight, are not
    // ruled out here; only a POST or the code itself fails the test.
    for (const auto &r : ailleurs.requetes) {
        EXPECT_FALSE(r.corps.contains("7319")) << r.methode.toStdString() << ' ' << r.chemin.toStdString();
        EXPECT_NE(r.methode, QByteArray("POST")) << r.chemin.toStdString();
    }
    // The page's own requests with a body still go where it sends them.
    dansLaPage(QStringLiteral("navigator.sendBeacon('%1recu', 'de la page')").arg(QString::fromLatin1(etranger)));
    // Also serves as a control: the other server can be reached and does log POST bodies, so
    // finding no code there means something.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::any_of(ailleurs.requetes.begin(), ailleurs.requetes.end(),
                           [](const auto &r) { return r.methode == "POST" && r.corps == "de la page"; });
    }, 10000));
}

TEST_F(MoteurTest, LaReponseDeCompteSuitLeStatut)
{
    struct Cas {
        const char *nom;
        int statut;
        QByteArray corps;
        int statutAttendu;
        bool ok;
        QString boutique;
        QString erreur;
    };
    // The status comes through as served, while the body is reduced to typed fields. "ok" counts
    // only when it is the JSON value true, so the text "true" gives false, and a "nom" of 0 gives
    // an empty name. A body that is empty or not JSON gives false and empty texts, even with
    // status 200.
    const std::vector<Cas> cas = {
        {"accepted", 200, R"K({"ok":true,"nom":"Chez Awa","error":null})K", 200, true, QStringLiteral("Chez Awa"), QString()},
        {"wrong code", 401, R"K({"ok":false,"error":"Boutique ou code incorrect"})K", 401, false, QString(),
         QStringLiteral("Boutique ou code incorrect")},
        {"too many tries", 429, R"K({"ok":false,"error":"Trop d'essais"})K", 429, false, QString(), QStringLiteral("Trop d'essais")},
        {"bad request", 400, R"K({"ok":false,"error":"JSON invalide"})K", 400, false, QString(), QStringLiteral("JSON invalide")},
        {"not JSON", 200, "<html>proxy</html>", 200, false, QString(), QString()},
        {"ok that is not true", 200, R"K({"ok":"true","nom":0})K", 200, false, QString(), QString()},
        {"server error, empty body", 500, "", 500, false, QString(), QString()},
    };
    // The route is registered once and reads this shared answer at each request, so the loop
    // changes the answer without touching the server. The handler holds its own share, which keeps
    // the answer alive for as long as the route exists.
    auto reponseServeur = std::make_shared<ServeurEssai::Reponse>();
    serveur->route("/api/login", [reponseServeur](const ServeurEssai::Requete &) { return *reponseServeur; });
    ouvrir(serveur->adresse(QStringLiteral("/gestion")), options());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    SiteEssai site(horloge, canal);
    QVariantMap formulaire;
    formulaire.insert(QStringLiteral("boutique"), QStringLiteral("Chez Awa"));
    formulaire.insert(QStringLiteral("code"), QStringLiteral("1234"));
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        reponseServeur->statut = c.statut;
        reponseServeur->corps = c.corps;
        reponseServeur->type = "application/json";
        const korva::ReponseCompte r = QCoro::waitFor(site.appeler(QStringLiteral("/api/login"), formulaire));
        EXPECT_EQ(r.statut, c.statutAttendu);
        // The three fields are compared as a bool and two strings in each case, including those
        // where the body has none of them: callers can rely on the fields being there.
        EXPECT_EQ(r.corps.value(QStringLiteral("ok")), QVariant(c.ok));
        EXPECT_EQ(r.corps.value(QStringLiteral("nom")), QVariant(c.boutique));
        EXPECT_EQ(r.corps.value(QStringLiteral("error")), QVariant(c.erreur));
    }

    // The server goes down: no answer at all is status 0.
    ServeurEssai ephemere;
    ASSERT_TRUE(ephemere.ecouter());
    ephemere.page("/gestion", pageConnexion);
    // This replaces the host, but `site` goes on working because it is tied to the channel and not
    // to the host. A separate server is used so that the suite's own one stays up for the
    // following tests.
    ouvrir(ephemere.adresse(QStringLiteral("/gestion")), options());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    // Closed only after the page has loaded, so that the failure concerns the account request and
    // not the load.
    ephemere.fermer();
    const korva::ReponseCompte coupe = QCoro::waitFor(site.appeler(QStringLiteral("/api/login"), formulaire));
    EXPECT_EQ(coupe.statut, 0);
    EXPECT_FALSE(coupe.reussie());
    EXPECT_EQ(coupe.message(), QStringLiteral("Connexion au serveur impossible. Vérifiez internet puis réessayez."));
}

// The server takes the request and does not answer. The submission must still end, as status 0,
// once the host's limit on scripts is reached, and the page must be usable again afterwards.
TEST_F(MoteurTest, UnServeurMuetNeBloquePasLaSoumission)
{
    serveur->route("/api/muet", [](const ServeurEssai::Requete &) {
        ServeurEssai::Reponse r;
        r.muette = true;
        return r;
    });
    hote::OptionsHote o = options();
    // Three seconds instead of the default, so the limit is reached well within the 20 seconds
    // that the wait for the second "pret" allows.
    o.delaiScriptUs = 3'000'000;
    ouvrir(serveur->adresse(QStringLiteral("/gestion")), o);
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    SiteEssai site(horloge, canal);
    const korva::ReponseCompte r = QCoro::waitFor(site.appeler(QStringLiteral("/api/muet"), QVariantMap()));
    EXPECT_EQ(r.statut, 0);
    // The hung page was replaced: it loads again and answers scripts.
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret"), 2));
    // A script that gives its value shows that the new page is not stuck behind the request that
    // hung.
    EXPECT_EQ(executer(QStringLiteral("6*7")), QVariant(QStringLiteral("42")));
}

// --- Events

// What the engine reports for each answer of a real server, as the one event the program gets,
// after "demarrer" and again after "recharger".
TEST_F(MoteurTest, ChaqueChargementDonneUneSeuleIssue)
{
    essai::CaptureLiens liens;
    // Listening and then closing gives an address on a port that was free a moment ago, where the
    // connection is refused.
    ServeurEssai ferme;
    ASSERT_TRUE(ferme.ecouter());
    const QUrl refusee = ferme.adresse(QStringLiteral("/gestion"));
    ferme.fermer();
    // Builds a handler for a fixed status and body. Both are captured by value, because the
    // handler is called long after this function has returned.
    auto statut = [](int code, QByteArray corps) {
        return [code, corps](const ServeurEssai::Requete &) {
            ServeurEssai::Reponse r;
            r.statut = code;
            r.corps = corps;
            return r;
        };
    };
    const QByteArray page = "<!doctype html><h1>Page du service</h1>";
    for (int code : {401, 404, 429, 503})
        serveur->route("/statut/" + QByteArray::number(code), statut(code, page));
    serveur->route("/statut/404-vide", statut(404, QByteArray())); // the engine shows its own error page
    const QByteArray ailleurs = QStringLiteral("http://localhost:%1/gestion").arg(serveur->port()).toLatin1();
    serveur->route("/vers-ailleurs", [ailleurs](const ServeurEssai::Requete &) {
        ServeurEssai::Reponse r;
        r.statut = 302;
        r.entetes << qMakePair(QByteArray("Location"), ailleurs);
        return r;
    });

    struct Cas {
        QUrl adresse;
        QString attendu;
    };
    const QString pret = QStringLiteral("pret");
    const QString horsLigne = QStringLiteral("horsLigne");
    auto chemin = [](const char *c) { return serveur->adresse(QString::fromLatin1(c)); };
    // A 401 with a page counts as loaded, while 404, 429 and 503 count as failures even when they
    // carry a page. A refused connection and a redirection to another origin end the same way as
    // those.
    const std::vector<Cas> cas = {
        {chemin("/gestion"), pret},
        {chemin("/statut/401"), pret},
        {chemin("/statut/404"), horsLigne},
        {chemin("/statut/404-vide"), horsLigne},
        {chemin("/statut/429"), horsLigne},
        {chemin("/statut/503"), horsLigne},
        {refusee, horsLigne},
        {chemin("/vers-ailleurs"), horsLigne},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.adresse.toString().toStdString());
        ouvrir(c.adresse, options());
        ASSERT_TRUE(attendreEvenement(c.attendu)) << evenements.join(QLatin1Char(',')).toStdString();
        // The list is not cleared between the two loads, so the second outcome is awaited as a
        // count of 2.
        appeler(QStringLiteral("recharger"));
        ASSERT_TRUE(attendreEvenement(c.attendu, 2)) << evenements.join(QLatin1Char(',')).toStdString();
        // Past the moment a stopped load waits for the navigation that would replace it.
        QTest::qWait(1500);
        // The wait above is satisfied by two or more events. Only this comparison, made after a
        // pause, excludes a late extra event or one of the other kind.
        EXPECT_EQ(evenements, (QStringList{c.attendu, c.attendu}));
    }
    EXPECT_TRUE(liens.ouverts.isEmpty()) << "a redirection of the program's own load opened the browser";
}

// A page stuck in a script from its first load: the bound gives the failure, and the retry gets a
// fresh page (a reload of the same page would wait behind the script for ever).
TEST_F(MoteurTest, UnePageBloqueeAuChargementSeRetrouveAuRechargement)
{
    // Counts the requests for the page: the first one gets a script that does not end, and later
    // ones get the login page. The recovery thus depends on the host really asking for the page
    // again.
    int demandes = 0;
    serveur->route("/bloquee", [&demandes](const ServeurEssai::Requete &) {
        ServeurEssai::Reponse r;
        r.corps = ++demandes == 1 ? QByteArray("<!doctype html><script>while (true) {}</script>") : pageConnexion;
        return r;
    });
    hote::OptionsHote o = options();
    // Bounds the stuck load to three seconds; the test then has ample time left to see
    // "horsLigne".
    o.delaiChargementUs = 3'000'000;
    ouvrir(serveur->adresse(QStringLiteral("/bloquee")), o);
    ASSERT_TRUE(attendreEvenement(QStringLiteral("horsLigne")));
    appeler(QStringLiteral("recharger"));
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret"))) << evenements.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(executer(QStringLiteral("document.querySelector('.login') ? 'compte' : 'non'")), QVariant(QStringLiteral("compte")));
    EXPECT_EQ(evenements, (QStringList{QStringLiteral("horsLigne"), QStringLiteral("pret")}));
}

// Kills the engine's renderer process and follows the recovery. In both passes the program must
// see "pret", then one "horsLigne", then "pret" after its own "recharger".
TEST_F(MoteurTest, UnRenduTueEstHorsLigneEtLeRechargementRepart)
{
    serveur->route("/silencieuse", [](const ServeurEssai::Requete &) {
        ServeurEssai::Reponse r;
        r.muette = true;
        return r;
    });
    // Killed at rest, or while the page's own navigation waits for a silent server (the engine
    // then reports no start for the next load).
    for (const bool pendantUnChargement : {false, true}) {
        SCOPED_TRACE(pendantUnChargement ? "during a load" : "at rest");
        ouvrir(serveur->adresse(QStringLiteral("/gestion")), options());
        ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
        if (pendantUnChargement) {
            const int avant = serveur->requetes.size();
            executer(QStringLiteral("location.href = '/silencieuse'; 1"));
            // Waits until the silent server has the request, so the navigation is truly pending
            // when the renderer is killed.
            ASSERT_TRUE(QTest::qWaitFor([&] { return serveur->requetes.size() > avant; }, 5000));
        }
        const qint64 pid = vueWeb()->page()->renderProcessPid();
        // Needed before the kill: a process number of 0 would send the signal to the test's own
        // process group.
        ASSERT_GT(pid, 0);
        ::kill(pid_t(pid), SIGKILL);
        ASSERT_TRUE(attendreEvenement(QStringLiteral("horsLigne")));
        // With its renderer dead, the page cannot run anything, yet the call must still be
        // answered, with an invalid value, and not leave the caller waiting.
        EXPECT_FALSE(executer(QStringLiteral("1")).isValid());
        appeler(QStringLiteral("recharger"));
        ASSERT_TRUE(attendreEvenement(QStringLiteral("pret"), 2)) << evenements.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(executer(QStringLiteral("document.querySelector('.login') ? 'compte' : 'non'")), QVariant(QStringLiteral("compte")));
        EXPECT_EQ(evenements, (QStringList{QStringLiteral("pret"), QStringLiteral("horsLigne"), QStringLiteral("pret")}));
    }
}

// A page that exhausts its renderer's memory on every load: brought back by the host after a wait,
// and after five deaths in a row the program is told to leave the next retry to its user.
TEST_F(MoteurTest, UnePageQuiEpuiseSaMemoireAChaqueChargementAttendLUtilisateur)
{
    // Each turn keeps another string of about a million characters, made different by a random
    // number so that the strings cannot share storage. The loop does not end by itself, so the
    // page does not finish loading.
    serveur->page("/bombe", R"K(<!doctype html><html><body><form class="login"></form><script>
        var tas = []; for (;;) tas.push('x'.repeat(1 << 20) + Math.random());
        </script></body></html>)K");
    hote::OptionsHote o = options();
    // 50 ms between a death and the host's next try, so that the test's time goes into the five
    // deaths and not into the waits between them.
    o.delaiApresRenduMortUs = 50'000;
    ouvrir(serveur->adresse(QStringLiteral("/bombe")), o);
    for (int mort = 1; mort <= 5; ++mort) {
        SCOPED_TRACE(testing::Message() << "death " << mort);
        // Waits for the death of this rank, as the list keeps growing. The limit is a minute
        // because filling a renderer's memory takes time.
        ASSERT_TRUE(attendreEvenement(QStringLiteral("horsLigne"), mort, 60000)) << evenements.join(u',').toStdString();
        // Deaths 1 to 4 come with an empty retry field, since the host tries again by itself. The
        // fifth says "manuelle": from then on the program must wait for its user.
        EXPECT_EQ(relances.last(), mort < 5 ? QString() : QStringLiteral("manuelle"));
    }
    EXPECT_FALSE(evenements.contains(QStringLiteral("pret")));
    int chargements = 0;
    for (const auto &r : serveur->requetes)
        chargements += r.chemin == "/bombe" ? 1 : 0;
    // The first load and four made by the host. The sixth request is to come only from the
    // "recharger" below.
    EXPECT_EQ(chargements, 5);
    // The user's own retry loads the page at once.
    appeler(QStringLiteral("recharger"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::count_if(serveur->requetes.begin(), serveur->requetes.end(), [](const auto &r) { return r.chemin == "/bombe"; }) == 6;
    }, 5000));
}

// --- "executer": values, and exactly one reply

TEST_F(MoteurTest, ExecuterRendLaValeurEnTexte)
{
    ouvrir(serveur->adresse(QStringLiteral("/gestion")), options());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    struct Cas {
        const char *script;
        QVariant attendu;
    };
    // Plain values become their text, and objects and arrays compact JSON, with the keys in sorted
    // order: "haut" comes before "phase" although the script writes them the other way round.
    // Undefined, null, an exception and a syntax error all give an invalid variant, so a caller
    // cannot tell them apart by the value.
    const std::vector<Cas> cas = {
        {"'texte'", QStringLiteral("texte")},
        {"JSON.stringify({a: 1})", QStringLiteral("{\"a\":1}")},
        {"({phase: 'compte', haut: [5, 8, 14]})", QStringLiteral("{\"haut\":[5,8,14],\"phase\":\"compte\"}")},
        {"[1, 'x', true]", QStringLiteral("[1,\"x\",true]")},
        {"7", QStringLiteral("7")},
        {"42.5", QStringLiteral("42.5")},
        {"true", QStringLiteral("true")},
        {"undefined", QVariant()},
        {"null", QVariant()},
        {"throw new Error('boum')", QVariant()},
        {"1 +", QVariant()},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(executer(QString::fromLatin1(c.script)), c.attendu);
    }
}

TEST_F(MoteurTest, ChaqueScriptObtientUneReponseMemeQuandLaPageDisparait)
{
    // Keeps the page's thread busy for ten seconds. The second script has to queue behind it, so
    // both replies are still owed when the page goes away.
    const QString occupe = QStringLiteral("(function(){var t=Date.now();while(Date.now()-t<10000){}return 1;})()");
    struct Cas {
        const char *nom;
        std::function<void(MoteurTest &)> evenement;
    };
    // Three ways to lose the page: its renderer dies, another load replaces it, or the host and
    // its view are destroyed. The reload is sent without waiting for its reply, so that the test
    // can watch the two pending scripts at once.
    const std::vector<Cas> cas = {
        {"renderer killed", [](MoteurTest &t) { ::kill(pid_t(t.vueWeb()->page()->renderProcessPid()), SIGKILL); }},
        {"page navigated", [](MoteurTest &t) { t.canal.envoyer(QStringLiteral("recharger")); }},
        {"view deleted", [](MoteurTest &t) { t.fermer(); }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        ouvrir(serveur->adresse(QStringLiteral("/gestion")), options());
        ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
        // The calls are started and followed without waiting. The fixture's executer() would block
        // on the first one for its whole length.
        auto premier = soutien::suivre(canal.appeler(QStringLiteral("executer"), occupe));
        auto second = soutien::suivre(canal.appeler(QStringLiteral("executer"), QStringLiteral("2")));
        // Gives the first script time to start running in the page before the page is taken away.
        QTest::qWait(300);
        c.evenement(*this);
        // Well before the busy script could have ended by itself.
        EXPECT_TRUE(QTest::qWaitFor([&] { return premier.fini() && second.fini(); }, 6000));
        for (const auto *r : {&premier, &second}) {
            ASSERT_TRUE(r->fini());
            EXPECT_FALSE(r->enErreur());
            // The calls end normally, without an error, and with an invalid value: that is how the
            // caller learns that the page went.
            EXPECT_FALSE(r->valeur().isValid());
        }
        fermer();
        QTest::qWait(50);
    }
}

TEST_F(MoteurTest, UneNavigationDansLaPageNeCoupePasLesScripts)
{
    ouvrir(serveur->adresse(QStringLiteral("/gestion")), options());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    const int prets = evenements.count(QStringLiteral("pret"));
    // A single-page shop changes its address without loading a document.
    EXPECT_EQ(executer(QStringLiteral("history.pushState({}, '', '/gestion/ventes'); 5")), QVariant(QStringLiteral("5")));
    EXPECT_EQ(executer(QStringLiteral("location.hash = '#stock'; 6")), QVariant(QStringLiteral("6")));
    // Runs for 300 ms, so its reply is still pending when the history moves back on the next line.
    // That move stays within the document, so the reply must come through as 7 and not be dropped
    // as it would be for a new page.
    auto lent = soutien::suivre(canal.appeler(QStringLiteral("executer"),
                                              QStringLiteral("(function(){var t=Date.now();while(Date.now()-t<300){}return 7;})()")));
    executer(QStringLiteral("history.back(); 1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lent.fini(); }, 5000));
    EXPECT_EQ(lent.valeur(), QVariant(QStringLiteral("7")));
    // Leaves time for a mistaken "pret" to arrive before the events are counted.
    QTest::qWait(300);
    EXPECT_EQ(evenements.count(QStringLiteral("pret")), prets) << "no document was loaded";
    // The history holds /gestion, /gestion/ventes and the same with #stock, so one step back ends
    // on /gestion/ventes.
    EXPECT_EQ(executer(QStringLiteral("location.pathname")), QVariant(QStringLiteral("/gestion/ventes")));
    EXPECT_FALSE(evenements.contains(QStringLiteral("horsLigne")));
}

// The page speaks the desktop's languages, whatever the toolkit's own locale: in what it reads
// (navigator.language, navigator.languages), how it writes numbers, and what its requests say.
TEST_F(MoteurTest, LaPageParleLesLanguesDuBureau)
{
    // The expected list is the one the host itself works out, so the test holds on a desktop set
    // to any language. It must not be empty, since its first entry is read below.
    const QStringList langues = hote::languesDuBureau();
    serveur->page("/langues", "<!doctype html><title>Langues</title>");
    serveur->page("/langues/requete", "ok");
    const int avant = serveur->requetes.size();
    ouvrir(serveur->adresse(QStringLiteral("/langues")), options());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    // The request is synchronous, so it has been answered, and its languages header logged, by the
    // time the script returns. The same script also reads the page's languages and the number
    // format.
    const QVariantMap page = json(executer(QStringLiteral(
        "(function(){var x = new XMLHttpRequest(); x.open('GET', '/langues/requete', false); x.send();"
        "return JSON.stringify({langue: navigator.language, langues: navigator.languages,"
        " format: Intl.NumberFormat().resolvedOptions().locale});})()")));
    EXPECT_EQ(page.value(QStringLiteral("langue")).toString(), langues.constFirst());
    EXPECT_EQ(page.value(QStringLiteral("langues")).toStringList(), langues);
    EXPECT_EQ(page.value(QStringLiteral("format")).toString(), langues.constFirst());
    QStringList entetes;
    // Only paths under /langues are kept, so that any other request the browser makes by itself
    // does not upset the comparison.
    for (const auto &requete : serveur->requetes.mid(avant))
        if (requete.chemin.startsWith("/langues"))
            entetes << QString::fromLatin1(requete.chemin + ' ' + requete.entetes.value("accept-language"));
    const QString attendu = langues.join(QLatin1Char(','));
    // The header has to be the plain list joined by commas, without weights, and the same for the
    // page and for its request. The exact list also fixes their order.
    EXPECT_EQ(entetes, (QStringList{QStringLiteral("/langues ") + attendu, QStringLiteral("/langues/requete ") + attendu}));
}

// --- Origins, title bar, profile

TEST_F(MoteurTest, LesAutresOriginesEtNouvellesFenetresVontAuNavigateur)
{
    essai::CaptureLiens liens;
    // The link fills the whole view, so the click further down hits it without any position being
    // worked out.
    serveur->page("/liens", R"K(<!doctype html><body style="margin:0">
        <a id="nouvelle" target="_blank" href="https://exemple.org/nouvelle"
           style="display:block;width:100vw;height:100vh">nouvelle fenêtre</a></body>)K");
    ouvrir(serveur->adresse(QStringLiteral("/liens")), options());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));

    // Another origin of the same machine (another port, or localhost for 127.0.0.1), asked by a
    // script with no user behind it: the page stays, and nothing opens.
    const QString ailleurs = QStringLiteral("http://localhost:%1/gestion").arg(serveur->port());
    executer(QStringLiteral("location.href = '%1'; 1").arg(ailleurs));
    QTest::qWait(300);
    // The address is read after a pause: the page is still the one that was opened, although its
    // script asked to leave.
    EXPECT_EQ(executer(QStringLiteral("location.href")), QVariant(serveur->adresse(QStringLiteral("/liens")).toString()));

    // A link that opens a new window, clicked by the user: the first and only address opened.
    appeler(QStringLiteral("afficherSite"), true);
    // The web view passes its input to an inner widget, its focus proxy. Clicks and keys have to
    // be sent there to reach the page; the view itself is the fallback when there is no such
    // widget.
    QWidget *surface = vueWeb()->focusProxy() ? vueWeb()->focusProxy() : vueWeb();
    QTest::qWait(200);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(60, 60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !liens.ouverts.isEmpty(); }, 5000));
    // The whole list is compared: the address the script asked for earlier is absent, and the
    // clicked link is there once.
    EXPECT_EQ(liens.ouverts, QList<QUrl>{QUrl(QStringLiteral("https://exemple.org/nouvelle"))});
    EXPECT_EQ(executer(QStringLiteral("location.pathname")), QVariant(QStringLiteral("/liens")));
    // No window of any kind came up besides the program's own.
    const QWidgetList fenetres = QApplication::topLevelWidgets();
    // Tool windows are left out of the count, so this is the program's window alone.
    EXPECT_EQ(std::count_if(fenetres.cbegin(), fenetres.cend(), [](QWidget *w) { return w->windowType() != Qt::Tool; }), 1);
}

// Stands in for the desktop's opener: on Linux QDesktopServices runs the first xdg-open on PATH
// (and keeps the one it found for the process), so one script serves every test, writing each
// launch's arguments as a line of the file the test names.
class Ouvreur {
public:
    // Each instance has its own journal in its own folder, so a test starts with no launches
    // recorded.
    Ouvreur() : journal(dossierJournal.filePath(QStringLiteral("lancements")))
    {
        // Folder, script and PATH are set up once, by the first instance, and serve the whole
        // process. What changes from test to test is the journal, which the script finds through
        // the environment variable at the moment it is launched.
        static QTemporaryDir dossier;
        static const bool pret = [] {
            QFile script(dossier.filePath(QStringLiteral("xdg-open")));
            if (!script.open(QIODevice::WriteOnly))
                return false;
            script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$KORVA_LANCEMENTS\"\n");
            script.close();
            // Without the execute permission the script would be passed over in the search along
            // PATH. The folder is then put in front, so this script is found before the desktop's
            // real one.
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
            qputenv("PATH", QFile::encodeName(dossier.path()) + ':' + qgetenv("PATH"));
            return true;
        }();
        // The set-up ran only once, but its result is checked for each instance: a failure shows
        // in every test that depends on it.
        EXPECT_TRUE(pret);
        qputenv("KORVA_LANCEMENTS", QFile::encodeName(journal));
    }
    ~Ouvreur() { qunsetenv("KORVA_LANCEMENTS"); }

    QStringList lancements() const
    {
        // The script creates the file on its first launch, so a file that cannot be opened is read
        // as no launch yet.
        QFile f(journal);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool attendre(int combien) const
    {
        // Satisfied by at least that many launches. Tests that must exclude one more wait a little
        // longer and compare the whole list.
        return QTest::qWaitFor([&] { return lancements().size() >= combien; }, 5000);
    }

private:
    QTemporaryDir dossierJournal;
    QString journal;
};

class PorteeTest : public MoteurTest {
public:
    // Loads `chemin` and shows it over the program, as the shop is shown.
    void montrerPage(const QString &chemin, hote::OptionsHote o)
    {
        ouvrir(serveur->adresse(chemin), std::move(o));
        // A fatal check leaves only this function, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, so as not to go on clicking in a page that did
        // not load.
        ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
        appeler(QStringLiteral("afficherSite"), true);
        QTest::qWait(300);
    }
    QPoint centre(const QString &id)
    {
        // The middle of the element in the page's own coordinates, used directly as a position in
        // the view. That holds as long as the page is neither zoomed nor offset in the view. An
        // unknown id makes the script throw, which gives an empty map, a failed check and the
        // point 0,0.
        const QVariantMap cadre = json(executer(QStringLiteral(
            "(function(){var r=document.getElementById('%1').getBoundingClientRect();"
            "return JSON.stringify({x:r.left+r.width/2,y:r.top+r.height/2});})()").arg(id)));
        EXPECT_FALSE(cadre.isEmpty()) << id.toStdString();
        return QPoint(qRound(cadre.value(QStringLiteral("x")).toDouble()), qRound(cadre.value(QStringLiteral("y")).toDouble()));
    }
    void cliquer(const QPoint &point)
    {
        QWidget *surface = vueWeb()->focusProxy() ? vueWeb()->focusProxy() : vueWeb();
        QTest::mouseClick(surface, Qt::LeftButton, {}, point);
    }
    QString ailleurs(const QString &chemin) const
    {
        // The suite's server under its other name: another origin for the browser, but its
        // requests end up in the same log, where demande() can find them.
        return QStringLiteral("http://localhost:%1%2").arg(serveur->port()).arg(chemin);
    }
    // A block of 300 by 60 pixels, so links stack from the top at known heights and are easy to
    // hit. The id also serves as the text. The three values are filled in together in one pass, so
    // a percent sign in the address is not taken for a place to fill.
    static QByteArray lien(const char *id, const QString &href, const char *cible = "")
    {
        return QStringLiteral("<a id=\"%1\" %2 href=\"%3\" style=\"display:block;width:300px;height:60px\">%1</a>")
            .arg(QLatin1String(id), QLatin1String(cible), href)
            .toUtf8();
    }
    static bool demande(const QByteArray &chemin)
    {
        return std::any_of(serveur->requetes.cbegin(), serveur->requetes.cend(),
                           [&](const ServeurEssai::Requete &r) { return r.chemin == chemin; });
    }
    // Our own windows besides the program's.
    static QList<QWidget *> surgissantes(QWidget *principale)
    {
        // Hidden windows and tool windows are left out, so a window counts once it is really
        // shown.
        QList<QWidget *> fenetres;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != principale && w->windowType() != Qt::Tool && w->isVisible())
                fenetres << w;
        return fenetres;
    }

    Ouvreur ouvreur;
};

// Unprompted, the page opens nothing; a click or a key press opens one window in the browser, and
// ten clicks in a second still one.
TEST_F(PorteeTest, SeulUnClicOuvreEtUneFoisParSeconde)
{
    serveur->page("/sorties", "<!doctype html><body style=\"margin:0\">" + lien("un", ailleurs("/un"), "target=\"_blank\"")
                                  + lien("deux", ailleurs("/deux"), "target=\"_blank\"")
                                  + lien("trois", ailleurs("/trois"), "target=\"_blank\"") + "</body>");
    ASSERT_NO_FATAL_FAILURE(montrerPage(QStringLiteral("/sorties"), options()));

    // Timers the page runs on its own: a window, a navigation away, a link clicked by script.
    executer(QStringLiteral("setTimeout(function(){window.open('%1');window.fait=1;},0);1").arg(ailleurs("/minuterie")));
    // The flag is set right after window.open() in the same timer, so once it reads 1 the attempt
    // has been made. An empty journal afterwards is then a refusal and not a delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return executer(QStringLiteral("window.fait")) == QVariant(QStringLiteral("1")); }, 5000));
    // The timer separates the click from the call that runs this script, so it comes from the page
    // alone, with no user gesture behind it.
    executer(QStringLiteral("setTimeout(function(){document.getElementById('un').click();},0);1"));
    executer(QStringLiteral("setTimeout(function(){location.href='%1';},0);1").arg(ailleurs("/script")));
    QTest::qWait(300);
    EXPECT_EQ(executer(QStringLiteral("location.pathname")), QVariant(QStringLiteral("/sorties")));

    const QPoint un = centre(QStringLiteral("un"));
    // Ten clicks 50 ms apart take about half a second, inside the one second during which a single
    // opening is allowed.
    for (int i = 0; i < 10; ++i) {
        cliquer(un);
        QTest::qWait(50);
    }
    ASSERT_TRUE(ouvreur.attendre(1));
    // Past the second: another link opens, and nothing else came before it.
    QTest::qWait(1100);
    cliquer(centre(QStringLiteral("deux")));
    ASSERT_TRUE(ouvreur.attendre(2));
    QTest::qWait(300);
    // The journal holds the first link once, in spite of ten clicks, then the second. The
    // addresses tried by the timers, /minuterie and /script, are not in it.
    EXPECT_EQ(ouvreur.lancements(), QStringList({ailleurs("/un"), ailleurs("/deux")}));

    // A key press is a gesture too: Enter on the link that has the focus.
    QTest::qWait(1100);
    executer(QStringLiteral("document.getElementById('trois').focus(); 1"));
    QWidget *surface = vueWeb()->focusProxy() ? vueWeb()->focusProxy() : vueWeb();
    QTest::keyClick(surface, Qt::Key_Return);
    ASSERT_TRUE(ouvreur.attendre(3));
    EXPECT_EQ(ouvreur.lancements().value(2), ailleurs("/trois"));
    EXPECT_EQ(executer(QStringLiteral("location.pathname")), QVariant(QStringLiteral("/sorties")));
    EXPECT_TRUE(surgissantes(hote->fenetre()).isEmpty());
}

// A frame never launches another program, even clicked; a mail link clicked in the page opens the
// desktop's mail handler once.
TEST_F(PorteeTest, UnCadreNeLancePasDeProgrammeEtLeCourrielSuitLeClic)
{
    const QByteArray cadre = "/cadre-lien";
    // An address with a scheme of its own, which the desktop would hand to another program. The
    // frame's page comes from the other origin but is served, and logged, by the same server.
    serveur->page(cadre, "<!doctype html><body style=\"margin:0\">" + lien("programme", QStringLiteral("vscode://x"))
                                     + "</body>");
    serveur->page("/contact", "<!doctype html><body style=\"margin:0\">"
                                  "<iframe id=\"cadre\" style=\"border:0;width:300px;height:60px;display:block\" src=\""
                                  + ailleurs("/cadre-lien").toUtf8() + "\"></iframe>"
                                  + lien("courriel", QStringLiteral("mailto:awa@exemple.org")) + "</body>");
    ASSERT_NO_FATAL_FAILURE(montrerPage(QStringLiteral("/contact"), options()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return demande(cadre); }, 5000)) << "the frame loaded";
    QTest::qWait(300);

    // The frame has the same size as the link inside it, so the middle of the frame is the middle
    // of the link.
    cliquer(centre(QStringLiteral("cadre")));
    // Longer than the one second between two openings, so the mail link is not held back by the
    // click in the frame.
    QTest::qWait(1100);
    cliquer(centre(QStringLiteral("courriel")));
    ASSERT_TRUE(ouvreur.attendre(1));
    QTest::qWait(300);
    // The single entry shows two things: the click in the frame launched nothing, and the mail
    // link opened once.
    EXPECT_EQ(ouvreur.lancements(), QStringList{QStringLiteral("mailto:awa@exemple.org")});
    EXPECT_EQ(executer(QStringLiteral("location.pathname")), QVariant(QStringLiteral("/contact")));
}

// What pages put in frames still loads: another origin's page, srcdoc, data: and blob: documents.
TEST_F(PorteeTest, LesCadresDontLesPagesOntBesoinSeChargent)
{
    serveur->page("/carte", "<!doctype html><script>parent.postMessage('web','*')</script>");
    // Four of the frames announce themselves to the page by a message naming their kind. The inner
    // closing tag is written with a backslash, or it would end the page's own script. The frame on
    // about:blank has no script to speak with and is checked by itself below.
    serveur->page("/cadres", R"K(<!doctype html><body><script>
        window.recus = [];
        addEventListener('message', function(e) { recus.push(e.data); });
        function cadre(attribut, valeur) {
            var f = document.createElement('iframe'); f.setAttribute(attribut, valeur); document.body.appendChild(f);
        }
        var envoi = '<script>parent.postMessage(KIND,"*")<\/script>';
        cadre('srcdoc', envoi.replace('KIND', '"srcdoc"'));
        cadre('src', 'data:text/html,' + encodeURIComponent(envoi.replace('KIND', '"data"')));
        cadre('src', URL.createObjectURL(new Blob([envoi.replace('KIND', '"blob"')], {type: 'text/html'})));
        cadre('src', 'about:blank');
        cadre('src', ')K" + ailleurs("/carte").toUtf8() + R"K(');
        </script></body>)K");
    ASSERT_NO_FATAL_FAILURE(montrerPage(QStringLiteral("/cadres"), options()));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return dansLaPage(QStringLiteral("recus.slice().sort().join(',')")) == QVariant(QStringLiteral("blob,data,srcdoc,web")); },
        10000))
        << dansLaPage(QStringLiteral("recus.slice().sort().join(',')")).toString().toStdString();
    // Index 3 is the blank frame: they were added in the order srcdoc, data, blob, blank, web. The
    // page can look into it because a blank document takes the origin of the page that made it.
    EXPECT_EQ(executer(QStringLiteral("document.querySelectorAll('iframe')[3].contentDocument.readyState")),
              QVariant(QStringLiteral("complete")));
}

// A receipt the shop opens in a new window comes up in a window of ours, signed in like the shop,
// titled with its page's title, held on the service's origin, printable with Ctrl+P, and Ctrl+W or
// Escape closes it.
TEST_F(PorteeTest, UneFenetreDuServiceSOuvreChezNousConnectee)
{
    // The cookie is set by the shop's page and sought in the receipt's request: finding it there
    // means that the new window shares the shop's session.
    serveur->route("/caisse", [](const ServeurEssai::Requete &) {
        ServeurEssai::Reponse r;
        r.corps = "<!doctype html><body style=\"margin:0\">" + lien("recu", QStringLiteral("/recu"), "target=\"_blank\"")
            + "</body>";
        r.entetes << qMakePair(QByteArray("Set-Cookie"), QByteArray("session=awa42; Path=/; HttpOnly"));
        return r;
    });
    // The foreign link comes first in the receipt, so a click near the top left corner hits it.
    serveur->page("/recu", "<!doctype html><html><head><title>Reçu n° 42</title></head><body style=\"margin:0\">"
                               + lien("aide", ailleurs("/aide")) + "Pagne wax × 3</body></html>");
    // The print card lists the printers: never the machine's own spooler's.
    qputenv("CUPS_SERVER", "127.0.0.1:9");
    ASSERT_NO_FATAL_FAILURE(montrerPage(QStringLiteral("/caisse"), options()));

    // Each pass opens a receipt and closes it with one of the two keys. The first also tries a
    // link to another origin in the receipt, and the second the print card, before closing.
    for (const QKeySequence &touches : {QKeySequence(QStringLiteral("Ctrl+W")), QKeySequence(Qt::Key_Escape)}) {
        SCOPED_TRACE(touches.toString().toStdString());
        // The receipt is loaded once per pass; with the log emptied, the search below cannot find
        // the request of the pass before.
        serveur->requetes.clear();
        cliquer(centre(QStringLiteral("recu")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return surgissantes(hote->fenetre()).size() == 1; }, 5000));
        QWidget *recu = surgissantes(hote->fenetre()).value(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return recu->windowTitle() == QStringLiteral("Reçu n° 42"); }, 10000));
        const auto requete = std::find_if(serveur->requetes.cbegin(), serveur->requetes.cend(),
                                          [](const ServeurEssai::Requete &r) { return r.chemin == "/recu"; });
        ASSERT_NE(requete, serveur->requetes.cend());
        EXPECT_TRUE(requete->entetes.value("cookie").contains("session=awa42")) << requete->entetes.value("cookie").toStdString();
        EXPECT_EQ(executer(QStringLiteral("location.pathname")), QVariant(QStringLiteral("/caisse"))) << "the shop stays";

        QWebEngineView *vueRecu = recu->findChild<QWebEngineView *>();
        ASSERT_NE(vueRecu, nullptr);
        // Becomes null when the window is destroyed. That tells a closed and deleted window from
        // one merely hidden, and avoids touching `recu` once it is gone.
        QPointer<QWidget> garde = recu;
        recu->activateWindow();
        // The closing and printing keys are meant for this window, so it has to be the active one
        // before they are sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(recu));
        if (touches == QKeySequence(QStringLiteral("Ctrl+W"))) {
            // Another origin, clicked in the receipt: the browser, and the receipt stays.
            QTest::mouseClick(vueRecu->focusProxy() ? vueRecu->focusProxy() : vueRecu, Qt::LeftButton, {}, QPoint(20, 20));
            ASSERT_TRUE(ouvreur.attendre(1));
            EXPECT_EQ(ouvreur.lancements(), QStringList{ailleurs("/aide")});
            QTest::qWait(300);
            EXPECT_EQ(vueRecu->url().path(), QStringLiteral("/recu"));
        }
        if (touches == QKeySequence(Qt::Key_Escape)) {
            // Ctrl+P asks how to print the receipt, on the program's card over the receipt's
            // window; Escape there cancels the card, not the window.
            const auto carte = [&]() -> hote::CarteImpression * {
                // Looks for the card again at each call and accepts only a visible one, so a card
                // that was hidden counts as gone just like one that was deleted.
                for (QWidget *w : recu->findChildren<QWidget *>())
                    if (auto *c = dynamic_cast<hote::CarteImpression *>(w); c && c->isVisible())
                        return c;
                return nullptr;
            };
            QTest::keySequence(recu, QKeySequence(QKeySequence::Print));
            ASSERT_TRUE(QTest::qWaitFor([&] { return carte() != nullptr; }, 10000));
            // The key goes to the card's focused control, once the card has the keyboard.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                // Escape closes the receipt too, so the key must not be sent before the keyboard
                // is inside the card.
                QWidget *f = QApplication::focusWidget();
                return f && carte() && carte()->isAncestorOf(f);
            }, 5000));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return carte() == nullptr; }, 5000));
            // The first Escape took the card away and left the window. The window is then made
            // active again for the second one, which must close it.
            EXPECT_FALSE(garde.isNull());
            recu->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(recu));
        }
        QTest::keySequence(recu, touches);
        ASSERT_TRUE(QTest::qWaitFor([&] { return garde.isNull(); }, 5000));
    }
}

// A frame of another origin cannot save a file, even clicked; the shop's own download then can.
TEST_F(PorteeTest, UnCadreEtrangerNeTelechargePas)
{
    // The answer is marked as an attachment, so following a link to it leads to a download and not
    // to a new page.
    serveur->route("/fichier.csv", [](const ServeurEssai::Requete &) {
        ServeurEssai::Reponse r;
        r.type = "text/csv";
        r.corps = "article;prix\npagne;5000\n";
        r.entetes << qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"ventes.csv\""));
        return r;
    });
    const QByteArray cadre = "/cadre-telechargement";
    serveur->page(cadre, "<!doctype html><body style=\"margin:0\">" + lien("piege", QStringLiteral("/fichier.csv"))
                                               + "</body>");
    serveur->page("/achats", "<!doctype html><body style=\"margin:0\">"
                                 "<iframe id=\"cadre\" style=\"border:0;width:300px;height:60px;display:block\" src=\""
                                 + ailleurs("/cadre-telechargement").toUtf8() + "\"></iframe>"
                                 + lien("export", QStringLiteral("/fichier.csv")) + "</body>");
    hote::OptionsHote o = options();
    o.dossierTelechargements = dossier.filePath(QStringLiteral("Téléchargements"));
    ASSERT_NO_FATAL_FAILURE(montrerPage(QStringLiteral("/achats"), o));
    ASSERT_TRUE(QTest::qWaitFor([&] { return demande(cadre); }, 5000)) << "the frame loaded";
    QTest::qWait(300);

    cliquer(centre(QStringLiteral("cadre")));
    // The server was asked for the file, so the frame's click did work; what must be refused is
    // saving it, not the request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return demande("/fichier.csv"); }, 5000)) << "the frame's link was followed";
    QTest::qWait(500);
    cliquer(centre(QStringLiteral("export")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The panel may not exist yet, hence the null check. Any state other than "enCours"
            // ends the wait, failure included, so the result is checked separately afterwards.
            const hote::PanneauTelechargements *p = hote->telechargements();
            return p && p->nombre() >= 1 && p->etat(0) != hote::PanneauTelechargements::Etat::enCours;
        },
        20000));
    QTest::qWait(300);
    // A single line for two clicks: the frame's attempt left no trace in the panel, and the one
    // file is the shop's own.
    EXPECT_EQ(hote->telechargements()->nombre(), 1);
    EXPECT_EQ(hote->telechargements()->etat(0), hote::PanneauTelechargements::Etat::termine);
    // Hidden files are listed as well, so a partial file left behind under a hidden name would
    // show.
    EXPECT_EQ(QDir(o.dossierTelechargements).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ventes.csv")});
}

// --- A hostile page's scripts against the disk and the desktop

// Neither a link nor a script empties the shop's own frame: about:blank and a javascript: result
// are refused there, while the page's frames may still hold a blank document.
TEST_F(PorteeTest, LaPageDeLaBoutiqueNeSeVideJamais)
{
    // Three links that would each put another document in place of the shop's. The script link's
    // result is a string, which a browser would otherwise show as a new page.
    serveur->page("/vitrine", "<!doctype html><html><head><title>Boutique</title></head><body style=\"margin:0\">"
                                  + lien("blanc", QStringLiteral("about:blank"))
                                  + lien("donnees", QStringLiteral("data:text/html,<title>vide</title>"))
                                  + lien("script", QStringLiteral("javascript:'<title>vide</title>'")) + "</body></html>");
    ASSERT_NO_FATAL_FAILURE(montrerPage(QStringLiteral("/vitrine"), options()));
    const QString vitrine = serveur->adresse(QStringLiteral("/vitrine")).toString();
    // The address and the title are both needed: the result of a javascript: link can replace the
    // document and keep its address, and then only the title changes.
    auto intacte = [&] {
        return executer(QStringLiteral("location.href")) == QVariant(vitrine)
            && executer(QStringLiteral("document.title")) == QVariant(QStringLiteral("Boutique"));
    };
    auto etat = [&] {
        return executer(QStringLiteral("location.href")).toString().toStdString() + " "
            + executer(QStringLiteral("document.title")).toString().toStdString();
    };
    ASSERT_TRUE(intacte());

    // Links, clicked by the user or by a script: the page stays as it is, its document untouched.
    executer(QStringLiteral("document.body.dataset.marque = 'intacte'; 1"));
    for (const char *id : {"blanc", "donnees", "script"}) {
        SCOPED_TRACE(id);
        // More than a second between links, so the limit of one opening per second plays no part
        // in the outcome.
        QTest::qWait(1100);
        cliquer(centre(QString::fromLatin1(id)));
        // The same link is followed twice, first by a real click and then by the page's own script
        // from a timer.
        dansLaPage(QStringLiteral("setTimeout(function () { document.getElementById('%1').click(); }, 0); 1").arg(QLatin1String(id)));
        QTest::qWait(800);
        EXPECT_TRUE(intacte()) << etat();
        // The mark was set on the live document and is not part of the page as served. Address and
        // title would also match after a reload; the mark shows that the document was not replaced
        // at all.
        EXPECT_EQ(executer(QStringLiteral("document.body.dataset.marque")), QVariant(QStringLiteral("intacte")));
    }
    // Sent there by a script: the shop's page comes back at once.
    for (const char *script : {"location.href = 'about:blank'", "location.replace('about:blank#vide')",
                               "window.open('about:blank', '_self')"}) {
        SCOPED_TRACE(script);
        // Here the shop's page is only required to come back, so the mark is not checked: it would
        // not outlive a reload.
        dansLaPage(QStringLiteral("setTimeout(function () { %1; }, 0); 1").arg(QString::fromLatin1(script)));
        QTest::qWait(800);
        EXPECT_TRUE(QTest::qWaitFor(intacte, 10000)) << etat();
    }
    // A frame of the page may still be blank, or made by the page.
    dansLaPage(QStringLiteral(
        "var c = document.createElement('iframe'); c.src = 'about:blank'; c.id = 'cadre'; document.body.appendChild(c);"
        "var d = document.createElement('iframe'); d.srcdoc = '<title>fait</title>'; d.id = 'doc'; document.body.appendChild(d); 1"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The frame written by the page has its title and the blank one has finished loading,
            // so the refusal applies to the shop's own document and not to the frames it makes.
            return executer(QStringLiteral("document.getElementById('doc').contentDocument.title")) == QVariant(QStringLiteral("fait"))
                && executer(QStringLiteral("document.getElementById('cadre').contentDocument.readyState"))
                == QVariant(QStringLiteral("complete"));
        },
        5000));
    EXPECT_TRUE(intacte()) << etat();
}

// Files the page saves in a loop, without a click, on the shown shop: the user is asked once; a
// no saves nothing at all, a yes lets at most twenty a minute through.
TEST_F(PorteeTest, UneBoucleDeTelechargementsSansClicDemandeLUtilisateur)
{
    serveur->route("/piece.csv", [](const ServeurEssai::Requete &) {
        ServeurEssai::Reponse r;
        r.type = "text/csv";
        r.corps = "article;prix\npagne;5000\n";
        r.entetes << qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"piece.csv\""));
        return r;
    });
    // Adds a download link and clicks it by script every 25 ms until `essais` reaches the given
    // total. The total runs on from one call to the next, so lancer(60), lancer(120) and
    // lancer(180) make 60, 60 more and 120 more tries when chained from a new page as in the two
    // passes below. The growing number makes each address different.
    serveur->page("/boucle", "<!doctype html><body style=\"margin:0\"><script>"
                             "window.essais = 0;"
                             "function lancer(combien) { var t = setInterval(function () {"
                             "  var a = document.createElement('a'); a.href = '/piece.csv?n=' + (++essais);"
                             "  a.download = 'piece.csv'; document.body.appendChild(a); a.click(); a.remove();"
                             "  if (essais >= combien) clearInterval(t); }, 25); }"
                             "</script></body>");
    for (const bool accorde : {false, true}) {
        SCOPED_TRACE(accorde ? "allowed" : "refused");
        QTemporaryDir maison;
        const QString telechargements = maison.filePath(QStringLiteral("Téléchargements"));
        hote::OptionsHote o = options();
        o.dossierTelechargements = telechargements;
        QStringList questions;
        std::function<void(bool)> reponse;
        // The question is noted and its continuation kept without being called, so the test
        // decides when the user answers and can look at what happens while the question is open.
        o.dialoguePermission = [&](const QString &question, QWidget *, std::function<void(bool)> suite) {
            questions << question;
            reponse = std::move(suite);
        };
        ASSERT_NO_FATAL_FAILURE(montrerPage(QStringLiteral("/boucle"), o));
        auto fichiers = [&] { return QDir(telechargements).entryList(QDir::Files | QDir::Hidden); };
        auto essais = [&] { return dansLaPage(QStringLiteral("essais")).toInt(); };

        dansLaPage(QStringLiteral("lancer(60); 1"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !questions.isEmpty(); }, 10000));
        EXPECT_EQ(questions.value(0), QStringLiteral("http://127.0.0.1:%1 veut enregistrer des fichiers sans que vous "
                                                     "l’ayez demandé. Autoriser les téléchargements automatiques ?")
                                          .arg(serveur->port()));
        // All 60 tries are made while the question is still unanswered, at 25 ms each that is at
        // least a second and a half. They must neither raise a second question nor write more
        // files.
        ASSERT_TRUE(QTest::qWaitFor([&] { return essais() >= 60; }, 20000));
        QTest::qWait(500);
        EXPECT_EQ(questions.size(), 1) << "asked once";
        EXPECT_LE(fichiers().size(), 1) << "only the first one, held: " << fichiers().join(u' ').toStdString();
        ASSERT_NE(hote->telechargements(), nullptr);
        EXPECT_EQ(hote->telechargements()->nombre(), 1) << "the refused tries leave no line";

        reponse(accorde);
        if (!accorde) {
            // After a no, the held download has to end first. Sixty more tries then show that the
            // answer is remembered: no file and no new question.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return hote->telechargements()->etat(0) != hote::PanneauTelechargements::Etat::enCours; }, 10000));
            dansLaPage(QStringLiteral("lancer(120); 1"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return essais() >= 120; }, 20000));
            QTest::qWait(500);
            EXPECT_EQ(fichiers(), QStringList()) << "nothing saved, the held one's partial file gone";
            EXPECT_EQ(questions.size(), 1);
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return fichiers().contains(QStringLiteral("piece.csv")); }, 10000))
            << "the held one went on";
        // From 60 to 180, so 120 tries in a few seconds, far more than the twenty that may pass in
        // a minute.
        dansLaPage(QStringLiteral("lancer(180); 1"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return essais() >= 180; }, 30000));
        QTest::qWait(1000);
        const int enregistres = int(fichiers().size());
        EXPECT_LE(enregistres, 20) << fichiers().join(u' ').toStdString();
        EXPECT_GE(enregistres, 4) << "the page's own downloads do go once allowed";
        EXPECT_EQ(questions.size(), 1);
        // The message about the limit is demanded only if twenty files were written. With fewer,
        // the limit need not have been reached, and the panel has nothing to say about it.
        bool ditVingt = false;
        const hote::PanneauTelechargements *panneau = hote->telechargements();
        for (int i = 0; i < panneau->nombre(); ++i)
            ditVingt = ditVingt || panneau->texte(i).contains(QStringLiteral("vingt téléchargements"));
        EXPECT_TRUE(enregistres < 20 || ditVingt) << "the refusal said in the panel";
        fermer();
    }
}

// The disk: a download that would leave less than the reserve free is refused from the size the
// server announced, and cut off as it comes in when the server does not say its size.
TEST_F(PorteeTest, UnGrosTelechargementNeRemplitPasLeDisque)
{
    constexpr qint64 Mio = qint64(1) << 20;
    constexpr qint64 Gio = qint64(1) << 30;
    const QByteArray gros(64 * Mio, 'x');
    for (const char *chemin : {"/annonce.bin", "/flot.bin"}) {
        serveur->route(chemin, [gros, chemin](const ServeurEssai::Requete &) {
            ServeurEssai::Reponse r;
            r.type = "application/octet-stream";
            r.corps = gros;
            // The same 64 MiB are served at both paths; only this one leaves out the length, so
            // the host cannot know the size beforehand.
            r.sansLongueur = QByteArray(chemin) == "/flot.bin";
            return r;
        });
    }
    serveur->page("/gros", "<!doctype html><body style=\"margin:0\">" + lien("annonce", QStringLiteral("/annonce.bin"))
                               + lien("flot", QStringLiteral("/flot.bin")) + "</body>");
    QTemporaryDir maison;
    const QString telechargements = maison.filePath(QStringLiteral("Téléchargements"));
    auto fichiers = [&] { return QDir(telechargements).entryInfoList(QDir::Files | QDir::Hidden); };
    hote::OptionsHote o = options();
    o.dossierTelechargements = telechargements;
    // A disk with 1 GiB and 32 MiB free, less whatever is written in the folder.
    o.espaceDisque = [&](const QString &) {
        // Works the free space out from what the folder really holds. The whole 64 MiB file would
        // leave 992 MiB, under 1 GiB, so the announced one can be refused straight away. For the
        // other, free space falls below 1 GiB once 32 MiB have come in.
        qint64 ecrits = 0;
        for (const QFileInfo &f : fichiers())
            ecrits += f.size();
        return hote::EspaceDisque{Gio + 32 * Mio - ecrits, 10 * Gio};
    };
    ASSERT_NO_FATAL_FAILURE(montrerPage(QStringLiteral("/gros"), o));
    // The panel's French text uses no-break spaces around its quotation marks; they are turned
    // into plain ones to compare with the sentences below.
    auto ligne = [&](int i) { return hote->telechargements()->texte(i).replace(QChar(0x00A0), QLatin1Char(' ')); };

    // The engine tells the size with the first bytes, if not before: the download stops there.
    cliquer(centre(QStringLiteral("annonce")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const hote::PanneauTelechargements *p = hote->telechargements();
            return p && p->nombre() == 1 && p->etat(0) != hote::PanneauTelechargements::Etat::enCours;
        },
        20000));
    EXPECT_EQ(hote->telechargements()->etat(0), hote::PanneauTelechargements::Etat::echoue);
    // Either beginning is right: it depends on whether the size was known before the download
    // started or only with the first bytes.
    EXPECT_TRUE(ligne(0).startsWith(QStringLiteral("« annonce.bin » n’est pas téléchargé : "))
                || ligne(0).startsWith(QStringLiteral("Le téléchargement de « annonce.bin » est arrêté : ")))
        << ligne(0).toStdString();
    EXPECT_TRUE(ligne(0).endsWith(QStringLiteral(" : il ne resterait pas assez de place sur le disque."))) << ligne(0).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fichiers().isEmpty(); }, 10000)) << "the partial file goes";

    QTest::qWait(1100);
    cliquer(centre(QStringLiteral("flot")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const hote::PanneauTelechargements *p = hote->telechargements();
            // The first download's line stays in the panel, so the second one is at index 1.
            return p->nombre() == 2 && p->etat(1) != hote::PanneauTelechargements::Etat::enCours;
        },
        20000));
    EXPECT_EQ(hote->telechargements()->etat(1), hote::PanneauTelechargements::Etat::echoue);
    // Only the "stopped" sentence is possible here: without an announced size, the download has to
    // begin before it can be cut off.
    EXPECT_EQ(ligne(1),
              QStringLiteral("Le téléchargement de « flot.bin » est arrêté : il ne resterait pas assez de place sur le disque."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fichiers().isEmpty(); }, 10000)) << "the partial file goes";
}

// A page firing a thousand notifications at once reaches the desktop five times, then once every
// two seconds; one with the tag of an earlier one takes its place there.
TEST_F(MoteurTest, UneAvalancheDeNotificationsSArreteACinq)
{
    // Takes the place of the desktop's notification service and must be registered before the page
    // sends anything, so that what the host sends on arrives here.
    ServiceNotifications service;
    ASSERT_TRUE(service.inscrire());
    serveur->page("/avalanche", "<!doctype html><body><form class=\"login\"></form></body>");
    ouvrir(serveur->adresse(QStringLiteral("/avalanche")), options());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    dansLaPage(QStringLiteral("Notification.requestPermission().then(function (r) { window.reponse = r; }); 1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dansLaPage(QStringLiteral("String(window.reponse)")) == QVariant(QStringLiteral("granted")); }, 10000));

    // The engine hands them over one by one, over seconds: the bound is on that time. A last one
    // is sent every few seconds until one comes: every earlier one has come by then.
    QElapsedTimer montre;
    montre.start();
    dansLaPage(QStringLiteral("for (var i = 1; i <= 300; ++i) new Notification('avalanche ' + i); 1"));
    int fins = 0;
    // The closing notifications are numbered, so any that begins with "fin" will do: the limit on
    // the page may hold some of them back.
    auto finArrivee = [&] {
        return std::any_of(service.recues.cbegin(), service.recues.cend(),
                           [](const auto &r) { return r.titre.startsWith(QLatin1String("fin")); });
    };
    do
        dansLaPage(QStringLiteral("new Notification('fin %1'); 1").arg(++fins));
    while (!QTest::qWaitFor(finArrivee, 2500) && montre.elapsed() < 180000);
    ASSERT_TRUE(finArrivee());
    const qint64 duree = montre.elapsed();
    // The closing ones are left out, so only the burst itself is checked. The first five must
    // arrive in order, with none skipped.
    QStringList avalanche = service.titres().filter(QStringLiteral("avalanche"));
    EXPECT_EQ(avalanche.mid(0, 5), (QStringList{QStringLiteral("avalanche 1"), QStringLiteral("avalanche 2"),
                                                QStringLiteral("avalanche 3"), QStringLiteral("avalanche 4"),
                                                QStringLiteral("avalanche 5")}));
    // Five at once, then one for every two seconds that passed, and one more for rounding. If it
    // took 12 000 ms, that is 5 + 6 + 1 = 12 out of 300.
    EXPECT_LE(avalanche.size(), 5 + int(duree / 2000) + 1) << duree << " ms";

    service.recues.clear();
    // Just over two seconds, so the pace allows one more notification; the same wait comes before
    // the second one with the tag.
    QTest::qWait(2100);
    dansLaPage(QStringLiteral("new Notification('Panier', {tag: 'panier', body: '1 article'}); 1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.recues.size() == 1; }, 10000));
    QTest::qWait(2100);
    dansLaPage(QStringLiteral("new Notification('Panier', {tag: 'panier', body: '2 articles'}); 1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.recues.size() == 2; }, 10000));
    EXPECT_EQ(service.recues.at(1).message, QStringLiteral("2 articles"));
    // The second notification names the first one's number as the one it replaces, so the desktop
    // shows one up-to-date basket and not two.
    EXPECT_EQ(service.recues.at(1).remplace, service.recues.at(0).numero);
}

TEST_F(MoteurTest, LaBarreDeTitrePrendLaVarianteDuTheme)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "the title-bar hint is an X11 window property";
    // Asks the X server for the property with an outside tool. The window's number is read at each
    // call, because the native window can be made anew in between.
    auto variante = [&] {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(hote->fenetre()->winId()),
                                              QStringLiteral("_GTK_THEME_VARIANT")});
        xprop.waitForFinished(5000);
        return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    };
    const QString sombre = QStringLiteral("_GTK_THEME_VARIANT(UTF8_STRING) = \"dark\"");
    const QString clair = QStringLiteral("_GTK_THEME_VARIANT(UTF8_STRING) = \"light\"");
    // A first run: the program's default theme, light.
    ouvrir(serveur->adresse(QStringLiteral("/gestion")), options());
    EXPECT_EQ(variante(), clair) << "set before the window is mapped";
    // Adding the web view makes Qt create the native window again: the hint must follow.
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    EXPECT_EQ(variante(), clair);
    // Colours travel as ARGB in a 64-bit integer, since 0xFF081226 does not fit a signed 32-bit
    // one. The dark colour must give the dark title bar and the light one below the light title
    // bar.
    appeler(QStringLiteral("couleurTitre"), qint64(0xFF081226));
    EXPECT_EQ(variante(), sombre);
    appeler(QStringLiteral("couleurTitre"), qint64(0xFFF5F7FB));
    EXPECT_EQ(variante(), clair);
}

TEST_F(MoteurTest, LeProfilGardeLaSessionEtLeThemeDUnLancementALAutre)
{
    // The cookie has no expiry date, so a browser would normally drop it when it closes. Finding
    // it in the next run means that the host's profile keeps such cookies.
    serveur->route("/session", [](const ServeurEssai::Requete &) {
        ServeurEssai::Reponse r;
        r.corps = "<!doctype html><body><div class=\"shell\"></div>"
                  "<script>localStorage.setItem('kl_theme', 'light')</script></body>";
        r.entetes << qMakePair(QByteArray("Set-Cookie"), QByteArray("session=s1; Path=/; HttpOnly"));
        return r;
    });
    ouvrir(serveur->adresse(QStringLiteral("/session")), options());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    // The first host is closed completely before the second opens the same folders; the profile on
    // disk is all that links the two.
    fermer();

    const int avant = serveur->requetes.size();
    ouvrir(serveur->adresse(QStringLiteral("/gestion")), options());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    const auto requetes = serveur->requetes.mid(avant);
    ASSERT_FALSE(requetes.isEmpty());
    EXPECT_TRUE(requetes.first().entetes.value("cookie").contains("session=s1"))
        << requetes.first().entetes.value("cookie").toStdString();
    // The page at /gestion has no script that stores a theme, so the value can only come from the
    // first run.
    EXPECT_EQ(executer(QStringLiteral("localStorage.getItem('kl_theme')")), QVariant(QStringLiteral("light")));
    EXPECT_TRUE(QDir(dossier.filePath(QStringLiteral("donnees/web"))).exists());
}

// --- What the page may reach

TEST_F(MoteurTest, LesNotificationsDuServiceVontAuBureauEtLeurClicRameneLaFenetre)
{
    ServiceNotifications service;
    ASSERT_TRUE(service.inscrire());
    serveur->page("/notifier", "<!doctype html><body><form class=\"login\"></form></body>");
    ouvrir(serveur->adresse(QStringLiteral("/notifier")), options());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    auto texte = [&](const char *script) { return dansLaPage(QString::fromUtf8(script)).toString(); };

    texte("Notification.requestPermission().then(function (r) { window.reponse = r; }); 1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return texte("String(window.reponse)") == QLatin1String("granted"); }, 10000))
        << texte("String(window.reponse)").toStdString();
    // Two things are prepared: a body with tags in it, to see how they reach the desktop, and a
    // click handler that counts, to see the click come back to the page.
    texte("var n = new Notification('Nouvelle vente', {body: '3 articles <b>payés</b>'});"
          "n.onclick = function () { window.clics = (window.clics || 0) + 1; }; 1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.recues.size() == 1; }, 10000));
    const ServiceNotifications::Recue recue = service.recues.first();
    EXPECT_EQ(recue.application, QStringLiteral("KorvaLune"));
    EXPECT_EQ(recue.icone, QStringLiteral("korvalune"));
    EXPECT_EQ(recue.titre, QStringLiteral("Nouvelle vente"));
    // The tags arrive escaped, so a desktop that understands markup in notifications shows them as
    // text.
    EXPECT_EQ(recue.message, QStringLiteral("3 articles &lt;b&gt;payés&lt;/b&gt;"));
    // "default" is the action that a desktop sends back when the notification itself is clicked;
    // without it a click would not be reported.
    EXPECT_TRUE(recue.actions.contains(QStringLiteral("default")));

    hote->fenetre()->showMinimized();
    // Makes sure the window really is minimised, or the last check would pass without the click
    // having restored anything.
    ASSERT_TRUE(hote->fenetre()->isMinimized());
    service.cliquer(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return texte("String(window.clics)") == QLatin1String("1"); }, 10000));
    EXPECT_FALSE(hote->fenetre()->isMinimized());
}

// Refused at once, nobody asked: other origins, the position, the screen, the clipboard, and a
// device the user refused before.
TEST_F(MoteurTest, CeQueLaPageNObtientPasEstRefuseSansDemander)
{
    serveur->page("/demandes", "<!doctype html><body><form class=\"login\"></form></body>");
    serveur->page("/cadre", "<!doctype html><script>Notification.requestPermission().then("
                            "function (r) { parent.postMessage('cadre ' + r, '*'); });</script>");
    const QString service = QStringLiteral("http://127.0.0.1:%1").arg(serveur->port());
    QDir().mkpath(dossier.filePath(QStringLiteral("config")));
    QFile reglages(dossier.filePath(QStringLiteral("config/reglages.json")));
    ASSERT_TRUE(reglages.open(QIODevice::WriteOnly));
    // The earlier refusal is written straight into the settings, under the service's origin,
    // before the host is created. The camera is thus already refused when the page first asks.
    reglages.write(QStringLiteral(R"({"permissions":{"%1":{"camera":false}}})").arg(service).toUtf8());
    reglages.close();
    hote::OptionsHote o = options();
    QStringList questions;
    // Only notes the question and does not answer it. A request that did reach the user would show
    // in the list and leave the page without a result.
    o.dialoguePermission = [&](const QString &question, QWidget *, std::function<void(bool)>) { questions << question; };
    ouvrir(serveur->adresse(QStringLiteral("/demandes")), o);
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));

    // Ends each promise in one of two words: "accordee" if it was granted, or the name of the
    // error.
    const QString rejet = QStringLiteral(".then(function () { fin('accordee'); }, function (e) { fin(e.name); })");
    struct Cas {
        const char *nom;
        QString script;
        QString attendu;
    };
    // For the camera together with the microphone, the camera refused before is enough to refuse
    // the pair. The frame asks from another origin and passes its answer up by a message.
    const std::vector<Cas> cas = {
        {"position", QStringLiteral("navigator.geolocation.getCurrentPosition(function () { fin('accordee'); },"
                                    "function (e) { fin('erreur ' + e.code); })"),
         QStringLiteral("erreur 1")}, // PERMISSION_DENIED
        {"camera refused before", QStringLiteral("navigator.mediaDevices.getUserMedia({video: true})") + rejet,
         QStringLiteral("NotAllowedError")},
        {"camera and microphone", QStringLiteral("navigator.mediaDevices.getUserMedia({video: true, audio: true})") + rejet,
         QStringLiteral("NotAllowedError")},
        {"screen", QStringLiteral("navigator.mediaDevices.getDisplayMedia({video: true})") + rejet,
         QStringLiteral("NotAllowedError")},
        {"clipboard", QStringLiteral("navigator.clipboard.readText()") + rejet, QStringLiteral("NotAllowedError")},
        {"frame of another origin",
         QStringLiteral("window.onmessage = function (e) { fin(e.data); }; var c = document.createElement('iframe');"
                        "c.src = 'http://localhost:%1/cadre'; document.body.appendChild(c)").arg(serveur->port()),
         QStringLiteral("cadre denied")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The result goes back to undefined before each case, so the wait cannot be satisfied by
        // the case before. The wrapping function keeps `fin` out of the page's globals, except
        // where a handler holds on to it.
        dansLaPage(QStringLiteral("window.resultat = undefined; (function () {"
                                  "var fin = function (r) { window.resultat = r; }; %1; })(); 1").arg(c.script));
        EXPECT_TRUE(QTest::qWaitFor([&] { return dansLaPage(QStringLiteral("window.resultat")).isValid(); }, 10000));
        EXPECT_EQ(dansLaPage(QStringLiteral("window.resultat")), QVariant(c.attendu));
    }
    EXPECT_EQ(questions, QStringList());
}

// The microphone is asked of the user once, naming the origin; the answer is kept for the next runs.
TEST_F(MoteurTest, LeMicroEstDemandeUneFoisPuisRetenu)
{
    serveur->page("/micro", "<!doctype html><body><form class=\"login\"></form></body>");
    hote::OptionsHote o = options();
    QStringList questions;
    o.dialoguePermission = [&](const QString &question, QWidget *parent, std::function<void(bool)> suite) {
        questions << question;
        // The question belongs over the program's window. The answer comes on a later turn of the
        // event loop, as a person's would, so the host must be able to wait for it.
        EXPECT_EQ(parent, hote->fenetre());
        QTimer::singleShot(0, [suite] { suite(true); });
    };
    const QString demande = QStringLiteral(
        "window.resultat = undefined; navigator.mediaDevices.getUserMedia({audio: true}).then("
        "function () { window.resultat = 'accordee'; }, function (e) { window.resultat = e.name; }); 1");
    // The second run has a new host and page but the same folder. It must be granted without a
    // question, and since the list of questions is not cleared, one entry after both runs proves
    // it.
    for (const int lancement : {1, 2}) {
        SCOPED_TRACE(lancement);
        ouvrir(serveur->adresse(QStringLiteral("/micro")), o);
        ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
        dansLaPage(demande);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dansLaPage(QStringLiteral("window.resultat")).isValid(); }, 10000));
        EXPECT_EQ(dansLaPage(QStringLiteral("window.resultat")), QVariant(QStringLiteral("accordee")));
    }
    EXPECT_EQ(questions, QStringList{QStringLiteral("http://127.0.0.1:%1 veut utiliser votre micro. L’autoriser ?")
                                         .arg(serveur->port())});
}

// The program itself, copied without its component: it says so and keeps running.
TEST(ProgrammeTest, SansComposantLeProgrammeSignaleComposantAbsent)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString copie = dossier.filePath(QStringLiteral("bin/korvalune"));
    QDir().mkpath(dossier.filePath(QStringLiteral("bin")));
    // Only the program is copied, into a folder of its own, and the next check confirms that the
    // component is not beside it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_PROGRAMME), copie));
    ASSERT_FALSE(QFile::exists(dossier.filePath(QStringLiteral("bin/korvaweb.so"))));

    QProcess programme;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVA_MESURE"), QStringLiteral("1"));
    // Home and the XDG folders are moved into the temporary folder, so the program neither reads
    // nor changes the settings of the person running the tests.
    env.insert(QStringLiteral("HOME"), dossier.filePath(QStringLiteral("maison")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dossier.filePath(QStringLiteral("maison/config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dossier.filePath(QStringLiteral("maison/donnees")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dossier.filePath(QStringLiteral("maison/cache")));
    programme.setProcessEnvironment(env);
    programme.start(copie, {QStringLiteral("--adresse=http://127.0.0.1:9/gestion")});
    ASSERT_TRUE(programme.waitForStarted(10000));
    QByteArray sortie;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Each read returns only what is new, so the output is gathered. The check on
            // "premiere-image" further down depends on that, because it may have been printed
            // earlier.
            sortie += programme.readAllStandardOutput();
            return sortie.contains("composant-absent ");
        },
        30000))
        << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("premiere-image ")) << sortie.toStdString();
    QTest::qWait(1000);
    EXPECT_EQ(programme.state(), QProcess::Running) << "the program keeps running without its component";
    programme.kill();
    // Waits for the killed process to end, so that it is no longer running when the QProcess
    // object and the folder are destroyed.
    programme.waitForFinished(5000);
}

// --- Downloads, printing and zoom

// The stand-in service's sales export, clicked on its shop page, lands in the Downloads folder
// byte for byte; the same export again never overwrites the first.
TEST_F(MoteurTest, LExportDesVentesArriveDansLesTelechargements)
{
    demo::OptionsService optionsService;
    optionsService.dossierDonnees = dossier.filePath(QStringLiteral("service"));
    optionsService.iterations = 1000;
    demo::Service service(optionsService);
    const int port = service.demarrer();
    ASSERT_GT(port, 0);
    const QUrl gestion(QStringLiteral("http://127.0.0.1:%1/gestion").arg(port));

    hote::OptionsHote o = options();
    o.dossierTelechargements = dossier.filePath(QStringLiteral("maison/Téléchargements"));
    ouvrir(gestion, o);
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    // Signs up with a synchronous request from the page, so the session is in place when the
    // script returns. The page is then loaded again to show the shop with its export link.
    const QString inscription = QStringLiteral(
        "(function(){var x=new XMLHttpRequest();x.open('POST','/api/signup',false);"
        "x.setRequestHeader('Content-Type','application/json');"
        "x.send(JSON.stringify({nom:'Chez Awa',code:'1234',tel:'0700000000'}));return x.status;})()");
    ASSERT_EQ(executer(inscription), QVariant(QStringLiteral("200")));
    ASSERT_TRUE(naviguer(QStringLiteral("/gestion")));
    appeler(QStringLiteral("afficherSite"), true);
    QTest::qWait(300);

    // The user clicks the link, twice.
    const QVariantMap cadre = json(executer(QStringLiteral(
        "(function(){var a=document.getElementById('export');a.scrollIntoView();var r=a.getBoundingClientRect();"
        "return JSON.stringify({x:r.left+r.width/2,y:r.top+r.height/2});})()")));
    ASSERT_FALSE(cadre.isEmpty()) << "the shop page has its export link";
    // Worked out once, after the link has been scrolled into view, and used for both clicks; the
    // page must not move between them.
    const QPoint lien(qRound(cadre.value(QStringLiteral("x")).toDouble()), qRound(cadre.value(QStringLiteral("y")).toDouble()));
    QWidget *surface = vueWeb()->focusProxy() ? vueWeb()->focusProxy() : vueWeb();
    const QByteArray attendu = QByteArray::fromStdString(demo::exportVentes());
    const QStringList noms = {QStringLiteral("ventes-korvalune.csv"), QStringLiteral("ventes-korvalune (1).csv")};
    // The second pass clicks the same link. It must add a second line and a file with " (1)" in
    // its name, each with the full expected content.
    for (int i = 0; i < noms.size(); ++i) {
        SCOPED_TRACE(noms[i].toStdString());
        QTest::mouseClick(surface, Qt::LeftButton, {}, lien);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const hote::PanneauTelechargements *p = hote->telechargements();
                return p && p->nombre() == i + 1 && p->etat(i) != hote::PanneauTelechargements::Etat::enCours;
            },
            20000));
        const hote::PanneauTelechargements *panneau = hote->telechargements();
        EXPECT_EQ(panneau->etat(i), hote::PanneauTelechargements::Etat::termine);
        EXPECT_EQ(panneau->chemin(i), o.dossierTelechargements + QLatin1Char('/') + noms[i]);
        QFile fichier(panneau->chemin(i));
        ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
        EXPECT_EQ(fichier.readAll(), attendu);
    }
    QStringList presents = QDir(o.dossierTelechargements).entryList(QDir::Files | QDir::Hidden);
    // Both lists are sorted the same way before comparing: a space comes before a full stop, so
    // the name with " (1)" is the first of the two.
    presents.sort();
    QStringList tries = noms;
    tries.sort();
    EXPECT_EQ(presents, tries) << "no stray or partial file left";
    EXPECT_TRUE(hote->telechargements()->isVisible());
    EXPECT_EQ(executer(QStringLiteral("location.pathname")), QVariant(QStringLiteral("/gestion"))) << "the shop stays";

    // For a person to look at: the panel over the shop page, as the X server shows it.
    QTest::qWait(300);
    // The folder can be chosen with the environment variable; otherwise the picture goes under the
    // system's temporary folder.
    const QString artefacts = qEnvironmentVariable("KORVA_ARTEFACTS", QDir::tempPath() + QStringLiteral("/korva-artefacts"));
    QDir().mkpath(artefacts);
    const QPixmap capture = hote->fenetre()->screen()->grabWindow(hote->fenetre()->winId());
    EXPECT_TRUE(capture.save(artefacts + QStringLiteral("/telechargements.png")));
    // The host is closed while the service still runs, so the page does not lose its server first.
    fermer();
    service.arreter();
}

// Ctrl+P and the page's own window.print() reach the print dialog step; printing into a PDF file
// gives a real PDF.
TEST_F(MoteurTest, LImpressionPasseParLeDialogueEtDonneUnPdf)
{
    serveur->page("/recu", R"K(<!doctype html><html><body><h1>Reçu n° 42</h1><p>Pagne wax × 3 : 15 000 FCFA</p>
        <button id="imprimer" onclick="window.print()">Imprimer</button></body></html>)K");
    const QString pdf = dossier.filePath(QStringLiteral("recu.pdf"));
    int dialogues = 0;
    bool accepter = false;
    hote::OptionsHote o = options();
    // Stands in for the print dialog: it counts, directs the printer to a PDF file and gives the
    // answer that `accepter` holds at that moment. The flag is read by reference when the dialog
    // comes up and then copied into the timer, so the test changes it between two prints.
    o.dialogueImpression = [&](QPrinter *imprimante, QWidget *, std::function<void(bool)> suite) {
        ++dialogues;
        imprimante->setOutputFormat(QPrinter::PdfFormat);
        imprimante->setOutputFileName(pdf);
        // Answered on a later turn, as a dialog would.
        QTimer::singleShot(0, [suite, accepter] { suite(accepter); });
    };
    ouvrir(serveur->adresse(QStringLiteral("/recu")), o);
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    appeler(QStringLiteral("afficherSite"), true);
    hote->fenetre()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(hote->fenetre()));

    // The page's own button, clicked, then cancelled in the dialog: nothing printed.
    QWidget *surface = vueWeb()->focusProxy() ? vueWeb()->focusProxy() : vueWeb();
    // One edge of the button, moved 5 pixels inwards so that the click lands inside it. Rounding
    // in the script gives text that converts to a whole number.
    const auto coin = [&](const char *cote) {
        return executer(QStringLiteral("Math.round(document.getElementById('imprimer').getBoundingClientRect().%1 + 5)")
                            .arg(QLatin1String(cote)))
            .toInt();
    };
    const QPoint bouton(coin("left"), coin("top"));
    QTest::mouseClick(surface, Qt::LeftButton, {}, bouton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogues == 1; }, 5000));
    QTest::qWait(300);
    // The printer had already been given the file name, so only the refusal explains why there is
    // no file.
    EXPECT_FALSE(QFile::exists(pdf));

    accepter = true;
    // The key is sent to the program's window, while the first print came from the page's own
    // button: both ways have to lead to the same dialog.
    QTest::keyClick(hote->fenetre(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogues == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pdf).size() > 0; }, 20000));
    QTest::qWait(500); // the printer closes the file when the engine is done with it
    QFile fichier(pdf);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    const QByteArray contenu = fichier.readAll();
    // A PDF begins with this mark and ends with %%EOF. Checking both ends, and the size, shows
    // that the file was written through to its end.
    EXPECT_TRUE(contenu.startsWith("%PDF-"));
    EXPECT_TRUE(contenu.trimmed().endsWith("%%EOF"));
    EXPECT_GT(contenu.size(), 1000);

    // A print is over: the next one is asked again.
    QTest::keyClick(hote->fenetre(), Qt::Key_P, Qt::ControlModifier);
    // The count reaching 3 shows that a finished print does not leave the host believing that one
    // is still under way.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogues == 3; }, 20000));
}

// The remembered zoom reaches the page, every new document, and the keys change it.
TEST_F(MoteurTest, LeZoomRetenuSAppliqueALaPage)
{
    serveur->page("/zoom", "<!doctype html><body><p>boutique</p></body>");
    serveur->page("/zoom/suite", "<!doctype html><body><p>suite</p></body>");
    QDir().mkpath(dossier.filePath(QStringLiteral("config")));
    QFile reglages(dossier.filePath(QStringLiteral("config/reglages.json")));
    ASSERT_TRUE(reglages.open(QIODevice::WriteOnly));
    // Written before the host is created, as the choice of an earlier run: 150 %.
    reglages.write("{\"zoom\":150}");
    reglages.close();
    ouvrir(serveur->adresse(QStringLiteral("/zoom")), options());
    ASSERT_TRUE(attendreEvenement(QStringLiteral("pret")));
    // Zoom multiplies the page's pixel ratio and divides its width. On a screen with a ratio of 1,
    // 150 % reads as 1.5, and a window 1200 pixels wide gives the page 800. The width is allowed
    // to differ by 2 for rounding.
    auto ratio = [&] { return executer(QStringLiteral("window.devicePixelRatio")).toString().toDouble(); };
    auto largeur = [&] { return executer(QStringLiteral("window.innerWidth")).toString().toInt(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(ratio() - 1.5) < 0.01; }, 5000)) << ratio();
    EXPECT_NEAR(largeur(), hote->fenetre()->width() / 1.5, 2);
    EXPECT_NEAR(vueWeb()->zoomFactor(), 1.5, 0.001);

    appeler(QStringLiteral("afficherSite"), true);
    hote->fenetre()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(hote->fenetre()));
    // One step down from 150 % is 125 %.
    QTest::keyClick(hote->fenetre(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(ratio() - 1.25) < 0.01; }, 5000)) << ratio();
    ASSERT_TRUE(naviguer(QStringLiteral("/zoom/suite")));
    // Read without waiting: the zoom has to be in force by the time "pret" is sent, not shortly
    // after.
    EXPECT_NEAR(ratio(), 1.25, 0.01) << "a new document keeps the user's zoom";
    // Ctrl+0 goes back to 100 %, and the page's width is then exactly the window's.
    QTest::keyClick(hote->fenetre(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(ratio() - 1.0) < 0.01; }, 5000)) << ratio();
    EXPECT_EQ(largeur(), hote->fenetre()->width());
}

} // namespace
