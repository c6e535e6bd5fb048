// The program as a desktop citizen, end to end: a download from the shop page, the zoom and the
// window's size kept across runs, and the shop again without a new log-in.
#include "service-demo/pages.h"
#include "tests/e2e/banc.h"
#include "tests/support/impression.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QThread>

namespace e2e {
namespace {

void pause(int ms) { QThread::msleep(ulong(ms)); }

// In the service's light shell the header band is 56 px high at 100 %: at 125 % this row is in it.
constexpr int rangeeSousLEntete = 62;

bool sombre(QRgb c) { return qGray(c) < 80; }

class Bureau : public E2E {};

TEST_F(Bureau, TelechargementZoomEtFenetreGardes)
{
    Service service;
    ASSERT_TRUE(service.enMarche());
    const QString code = codeUnique();
    const QString nom = nomDeBoutique("Quincaillerie Sow");

    Programme premier(dossiers, service.adresse());
    ASSERT_TRUE(premier.attendre(QStringLiteral("ecran compte"))) << premier.resume().toStdString();
    ASSERT_TRUE(premier.trouverFenetre());
    pause(900);
    ASSERT_TRUE(remplirInscription(premier, {nom, QStringLiteral("0711223344"), code}));
    ASSERT_TRUE(premier.attendre(QStringLiteral("ecran boutique"))) << premier.resume().toStdString();
    pause(1500);
    QImage image = premier.capture(QStringLiteral("boutique-100-clair"));
    ASSERT_FALSE(image.isNull());
    EXPECT_FALSE(sombre(image.pixel(image.width() / 2, rangeeSousLEntete))) << "zoomed before any key";

    // The sales export, clicked with the mouse, lands in the user's Downloads folder, byte-exact.
    ASSERT_TRUE(outil(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), premier.fenetre(),
                                                 QStringLiteral("300"), QStringLiteral("262"), QStringLiteral("click"),
                                                 QStringLiteral("1")}));
    const QString fichier = dossiers.maison() + QStringLiteral("/Downloads/ventes-korvalune.csv");
    for (int i = 0; i < 100 && !QFile::exists(fichier); ++i)
        pause(200);
    pause(500); // the engine renames its partial file once the last byte is in
    QFile csv(fichier);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << QDir(dossiers.maison()).entryList().join(u' ').toStdString();
    EXPECT_EQ(csv.readAll(), QByteArray::fromStdString(demo::exportVentes()));
    premier.capture(QStringLiteral("telechargement-termine-clair"));

    // Two steps of zoom from the keyboard, then a smaller window.
    ASSERT_TRUE(premier.touches({QStringLiteral("ctrl+equal"), QStringLiteral("ctrl+equal")}));
    ASSERT_TRUE(outil(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), premier.fenetre(), QStringLiteral("960"),
                                                 QStringLiteral("680")}));
    pause(1500);
    ASSERT_TRUE(premier.fermer()) << premier.resume().toStdString();
    const auto reglages = dossiers.reglages();
    ASSERT_TRUE(reglages.has_value()) << dossiers.octetsReglages().toStdString();
    EXPECT_EQ(reglages->value(QStringLiteral("zoom")).toInt(), 125) << dossiers.octetsReglages().toStdString();

    // The next run: the shop at once, at the kept zoom, in a window of the kept size.
    Programme second(dossiers, service.adresse());
    ASSERT_EQ(second.attendreParmi({QStringLiteral("ecran boutique"), QStringLiteral("ecran compte")}),
              QStringLiteral("ecran boutique"))
        << second.resume().toStdString();
    ASSERT_TRUE(second.trouverFenetre());
    pause(1500);
    image = second.capture(QStringLiteral("boutique-125-clair"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(960, 680));
    EXPECT_TRUE(sombre(image.pixel(image.width() / 2, rangeeSousLEntete)))
        << "not zoomed: " << nomCouleur(image.pixel(image.width() / 2, rangeeSousLEntete)).toStdString();
    EXPECT_TRUE(second.fermer()) << second.resume().toStdString();
    verifierSecret(code, {&premier, &second});
}

} // namespace
} // namespace e2e
