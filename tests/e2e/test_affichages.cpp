// The program on desktops unlike the bench's own: a large screen at 200 %, two screens at 150 %
// with the second left of the first, each with a window manager; and an X session with none, where
// nobody but the program gives it the keyboard. Whatever the covered page does meanwhile, the
// program shows one window and keeps the keys.
#include "apparence/palette.h"
#include "tests/e2e/banc.h"
#include "tests/support/processus.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>

namespace e2e {
namespace {

using korva::paletteClaire;
using korva::paletteSombre;

void pause(int ms) { QThread::msleep(ulong(ms)); }

// The program's viewable windows, but its main one, that lie on a monitor; and a word if the main
// one is not there.
QStringList fenetresEnTrop(Programme &programme)
{
    QList<qint64> pids = soutien::descendants(programme.pid()).keys();
    pids << programme.pid();
    const QList<QRect> ecrans = moniteurs();
    QStringList enTrop;
    if (ecrans.isEmpty())
        enTrop << QStringLiteral("no monitor reported");
    bool principale = false;
    for (const FenetreX &f : fenetresVisibles(pids)) {
        if (!principale && f.titre == QLatin1String("KorvaLune") && f.ou.width() > 1) {
            principale = true;
            continue;
        }
        for (const QRect &ecran : ecrans) {
            if (ecran.intersects(f.ou)) {
                enTrop << QStringLiteral("\"%1\" %2x%3%4%5%6%7")
                              .arg(f.titre)
                              .arg(f.ou.width())
                              .arg(f.ou.height())
                              .arg(f.ou.x() < 0 ? QString() : QStringLiteral("+"))
                              .arg(f.ou.x())
                              .arg(f.ou.y() < 0 ? QString() : QStringLiteral("+"))
                              .arg(f.ou.y());
                break;
            }
        }
    }
    if (!principale)
        enTrop << QStringLiteral("the main window is not on screen");
    return enTrop;
}

// Where the selected half of the account card's "Créer un compte | Se connecter" switch is, on a
// screenshot of the light theme: the first pixel of the primary colour down the column through
// the middle of its left half (the card is centred; each half is 110 px from the middle).
std::optional<int> hauteurDesOnglets(const QImage &image, double echelle)
{
    if (image.isNull())
        return std::nullopt;
    const int x = image.width() / 2 - int(110 * echelle);
    int haut = -1;
    for (int y = 0; y < image.height(); ++y) {
        const bool dedans = proche(image.pixel(x, y), paletteClaire.primaire, 8);
        if (dedans && haut < 0)
            haut = y;
        if (!dedans && haut >= 0)
            return (haut + y - 1) / 2;
    }
    return std::nullopt;
}

bool cliquer(Programme &programme, QPoint ou)
{
    return outil(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), programme.fenetre(),
                                            QString::number(ou.x()), QString::number(ou.y()), QStringLiteral("click"),
                                            QStringLiteral("1")})
        .has_value();
}

struct Bureau {
    const char *nom;
    QSize taille;
    QList<QRect> moniteurs; // the primary first
    GestionnaireFenetres gestionnaire;
    const char *echelle; // QT_SCALE_FACTOR, as a desktop hands it to its programs
    bool maximisee;      // the window as the last run left it
};

class Affichages : public E2E {};

