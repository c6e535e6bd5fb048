// Fault drills on the user's machine, with the real program: a page renderer killed, a damaged or
// unwritable settings file, the program itself killed right after a sign-up.
#include "tests/e2e/banc.h"
#include "tests/support/impression.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace e2e {
namespace {

void pause(int ms) { QThread::msleep(ulong(ms)); }

// Makes a folder and its file unwritable for the program, and undoes it at the end whatever
// happens. Permissions stop nothing for root (the CI container runs as root): the immutable
// attribute does, where the file system and the container allow it.
class LectureSeule {
public:
    LectureSeule(QString dossier, QString fichier) : dossier(std::move(dossier)), fichier(std::move(fichier))
    {
        if (::geteuid() == 0) {
            immuable = true;
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), this->fichier, this->dossier});
        } else {
            QFile::setPermissions(this->fichier, QFileDevice::ReadOwner);
            QFile::setPermissions(this->dossier, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        QFile essai(this->dossier + QStringLiteral("/essai"));
        actif = !essai.open(QIODevice::WriteOnly);
        QFile ecriture(this->fichier);
        actif = actif && !ecriture.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    ~LectureSeule()
    {
        if (immuable) {
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), fichier, dossier});
        } else {
            QFile::setPermissions(dossier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QFile::setPermissions(fichier, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    LectureSeule(const LectureSeule &) = delete;
    LectureSeule &operator=(const LectureSeule &) = delete;
    bool active() const { return actif; }

private:
    QString dossier;
    QString fichier;
    bool immuable = false;
    bool actif = false;
};

class PannesLocales : public E2E {};

// The page's renderer dies while the shop is shown: the offline notice, then the shop again, brought
// back by the host, without a new log-in.
TEST_F(PannesLocales, LeRenduDeLaPageEstTueSurLaBoutique)
{
    Service service;
    Programme programme(dossiers, service.adresse());
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.trouverFenetre());
    const QString code = codeUnique();
    ASSERT_TRUE(remplirInscription(programme, {nomDeBoutique("Pharmacie Traore"), QStringLiteral("0715161718"), code}));
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran boutique"))) << programme.resume().toStdString();
    pause(1000);

    const QList<qint64> rendus = programme.rendus();
    ASSERT_FALSE(rendus.isEmpty()) << "no page renderer found";
    for (qint64 rendu : rendus)
        ::kill(pid_t(rendu), SIGKILL);
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran horsLigne"))) << programme.resume().toStdString();
    pause(600);
    programme.capture(QStringLiteral("horsligne-rendu-tue-clair"));
    EXPECT_EQ(programme.attendreParmi({QStringLiteral("ecran boutique"), QStringLiteral("ecran compte")}),
              QStringLiteral("ecran boutique"))
        << programme.resume().toStdString();
    EXPECT_EQ(service.derniereRequete()->value(QStringLiteral("chemin")).toString(), QStringLiteral("/api/signup"))
        << "no log-in was needed";
    pause(1500);
    programme.capture(QStringLiteral("boutique-apres-rendu-tue-clair"));
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
    verifierSecret(code, {&programme});
}

// The page's renderer dies while the user fills the sign-up form: the offline notice, then the
// form again with what was typed and chosen, which a single Enter sends.
TEST_F(PannesLocales, LeRenduMeurtPendantQueLUtilisateurRemplitLeFormulaire)
{
    Service service;
    Programme programme(dossiers, service.adresse());
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.trouverFenetre());
    const QString code = codeUnique();
    const Inscription formulaire{nomDeBoutique("Quincaillerie Kone"), QStringLiteral("0719202122"), code, true};
    // Everything but the last Enter.
    ASSERT_TRUE(tabulerJusquAuTheme(programme) >= 0 && programme.touches({QStringLiteral("Tab"), QStringLiteral("Tab")})
                && programme.taper(formulaire.nom) && programme.touches({QStringLiteral("Return")})
                && programme.taper(formulaire.tel)
                && programme.touches({QStringLiteral("Return"), QStringLiteral("Down"), QStringLiteral("Return")})
                && programme.taper(formulaire.code));

    for (qint64 rendu : programme.rendus())
        ::kill(pid_t(rendu), SIGKILL);
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran horsLigne"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
    ASSERT_TRUE(renvoyerInscription(programme));
    ASSERT_EQ(programme.attendreParmi({QStringLiteral("ecran boutique"), QStringLiteral("erreur-compte")}),
              QStringLiteral("ecran boutique"))
        << programme.resume().toStdString();
    verifierInscriptionRecue(service, formulaire);
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
    verifierSecret(code, {&programme});
}

