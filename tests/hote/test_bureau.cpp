// The window as a desktop citizen: where the user left it, and one running program per user.

#include "hote/hote.h"
#include "hote/instance.h"
#include "hote/reglages.h"
#include "plateforme/canal.h"
#include "plateforme/horloge_virtuelle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds one settings folder and one virtual clock for the whole test, while `creer` may build
// several hosts in turn. A second call thus plays the part of a restart that finds the files of
// the previous run.
class GeometrieTest : public ::testing::Test {
public:
    // A host without a web view: the window's geometry needs none.
    void creer()
    {
        // The previous host must be gone before the new one reads the settings, since closing it
        // can still write the window's state.
        hote.reset();
        hote::OptionsHote o;
        o.fichierReglages = fichier();
        o.dossierDonnees = dossier.filePath(QStringLiteral("donnees"));
        o.dossierCache = dossier.filePath(QStringLiteral("cache"));
        // A factory that returns null is what leaves the host without a view.
        o.fabrique = [](const hote::ParametresVue &, hote::SuiviVue &, QWidget *) -> hote::VueWeb * { return nullptr; };
        hote = std::make_unique<hote::Hote>(canal, std::move(o));
        hote->installerProgramme(new QWidget);
        hote->montrer();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fenetre()));
        tourner();
    }

    // Alternates Qt events with the tasks due on the virtual clock, because either kind can queue
    // work for the other. It does not advance time; only `avancerMs` does.
    void tourner()
    {
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
            horloge.executerEnAttente();
        }
    }

    QString fichier() const { return dossier.filePath(QStringLiteral("config/reglages.json")); }
    // A settings file holding `valeur` as the kept window, written by hand as a user might.
    void ecrireFenetre(const char *valeur) const
    {
        // Opening creates the file but not its folder, so a host must have saved its settings
        // before this is called.
        QFile f(fichier());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(R"({"fenetre": )") + valeur + "}");
    }
    QWidget *fenetre() const { return hote->fenetre(); }
    // Reads through a fresh `Reglages`, so it sees what is on disk and not what a running host
    // still holds in memory. Nothing is returned if the key is absent.
    std::optional<QJsonValue> retenue() const
    {
        const QJsonValue v = hote::Reglages(fichier()).valeur(QStringLiteral("fenetre"));
        return v.isUndefined() ? std::nullopt : std::optional<QJsonValue>(v);
    }

    QTemporaryDir dossier;
    plateforme::HorlogeVirtuelle horloge;
    plateforme::Canal canal{QStringLiteral("korvalune/fenetre"), horloge};
    std::unique_ptr<hote::Hote> hote;
};

// A drag is written once it is over, and the next start puts the window back there.
TEST_F(GeometrieTest, LaFenetreRevientOuLUtilisateurLaLaissee)
{
    creer();
    const QRect disponible = fenetre()->screen()->availableGeometry();
    const QRect voulue(disponible.topLeft() + QPoint(40, 30), QSize(820, 610));
    fenetre()->setGeometry(voulue);
    tourner();
    horloge.avancerMs(500);
    fenetre()->resize(800, 600);
    tourner();
    // The clock is now 1400 ms past the first change but only 900 ms past the second, and nothing
    // may be written yet. 200 ms later, at 1100 ms from the last change, the value must be there:
    // each change restarts the delay.
    horloge.avancerMs(900);
    tourner();
    EXPECT_FALSE(retenue().has_value()) << "written while the user was still resizing";
    horloge.avancerMs(200);
    tourner();
    ASSERT_TRUE(retenue().has_value());

    creer();
    EXPECT_EQ(fenetre()->size(), QSize(800, 600));
    // The position comes from the first change and the size from the second, so the write holds
    // the final state of both.
    EXPECT_EQ(fenetre()->geometry().topLeft(), voulue.topLeft());
}

TEST_F(GeometrieTest, MaximiseeEtFermeeAussitot)
{
    creer();
    fenetre()->showMaximized();
    // The clock is not advanced here, so the delayed write cannot have happened when the host is
    // destroyed.
    tourner();
    // Closed before the write was due: the state is still kept.
    hote.reset();
    creer();
    EXPECT_TRUE(fenetre()->isMaximized());
}

