// What the page may reach, decided and asked without the web engine.

#include "apparence/palette.h"
#include "hote/permissions.h"
#include "hote/reglages.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using hote::DecisionPermission;
using hote::Permission;

namespace {

const QUrl service(QStringLiteral("http://127.0.0.1:8123/gestion"));

// GoogleTest builds a new fixture for each test, so each has its own temporary folder and no
// settings kept by one test reach another.
class PermissionsTest : public ::testing::Test {
public:
    // The path only: a test that does not call ecrireFichier first starts with no settings file at
    // all.
    QString fichier() const { return dossier.filePath(QStringLiteral("reglages.json")); }
    // Replaces the whole content. The QFile closes, and so flushes, when the helper returns, so
    // call this before building the Reglages that reads the file. A failed ASSERT here leaves the
    // helper only; the calling test goes on.
    void ecrireFichier(const QByteArray &texte)
    {
        QFile f(fichier());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texte);
    }

    QTemporaryDir dossier;
};

TEST_F(PermissionsTest, SeulLeServiceObtientQuelqueChose)
{
    // One answer of each kind for the service, so a kept grant and a kept refusal are both read.
    // The other origin has everything granted, so its refusal in the table can only come from its
    // not being the service.
    ecrireFichier(R"({"permissions":{"http://127.0.0.1:8123":{"camera":false,"micro":true},
                                     "http://autre.example":{"camera":true,"micro":true}}})");
    hote::Reglages reglages(fichier());
    const hote::Permissions permissions(reglages);
    struct Cas {
        const char *origine;
        Permission permission;
        DecisionPermission attendue;
    };
    // Notifications are granted with nothing kept for them, while position, screen and mouse are
    // refused without asking. Camera and microphone together are refused although the microphone
    // alone is granted: one refusal is enough for the pair.
    const std::vector<Cas> cas = {
        {"http://127.0.0.1:8123/", Permission::notifications, DecisionPermission::accordee},
        {"http://127.0.0.1:8123/", Permission::micro, DecisionPermission::accordee},
        {"http://127.0.0.1:8123/", Permission::camera, DecisionPermission::refusee},
        {"http://127.0.0.1:8123/", Permission::cameraEtMicro, DecisionPermission::refusee},
        {"http://127.0.0.1:8123/", Permission::position, DecisionPermission::refusee},
        {"http://127.0.0.1:8123/", Permission::ecran, DecisionPermission::refusee},
        {"http://127.0.0.1:8123/", Permission::souris, DecisionPermission::refusee},
        // Another port, scheme or host is another origin, whatever was kept for it.
        {"http://127.0.0.1:8124/", Permission::notifications, DecisionPermission::refusee},
        {"https://127.0.0.1:8123/", Permission::notifications, DecisionPermission::refusee},
        {"http://localhost:8123/", Permission::micro, DecisionPermission::refusee},
        {"http://autre.example/", Permission::camera, DecisionPermission::refusee},
        {"", Permission::notifications, DecisionPermission::refusee},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(std::string(c.origine) + " " + std::to_string(int(c.permission)));
        EXPECT_EQ(permissions.decider(service, QUrl(QString::fromLatin1(c.origine)), c.permission), c.attendue);
    }
}

TEST_F(PermissionsTest, LaReponseDeLUtilisateurEstRetenueParOrigine)
{
    const QUrl origine(QStringLiteral("http://127.0.0.1:8123/"));
    {
        // This inner block ends the first Reglages before a second one opens the same file, so the
        // checks after it depend on what was written there and not on this object.
        hote::Reglages reglages(fichier());
        hote::Permissions permissions(reglages);
        // With no answer kept, the camera gives a question, neither a grant nor a refusal.
        EXPECT_EQ(permissions.decider(service, origine, Permission::camera), DecisionPermission::demander);
        EXPECT_EQ(permissions.decider(service, origine, Permission::cameraEtMicro), DecisionPermission::demander);
        permissions.retenir(origine, Permission::camera, true);
        EXPECT_EQ(permissions.decider(service, origine, Permission::camera), DecisionPermission::accordee);
        EXPECT_EQ(permissions.decider(service, origine, Permission::cameraEtMicro), DecisionPermission::demander)
            << "the microphone was never answered";
        permissions.retenir(origine, Permission::micro, false);
    }
    hote::Reglages relus(fichier());
    const hote::Permissions permissions(relus);
    EXPECT_EQ(permissions.decider(service, origine, Permission::camera), DecisionPermission::accordee);
    EXPECT_EQ(permissions.decider(service, origine, Permission::micro), DecisionPermission::refusee);
    // The pair across this test: nothing kept asks, camera granted with the microphone unanswered
    // still asks, and camera granted with the microphone refused is a refusal.
    EXPECT_EQ(permissions.decider(service, origine, Permission::cameraEtMicro), DecisionPermission::refusee);
}

