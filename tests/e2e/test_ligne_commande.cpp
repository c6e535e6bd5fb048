// The installed program's command line, with no display at all: --help and --version answer on
// standard output and end, where every other word goes on to start the program as before.
#include "tests/e2e/banc.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

namespace e2e {
namespace {

struct Issue {
    int code = -1;
    QByteArray sortie;
    QByteArray erreurs;
};

// The program in a session with neither X11 nor Wayland, in a user's folders of its own.
Issue lancerSansAffichage(const Dossiers &dossiers, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KORVA_TRACE"})
        env.remove(QLatin1String(variable));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dossiers.config());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dossiers.donnees());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dossiers.cache());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dossiers.execution());
    env.insert(QStringLiteral("HOME"), dossiers.maison());
    QProcess processus;
    processus.setProcessEnvironment(env);
    processus.start(QStringLiteral(KORVA_PROGRAMME), arguments);
    Issue issue;
    if (!processus.waitForFinished(attenteOutilMs)) {
        processus.kill();
        processus.waitForFinished();
        return issue;
    }
    issue.code = processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -2;
    issue.sortie = processus.readAllStandardOutput();
    issue.erreurs = processus.readAllStandardError();
    return issue;
}

TEST(LigneCommande, AideEtVersionSansAffichageNiInstance)
{
    struct Cas {
        QStringList arguments;
        QByteArray debut; // what standard output starts with
    };
    const QList<Cas> cas = {
        {{QStringLiteral("--version")}, QByteArray("KorvaLune " KORVA_VERSION_PROJET "\n")},
        {{QStringLiteral("--help")}, QByteArray("Utilisation : korvalune [--adresse=ADRESSE]\n")},
        {{QStringLiteral("--adresse=http://localhost:1"), QStringLiteral("--help")},
         QByteArray("Utilisation : korvalune")},
    };
    for (const Cas &c : cas) {
        Dossiers dossiers;
        const Issue issue = lancerSansAffichage(dossiers, c.arguments);
        const std::string nom = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(issue.code, 0) << nom << issue.erreurs.toStdString();
        EXPECT_TRUE(issue.sortie.startsWith(c.debut)) << nom << issue.sortie.toStdString();
        EXPECT_TRUE(issue.erreurs.isEmpty()) << nom << issue.erreurs.toStdString();
        if (c.arguments.contains(QStringLiteral("--version"))) {
            EXPECT_EQ(issue.sortie, c.debut) << nom;
        }
        // Neither the settings folder (where the single instance keeps its lock) nor the runtime
        // folder was reached.
        EXPECT_FALSE(QDir(dossiers.dossierReglages()).exists()) << nom;
        EXPECT_TRUE(QDir(dossiers.execution()).isEmpty()) << nom;
    }
}

TEST(LigneCommande, LesAutresMotsLancentLeProgrammeCommeAvant)
{
    // Without a display the start ends with the program's own words on standard error.
    for (const QStringList &arguments :
         {QStringList{}, QStringList{QStringLiteral("--inconnue")}, QStringList{QStringLiteral("-h")},
          QStringList{QStringLiteral("--adresse=https://ailleurs.example")}}) {
        Dossiers dossiers;
        const Issue issue = lancerSansAffichage(dossiers, arguments);
        const std::string nom = arguments.join(u' ').toStdString();
        EXPECT_EQ(issue.code, 1) << nom;
        EXPECT_TRUE(issue.sortie.isEmpty()) << nom << issue.sortie.toStdString();
        EXPECT_TRUE(issue.erreurs.startsWith("KorvaLune ne peut pas s’ouvrir : aucun affichage"))
            << nom << issue.erreurs.toStdString();
    }
}

} // namespace
} // namespace e2e
