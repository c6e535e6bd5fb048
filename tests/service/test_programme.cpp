// The real program, started as the run script and the end-to-end tests start it.
#include "tests/service/client_http.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace soutien_service;

namespace {

// The accent makes the UTF-8 form differ from plain ASCII, so the searches for a leaked code below
// convert it with toUtf8 first.
const QString code = QStringLiteral("Zèbre-Secret-4821");

// Runs one process at a time, but a test may start it several times: the folder and the collected
// output last for the whole test, which lets a second start find the data of the first.
class ProgrammeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A failed ASSERT leaves the test before arreter(), with the program still running.
        // Waiting after the kill makes sure it has ended before the folder is removed.
        if (programme.state() != QProcess::NotRunning) {
            programme.kill();
            programme.waitForFinished();
        }
    }

    // Gives the port read from the port file, 0 when the program did not write it.
    int lancer(const QStringList &arguments)
    {
        // Without this, a second start would read the port left by the first one and return it at
        // once.
        QFile::remove(fichierPort());
        programme.start(QStringLiteral(KORVA_SERVICE_DEMO),
                        QStringList{"--port", "0", "--fichier-port", fichierPort()} + arguments);
        if (!programme.waitForStarted())
            return 0;
        int port = 0;
        // A file that is missing or still empty leaves the port at 0 and the wait goes on. It also
        // stops when the program has ended, so an early exit does not use up the whole waiting
        // time.
        attendre([&] {
            QFile f(fichierPort());
            if (f.open(QIODevice::ReadOnly))
                port = f.readAll().trimmed().toInt();
            return port > 0 || programme.state() == QProcess::NotRunning;
        });
        return port;
    }

    int arreter()
    {
        programme.terminate();
        EXPECT_TRUE(programme.waitForFinished(30000));
        // Read after the end, so that the last lines written are included; output from successive
        // starts adds up.
        sorties += programme.readAllStandardOutput() + programme.readAllStandardError();
        // A program killed by a signal has no useful exit code; -1 keeps it apart from a normal
        // exit with 0.
        return programme.exitStatus() == QProcess::NormalExit ? programme.exitCode() : -1;
    }

    QString fichierPort() const { return dossier.filePath(QStringLiteral("port")); }
    QString donnees() const { return dossier.filePath(QStringLiteral("donnees")); }

    // Declared before the process, so it is destroyed after it.
    QTemporaryDir dossier;
    QProcess programme;
    QByteArray sorties;
};

std::string formulaire(const char *chemin)
{
    QJsonObject o;
    o.insert(QStringLiteral("nom"), QStringLiteral("Awa"));
    o.insert(QStringLiteral("code"), code);
    // Only the sign-up form carries the telephone.
    if (std::string(chemin) == "/api/signup")
        o.insert(QStringLiteral("tel"), QStringLiteral("0700000000"));
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

TEST_F(ProgrammeTest, GardeLesBoutiquesDUnLancementALAutre)
{
    int port = lancer({"--donnees", donnees()});
    ASSERT_GT(port, 0);
    const httplib::Result inscription = client(port).Post("/api/signup", formulaire("/api/signup"), "application/json");
    ASSERT_TRUE(inscription);
    EXPECT_EQ(inscription->status, 200);
    // The program must end normally when asked to, and must have ended before the same folder is
    // opened again.
    EXPECT_EQ(arreter(), 0);

    port = lancer({"--donnees", donnees()});
    ASSERT_GT(port, 0);
    const httplib::Result connexion = client(port).Post("/api/login", formulaire("/api/login"), "application/json");
    ASSERT_TRUE(connexion);
    EXPECT_EQ(connexion->status, 200);
    EXPECT_EQ(client(port).Post("/api/login", R"({"nom":"Awa","code":"faux!"})", "application/json")->status, 401);
    EXPECT_EQ(arreter(), 0);

    // One line per start, with the address; never the code, in any output or file.
    const QList<QByteArray> lignes = sorties.trimmed().split('\n');
    // trimmed() drops the final line break, which would otherwise give a third, empty piece.
    // Standard error is collected too, so a stray warning also breaks this count.
    ASSERT_EQ(lignes.size(), 2);
    for (const QByteArray &ligne : lignes)
        EXPECT_TRUE(ligne.contains("http://127.0.0.1:")) << ligne.toStdString();
    EXPECT_FALSE(sorties.contains(code.toUtf8()));
    QFile fichier(donnees() + QStringLiteral("/boutiques.json"));
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    EXPECT_FALSE(fichier.readAll().contains(code.toUtf8()));
}

TEST_F(ProgrammeTest, LePortEstConnuPendantLeRefus)
{
    // Ten minutes of refusal cannot run out during the test, so the refused connection below does
    // not depend on timing.
    const int port = lancer({"--refuser-pendant", "600000"});
    ASSERT_GT(port, 0);
    const httplib::Result r = client(port).Get("/gestion");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), httplib::Error::Connection);
    // arreter() waits at most 30 seconds, so the stop must cut the refusal short.
    EXPECT_EQ(arreter(), 0);
}

TEST_F(ProgrammeTest, LigneDeCommandeFausse)
{
    // Started without lancer(), since no port file is expected here: the program must exit with 2,
    // explain itself on standard error and print nothing on standard output.
    programme.start(QStringLiteral(KORVA_SERVICE_DEMO), {"--port", "soixante"});
    ASSERT_TRUE(programme.waitForFinished(30000));
    EXPECT_EQ(programme.exitCode(), 2);
    EXPECT_FALSE(programme.readAllStandardError().isEmpty());
    EXPECT_TRUE(programme.readAllStandardOutput().isEmpty());
}