// A damaged or foreign value asks again; it never grants nor crashes.
TEST_F(PermissionsTest, UnReglageAbimeFaitRedemander)
{
    const QUrl origine(QStringLiteral("http://127.0.0.1:8123/"));
    // Each text breaks a different level: the whole permissions value, the entry of the origin,
    // then the single answers. Only a real JSON boolean counts as an answer, so "true" in quotes,
    // 1 and null all lead to asking.
    for (const QByteArray &texte :
         {QByteArray(R"({"permissions":"oui"})"), QByteArray(R"({"permissions":{"http://127.0.0.1:8123":[true]}})"),
          QByteArray(R"({"permissions":{"http://127.0.0.1:8123":{"camera":"true","micro":1}}})"),
          QByteArray(R"({"permissions":{"http://127.0.0.1:8123":{"camera":null}}})")}) {
        SCOPED_TRACE(texte.toStdString());
        ecrireFichier(texte);
        hote::Reglages reglages(fichier());
        hote::Permissions permissions(reglages);
        EXPECT_EQ(permissions.decider(service, origine, Permission::camera), DecisionPermission::demander);
        EXPECT_EQ(permissions.decider(service, origine, Permission::micro), DecisionPermission::demander);
        // A new answer must take the place of the damaged value, whatever its shape, or the user
        // would be asked for ever.
        permissions.retenir(origine, Permission::camera, false);
        EXPECT_EQ(permissions.decider(service, origine, Permission::camera), DecisionPermission::refusee);
    }
}

TEST_F(PermissionsTest, LesOriginesRetenuesSontBornees)
{
    hote::Reglages reglages(fichier());
    hote::Permissions permissions(reglages);
    // Each port makes a distinct origin, so this offers five more than the bound allows.
    for (int i = 0; i < hote::originesRetenuesMaximum + 5; ++i)
        permissions.retenir(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(9000 + i)), Permission::camera, true);
    permissions.retenir(QUrl(QStringLiteral("http://") + QString(300, QLatin1Char('a')) + QStringLiteral(".example/")),
                        Permission::camera, true);
    EXPECT_EQ(reglages.valeur(hote::clePermissions).toObject().size(), hote::originesRetenuesMaximum);
    // One already kept is still updated.
    const QUrl premiere(QStringLiteral("http://127.0.0.1:9000/"));
    // The bound stops new origins, not a change to one already there. The same address is passed
    // as service and as page, so the origin check passes and the result depends on the kept answer
    // alone.
    permissions.retenir(premiere, Permission::camera, false);
    EXPECT_EQ(permissions.decider(premiere, premiere, Permission::camera), DecisionPermission::refusee);
}

// Our own dialog: over the window, window-modal, the origin named in plain text, Refuser by default.
// An origin is kept up to its length bound, and not one character past it: the user is asked again.
TEST_F(PermissionsTest, UneOrigineEstRetenueJusquASaLongueurMaximale)
{
    hote::Reglages reglages(fichier());
    hote::Permissions permissions(reglages);
    // "http://" and a host of labels short enough for any resolver.
    const auto origine = [](qsizetype longueur) {
        QString hote;
        while (hote.size() < longueur - 7)
            hote += hote.size() % 10 == 9 ? QLatin1Char('.') : QLatin1Char('a');
        return QUrl(QStringLiteral("http://") + hote);
    };
    for (const qsizetype longueur : {hote::longueurOrigineMaximale, hote::longueurOrigineMaximale + 1}) {
        SCOPED_TRACE(longueur);
        const QUrl adresse = origine(longueur);
        // Makes sure QUrl left the text as built; a changed length would put the test beside the
        // bound instead of on it.
        ASSERT_EQ(adresse.toString().size(), longueur);
        permissions.retenir(adresse, Permission::camera, true);
        EXPECT_EQ(permissions.decider(adresse, adresse, Permission::camera),
                  longueur <= hote::longueurOrigineMaximale ? DecisionPermission::accordee : DecisionPermission::demander);
    }
}

TEST(DialoguePermissionTest, LesBoutonsDonnentLaReponse)
{
    // The path and the query are dropped from the question and the port stays, since the answer
    // holds for the origin.
    const QString question = hote::questionPermission(QUrl(QStringLiteral("http://127.0.0.1:8123/gestion?x=1")),
                                                      Permission::cameraEtMicro);
    EXPECT_EQ(question, QStringLiteral("http://127.0.0.1:8123 veut utiliser votre caméra et votre micro. L’autoriser ?"));
    struct Cas {
        const char *bouton; // nullptr: closed without an answer
        bool attendue;
    };
    // Closing the dialog must report false, not leave the caller without an answer.
    for (const Cas &c : {Cas{"autoriser", true}, Cas{"refuser", false}, Cas{nullptr, false}}) {
        SCOPED_TRACE(c.bouton ? c.bouton : "closed");
        QWidget fenetre;
        fenetre.resize(800, 600);
        fenetre.show();
        // Empty means not answered yet, which a plain bool could not tell from a refusal.
        std::optional<bool> reponse;
        // The call returns while the dialog is still open and the answer comes later through the
        // callback. The markup is there because a QLabel left to guess the format would render it,
        // letting a text shape how the question looks.
        hote::dialoguePermission(QStringLiteral("<b>http://x</b> veut"), &fenetre, [&](bool r) { reponse = r; });
        auto *dialogue = fenetre.findChild<QDialog *>();
        ASSERT_NE(dialogue, nullptr);
        EXPECT_TRUE(dialogue->isVisible());
        EXPECT_EQ(dialogue->windowModality(), Qt::WindowModal);
        auto *texte = dialogue->findChild<QLabel *>();
        ASSERT_NE(texte, nullptr);
        EXPECT_EQ(texte->textFormat(), Qt::PlainText);
        EXPECT_TRUE(dialogue->findChild<QPushButton *>(QStringLiteral("refuser"))->isDefault());
        EXPECT_FALSE(reponse.has_value());
        if (c.bouton)
            QTest::mouseClick(dialogue->findChild<QPushButton *>(QString::fromLatin1(c.bouton)), Qt::LeftButton);
        else
            dialogue->close();
        EXPECT_EQ(reponse, std::optional<bool>(c.attendue));
        // A deleteLater waits for an event loop, which does not run here, so the deferred
        // deletions are delivered by hand before looking for the dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(fenetre.findChild<QDialog *>(), nullptr) << "the dialog goes once answered";
    }
}

// The question about downloads nobody clicked for names the origin, in the program's colours.
TEST(DialoguePermissionTest, LaQuestionDesTelechargementsEstDansLesCouleursDuProgramme)
{
    const QString question = hote::questionTelechargements(QUrl(QStringLiteral("http://127.0.0.1:8123/gestion?x=1")));
    EXPECT_EQ(question, QStringLiteral("http://127.0.0.1:8123 veut enregistrer des fichiers sans que vous l’ayez demandé. "
                                       "Autoriser les téléchargements automatiques ?"));
    const QString artefacts = qEnvironmentVariable("KORVA_ARTEFACTS", QDir::tempPath() + QStringLiteral("/korva-artefacts"))
        + QStringLiteral("/dialogues");
    // QImage does not create folders, so without this the save checked below would fail.
    QDir().mkpath(artefacts);
    for (const korva::Palette *palette : {&korva::paletteClaire, &korva::paletteSombre}) {
        SCOPED_TRACE(palette->clair ? "light" : "dark");
        QWidget fenetre;
        fenetre.resize(800, 600);
        fenetre.show();
        std::optional<bool> reponse;
        // The palette is optional: the test above leaves it out.
        hote::dialoguePermission(question, &fenetre, [&](bool r) { reponse = r; }, palette);
        auto *dialogue = fenetre.findChild<QDialog *>();
        ASSERT_NE(dialogue, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialogue));
        const QImage image = dialogue->grab().toImage();
        // A point near the corner, away from the text and the buttons, shows the bare background
        // of the dialog.
        EXPECT_EQ(image.pixel(3, 3), palette->carte);
        EXPECT_TRUE(image.save(artefacts + (palette->clair ? QStringLiteral("/question-telechargements-clair.png")
                                                           : QStringLiteral("/question-telechargements-sombre.png"))));
        EXPECT_EQ(dialogue->findChild<QLabel *>()->text(), question);
        // Enter refuses; only the button grants.
        QTest::keyClick(dialogue, Qt::Key_Return);
        // QDialog turns Return into a click on its default button, so the refusal is already there
        // when the key call returns.
        EXPECT_EQ(reponse, std::optional<bool>(false));
    }
}

} // namespace
