// The program as a desktop citizen, end to end: a download from the shop page, the zoom and the
// window's size kept across runs, and the shop again without a new log-in.
#include "service-demo/pages.h"
#include "tests/e2e/banc.h"
#include "tests/support/impression.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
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


// A page script that saves files in a loop without a click, floods notifications and sends the
// shop to about:blank: the user is asked once, a no saves nothing, the notifications beyond the
// first five are dropped, and the shop comes back in place of the blank page.
const char *const scriptHostile = R"((function () {
  function rapport(o) { var x = new XMLHttpRequest(); x.open('POST', '/_test/rapport'); x.send(JSON.stringify(o)); }
  addEventListener('load', function () {
    if (!document.getElementById('export'))
      return; // the log-in page
    var chargements = Number(sessionStorage.getItem('essai_chargements') || 0) + 1;
    sessionStorage.setItem('essai_chargements', String(chargements));
    rapport({chargements: chargements, essais: Number(sessionStorage.getItem('essai_essais') || 0)});
    if (chargements > 1)
      return;
    Notification.requestPermission().then(function () {
      for (var k = 1; k <= 50; ++k) new Notification('avalanche ' + k);
    });
    var essais = 0;
    var boucle = setInterval(function () {
      var a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob(['piece ' + essais], {type: 'text/plain'}));
      a.download = 'piece-' + (++essais) + '.txt';
      document.body.appendChild(a); a.click(); a.remove();
      if (essais < 60)
        return;
      clearInterval(boucle);
      sessionStorage.setItem('essai_essais', String(essais));
      rapport({chargements: chargements, essais: essais});
      // Then the shop's page is sent to a blank one.
      setTimeout(function () { location.href = 'about:blank'; }, 1500);
    }, 50);
  });
})();
)";

TEST_F(Bureau, UnePageHostileNeRemplitNiLeDisqueNiLeBureau)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString script = dossier.filePath(QStringLiteral("hostile.js"));
    QFile fichier(script);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(scriptHostile);
    fichier.close();
    Service service({QStringLiteral("--script"), script});
    ASSERT_TRUE(service.enMarche());
    const QString code = codeUnique();

    Programme programme(dossiers, service.adresse());
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.trouverFenetre());
    pause(900);
    ASSERT_TRUE(remplirInscription(programme, {nomDeBoutique("Boutique Piege"), QStringLiteral("0711223345"), code}));
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran boutique"))) << programme.resume().toStdString();

    // Asked once, in our own dialog; the user says no with Escape.
    ASSERT_TRUE(programme.attendre(QStringLiteral("question telechargements"), 30'000)) << programme.resume().toStdString();
    const auto question = outil(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                            QStringLiteral("--name"), QStringLiteral("^Autorisation$")});
    ASSERT_TRUE(question.has_value()) << programme.resume().toStdString();
    const QString idQuestion = QString::fromLatin1(question->trimmed().split('\n').constFirst());
    programme.capture(QStringLiteral("question-telechargements"));
    ASSERT_TRUE(outil(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), idQuestion}));
    ASSERT_TRUE(programme.touches({QStringLiteral("Escape")}));
    ASSERT_TRUE(programme.attendre(QStringLiteral("telechargements automatiques refuses"), 30'000))
        << programme.resume().toStdString();

    // The loop ran to its end: nothing is in the Downloads folder, and nobody was asked again.
    QElapsedTimer montre;
    montre.start();
    QJsonObject page;
    while (page.value(QStringLiteral("essais")).toInt() < 60 && montre.elapsed() < attenteOutilMs) {
        if (const auto rapport = service.rapport())
            page = QJsonDocument::fromJson(rapport->value(QStringLiteral("corps")).toString().toUtf8()).object();
        pause(200);
    }
    ASSERT_EQ(page.value(QStringLiteral("essais")).toInt(), 60) << texteJson(page).toStdString();
    pause(1000);
    const QDir telechargements(dossiers.maison() + QStringLiteral("/Downloads"));
    EXPECT_EQ(telechargements.entryList(QDir::Files | QDir::Hidden), QStringList());
    const QStringList trace = programme.trace();
    EXPECT_EQ(trace.count(QStringLiteral("question telechargements")), 1);
    // Fifty notifications at once: five reach the desktop (and one more every two seconds the
    // engine takes to hand them over), the rest are dropped and counted.
    EXPECT_TRUE(trace.contains(QStringLiteral("notification ecartee 35"))) << programme.resume().toStdString();
    EXPECT_FALSE(trace.contains(QStringLiteral("notification ecartee 46"))) << programme.resume().toStdString();

    // The blank page gave way to the shop's: the page loaded again, the shop still on screen.
    while (page.value(QStringLiteral("chargements")).toInt() < 2 && montre.elapsed() < 2 * attenteOutilMs) {
        if (const auto rapport = service.rapport())
            page = QJsonDocument::fromJson(rapport->value(QStringLiteral("corps")).toString().toUtf8()).object();
        pause(200);
    }
    EXPECT_GE(page.value(QStringLiteral("chargements")).toInt(), 2) << texteJson(page).toStdString();
    pause(1000);
    const QImage image = programme.capture(QStringLiteral("boutique-apres-page-vide"));
    ASSERT_FALSE(image.isNull());
    EXPECT_FALSE(programme.trace().mid(trace.size()).contains(QStringLiteral("ecran compte")));
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
    verifierSecret(code, {&programme});
}

} // namespace
} // namespace e2e