// A damaged value, or a window left on a screen that is gone, never puts the window out of reach.
TEST_F(GeometrieTest, UneValeurAbimeeOuUnEcranDisparuRestentVisibles)
{
    creer();
    // The size without any saved value, which the damaged values below must fall back to.
    const QSize parDefaut = fenetre()->size();
    const QRect disponible = fenetre()->screen()->availableGeometry();

    // Saved far to the right, on a second screen that is no longer plugged in.
    fenetre()->setGeometry(QRect(disponible.right() + 3000, disponible.top() + 100, 700, 500));
    tourner();
    // One change followed by 1000 ms of quiet is enough for the write.
    horloge.avancerMs(1000);
    tourner();
    ASSERT_TRUE(retenue().has_value());
    creer();
    // The saved left edge lies 3000 pixels beyond the screen, so an overlap proves that the window
    // was moved back.
    EXPECT_TRUE(disponible.intersects(fenetre()->frameGeometry())) << "window out of every screen";

    // Each entry breaks the value in a different way: a string, a missing height, a number given
    // as text, a fraction, a coordinate beyond any integer type's range, and an array in place of
    // an object.
    const char *abimees[] = {
        R"("n'importe quoi")",
        R"({"x": 10, "y": 10, "largeur": 800})",
        R"({"x": 10, "y": 10, "largeur": "800", "hauteur": 600})",
        R"({"x": 10.5, "y": 10, "largeur": 800, "hauteur": 600})",
        R"({"x": 1e300, "y": 10, "largeur": 800, "hauteur": 600})",
        R"([10, 10, 800, 600])",
    };
    for (const char *abimee : abimees) {
        // The old host goes first, or its closing write could replace the value put in the file by
        // hand.
        hote.reset();
        ecrireFenetre(abimee);
        creer();
        // Several of these hold a valid width or height; getting the default size shows that the
        // value is rejected as a whole.
        EXPECT_EQ(fenetre()->size(), parDefaut) << abimee;
    }
    // Sizes no screen can hold are brought within the screen, and never below the minimum.
    for (const char *extreme : {R"({"x": 0, "y": 0, "largeur": 90000, "hauteur": 90000})",
                                R"({"x": 0, "y": 0, "largeur": 0, "hauteur": -5})"}) {
        hote.reset();
        ecrireFenetre(extreme);
        creer();
        // On a screen narrower than the minimum width, the minimum wins, hence the larger of the
        // two as the upper limit.
        EXPECT_LE(fenetre()->width(), std::max(disponible.width(), fenetre()->minimumWidth())) << extreme;
        EXPECT_GE(fenetre()->width(), fenetre()->minimumWidth()) << extreme;
        EXPECT_GE(fenetre()->height(), fenetre()->minimumHeight()) << extreme;
    }
}

TEST_F(GeometrieTest, UneTailleMinimaleRaisonnable)
{
    creer();
    EXPECT_GE(fenetre()->minimumWidth(), 360);
    EXPECT_GE(fenetre()->minimumHeight(), 420);
    fenetre()->resize(50, 50);
    EXPECT_EQ(fenetre()->size(), fenetre()->minimumSize());
}

// ----- One instance --------------------------------------------------------------------------

TEST(InstanceUniqueTest, UnSecondLancementRameneLePremierEtSEnVa)
{
    QTemporaryDir dossier;
    const QString reglages = dossier.filePath(QStringLiteral("KorvaLune"));
    hote::InstanceUnique premiere(reglages);
    ASSERT_EQ(premiere.obtenir(), hote::InstanceUnique::Issue::premiere);
    int demandes = 0;
    premiere.surDemande = [&demandes] { ++demandes; };

    {
        // The second instance is destroyed before the first has handled anything, so its request
        // has to survive its exit, as with a real process that quits at once.
        hote::InstanceUnique seconde(reglages);
        EXPECT_EQ(seconde.obtenir(), hote::InstanceUnique::Issue::signalee);
    }
    // The first instance lives in this same thread, so its callback can only run while the wait
    // turns the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&demandes] { return demandes == 1; }, 5000));

    // Another user's setup (another settings folder) runs beside it.
    QTemporaryDir autre;
    // Both setups may share the session's runtime folder, so this holds only if the claim depends
    // on the settings folder.
    hote::InstanceUnique voisine(autre.filePath(QStringLiteral("KorvaLune")));
    EXPECT_EQ(voisine.obtenir(), hote::InstanceUnique::Issue::premiere);
}

