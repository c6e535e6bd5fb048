/*
 * Drives the demo service's shop accounts directly, without HTTP: sign-up, connection, lockout
 * after repeated failures, sessions, and the file that keeps them. Each test opens a Comptes
 * through the fixture, sends it JSON forms and reads the status, error text and session token of
 * the answer. Time comes from a fixture field, so lock periods pass by adding to a number. With a
 * folder, shops and sessions are saved there and read back by the next instance; with none, they
 * end with the instance.
 */
#include "service-demo/comptes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace demo;

namespace {

// Text that does not parse, or whose root is not an object, gives an empty object rather than a
// failure, so a typo in a literal would look like an empty form.
QJsonObject objet(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The default phone number satisfies sign-up, so tests can vary name and code alone. The same form
// serves for connecting, where the extra fields do no harm.
QJsonObject formulaire(const QString &nom, const QString &code, const QString &tel = QStringLiteral("0700000000"))
{
    QJsonObject o;
    o.insert(QStringLiteral("nom"), nom);
    o.insert(QStringLiteral("code"), code);
    o.insert(QStringLiteral("tel"), tel);
    o.insert(QStringLiteral("pays"), QStringLiteral("Côte d'Ivoire"));
    return o;
}

// A file that cannot be opened reads as empty, so a caller checking that something is missing from
// it must first check that something is there.
QByteArray lire(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Few rounds keep the tests quick; the stored round count travels with each shop.
class ComptesTest : public ::testing::Test {
protected:
    // Each call builds a separate instance that shares nothing with earlier ones except the
    // folder. The clock lambda captures the fixture, so the instance must not outlive the test.
    std::unique_ptr<Comptes> ouvrir(const QString &dossier = {})
    {
        return std::make_unique<Comptes>(
            Comptes::Reglages{dossier, 1000, [this] { return instant; }});
    }

    // In microseconds, the unit of dureeBlocageUs; tests add to it to move the clock of an
    // instance already open.
    qint64 instant = 1'000'000;
};

struct CasInscription {
    const char *nom;
    QJsonObject corps;
    int statut;
    QString erreur;
};

} // namespace

TEST_F(ComptesTest, InscriptionRefuseLesFormulairesIncomplets)
{
    // Name and code are checked before the phone, so a form lacking all three gets the name and
    // code text. The limits are tried on both sides: 100 characters pass and 101 fail, four emoji
    // pass and two fail.
    const CasInscription cas[] = {
        {"vide", objet("{}"), 400, texteNomEtCode},
        {"nom vide", objet(R"({"nom":"","code":"1234","tel":"1"})"), 400, texteNomEtCode},
        {"nom de blancs", objet(R"({"nom":"  \n ","code":"1234","tel":"1"})"), 400, texteNomEtCode},
        {"nom non texte", objet(R"({"nom":12,"code":"1234","tel":"1"})"), 400, texteNomEtCode},
        {"code court", objet(R"({"nom":"A","code":"123","tel":"1"})"), 400, texteNomEtCode},
        {"code absent", objet(R"({"nom":"A","tel":"1"})"), 400, texteNomEtCode},
        {"code de blancs", objet(R"({"nom":"A","code":"    ","tel":"1"})"), 400, texteNomEtCode},
        // Two emoji are four UTF-16 units but two characters.
        {"code de deux emoji", objet(R"({"nom":"A","code":"\ud83d\ude00\ud83d\ude00","tel":"1"})"), 400, texteNomEtCode},
        {"nom et code avant le telephone", objet(R"({"nom":"","code":"1"})"), 400, texteNomEtCode},
        {"sans telephone", objet(R"({"nom":"A","code":"1234"})"), 400, texteTelephone},
        {"telephone de blancs", objet(R"({"nom":"A","code":"1234","tel":"  "})"), 400, texteTelephone},
        {"telephone non texte", objet(R"({"nom":"A","code":"1234","tel":770})"), 400, texteTelephone},
        {"nom trop long", formulaire(QString(101, QLatin1Char('n')), QStringLiteral("1234")), 400,
         QStringLiteral("Nom de boutique trop long (100 caractères au plus).")},
        {"quatre emoji", objet(R"({"nom":"B","code":"\ud83d\ude00\ud83d\ude00\ud83d\ude00\ud83d\ude00","tel":"1"})"), 200, QString()},
        {"cent caracteres", formulaire(QString(100, QLatin1Char('n')), QStringLiteral("1234")), 200, QString()},
    };
    // One instance serves all cases, so the accepted ones need different names; the refused ones
    // can share "A" because a refusal registers nothing.
    auto comptes = ouvrir();
    for (const CasInscription &c : cas) {
        SCOPED_TRACE(c.nom);
        const ReponseCompte r = comptes->inscrire(c.corps);
        EXPECT_EQ(r.statut, c.statut);
        EXPECT_EQ(r.erreur, c.erreur);
        EXPECT_EQ(r.ok, c.statut == 200);
        // A token comes with success alone: each refusal must leave it empty.
        EXPECT_EQ(r.jeton.isEmpty(), c.statut != 200);
    }
}

TEST_F(ComptesTest, InscriptionPuisConnexionSansTenirCompteDeLaCasse)
{
    auto comptes = ouvrir();
    const ReponseCompte inscription = comptes->inscrire(formulaire(QStringLiteral("  Épicerie Awa  "), QStringLiteral("Code-2024")));
    ASSERT_EQ(inscription.statut, 200);
    // Blanks around the name are trimmed, while its case and accent are kept for display.
    EXPECT_EQ(inscription.nom, QStringLiteral("Épicerie Awa"));

    // Typed another way: other case, blanks, a combining accent.
    for (const QString &nom : {QStringLiteral("épicerie awa"), QStringLiteral(" ÉPICERIE AWA "),
                               QStringLiteral("E\u0301picerie Awa")}) {
        SCOPED_TRACE(nom.toStdString());
        // The three spellings lead to the same shop, and the answer carries the name as it was
        // signed up, not as typed. An E followed by U+0301 must compare equal to the single
        // character É.
        const ReponseCompte r = comptes->connecter(formulaire(nom, QStringLiteral("Code-2024")));
        EXPECT_EQ(r.statut, 200);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.nom, QStringLiteral("Épicerie Awa"));
        EXPECT_EQ(comptes->boutiqueDeSession(r.jeton), QStringLiteral("Épicerie Awa"));
    }
}

TEST_F(ComptesTest, NomDejaPrisRefuseEn409)
{
    auto comptes = ouvrir();
    ASSERT_EQ(comptes->inscrire(formulaire(QStringLiteral("Épicerie"), QStringLiteral("1234"))).statut, 200);
    // A name is taken in any spelling that would connect to the same shop; otherwise two shops
    // could answer to one name.
    for (const QString &nom : {QStringLiteral("Épicerie"), QStringLiteral(" éPICERIE "),
                               QStringLiteral("E\u0301picerie")}) {
        SCOPED_TRACE(nom.toStdString());
        const ReponseCompte r = comptes->inscrire(formulaire(nom, QStringLiteral("5678")));
        EXPECT_EQ(r.statut, 409);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.erreur.isEmpty());
        EXPECT_TRUE(r.jeton.isEmpty());
    }
    // The first code still opens the shop: the refused sign-up changed nothing.
    EXPECT_EQ(comptes->connecter(formulaire(QStringLiteral("Épicerie"), QStringLiteral("1234"))).statut, 200);
}

