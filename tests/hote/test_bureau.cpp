// The window as a desktop citizen: where the user left it, and one running program per user.

#include "hote/hote.h"
#include "hote/instance.h"
#include "hote/reglages.h"
#include "plateforme/canal.h"
#include "plateforme/horloge_virtuelle.h"

#include <QApplication>
#include <QFile>
#include <QLocalSocket>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class GeometrieTest : public ::testing::Test {
public:
    // A host without a web view: the window's geometry needs none.
    void creer()
    {
        hote.reset();
        hote::OptionsHote o;
        o.fichierReglages = fichier();
        o.dossierDonnees = dossier.filePath(QStringLiteral("donnees"));
        o.dossierCache = dossier.filePath(QStringLiteral("cache"));
        o.fabrique = [](const hote::ParametresVue &, hote::SuiviVue &, QWidget *) -> hote::VueWeb * { return nullptr; };
        hote = std::make_unique<hote::Hote>(canal, std::move(o));
        hote->installerProgramme(new QWidget);
        hote->montrer();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fenetre()));
        tourner();
    }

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
        QFile f(fichier());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(R"({"fenetre": )") + valeur + "}");
    }
    QWidget *fenetre() const { return hote->fenetre(); }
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
    horloge.avancerMs(900);
    tourner();
    EXPECT_FALSE(retenue().has_value()) << "written while the user was still resizing";
    horloge.avancerMs(200);
    tourner();
    ASSERT_TRUE(retenue().has_value());

    creer();
    EXPECT_EQ(fenetre()->size(), QSize(800, 600));
    EXPECT_EQ(fenetre()->geometry().topLeft(), voulue.topLeft());
}

TEST_F(GeometrieTest, MaximiseeEtFermeeAussitot)
{
    creer();
    fenetre()->showMaximized();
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
    const QSize parDefaut = fenetre()->size();
    const QRect disponible = fenetre()->screen()->availableGeometry();

    // Saved far to the right, on a second screen that is no longer plugged in.
    fenetre()->setGeometry(QRect(disponible.right() + 3000, disponible.top() + 100, 700, 500));
    tourner();
    horloge.avancerMs(1000);
    tourner();
    ASSERT_TRUE(retenue().has_value());
    creer();
    EXPECT_TRUE(disponible.intersects(fenetre()->frameGeometry())) << "window out of every screen";

    const char *abimees[] = {
        R"("n'importe quoi")",
        R"({"x": 10, "y": 10, "largeur": 800})",
        R"({"x": 10, "y": 10, "largeur": "800", "hauteur": 600})",
        R"({"x": 10.5, "y": 10, "largeur": 800, "hauteur": 600})",
        R"({"x": 1e300, "y": 10, "largeur": 800, "hauteur": 600})",
        R"([10, 10, 800, 600])",
    };
    for (const char *abimee : abimees) {
        hote.reset();
        ecrireFenetre(abimee);
        creer();
        EXPECT_EQ(fenetre()->size(), parDefaut) << abimee;
    }
    // Sizes no screen can hold are brought within the screen, and never below the minimum.
    for (const char *extreme : {R"({"x": 0, "y": 0, "largeur": 90000, "hauteur": 90000})",
                                R"({"x": 0, "y": 0, "largeur": 0, "hauteur": -5})"}) {
        hote.reset();
        ecrireFenetre(extreme);
        creer();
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
        hote::InstanceUnique seconde(reglages);
        EXPECT_EQ(seconde.obtenir(), hote::InstanceUnique::Issue::signalee);
    }
    EXPECT_TRUE(QTest::qWaitFor([&demandes] { return demandes == 1; }, 5000));

    // Another user's setup (another settings folder) runs beside it.
    QTemporaryDir autre;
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
    QTest::qWait(100);
    EXPECT_EQ(demandes, 1);
}

TEST(InstanceUniqueTest, LePremierPartiLaPlaceSeLibere)
{
    QTemporaryDir dossier;
    {
        hote::InstanceUnique premiere(dossier.path());
        ASSERT_EQ(premiere.obtenir(), hote::InstanceUnique::Issue::premiere);
    }
    hote::InstanceUnique suivante(dossier.path());
    EXPECT_EQ(suivante.obtenir(), hote::InstanceUnique::Issue::premiere);
}

} // namespace