TEST(InstanceUniqueTest, SeulLaDemandeConnueAgit)
{
    QTemporaryDir dossier;
    hote::InstanceUnique premiere(dossier.path());
    ASSERT_EQ(premiere.obtenir(), hote::InstanceUnique::Issue::premiere);
    int demandes = 0;
    premiere.surDemande = [&demandes] { ++demandes; };
    // A complete but unknown word, 65536 bytes with no line end, and the first letters of the
    // known request cut short.
    for (const QByteArray &envoi : {QByteArray("fermer\n"), QByteArray(1 << 16, 'x'), QByteArray("mon")}) {
        QLocalSocket socket;
        socket.connectToServer(premiere.nomServeur());
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(envoi);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
    // The one known request after them: by the time it acts, the others have been read and dropped.
    QLocalSocket socket;
    socket.connectToServer(premiere.nomServeur());
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write("montrer\n");
    socket.waitForBytesWritten(1000);
    EXPECT_TRUE(QTest::qWaitFor([&demandes] { return demandes > 0; }, 5000));
    // The extra 100 ms leaves time for a late, unwanted call to show up before the exact count is
    // checked.
    QTest::qWait(100);
    EXPECT_EQ(demandes, 1);
}

// The session's runtime folder as a test sets it, put back afterwards.
class DossierExecution {
public:
    // The old value is saved in the initialiser, before the body changes the variable. Passing no
    // value unsets it, which is a different case from an empty one.
    explicit DossierExecution(const std::optional<QString> &valeur)
        : avant(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") ? std::optional(qgetenv("XDG_RUNTIME_DIR")) : std::nullopt)
    {
        if (valeur)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(*valeur));
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    ~DossierExecution()
    {
        if (avant)
            qputenv("XDG_RUNTIME_DIR", *avant);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

private:
    // Empty if the variable was not set at all, so that the destructor unsets it rather than
    // leaving an empty string.
    std::optional<QByteArray> avant;
};

// The mode is set by a separate chmod because mkpath is subject to the umask and leaves an
// existing folder as it was. Parent folders keep their default mode. The path is returned so that
// a case can use it directly.
QString dossierAvecMode(const QString &chemin, mode_t mode)
{
    QDir().mkpath(chemin);
    ::chmod(QFile::encodeName(chemin).constData(), mode);
    return chemin;
}

// The socket lives only where nobody else can enter: the runtime folder when it is the user's
// alone, or else a folder of our own in the settings folder; never in a shared folder like /tmp.
TEST(InstanceUniqueTest, LaPriseNeVitQueDansUnDossierPrive)
{
    QTemporaryDir racine;
    ASSERT_TRUE(racine.isValid());
    // Giving a folder to another user takes root's rights, so the last check runs only then.
    const bool administrateur = ::geteuid() == 0;
    struct Cas {
        const char *nom;
        std::function<std::optional<QString>(const QString &ici)> execution; // XDG_RUNTIME_DIR
        std::function<void(const QString &reglages)> avant;
        // Where the socket is expected: in the runtime folder, in the `instance` folder under the
        // settings, or nowhere.
        enum { session, propre, aucun } lieu;
    };
    const std::vector<Cas> cas = {
        {"the user's runtime folder", [](const QString &ici) { return dossierAvecMode(ici + "/run", 0700); }, {},
         Cas::session},
        {"no runtime folder", [](const QString &) { return std::nullopt; }, {}, Cas::propre},
        {"empty runtime folder", [](const QString &) { return QString(); }, {}, Cas::propre},
        {"runtime folder open to all like /tmp", [](const QString &ici) { return dossierAvecMode(ici + "/run", 01777); },
         {}, Cas::propre},
        {"runtime folder others may read", [](const QString &ici) { return dossierAvecMode(ici + "/run", 0755); }, {},
         Cas::propre},
        {"runtime folder missing", [](const QString &ici) { return ici + "/absent"; }, {}, Cas::propre},
        {"relative runtime folder", [](const QString &) { return QStringLiteral("run"); }, {}, Cas::propre},
        {"runtime folder through a link",
         [](const QString &ici) {
             // The target is private in itself, so being reached through a link is the only ground
             // for turning it down.
             QFile::link(dossierAvecMode(ici + "/vrai", 0700), ici + "/lien");
             return ici + "/lien";
         },
         {}, Cas::propre},
        {"our folder left open to the group", [](const QString &) { return std::nullopt; },
         [](const QString &reglages) { dossierAvecMode(reglages + "/instance", 0770); }, Cas::aucun},
        {"our folder is a link", [](const QString &) { return std::nullopt; },
         [](const QString &reglages) {
             QDir().mkpath(reglages);
             // As above, the target has mode 0700, which leaves the link as the one thing wrong
             // with our folder.
             QFile::link(dossierAvecMode(reglages + "/ailleurs", 0700), reglages + "/instance");
         },
         Cas::aucun},
    };
    int numero = 0;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // A numbered folder for each case keeps the folders and modes of one from reaching the
        // next.
        const QString ici = racine.filePath(QString::number(++numero));
        const QString reglages = ici + QStringLiteral("/KorvaLune");
        // Declared before the instances, so the variable keeps its test value until they are
        // destroyed at the end of the round.
        const DossierExecution execution(c.execution(ici));
        if (c.avant)
            c.avant(reglages);
        hote::InstanceUnique premiere(reglages);
        // The first instance gets its place even in the cases that end up without a socket: the
        // claim and the socket are separate.
        ASSERT_EQ(premiere.obtenir(), hote::InstanceUnique::Issue::premiere);
        const QString nom = premiere.nomServeur();
        if (c.lieu == Cas::aucun) {
            EXPECT_TRUE(nom.isEmpty()) << nom.toStdString();
            hote::InstanceUnique seconde(reglages);
            // The second one learns that the place is taken but has no socket to signal through, a
            // result distinct from `signalee`.
            EXPECT_EQ(seconde.obtenir(), hote::InstanceUnique::Issue::injoignable);
            continue;
        }
        const QString dossier = QFileInfo(nom).absolutePath();
        EXPECT_EQ(dossier, c.lieu == Cas::session ? ici + QStringLiteral("/run") : reglages + QStringLiteral("/instance"));
        struct stat etat {};
        // lstat looks at the entry itself; stat would follow a link and report the target's type
        // and mode.
        ASSERT_EQ(::lstat(QFile::encodeName(dossier).constData(), &etat), 0);
        EXPECT_TRUE(S_ISDIR(etat.st_mode));
        // The mask drops the file type bits: a directory's 040700 becomes 0700.
        EXPECT_EQ(etat.st_mode & 0777, 0700u);
        EXPECT_EQ(etat.st_uid, ::geteuid());
        EXPECT_TRUE(QFileInfo::exists(nom)) << "the socket listens there";
        hote::InstanceUnique seconde(reglages);
        // The name is asked for before `obtenir`: it depends on the folders, not on holding the
        // place.
        EXPECT_EQ(seconde.nomServeur(), nom);
        EXPECT_EQ(seconde.obtenir(), hote::InstanceUnique::Issue::signalee);
    }

    // A folder of ours that another user owns, even closed to the rest.
    if (administrateur) {
        // Without a runtime folder, the folder under the settings is the only candidate, so its
        // owner decides the outcome.
        const DossierExecution execution(std::nullopt);
        const QString reglages = racine.filePath(QStringLiteral("autrui/KorvaLune"));
        const QString dossier = dossierAvecMode(reglages + QStringLiteral("/instance"), 0700);
        ASSERT_EQ(::chown(QFile::encodeName(dossier).constData(), 65534, 65534), 0);
        hote::InstanceUnique premiere(reglages);
        EXPECT_EQ(premiere.obtenir(), hote::InstanceUnique::Issue::premiere);
        EXPECT_TRUE(premiere.nomServeur().isEmpty());
    }
}

// A connection that never says its request is dropped; it does not stay open for the program's life.
TEST(InstanceUniqueTest, UneConnexionMuetteEstFermee)
{
    QTemporaryDir dossier;
    hote::InstanceUnique premiere(dossier.path());
    EXPECT_EQ(premiere.delaiDemande, std::chrono::seconds(2));
    // Shortened before `obtenir` starts listening, so the test need not wait out the two seconds
    // checked just above.
    premiere.delaiDemande = std::chrono::milliseconds(50);
    ASSERT_EQ(premiere.obtenir(), hote::InstanceUnique::Issue::premiere);
    int demandes = 0;
    premiere.surDemande = [&demandes] { ++demandes; };
    // One client says nothing and the other stops in the middle of the request: having sent some
    // bytes must not spare it the deadline.
    for (const QByteArray &envoi : {QByteArray(), QByteArray("mon")}) {
        SCOPED_TRACE(envoi.toStdString());
        QLocalSocket socket;
        socket.connectToServer(premiere.nomServeur());
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(envoi);
        socket.flush();
        // The client never hangs up by itself, so reaching the unconnected state means the other
        // side closed the connection.
        EXPECT_TRUE(QTest::qWaitFor([&socket] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000));
    }
    EXPECT_EQ(demandes, 0);
    // The known request, said in time, still acts.
    hote::InstanceUnique seconde(dossier.path());
    // Dropping the silent clients must leave the server listening for the ones that follow.
    EXPECT_EQ(seconde.obtenir(), hote::InstanceUnique::Issue::signalee);
    EXPECT_TRUE(QTest::qWaitFor([&demandes] { return demandes == 1; }, 5000));
}

TEST(InstanceUniqueTest, LePremierPartiLaPlaceSeLibere)
{
    QTemporaryDir dossier;
    {
        hote::InstanceUnique premiere(dossier.path());
        ASSERT_EQ(premiere.obtenir(), hote::InstanceUnique::Issue::premiere);
    }
    // Same settings folder as before: nothing the first instance left there may block the next
    // one.
    hote::InstanceUnique suivante(dossier.path());
    EXPECT_EQ(suivante.obtenir(), hote::InstanceUnique::Issue::premiere);
}

} // namespace