TEST_F(ComptesTest, MauvaisCodeOuBoutiqueInconnueDonne401SansTexte)
{
    auto comptes = ouvrir();
    ASSERT_EQ(comptes->inscrire(formulaire(QStringLiteral("Awa"), QStringLiteral("1234"))).statut, 200);
    // A code that is too long, one that is too short and an unknown shop all get the same bare
    // 401, so the answer does not tell whether the shop exists.
    for (const QJsonObject &corps : {formulaire(QStringLiteral("Awa"), QStringLiteral("12345")),
                                     formulaire(QStringLiteral("Awa"), QStringLiteral("123")),
                                     formulaire(QStringLiteral("Inconnue"), QStringLiteral("1234"))}) {
        const ReponseCompte r = comptes->connecter(corps);
        EXPECT_EQ(r.statut, 401);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.erreur, QString());
        EXPECT_EQ(r.nom, QString());
        EXPECT_TRUE(r.jeton.isEmpty());
    }
    // A missing code is an incomplete form, answered with 400 and a text, not counted here as a
    // wrong code.
    const ReponseCompte vide = comptes->connecter(objet(R"({"nom":"Awa"})"));
    EXPECT_EQ(vide.statut, 400);
    EXPECT_EQ(vide.erreur, texteNomEtCode);
}

