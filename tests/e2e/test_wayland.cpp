// The program on a Wayland desktop: a headless compositor of the test's own (weston, pixman
// rendering), with a session bus and its accessibility bus. That compositor has no input
// devices, so the test acts on the program as a screen reader would, through its accessibility
// tree; it looks at the program through the compositor's scene graph and screenshots.

#include "tests/e2e/banc.h"
#include "tests/support/processus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace e2e {
namespace {

constexpr QRgb titreClair = 0xFFF5F7FB;
constexpr QRgb titreSombre = 0xFF081226;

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

// A Wayland desktop of the test's own: weston, a session bus and the accessibility bus.
class BureauWayland {
public:
    BureauWayland()
    {
        for (const char *programme : {"weston", "weston-debug", "weston-screenshooter", "dbus-daemon"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(programme)).isEmpty()) {
                raison = QStringLiteral("%1 is missing (scripts/installer-dependances.sh installs it)")
                             .arg(QString::fromLatin1(programme));
                return;
            }
        }
        QFile::setPermissions(execution.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        bus.setProgram(QStringLiteral("dbus-daemon"));
        bus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        bus.start();
        if (!bus.waitForReadyRead(30'000)) {
            raison = QStringLiteral("dbus-daemon did not start");
            return;
        }
        adresseBus = QString::fromUtf8(bus.readLine()).trimmed();

        QProcessEnvironment env = environnement();
        // The accessibility bus: the program's tree and the test's reader meet there.
        lanceur.setProcessEnvironment(env);
        lanceur.setStandardErrorFile(QProcess::nullDevice());
        lanceur.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});

        compositeur.setProcessEnvironment(env);
        compositeur.setStandardOutputFile(QProcess::nullDevice());
        compositeur.setStandardErrorFile(execution.filePath(QStringLiteral("weston.log")));
        // --debug lets the test read the scene graph and take screenshots.
        compositeur.start(QStringLiteral("weston"),
                          {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                           QStringLiteral("--socket=") + nomSocket, QStringLiteral("--width=1280"),
                           QStringLiteral("--height=800"), QStringLiteral("--idle-time=0"), QStringLiteral("--debug")});
        QElapsedTimer chrono;
        chrono.start();
        while (chrono.elapsed() < 30'000 && compositeur.state() != QProcess::NotRunning) {
            if (QFileInfo::exists(affichage()) && outil(QStringLiteral("weston-debug"), {QStringLiteral("-l")}))
                return;
            QThread::msleep(100);
        }
        raison = QStringLiteral("weston did not start");
    }

    ~BureauWayland()
    {
        arreter(compositeur);
        arreter(lanceur);
        arreter(bus);
    }

    QString affichage() const { return execution.filePath(nomSocket); }

    // What a program of this desktop gets: the compositor and the buses, no X server.
    QProcessEnvironment environnement() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), execution.path());
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), affichage());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), adresseBus);
        return env;
    }

    // The program's environment on this desktop: no platform named, so it picks its own.
    QHash<QString, QString> variables() const
    {
        return {{QStringLiteral("DISPLAY"), QString()},
                {QStringLiteral("QT_QPA_PLATFORM"), QString()},
                {QStringLiteral("WAYLAND_DISPLAY"), affichage()},
                {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), adresseBus},
                {QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1")}};
    }

    std::optional<QByteArray> outil(const QString &programme, const QStringList &arguments,
                                    const QString &dossier = {}) const
    {
        QProcess p;
        p.setProcessEnvironment(environnement());
        if (!dossier.isEmpty())
            p.setWorkingDirectory(dossier);
        p.start(programme, arguments);
        if (!p.waitForFinished(attenteOutilMs)) {
            p.kill();
            p.waitForFinished(5000);
            return std::nullopt;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return p.readAllStandardOutput();
    }

    // The compositor's windows of process `pid`, with where each is. A first window is waited
    // for: the program says which screen it shows before the compositor maps the window.
    QList<QRect> fenetres(qint64 pid) const
    {
        QList<QRect> trouvees;
        for (int essai = 0; essai < 100 && trouvees.isEmpty(); ++essai) {
            if (essai)
                QThread::msleep(100);
            trouvees = lireFenetres(pid);
        }
        return trouvees;
    }

    QList<QRect> lireFenetres(qint64 pid) const
    {
        QList<QRect> trouvees;
        const auto graphe = outil(QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")});
        if (!graphe)
            return trouvees;
        static const QRegularExpression vue(QStringLiteral("role xdg_toplevel, PID (\\d+),"));
        static const QRegularExpression position(QStringLiteral("position: \\((-?\\d+), (-?\\d+)\\) -> \\((-?\\d+), (-?\\d+)\\)"));
        const QStringList lignes = QString::fromUtf8(*graphe).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lignes.size(); ++i) {
            const auto m = vue.match(lignes.at(i));
            if (!m.hasMatch() || m.captured(1).toLongLong() != pid)
                continue;
            QRect ou;
            for (qsizetype j = i + 1; j < lignes.size() && j < i + 4; ++j)
                if (const auto p = position.match(lignes.at(j)); p.hasMatch())
                    ou = QRect(QPoint(p.captured(1).toInt(), p.captured(2).toInt()),
                               QPoint(p.captured(3).toInt() - 1, p.captured(4).toInt() - 1));
            trouvees << ou;
        }
        return trouvees;
    }

    // The whole output, also written as <nom>.png among the artefacts.
    QImage capture(const QString &nom) const
    {
        QTemporaryDir dossier;
        if (!outil(QStringLiteral("weston-screenshooter"), {}, dossier.path()))
            return {};
        const QStringList png = QDir(dossier.path()).entryList({QStringLiteral("*.png")});
        if (png.isEmpty())
            return {};
        QImage image(dossier.filePath(png.first()));
        QDir().mkpath(dossierArtefacts());
        image.save(dossierArtefacts() + QStringLiteral("/wayland-") + nom + QStringLiteral(".png"));
        return image;
    }

    bool accessibilite(const QStringList &arguments) const
    {
        return outil(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(KORVA_SOURCE_E2E "/accessibilite.py")} + arguments)
            .has_value();
    }

    QString raison;

private:
    QTemporaryDir execution;
    const QString nomSocket = QStringLiteral("wayland-essai");
    QString adresseBus;
    QProcess bus;
    QProcess lanceur;
    QProcess compositeur;
};