// A settings file cut in the middle of a write by another program: the program starts as on a
// first run, works, says nothing about it, and writes a whole file again.
TEST_F(PannesLocales, FichierDeReglagesAbime)
{
    dossiers.ecrireReglages(R"({"theme": "dark", "derniereBoutique": "Boutiq)");
    Service service;
    Programme programme(dossiers, service.adresse());
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
    EXPECT_TRUE(programme.attendre(QStringLiteral("mode inscription"), 5000)) << programme.resume().toStdString();
    ASSERT_TRUE(programme.trouverFenetre());
    const QString code = codeUnique();
    const QString nom = nomDeBoutique("Librairie Sow");
    ASSERT_TRUE(remplirInscription(programme, {nom, QStringLiteral("0719202122"), code}));
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran boutique"))) << programme.resume().toStdString();
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();

    const auto reglages = dossiers.reglages();
    ASSERT_TRUE(reglages.has_value()) << dossiers.octetsReglages().toStdString();
    EXPECT_EQ(reglages->value(QStringLiteral("derniereBoutique")).toString(), nom);
    EXPECT_EQ(lignesInattendues(programme.erreurs()), QStringList());
    verifierSecret(code, {&programme});
}

// The settings folder cannot be written: the program starts from what it reads, takes a theme
// change and a log-in, leaves the file as it was and says nothing about it.
TEST_F(PannesLocales, DossierDeReglagesEnLectureSeule)
{
    Service service;
    const QString code = codeUnique();
    const QString nom = nomDeBoutique("Boulangerie Ba");
    ASSERT_TRUE(service.inscrire(nom, code));
    dossiers.ecrireReglages(QStringLiteral(R"({"theme": "dark", "derniereBoutique": "%1"})").arg(nom).toUtf8());
    const QByteArray avant = dossiers.octetsReglages();
    LectureSeule garde(dossiers.dossierReglages(), dossiers.fichierReglages());
    if (!garde.active())
        GTEST_SKIP() << "this machine cannot make a folder unwritable for root (chattr)";

    Programme programme(dossiers, service.adresse());
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
    EXPECT_TRUE(programme.attendre(QStringLiteral("mode connexion"), 5000)) << programme.resume().toStdString();
    ASSERT_TRUE(programme.trouverFenetre());
    pause(900);
    programme.capture(QStringLiteral("compte-reglages-lecture-seule-sombre"));
    ASSERT_TRUE(basculerTheme(programme));
    ASSERT_TRUE(remplirConnexion(programme, code));
    ASSERT_EQ(programme.attendreParmi({QStringLiteral("ecran boutique"), QStringLiteral("erreur-compte")}),
              QStringLiteral("ecran boutique"))
        << programme.resume().toStdString();
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();

    EXPECT_EQ(dossiers.octetsReglages(), avant);
    EXPECT_EQ(lignesInattendues(programme.erreurs()), QStringList());
    verifierSecret(code, {&programme});
}