TEST_F(ComptesTest, CinqEchecsDAffileeBloquentLaBoutiqueUnMoment)
{
    auto comptes = ouvrir();
    const QString nom = QStringLiteral("Awa");
    ASSERT_EQ(comptes->inscrire(formulaire(nom, QStringLiteral("1234"))).statut, 200);
    // The failure that reaches the limit is still answered 401; the lock shows from the next
    // attempt on.
    for (int i = 0; i < Comptes::echecsAvantBlocage; ++i)
        ASSERT_EQ(comptes->connecter(formulaire(nom, QStringLiteral("0000"))).statut, 401) << i;

    // Even the right code is refused while the lock lasts, whatever case it is typed in.
    ReponseCompte r = comptes->connecter(formulaire(QStringLiteral("AWA"), QStringLiteral("1234")));
    EXPECT_EQ(r.statut, 429);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.jeton.isEmpty());
    // The clock has not moved since the last failure, so the whole lock period is left.
    EXPECT_EQ(r.attenteSecondes, 300);

    // Another shop is not affected.
    ASSERT_EQ(comptes->inscrire(formulaire(QStringLiteral("Binta"), QStringLiteral("1234"))).statut, 200);
    EXPECT_EQ(comptes->connecter(formulaire(QStringLiteral("Binta"), QStringLiteral("1234"))).statut, 200);

    // One microsecond before the end the shop is still locked, and at the exact end it opens. The
    // attempts refused meanwhile must not prolong the lock, or the last connection would fail.
    instant += Comptes::dureeBlocageUs - 1;
    EXPECT_EQ(comptes->connecter(formulaire(nom, QStringLiteral("1234"))).statut, 429);
    instant += 1;
    r = comptes->connecter(formulaire(nom, QStringLiteral("1234")));
    EXPECT_EQ(r.statut, 200);
    EXPECT_TRUE(r.ok);
}

TEST_F(ComptesTest, UneConnexionReussieRemetLeCompteAZero)
{
    auto comptes = ouvrir();
    const QString nom = QStringLiteral("Awa");
    ASSERT_EQ(comptes->inscrire(formulaire(nom, QStringLiteral("1234"))).statut, 200);
    // Each round stops one failure short of the limit. If a success did not clear the count, the
    // first failure of the second round would reach the limit and the next attempt would get 429.
    for (int tour = 0; tour < 3; ++tour) {
        for (int i = 0; i < Comptes::echecsAvantBlocage - 1; ++i)
            ASSERT_EQ(comptes->connecter(formulaire(nom, QStringLiteral("0000"))).statut, 401);
        EXPECT_EQ(comptes->connecter(formulaire(nom, QStringLiteral("1234"))).statut, 200) << tour;
    }
}

TEST_F(ComptesTest, LesNomsInconnusSontFreinesAussi)
{
    auto comptes = ouvrir();
    for (int i = 0; i < Comptes::echecsAvantBlocage; ++i)
        ASSERT_EQ(comptes->connecter(formulaire(QStringLiteral("Personne"), QStringLiteral("0000"))).statut, 401);
    // Failures are counted per name even when no such shop exists, and regardless of case. Were
    // unknown names never locked, a 429 would reveal which shops are real.
    EXPECT_EQ(comptes->connecter(formulaire(QStringLiteral("personne"), QStringLiteral("0001"))).statut, 429);
}