// From the opening to the shop, no window of the program but its own lies on a screen, and the
// account screen's buttons take the clicks: the theme switch and the log-in half of the card.
TEST_F(Affichages, UneSeuleFenetreALEcranEtLesClicsArriventATouteEchelle)
{
    const std::vector<Bureau> bureaux = {
        {"one 3840x2160 screen at 200 %, xfwm4, maximised", QSize(3840, 2160), {QRect(0, 0, 3840, 2160)},
         GestionnaireFenetres::xfwm4, "2", true},
        {"two 1920x1080 screens at 150 %, the second left of the first, openbox", QSize(3840, 1080),
         {QRect(1920, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}, GestionnaireFenetres::openbox, "1.5", false},
    };
    Service service;
    ASSERT_TRUE(service.enMarche());
    for (const Bureau &b : bureaux) {
        SCOPED_TRACE(b.nom);
        const double echelle = QByteArray(b.echelle).toDouble();
        BureauX bureau(b.taille, b.moniteurs, b.gestionnaire);
        ASSERT_TRUE(bureau.raison.isEmpty()) << bureau.raison.toStdString();
        ASSERT_EQ(moniteurs(), b.moniteurs);
        Dossiers utilisateur; // a first run on this desktop
        if (b.maximisee)
            utilisateur.ecrireReglages(R"({"fenetre": {"x": 40, "y": 40, "largeur": 1100, "hauteur": 760, "maximisee": true}})");
        const QString nom = nomDeBoutique("Boutique Ecran");
        const QString code = codeUnique();
        ASSERT_TRUE(service.inscrire(nom, code));

        Programme programme(utilisateur, service.adresse(), {}, {{QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(b.echelle)}});
        ASSERT_TRUE(programme.attendre(QStringLiteral("ecran ouverture"))) << programme.resume().toStdString();
        // The whole opening, the engine's start and the page's load behind it included.
        QStringList enTrop;
        QElapsedTimer montre;
        montre.start();
        bool compte = false;
        while (!compte && montre.elapsed() < attenteEcranMs && programme.enMarche()) {
            enTrop << fenetresEnTrop(programme);
            compte = programme.attendre(QStringLiteral("ecran compte"), 150);
        }
        ASSERT_TRUE(compte) << programme.resume().toStdString();
        enTrop.removeAll(QStringLiteral("the main window is not on screen")); // not mapped yet at first
        enTrop.removeDuplicates();
        EXPECT_TRUE(enTrop.isEmpty()) << "during the opening: " << enTrop.join(QStringLiteral(", ")).toStdString();

        pause(1500); // the account screen's entrance, the page behind it still live
        enTrop = fenetresEnTrop(programme);
        EXPECT_TRUE(enTrop.isEmpty()) << "account screen: " << enTrop.join(QStringLiteral(", ")).toStdString();
        ASSERT_TRUE(programme.reperer());
        QImage image = programme.capture(QStringLiteral("compte-echelle-%1").arg(QString::fromLatin1(b.echelle)));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(nomCouleur(couleurDeFond(image)), nomCouleur(paletteClaire.fond));
        const auto onglets = hauteurDesOnglets(image, echelle);
        ASSERT_TRUE(onglets.has_value()) << "no account card on the screenshot";

        // The theme switch, at the right end of the top bar.
        ASSERT_TRUE(cliquer(programme, QPoint(image.width() - int(45 * echelle), int(30 * echelle))));
        QRgb fond = 0;
        for (int essai = 0; essai < 20 && !proche(fond, paletteSombre.fond); ++essai) {
            pause(250);
            fond = couleurDeFond(programme.instantane());
        }
        EXPECT_EQ(nomCouleur(fond), nomCouleur(paletteSombre.fond)) << "the theme switch did not take the click";

        // The log-in half of the card, then the keyboard from there: the shop's name, its code.
        ASSERT_TRUE(cliquer(programme, QPoint(image.width() / 2 + int(110 * echelle), *onglets)));
        pause(400);
        ASSERT_TRUE(programme.touches({QStringLiteral("Tab")}));
        ASSERT_TRUE(programme.taper(nom));
        ASSERT_TRUE(programme.touches({QStringLiteral("Tab")}));
        ASSERT_TRUE(programme.taper(code));
        ASSERT_TRUE(programme.touches({QStringLiteral("Return")}));
        ASSERT_TRUE(programme.attendre(QStringLiteral("ecran boutique"))) << programme.resume().toStdString();
        const auto requete = service.derniereRequete();
        ASSERT_TRUE(requete.has_value());
        EXPECT_EQ(requete->value(QStringLiteral("chemin")).toString(), QStringLiteral("/api/login"));

        pause(1500);
        enTrop = fenetresEnTrop(programme);
        EXPECT_TRUE(enTrop.isEmpty()) << "shop: " << enTrop.join(QStringLiteral(", ")).toStdString();
        programme.capture(QStringLiteral("boutique-echelle-%1").arg(QString::fromLatin1(b.echelle)));
        EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
    }
}

// An X session with no window manager (a kiosk, a till), the pointer resting off the window: the
// program takes the keyboard itself and keeps it. A page dialog raised behind the opening and left
// 45 s answers Escape, the next one Enter; the account screen left 45 s then takes typed keys in
// its fields. Never a click.
TEST_F(Affichages, SansGestionnaireLeClavierResteAuProgramme)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString script = dossier.filePath(QStringLiteral("dialogues.js"));
    QFile fichier(script);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    // Asked once per tab, on the first load: the page's later loads ask nothing.
    fichier.write(R"((function () {
  if (sessionStorage.getItem('deja')) return;
  sessionStorage.setItem('deja', '1');
  setTimeout(function () {
    var premier = confirm('Supprimer la vente n° 42 ?');
    var second = confirm('Vider le panier ?');
    var x = new XMLHttpRequest();
    x.open('POST', '/_test/rapport');
    x.setRequestHeader('Content-Type', 'application/json');
    x.send(JSON.stringify({premier: premier, second: second}));
  }, 200);
})();
)");
    fichier.close();
    Service service({QStringLiteral("--script"), script});
    ASSERT_TRUE(service.enMarche());
    // The server's far corner: outside the window, which opens at the top left at 1100x760.
    ASSERT_TRUE(outil(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1279"), QStringLiteral("799")}));

    Programme programme(dossiers, service.adresse());
    // The account screen may come while the dialog waits, or once it is answered: its 45 s count
    // from when it came.
    QElapsedTimer depuisLeCompte;
    const auto patienter = [&](qint64 ms) {
        QElapsedTimer montre;
        montre.start();
        while (montre.elapsed() < ms) {
            if (depuisLeCompte.isValid())
                pause(250);
            else if (programme.attendre(QStringLiteral("ecran compte"), 250))
                depuisLeCompte.start();
        }
    };
    ASSERT_TRUE(programme.attendre(QStringLiteral("dialogue confirmation"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.reperer());
    patienter(45'000);
    EXPECT_FALSE(programme.trace().contains(QStringLiteral("dialogue ferme")));
    programme.capture(QStringLiteral("sans-gestionnaire-dialogue-45s"));

    ASSERT_TRUE(programme.touches({QStringLiteral("Escape")}));
    ASSERT_TRUE(programme.attendre(QStringLiteral("dialogue ferme"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.attendre(QStringLiteral("dialogue confirmation"))) << programme.resume().toStdString();
    pause(300);
    ASSERT_TRUE(programme.touches({QStringLiteral("Return")}));
    ASSERT_TRUE(programme.attendre(QStringLiteral("dialogue ferme"))) << programme.resume().toStdString();
    std::optional<QJsonObject> rapport;
    QElapsedTimer montre;
    montre.start();
    while (!(rapport = service.rapport()) && montre.elapsed() < attenteOutilMs)
        pause(100);
    ASSERT_TRUE(rapport.has_value()) << "the page never heard its answers";
    EXPECT_EQ(rapport->value(QStringLiteral("corps")).toString(), QStringLiteral(R"({"premier":false,"second":true})"));

    // The account screen left as long, the page behind it at rest: its fields take what is typed.
    if (!depuisLeCompte.isValid()) {
        ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
        depuisLeCompte.start();
    }
    patienter(45'000 - depuisLeCompte.elapsed());
    const Inscription formulaire{nomDeBoutique("Kiosque Diallo"), QStringLiteral("0766554433"), codeUnique()};
    ASSERT_TRUE(remplirInscription(programme, formulaire));
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran boutique"))) << programme.resume().toStdString();
    verifierInscriptionRecue(service, formulaire);
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
    verifierSecret(formulaire.code, {&programme});
}

} // namespace
} // namespace e2e
