// A screen reader on an X11 desktop: the program on our X server with a session bus and the
// accessibility bus, read from outside through AT-SPI as a reader does. The shop page's own
// content is in the same tree as our screens.
#include "tests/e2e/banc.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

namespace e2e {
namespace {

void arreter(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

class Accessibilite : public E2E {
protected:
    void SetUp() override
    {
        E2E::SetUp();
        for (const char *programme : {"dbus-daemon", "/usr/libexec/at-spi-bus-launcher", "/usr/bin/python3"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(programme)).isEmpty())
                GTEST_FAIL() << programme << " is missing (scripts/installer-dependances.sh installs it)";
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address=1")});
        ASSERT_TRUE(bus.waitForReadyRead(30'000)) << "dbus-daemon did not start";
        adresseBus = QString::fromUtf8(bus.readLine()).trimmed();
        // The accessibility bus: the program's tree and the test's reader meet there.
        lanceur.setProcessEnvironment(environnement());
        lanceur.setStandardErrorFile(QProcess::nullDevice());
        lanceur.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
        ASSERT_TRUE(lanceur.waitForStarted(30'000));
    }
    void TearDown() override
    {
        arreter(lanceur);
        arreter(bus);
    }

    QProcessEnvironment environnement() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), affichage());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), adresseBus);
        env.remove(QStringLiteral("NO_AT_BRIDGE"));
        return env;
    }

    // The reader's look at the tree (tests/e2e/accessibilite.py); true when it found what it sought.
    bool lecteur(const QStringList &arguments, QByteArray *sortie = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(environnement());
        p.start(QStringLiteral("/usr/bin/python3"),
                QStringList{QStringLiteral(KORVA_SOURCE_E2E "/accessibilite.py")} + arguments);
        if (!p.waitForFinished(attenteEcranMs)) {
            p.kill();
            p.waitForFinished(5000);
            return false;
        }
        if (sortie)
            *sortie = p.readAllStandardOutput() + p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QProcess bus;
    QProcess lanceur;
    QString adresseBus;
};

TEST_F(Accessibilite, LeTitreDeLaBoutiqueEstDansLArbre)
{
    Service service;
    ASSERT_TRUE(service.enMarche());
    const QString nom = nomDeBoutique("Mercerie Ba");
    // A reader on the bus turns the toolkit's tree on, as Orca does.
    Programme programme(dossiers, service.adresse(), {},
                        {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), adresseBus},
                         {QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1")},
                         {QStringLiteral("NO_AT_BRIDGE"), QString()}});
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
    // Our own screen first, by its names.
    EXPECT_TRUE(lecteur({QStringLiteral("trouver"), QStringLiteral("push button"), QStringLiteral("Créer ma boutique")}));
    ASSERT_TRUE(programme.trouverFenetre());
    ASSERT_TRUE(remplirInscription(programme, {nom, QStringLiteral("0711223344"), codeUnique()}));
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran boutique"))) << programme.resume().toStdString();
    QByteArray arbre;
    const bool trouve =
        lecteur({QStringLiteral("trouver"), QStringLiteral("heading"), QStringLiteral("Boutique ") + nom});
    if (!trouve)
        lecteur({QStringLiteral("arbre")}, &arbre);
    EXPECT_TRUE(trouve) << "the shop page's heading is not in the tree:\n" << arbre.toStdString();
}

// Ctrl+F over the shop page: the find field is in the same tree as the rest, named, and has the
// keyboard, as a reader announces it.
TEST_F(Accessibilite, LeChampDeRechercheEstNommeEtALeClavier)
{
    Service service;
    ASSERT_TRUE(service.enMarche());
    Programme programme(dossiers, service.adresse(), {},
                        {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), adresseBus},
                         {QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1")},
                         {QStringLiteral("NO_AT_BRIDGE"), QString()}});
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.trouverFenetre());
    ASSERT_TRUE(remplirInscription(programme, {nomDeBoutique("Droguerie Fall"), QStringLiteral("0711223344"), codeUnique()}));
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran boutique"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.trouverFenetre());
    // The screen is traced a moment before the host shows the page and turns its keys on: the
    // key is pressed again until the field comes.
    bool focalise = false;
    for (int essai = 0; essai < 8 && !focalise; ++essai) {
        ASSERT_TRUE(programme.touches({QStringLiteral("ctrl+f")}));
        focalise = lecteur({QStringLiteral("focalise"), QStringLiteral("text"), QStringLiteral("Rechercher dans la page"),
                            QStringLiteral("5")});
    }
    QByteArray arbre;
    if (!focalise)
        lecteur({QStringLiteral("arbre")}, &arbre);
    EXPECT_TRUE(focalise) << "no focused field named \"Rechercher dans la page\":\n" << arbre.toStdString();
    programme.capture(QStringLiteral("recherche-accessible"));
}

} // namespace
} // namespace e2e