TEST_F(ComptesTest, DeconnexionEtJetonsInconnus)
{
    auto comptes = ouvrir();
    const ReponseCompte r = comptes->inscrire(formulaire(QStringLiteral("Awa"), QStringLiteral("1234")));
    ASSERT_TRUE(comptes->boutiqueDeSession(r.jeton));
    EXPECT_FALSE(comptes->boutiqueDeSession(QByteArray()));
    EXPECT_FALSE(comptes->boutiqueDeSession("faux"));
    // A valid token with one character added must fail, so a match on its beginning is not enough.
    EXPECT_FALSE(comptes->boutiqueDeSession(r.jeton + "x"));
    comptes->deconnecter(r.jeton);
    EXPECT_FALSE(comptes->boutiqueDeSession(r.jeton));
}

TEST_F(ComptesTest, LesSessionsLesPlusAnciennesSontOubliees)
{
    auto comptes = ouvrir();
    const QByteArray premiere = comptes->inscrire(formulaire(QStringLiteral("Awa"), QStringLiteral("1234"))).jeton;
    QByteArray derniere;
    // Sign-up already opened one session, so this many connections make one more than the limit,
    // and the oldest has to go.
    for (int i = 0; i < Comptes::sessionsParBoutique; ++i)
        derniere = comptes->connecter(formulaire(QStringLiteral("Awa"), QStringLiteral("1234"))).jeton;
    EXPECT_FALSE(comptes->boutiqueDeSession(premiere));
    EXPECT_TRUE(comptes->boutiqueDeSession(derniere));
}

TEST_F(ComptesTest, LesBoutiquesEtSessionsSurviventAUnRedemarrage)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    // Neither level of this path exists yet, so saving has to create both.
    const QString sousDossier = dossier.filePath(QStringLiteral("donnees/service"));
    QByteArray jeton;
    {
        // This instance is closed at the end of the block, so the next one can know the shop and
        // the session only from disk.
        auto comptes = ouvrir(sousDossier);
        jeton = comptes->inscrire(formulaire(QStringLiteral("Awa"), QStringLiteral("Zèbre-Secret-4821"))).jeton;
        ASSERT_FALSE(jeton.isEmpty());
    }
    auto comptes = ouvrir(sousDossier);
    EXPECT_EQ(comptes->boutiqueDeSession(jeton), QStringLiteral("Awa"));
    EXPECT_EQ(comptes->connecter(formulaire(QStringLiteral("awa"), QStringLiteral("Zèbre-Secret-4821"))).statut, 200);
    // Unlike the name, the code is compared with its case: a small z is a wrong code.
    EXPECT_EQ(comptes->connecter(formulaire(QStringLiteral("awa"), QStringLiteral("zèbre-secret-4821"))).statut, 401);
    EXPECT_EQ(comptes->inscrire(formulaire(QStringLiteral("AWA"), QStringLiteral("1234"))).statut, 409);

    comptes->deconnecter(jeton);
    // The new instance is built before the assignment destroys the old one, so the disconnection
    // must already be on disk by then; saving in the destructor would come too late.
    comptes = ouvrir(sousDossier);
    EXPECT_FALSE(comptes->boutiqueDeSession(jeton));
}

