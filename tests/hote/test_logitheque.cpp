// The way back to a missing component on Linux: the desktop's software centre on the program's
// AppStream entry when an application of the desktop answers that scheme, the reinstalling
// command on the clipboard otherwise. The desktop is a set of XDG folders of the test's own.
#include "hote/logitheque.h"
#include "plateforme/canal.h"
#include "plateforme/horloge_virtuelle.h"
#include "tests/support/suivi.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Receives what the program asks the desktop to open.
class Ouvertures : public QObject {
    Q_OBJECT
public:
    // In the order received. bureauNeuf empties it, so a test sees only what was opened since its
    // latest desktop.
    QList<QUrl> adresses;
public slots:
    // QDesktopServices finds this slot by its name, given as the string "ouvrir" in SetUp.
    // Renaming it here alone still compiles, but the addresses would no longer arrive.
    void ouvrir(const QUrl &adresse) { adresses << adresse; }
};

// Points the four XDG variables at folders under one temporary directory and catches the opened
// addresses, so a test decides alone what the desktop offers. The variables belong to the whole
// process, which is why the old values are kept and put back after each test.
class Logitheque : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before bureauNeuf overwrites them; in the other order TearDown would put back the
        // test's own folders.
        for (const char *v : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            anciennes.emplace_back(v, qgetenv(v));
        bureauNeuf();
        // While this handler is set, opening an appstream address calls ouvrir instead of handing
        // it to the real desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("appstream"), &ouvertures, "ouvrir");
    }
    // A desktop with nothing on it yet, in a folder of its own.
    void bureauNeuf()
    {
        // The counter gives each desktop an unused folder: SetUp takes "1", then the first row of
        // the table takes "2". Files written for one row are therefore out of sight of the next,
        // with nothing to delete.
        racine = dossier.filePath(QString::number(++bureaux));
        // Only the paths are set here. The folders come into being when ecrire puts a file in
        // them, so an empty desktop also covers directories that do not exist.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(racine + QStringLiteral("/config")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(racine + QStringLiteral("/etc-xdg")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(racine + QStringLiteral("/donnees")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(racine + QStringLiteral("/usr-share")));
        ouvertures.adresses.clear();
        // A known text, so that a clipboard left alone can be told from one that received the
        // command.
        QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    }
    void TearDown() override
    {
        // The handler points at a member of this fixture, so it has to be removed before the
        // fixture is destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("appstream"));
        for (const auto &[v, valeur] : anciennes)
            qputenv(v, valeur);
    }
    void ecrire(const QString &chemin, const QByteArray &contenu)
    {
        // chemin is relative to the current desktop, and its first part picks the XDG folder:
        // "donnees/..." is the user's data and "usr-share/..." the system's.
        const QString complet = racine + u'/' + chemin;
        // Opening a file for writing does not create its parent folders, so they are made first.
        QDir().mkpath(QFileInfo(complet).absolutePath());
        QFile f(complet);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
    }

    QTemporaryDir dossier;
    QString racine;
    int bureaux = 0;
    Ouvertures ouvertures;
    std::vector<std::pair<const char *, QByteArray>> anciennes;
};

// The appstream type comes second in the list, after another type, so a lookup that reads only the
// first one would miss it.
const QByteArray logitheque = "[Desktop Entry]\nType=Application\nName=Logithèque\nExec=logitheque %U\n"
                              "MimeType=application/x-deb;x-scheme-handler/appstream;\n";

