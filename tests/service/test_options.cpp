/*
 * Checks how a command line becomes service options: the defaults, both ways of writing a value,
 * and the lines that must be refused. lireOptions gives a variant holding either the options or an
 * error text. Tests of good lines unwrap it through lireBien, while the test of bad lines looks at
 * the variant itself.
 */
#include "service-demo/options.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace demo;

namespace {

// On an error text this records a failure without stopping the test and returns default options,
// so the expectations that follow in the caller may fail as well. The first message, which carries
// the parser's own text, is the one to read.
OptionsLigne lireBien(const QStringList &arguments)
{
    const auto lu = lireOptions(arguments);
    if (const QString *erreur = std::get_if<QString>(&lu)) {
        ADD_FAILURE() << erreur->toStdString();
        return {};
    }
    return std::get<OptionsLigne>(lu);
}

} // namespace

TEST(OptionsService, ParDefautUnPortLibreEnMemoireSansFaute)
{
    const OptionsLigne o = lireBien({});
    EXPECT_EQ(o.service.port, 0);
    EXPECT_TRUE(o.service.dossierDonnees.isEmpty());
    EXPECT_TRUE(o.fichierPort.isEmpty());
    EXPECT_FALSE(o.service.fautes.muet);
    EXPECT_FALSE(o.service.fautes.muetCompte);
    EXPECT_EQ(o.service.fautes.lentMs, 0);
    EXPECT_EQ(o.service.refuserPendantMs, 0);
    EXPECT_FALSE(o.service.modeTest);
    EXPECT_FALSE(o.service.fautes.page.anime);
    EXPECT_EQ(o.service.maintenance.statut, 0);
    EXPECT_TRUE(o.service.fautes.page.script.empty());
    EXPECT_EQ(o.service.iterations, iterationsParDefaut);
}

TEST(OptionsService, ToutesLesOptionsSousLeursDeuxFormes)
{
    QTemporaryDir dossier;
    const QString script = dossier.filePath(QStringLiteral("rapport.js"));
    QFile fichier(script);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    // The two escaped bytes are the UTF-8 form of é. The option must hold the content of the file,
    // not its path, with these bytes unchanged.
    fichier.write("rapporter('\xc3\xa9');\n");
    // Closing flushes the text to disk; lireOptions reads the file by its path and could otherwise
    // find it empty.
    fichier.close();
    for (const QStringList &arguments :
         {QStringList{"--port", "8080", "--fichier-port", "/tmp/p", "--donnees", "/tmp/d", "--lent", "250",
                      "--refuser-pendant", "3000", "--muet", "--muet-compte", "--test", "--anime",
                      "--rendu-differe", "--maintenance", "503:20", "--script", script, "--journal", "/tmp/j", "--statut", "503"},
          QStringList{"--port=8080", "--fichier-port=/tmp/p", "--donnees=/tmp/d", "--lent=250",
                      "--refuser-pendant=3000", "--muet", "--muet-compte", "--test", "--anime",
                      "--rendu-differe", "--maintenance=503:20", "--script=" + script, "--journal=/tmp/j", "--statut=503"}}) {
        // Both forms run the same expectations, so the trace is what tells which one failed.
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const OptionsLigne o = lireBien(arguments);
        EXPECT_EQ(o.service.port, 8080);
        EXPECT_EQ(o.fichierPort, QStringLiteral("/tmp/p"));
        EXPECT_EQ(o.service.dossierDonnees, QStringLiteral("/tmp/d"));
        EXPECT_EQ(o.service.fautes.lentMs, 250);
        EXPECT_EQ(o.service.refuserPendantMs, 3000);
        EXPECT_TRUE(o.service.fautes.muet);
        EXPECT_TRUE(o.service.fautes.muetCompte);
        EXPECT_TRUE(o.service.modeTest);
        EXPECT_TRUE(o.service.fautes.page.anime);
        EXPECT_TRUE(o.service.fautes.page.renduDiffere);
        EXPECT_EQ(o.service.maintenance.statut, 503);
        // The duration is given in seconds and kept in milliseconds: 503:20 gives 20 * 1000 =
        // 20000.
        EXPECT_EQ(o.service.maintenance.dureeMs, 20000);
        EXPECT_EQ(o.service.fautes.page.script, "rapporter('é');\n");
        EXPECT_EQ(o.service.journal, QStringLiteral("/tmp/j"));
        EXPECT_EQ(o.service.fautes.statut, 503);
    }
    EXPECT_TRUE(lireBien({"--aide"}).aide);
    // A repeated option is no error: the last value wins.
    EXPECT_EQ(lireBien({"--port", "1", "--port", "2"}).service.port, 2);
}

TEST(OptionsService, LignesRefuseesAvecUneExplication)
{
    // Several values sit just past a limit: port 65536 after 65535, 86400001 ms and 86401 s after
    // one day, statuses 399 and 600 around the error range. Others lack a value, give one to a
    // plain switch, or name a file that does not exist.
    const QStringList mauvaises[] = {
        {"--port"},
        {"--port", "abc"},
        {"--port", "-1"},
        {"--port", "65536"},
        {"--lent", "1.5"},
        {"--refuser-pendant", "86400001"},
        {"--donnees"},
        {"--fichier-port="},
        {"--muet=oui"},
        {"--maintenance", "404"},
        {"--maintenance", "200:20"},
        {"--maintenance", "600:20"},
        {"--maintenance", "503:0"},
        {"--maintenance", "503:86401"},
        {"--maintenance", "503:2:1"},
        {"--maintenance=x:y"},
        {"--script", "/dossier/absent/rapport.js"},
        {"--script"},
        {"--journal"},
        {"--statut", "399"},
        {"--statut", "600"},
        {"--statut"},
        {"--journal="},
        {"--inconnue"},
        {"gestion"},
    };
    for (const QStringList &arguments : mauvaises) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const auto lu = lireOptions(arguments);
        // This must hold before std::get below, which throws when the variant holds the other
        // type. As an ASSERT it also ends the test at the first line wrongly accepted.
        ASSERT_TRUE(std::holds_alternative<QString>(lu));
        EXPECT_FALSE(std::get<QString>(lu).isEmpty());
    }
}