TEST_F(ComptesTest, LeFichierNeGardeNiCodeNiJetonEnClair)
{
    QTemporaryDir dossier;
    const QString code = QStringLiteral("Zèbre-Secret-4821");
    auto comptes = ouvrir(dossier.path());
    const QByteArray jeton = comptes->inscrire(formulaire(QStringLiteral("Awa"), code)).jeton;
    ASSERT_FALSE(jeton.isEmpty());

    // Read while the instance is still open, so sign-up must have saved before returning.
    const QByteArray contenu = lire(Comptes::cheminFichier(dossier.path()));
    // Guards the checks below: an unreadable file would come back empty and pass them all.
    ASSERT_TRUE(contenu.contains("Awa"));
    // The code is sought as plain text, lower case, base64, hex and with the JSON escape for è.
    // Its ASCII tail catches it however the accent is encoded.
    for (const QByteArray &forme : {code.toUtf8(), code.toLower().toUtf8(), code.toUtf8().toBase64(),
                                    code.toUtf8().toHex(), QByteArray("Secret-4821"),
                                    QByteArray("Z\\u00e8bre"), jeton}) {
        SCOPED_TRACE(forme.toStdString());
        EXPECT_FALSE(contenu.contains(forme));
    }
    EXPECT_EQ(QFile(Comptes::cheminFichier(dossier.path())).permissions()
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

TEST_F(ComptesTest, UnFichierAbimeEstMisDeCoteEtJamaisEcrase)
{
    // In turn: text that is not JSON, a shop without its code data, another version number, a shop
    // with two billion rounds, and a root that is an array. One bad shop is enough to put the
    // whole file aside.
    const QByteArray contenus[] = {
        "{ pas du json",
        R"({"version":1,"boutiques":[{"nom":"Awa"}]})",
        R"({"version":2,"boutiques":[]})",
        R"({"version":1,"boutiques":[{"nom":"Awa","algorithme":"pbkdf2-sha256","iterations":2000000000,"sel":"AAAA","empreinte":"AAAA"}]})",
        "[]",
    };
    for (const QByteArray &abime : contenus) {
        SCOPED_TRACE(abime.toStdString());
        QTemporaryDir dossier;
        const QString chemin = Comptes::cheminFichier(dossier.path());
        {
            QFile f(chemin);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(abime);
        }
        auto comptes = ouvrir(dossier.path());
        // Two of the broken files name Awa, so a 200 here instead of a 409 shows that nothing was
        // taken over from them.
        EXPECT_EQ(comptes->inscrire(formulaire(QStringLiteral("Awa"), QStringLiteral("1234"))).statut, 200);

        const QStringList aCote = QDir(dossier.path()).entryList({QStringLiteral("boutiques.json.abime-*")});
        // Exactly one copy, with the original bytes: saving the new shop must neither overwrite it
        // nor put a second file aside.
        ASSERT_EQ(aCote.size(), 1);
        EXPECT_EQ(lire(QDir(dossier.path()).filePath(aCote.first())), abime);
        // A fresh instance reads the replacement file, which shows that a valid one was written in
        // its place.
        EXPECT_EQ(ouvrir(dossier.path())->connecter(formulaire(QStringLiteral("Awa"), QStringLiteral("1234"))).statut, 200);
    }
}

TEST_F(ComptesTest, UneSessionAbimeeNeFaitPerdreAucuneBoutique)
{
    QTemporaryDir dossier;
    // The temporary instance is gone after this statement, so it cannot write over the file edited
    // below.
    ASSERT_EQ(ouvrir(dossier.path())->inscrire(formulaire(QStringLiteral("Awa"), QStringLiteral("1234"))).statut, 200);
    const QString chemin = Comptes::cheminFichier(dossier.path());
    QJsonObject racine = QJsonDocument::fromJson(lire(chemin)).object();
    // Three unusable sessions: a malformed token, a number where an object belongs, and a token
    // for a shop that does not exist. They are replaced in an otherwise valid file.
    racine.insert(QStringLiteral("sessions"), QJsonDocument::fromJson(R"([{"jeton":"zz"},3,{"jeton":"00","boutique":"Inconnue"}])").array());
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(racine).toJson());
    }
    auto comptes = ouvrir(dossier.path());
    EXPECT_EQ(comptes->connecter(formulaire(QStringLiteral("Awa"), QStringLiteral("1234"))).statut, 200);
    // Bad sessions are dropped on their own; unlike a bad shop, they do not cause the file to be
    // put aside.
    EXPECT_TRUE(QDir(dossier.path()).entryList({QStringLiteral("*.abime-*")}).isEmpty());
}

TEST_F(ComptesTest, SansDossierToutEstOublie)
{
    ASSERT_EQ(ouvrir()->inscrire(formulaire(QStringLiteral("Awa"), QStringLiteral("1234"))).statut, 200);
    // The second instance has never heard of Awa and gives the same 401 as for any unknown shop.
    EXPECT_EQ(ouvrir()->connecter(formulaire(QStringLiteral("Awa"), QStringLiteral("1234"))).statut, 401);
}