TEST_F(Logitheque, LaLogithequeSiUneApplicationRepondSinonLaCommande)
{
    // The one flag logitheque sets both expectations: what schemaPrisEnCharge says and which way
    // reparerComposant takes.
    struct Cas {
        const char *nom;
        std::vector<std::pair<QString, QByteArray>> fichiers;
        bool logitheque;
    };
    // The refused rows are near misses: "appstreamx" merely begins with the scheme, and a MimeType
    // under "Desktop Action x" is outside the main section. The chosen application declares no
    // type at all, so the user's choice is enough if its desktop file exists. The damaged file
    // needs its explicit length, since it begins with a zero byte that would otherwise end the
    // text at once.
    const std::vector<Cas> cas = {
        {"un bureau sans rien", {}, false},
        {"une logitheque du systeme", {{"usr-share/applications/logitheque.desktop", logitheque}}, true},
        {"une logitheque de l'utilisateur", {{"donnees/applications/logitheque.desktop", logitheque}}, true},
        {"une application cachee",
         {{"usr-share/applications/logitheque.desktop", logitheque + "Hidden=true\n"}}, false},
        {"une application d'un autre schema",
         {{"usr-share/applications/navigateur.desktop",
           "[Desktop Entry]\nType=Application\nName=N\nMimeType=x-scheme-handler/https;x-scheme-handler/appstreamx;\n"}},
         false},
        {"le type dans une autre section",
         {{"usr-share/applications/autre.desktop",
           "[Desktop Entry]\nType=Application\nName=N\n[Desktop Action x]\nMimeType=x-scheme-handler/appstream;\n"}},
         false},
        {"le choix de l'utilisateur",
         {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/appstream=choisie.desktop\n"},
          {"usr-share/applications/choisie.desktop", "[Desktop Entry]\nType=Application\nName=C\nExec=c\n"}},
         true},
        {"un choix vers une application disparue",
         {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/appstream=partie.desktop\n"}}, false},
        {"un fichier de choix abime",
         {{"config/mimeapps.list", QByteArray("\0\xff[Default Applications\nx-scheme-handler/appstream", 48)}},
         false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        bureauNeuf();
        for (const auto &[chemin, contenu] : c.fichiers)
            ecrire(chemin, contenu);
        EXPECT_EQ(hote::schemaPrisEnCharge(QStringLiteral("appstream")), c.logitheque);
        const hote::Reparation reparation = hote::reparerComposant();
        if (c.logitheque) {
            EXPECT_EQ(reparation, hote::Reparation::logitheque);
            // Exactly one opening, and the next check wants the clipboard untouched: the two ways
            // are exclusive.
            EXPECT_EQ(ouvertures.adresses, QList<QUrl>({QUrl(QStringLiteral("appstream://" KORVA_ID_APPSTREAM))}));
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));
        } else {
            EXPECT_EQ(reparation, hote::Reparation::commande);
            EXPECT_TRUE(ouvertures.adresses.isEmpty());
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sudo apt install --reinstall korvalune"));
        }
    }
}

TEST_F(Logitheque, LeProgrammeLeDemandeParLeCanal)
{
    plateforme::HorlogeVirtuelle horloge;
    plateforme::Canal canal(QStringLiteral("korvalune/fenetre"), horloge);
    hote::brancherReparation(canal);
    // The answer comes through the channel's clock, so the call is not finished until the pending
    // work has been run.
    auto sans = soutien::suivre(canal.appeler(QStringLiteral("reparerComposant")));
    horloge.executerEnAttente();
    ASSERT_TRUE(sans.fini());
    EXPECT_EQ(sans.valeur(), QStringLiteral("commande"));

    // The application appears after brancherReparation and after a first call, yet the second call
    // finds it: the desktop is looked up at each request, not once at connection.
    ecrire(QStringLiteral("usr-share/applications/logitheque.desktop"), logitheque);
    auto avec = soutien::suivre(canal.appeler(QStringLiteral("reparerComposant")));
    horloge.executerEnAttente();
    ASSERT_TRUE(avec.fini());
    EXPECT_EQ(avec.valeur(), QStringLiteral("logitheque"));
    EXPECT_EQ(ouvertures.adresses.size(), 1);

    hote::debrancherReparation(canal);
    auto apres = soutien::suivre(canal.appeler(QStringLiteral("reparerComposant")));
    horloge.executerEnAttente();
    ASSERT_TRUE(apres.fini());
    // Once disconnected, the method ends in an error rather than staying pending, and the count
    // below is still 1, so nothing more was opened.
    EXPECT_TRUE(apres.enErreur());
    EXPECT_EQ(ouvertures.adresses.size(), 1);
}

} // namespace

#include "test_logitheque.moc"