// The colour of the window's title bar, a little inside its left end.
QRgb couleurTitre(const QImage &capture, const QRect &fenetre)
{
    return capture.pixel(fenetre.left() + 4, fenetre.top() + 4) | 0xFF000000;
}

class Wayland : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bureau.raison.isEmpty())
            GTEST_FAIL() << bureau.raison.toStdString();
        ASSERT_TRUE(service.enMarche());
    }

    Dossiers dossiers;
    BureauWayland bureau;
    Service service;
};

TEST_F(Wayland, UneSeuleFenetreDuDebutALaBoutiqueEtUnTitreAuxCouleursDuTheme)
{
    Programme programme(dossiers, service.adresse(), {}, bureau.variables());
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran ouverture"))) << programme.resume().toStdString();
    // A native Wayland window of the program's own process: there is no X server here.
    EXPECT_EQ(bureau.fenetres(programme.pid()).size(), 1) << "opening";

    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
    QThread::msleep(1500); // the account screen's entrance, and the page behind it still live
    QList<QRect> fenetres = bureau.fenetres(programme.pid());
    ASSERT_EQ(fenetres.size(), 1) << "account screen";
    QImage image = bureau.capture(QStringLiteral("compte"));
    const QRgb avant = couleurTitre(image, fenetres.first());
    ASSERT_TRUE(avant == titreClair || avant == titreSombre) << nomCouleur(avant).toStdString();

    // Toggled through the account screen's own button: the bar follows.
    const bool clair = avant == titreClair;
    ASSERT_TRUE(bureau.accessibilite({QStringLiteral("presser"), clair ? QStringLiteral("Passer en mode sombre")
                                                                       : QStringLiteral("Passer en mode clair")}));
    const QRgb attendue = clair ? titreSombre : titreClair;
    QRgb apres = avant;
    for (int essai = 0; essai < 40 && apres != attendue; ++essai) {
        QThread::msleep(250);
        image = bureau.capture(QStringLiteral("compte-bascule"));
        apres = couleurTitre(image, bureau.fenetres(programme.pid()).value(0));
    }
    EXPECT_EQ(nomCouleur(apres), nomCouleur(attendue));

    // A sign-up, field by field as a screen reader user would fill it, reaches the shop.
    ASSERT_TRUE(bureau.accessibilite({QStringLiteral("saisir"), QStringLiteral("Nom de la boutique"),
                                      nomDeBoutique("Wayland")}));
    ASSERT_TRUE(bureau.accessibilite({QStringLiteral("saisir"), QStringLiteral("Téléphone WhatsApp"),
                                      QStringLiteral("0700000000")}));
    ASSERT_TRUE(bureau.accessibilite({QStringLiteral("saisir"), QStringLiteral("Code d’accès"), codeUnique()}));
    ASSERT_TRUE(bureau.accessibilite({QStringLiteral("presser"), QStringLiteral("Créer ma boutique")}));
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran boutique"))) << programme.resume().toStdString();
    QThread::msleep(1000);
    fenetres = bureau.fenetres(programme.pid());
    EXPECT_EQ(fenetres.size(), 1) << "shop";
    image = bureau.capture(QStringLiteral("boutique"));
    EXPECT_EQ(nomCouleur(couleurTitre(image, fenetres.value(0))), nomCouleur(attendue))
        << "the shop keeps the theme's bar";
    EXPECT_TRUE(lignesInattendues(programme.erreurs()).isEmpty())
        << lignesInattendues(programme.erreurs()).join(QLatin1Char('\n')).toStdString();
}

// Neither Wayland nor X11 to open: a sentence in French and status 1, never the toolkit's abort.
TEST(SansAffichage, LeProgrammeLeDitEtSortEnEchec)
{
    Dossiers dossiers;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *nom : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(nom));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dossiers.execution());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dossiers.config());
    env.insert(QStringLiteral("HOME"), dossiers.maison());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVA_PROGRAMME), {});
    ASSERT_TRUE(p.waitForFinished(60'000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "no abort";
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("aucun affichage n’est disponible")));
}

} // namespace
} // namespace e2e