// Killed right after a successful sign-up: the name was written before, the file is whole, and
// the next start offers that shop (or opens it, if the engine had kept the session by then).
TEST_F(PannesLocales, TueJusteApresLInscription)
{
    Service service;
    const QString code = codeUnique();
    const QString nom = nomDeBoutique("Couture Ndiaye");
    Programme premier(dossiers, service.adresse());
    ASSERT_TRUE(premier.attendre(QStringLiteral("ecran compte"))) << premier.resume().toStdString();
    ASSERT_TRUE(premier.trouverFenetre());
    ASSERT_TRUE(remplirInscription(premier, {nom, QStringLiteral("0723242526"), code}));
    ASSERT_TRUE(premier.attendre(QStringLiteral("ecran ouvertureBoutique"))) << premier.resume().toStdString();
    premier.tuer();

    const auto reglages = dossiers.reglages();
    ASSERT_TRUE(reglages.has_value()) << dossiers.octetsReglages().toStdString();
    EXPECT_EQ(reglages->value(QStringLiteral("derniereBoutique")).toString(), nom);

    Programme second(dossiers, service.adresse());
    const auto ecran = second.attendreParmi({QStringLiteral("ecran compte"), QStringLiteral("ecran boutique")});
    ASSERT_TRUE(ecran.has_value()) << second.resume().toStdString();
    if (*ecran == QStringLiteral("ecran compte")) {
        EXPECT_TRUE(second.attendre(QStringLiteral("mode connexion"), 5000)) << second.resume().toStdString();
        ASSERT_TRUE(second.trouverFenetre());
        ASSERT_TRUE(remplirConnexion(second, code));
        ASSERT_EQ(second.attendreParmi({QStringLiteral("ecran boutique"), QStringLiteral("erreur-compte")}),
                  QStringLiteral("ecran boutique"))
            << second.resume().toStdString();
    }
    EXPECT_TRUE(second.fermer()) << second.resume().toStdString();
    verifierSecret(code, {&premier, &second});
}

// The desktop session ends with the shop shown (SIGTERM): the program ends as if its window were
// closed, with code 0, and the next start opens the shop without a new log-in.
TEST_F(PannesLocales, UnArretDuSystemeGardeLaSession)
{
    Service service;
    const QString code = codeUnique();
    Programme premier(dossiers, service.adresse());
    ASSERT_TRUE(premier.attendre(QStringLiteral("ecran compte"))) << premier.resume().toStdString();
    ASSERT_TRUE(premier.trouverFenetre());
    ASSERT_TRUE(remplirInscription(premier, {nomDeBoutique("Librairie Sow"), QStringLiteral("0727282930"), code}));
    ASSERT_TRUE(premier.attendre(QStringLiteral("ecran boutique"))) << premier.resume().toStdString();
    premier.demanderArret();
    EXPECT_EQ(premier.attendreFin(30'000), 0) << premier.resume().toStdString();

    Programme second(dossiers, service.adresse());
    EXPECT_EQ(second.attendreParmi({QStringLiteral("ecran compte"), QStringLiteral("ecran boutique")}),
              QStringLiteral("ecran boutique"))
        << second.resume().toStdString();
    EXPECT_TRUE(second.fermer()) << second.resume().toStdString();
    verifierSecret(code, {&premier, &second});
}

// Started again while it runs (a second click on the menu entry): the running window comes to
// the front and no second program fights over the settings file. Where the window was is kept.
TEST_F(PannesLocales, UnSecondLancementRameneLePremier)
{
    Service service;
    Programme premier(dossiers, service.adresse());
    ASSERT_TRUE(premier.attendre(QStringLiteral("ecran compte"))) << premier.resume().toStdString();
    ASSERT_TRUE(premier.trouverFenetre());

    Programme second(dossiers, service.adresse());
    EXPECT_EQ(second.attendreFin(30'000), 0) << second.resume().toStdString();
    EXPECT_TRUE(second.trace().isEmpty()) << second.resume().toStdString();
    EXPECT_TRUE(premier.enMarche());

    // Resized by the user, then closed at once: the size is kept all the same.
    ASSERT_TRUE(outil(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), premier.fenetre(), QStringLiteral("900"),
                                                 QStringLiteral("650")}));
    ASSERT_TRUE(premier.fermer()) << premier.resume().toStdString();
    const auto reglages = dossiers.reglages();
    ASSERT_TRUE(reglages.has_value());
    const QJsonObject fenetre = reglages->value(QStringLiteral("fenetre")).toObject();
    EXPECT_EQ(fenetre.value(QStringLiteral("largeur")).toInt(), 900) << dossiers.octetsReglages().toStdString();
    EXPECT_EQ(fenetre.value(QStringLiteral("hauteur")).toInt(), 650) << dossiers.octetsReglages().toStdString();

    // Closed, it gives its place back: the next start is a real one.
    Programme troisieme(dossiers, service.adresse());
    EXPECT_TRUE(troisieme.attendre(QStringLiteral("ecran compte"))) << troisieme.resume().toStdString();
    EXPECT_TRUE(troisieme.fermer()) << troisieme.resume().toStdString();
}

} // namespace
} // namespace e2e
