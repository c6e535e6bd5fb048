// The host's rules without the web engine: a stand-in component plays the engine's part and the
// virtual clock drives every delay.

#include "apparence/couleurs.h"
#include "hote/appels.h"
#include "hote/barre_titre.h"
#include "hote/dialogue_page.h"
#include "hote/fenetre.h"
#include "hote/garde_dialogues.h"
#include "hote/gestes.h"
#include "hote/hote.h"
#include "hote/langues.h"
#include "hote/notifications.h"
#include "hote/permissions.h"
#include "hote/reglages.h"
#include "hote/schemas.h"
#include "hote/telechargements.h"
#include "hote/titre.h"
#include "hote/zoom.h"
#include "plateforme/canal.h"
#include "plateforme/horloge_virtuelle.h"
#include "tests/hote/capture_liens.h"
#include "tests/hote/notifications_essai.h"
#include "tests/hote/vue_factice.h"
#include "tests/support/suivi.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using plateforme::secondes;

namespace {

const QString adresseDepart = QStringLiteral("http://127.0.0.1:8123/gestion");

class HoteTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dossier.isValid());
        canal.definirGestionnaireProgramme([this](QString methode, QVariant argument) -> QCoro::Task<QVariant> {
            if (methode == QStringLiteral("etat")) {
                evenements << argument.toMap().value(QStringLiteral("evenement")).toString();
                etats << argument.toMap();
            }
            co_return QVariant();
        });
    }

    void TearDown() override
    {
        hote.reset();
        tourner();
    }

    hote::OptionsHote options()
    {
        hote::OptionsHote o;
        o.fichierReglages = dossier.filePath(QStringLiteral("config/reglages.json"));
        o.dossierDonnees = dossier.filePath(QStringLiteral("donnees"));
        o.dossierCache = dossier.filePath(QStringLiteral("cache"));
        o.fabrique = [this](const hote::ParametresVue &p, hote::SuiviVue &s, QWidget *parent) -> hote::VueWeb * {
            vue = new essai::VueFactice(p, s, parent, vueVivante);
            return vue;
        };
        // The disk the tests' downloads go to, as the test says, whatever this machine's is.
        o.espaceDisque = [this](const QString &) { return espace; };
        // Whoever asks the user gets no answer unless the test gives one.
        o.dialoguePermission = [this](const QString &question, QWidget *, std::function<void(bool)> suite) {
            questions << question;
            reponsesAttendues.push_back(std::move(suite));
        };
        return o;
    }

    // A download the page starts right after the user's click in it.
    QString telecharger(quint32 numero, const QString &nom, qint64 taille = -1)
    {
        vue->suivi.gesteUtilisateur();
        return vue->suivi.telechargementDemande(numero, nom, taille).chemin;
    }

    void creer(hote::OptionsHote o)
    {
        // One host per channel: the old one takes its handlers away when it goes.
        hote.reset();
        hote = std::make_unique<hote::Hote>(canal, std::move(o));
        racine = new QWidget;
        champ = new QLineEdit(racine);
        hote->installerProgramme(racine);
    }

    void montrer()
    {
        hote->montrer();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(hote->fenetre()));
        tourner();
    }

    // Lets the channel's turns and Qt's queued calls run, without moving time.
    void tourner()
    {
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
            horloge.executerEnAttente();
        }
    }

    soutien::Suivi<QVariant> appeler(const QString &methode, QVariant argument = {})
    {
        auto suivi = soutien::suivre(canal.appeler(methode, std::move(argument)));
        tourner();
        return suivi;
    }

    void demarrer(const QString &adresse = adresseDepart)
    {
        QVariantMap m;
        m.insert(QStringLiteral("adresse"), adresse);
        m.insert(QStringLiteral("agent"), QStringLiteral("KorvaLuneApp/1.2.2"));
        appeler(QStringLiteral("demarrer"), m);
    }

    // A started host whose page has loaded and whose view is live under the program.
    void demarrerEtCharger()
    {
        creer(options());
        montrer();
        demarrer();
        ASSERT_NE(vue, nullptr);
        vue->suivi.chargementCommence(QUrl(adresseDepart));
        vue->suivi.chargementTermine(hote::IssueChargement::reussi);
        tourner();
        evenements.clear();
    }

    // A component file that is not a library: the worker's load of it fails.
    QString fauxComposant()
    {
        const QString chemin = dossier.filePath(QStringLiteral("faux/korvaweb"));
        QDir().mkpath(dossier.filePath(QStringLiteral("faux")));
        QFile faux(chemin + QStringLiteral(".so"));
        EXPECT_TRUE(faux.open(QIODevice::WriteOnly));
        faux.write("pas une bibliotheque");
        return chemin;
    }

    bool vueAuRepos() const { return vue && vue->widget()->isHidden(); }

    QTemporaryDir dossier;
    plateforme::HorlogeVirtuelle horloge;
    plateforme::Canal canal{QStringLiteral("korvalune/fenetre"), horloge};
    QList<QVariantMap> etats; // the events in full
    QStringList evenements;
    hote::EspaceDisque espace{qint64(100) << 30, qint64(200) << 30};
    QStringList questions; // asked of the user, in order
    std::vector<std::function<void(bool)>> reponsesAttendues;
    essai::VueFactice *vue = nullptr;
    std::shared_ptr<bool> vueVivante = std::make_shared<bool>(false);
    std::unique_ptr<hote::Hote> hote;
    QWidget *racine = nullptr;
    QLineEdit *champ = nullptr;
};

// --- Start-up order and the component

TEST_F(HoteTest, LaVueNaitApresLaPremiereImageDeLaFenetre)
{
    creer(options());
    demarrer();
    EXPECT_EQ(vue, nullptr) << "the engine must not start before the window's first frame";

    montrer();
    ASSERT_NE(vue, nullptr);
    ASSERT_EQ(vue->chargements.size(), 1u);
    EXPECT_EQ(vue->chargements.front(), QUrl(adresseDepart));
    EXPECT_EQ(vue->parametres.agent, QStringLiteral("KorvaLuneApp/1.2.2"));
    EXPECT_EQ(vue->parametres.dossierDonnees, dossier.filePath(QStringLiteral("donnees")));
    EXPECT_EQ(vue->parametres.dossierCache, dossier.filePath(QStringLiteral("cache")));
    // Out of sight, the view lives in the window under the program, at the window's size: live,
    // but neither painted nor reachable by a click or a key.
    EXPECT_EQ(vue->widget()->parentWidget(), hote->fenetre());
    EXPECT_TRUE(vue->widget()->isVisible());
    EXPECT_EQ(vue->widget()->geometry(), hote->fenetre()->rect());
    EXPECT_EQ(hote->fenetre()->childAt(hote->fenetre()->rect().center()), racine);
    EXPECT_FALSE(vue->widget()->isEnabled());
    EXPECT_FALSE(vue->widget()->updatesEnabled());
    EXPECT_EQ(racine->geometry(), hote->fenetre()->rect());
    EXPECT_TRUE(evenements.isEmpty());
}

// The engine's start cannot be split: the window keeps its first picture meanwhile, and takes
// its repaints up again once the view is made and its page asked for, or the engine failed.
// The first frame is the window's first real exposure, and it is counted once: an expose that
// shows nothing (a window not mapped yet, or unmapped) is not it, and a later one is not it again.
TEST(PremiereImage, SeuleLaPremiereExpositionReelleCompte)
{
    hote::FenetreHote fenetre;
    int images = 0;
    fenetre.surPremiereImage = [&] { ++images; };
    const auto tourner = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    fenetre.winId(); // its native window exists, not shown
    QExposeEvent rien{QRegion()};
    QCoreApplication::sendEvent(fenetre.windowHandle(), &rien);
    tourner();
    EXPECT_FALSE(fenetre.premiereImageFaite());
    EXPECT_EQ(images, 0);

    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    tourner();
    EXPECT_TRUE(fenetre.premiereImageFaite());
    EXPECT_EQ(images, 1);
    fenetre.hide();
    tourner();
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    tourner();
    EXPECT_EQ(images, 1);
}

TEST_F(HoteTest, LaFenetreGardeSaPremiereImagePendantLeDemarrageDuMoteur)
{
    for (const bool moteurPret : {true, false}) {
        SCOPED_TRACE(moteurPret ? "engine starts" : "engine fails");
        evenements.clear();
        std::optional<bool> retenueALaCreation;
        hote::OptionsHote o = options();
        auto fabrique = o.fabrique;
        o.fabrique = [&](const hote::ParametresVue &p, hote::SuiviVue &s, QWidget *parent) -> hote::VueWeb * {
            retenueALaCreation = !hote->fenetre()->updatesEnabled();
            return moteurPret ? fabrique(p, s, parent) : nullptr;
        };
        creer(o);
        demarrer();
        montrer();
        EXPECT_EQ(retenueALaCreation, std::optional(true));
        EXPECT_TRUE(hote->fenetre()->updatesEnabled());
        if (moteurPret) {
            ASSERT_NE(vue, nullptr);
            EXPECT_EQ(vue->chargements.size(), 1u);
        } else {
            EXPECT_EQ(evenements, QStringList{QStringLiteral("composantAbsent")});
        }
        hote.reset();
        vue = nullptr;
        tourner();
    }
}

TEST_F(HoteTest, UneFenetreJamaisExposeeNeRetientPasLaPage)
{
    creer(options());
    demarrer();
    horloge.avancer(secondes(3) - 1);
    EXPECT_EQ(vue, nullptr);
    horloge.avancer(1);
    tourner();
    EXPECT_NE(vue, nullptr);
}

// The program's screens are made after the window's first frame; a window never shown does not
// keep them waiting.
TEST_F(HoteTest, CeQueLaPremiereImageNeMontrePasVientApres)
{
    creer(options());
    QStringList faits;
    hote->apresPremiereImage([&] { faits << QStringLiteral("ecrans"); });
    hote->apresPremiereImage([&] { faits << QStringLiteral("polices"); });
    tourner();
    EXPECT_TRUE(faits.isEmpty());
    montrer();
    EXPECT_EQ(faits, (QStringList{QStringLiteral("ecrans"), QStringLiteral("polices")}));
    hote->apresPremiereImage([&] { faits << QStringLiteral("plus tard"); });
    EXPECT_EQ(faits.size(), 3);
    horloge.avancer(secondes(10));
    tourner();
    EXPECT_EQ(faits.size(), 3) << "each runs once";

    creer(options());
    faits.clear();
    hote->apresPremiereImage([&] { faits << QStringLiteral("ecrans"); });
    horloge.avancer(secondes(3) - 1);
    EXPECT_TRUE(faits.isEmpty());
    horloge.avancer(1);
    EXPECT_EQ(faits, QStringList{QStringLiteral("ecrans")});
}

TEST_F(HoteTest, UneAdresseQuiNEstPasDuWebNeChargeRien)
{
    creer(options());
    montrer();
    for (const QString &adresse : {QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:alert(1)"),
                                   QStringLiteral("/gestion"), QString()})
        demarrer(adresse);
    EXPECT_EQ(vue, nullptr);
    appeler(QStringLiteral("demarrer"), 42);
    EXPECT_EQ(vue, nullptr);
}

TEST_F(HoteTest, ComposantAbsentOuInutilisableEstSignale)
{
    const QString pasUneBibliotheque = fauxComposant();

    struct Cas {
        const char *nom;
        QString composant;
        std::function<hote::VueWeb *(const hote::ParametresVue &, hote::SuiviVue &, QWidget *)> fabrique;
    };
    const std::vector<Cas> cas = {
        {"file missing", dossier.filePath(QStringLiteral("absent/korvaweb")), nullptr},
        {"not a library", pasUneBibliotheque, nullptr},
        {"no component named", QString(), nullptr},
        {"component cannot start", QString(), [](auto &, auto &, QWidget *) -> hote::VueWeb * { return nullptr; }},
        {"component throws", QString(),
         [](auto &, auto &, QWidget *) -> hote::VueWeb * { throw std::runtime_error("pas de moteur"); }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        evenements.clear();
        hote::OptionsHote o = options();
        o.composant = c.composant;
        o.fabrique = c.fabrique;
        creer(o);
        montrer();
        demarrer();
        // A library is loaded on a worker thread: its answer comes once that thread is done.
        EXPECT_TRUE(QTest::qWaitFor([this] {
            tourner();
            return !evenements.isEmpty();
        }));
        EXPECT_EQ(evenements, QStringList{QStringLiteral("composantAbsent")});
        // The program keeps running: scripts get nothing, a reload does nothing.
        auto script = appeler(QStringLiteral("executer"), QStringLiteral("1"));
        ASSERT_TRUE(script.fini());
        EXPECT_FALSE(script.valeur().isValid());
        EXPECT_TRUE(appeler(QStringLiteral("recharger")).fini());
        hote.reset();
        tourner();
    }
}

// The component loads on a worker thread: a host that goes meanwhile waits for it, and its answer,
// arriving for a host that is no more, is dropped.
TEST_F(HoteTest, UnHoteQuiPartPendantLeChargementDuComposantNeRecoitRien)
{
    hote::OptionsHote o = options();
    o.composant = fauxComposant();
    o.fabrique = nullptr;
    for (int i = 0; i < 20; ++i) {
        creer(o);
        montrer();
        demarrer();
        // A busy machine may let the worker finish first: what it reported then is the host's due.
        tourner();
        const QStringList avant = evenements;
        hote.reset();
        tourner();
        EXPECT_EQ(evenements, avant);
    }
}

// --- "executer"

TEST_F(HoteTest, ExecuterRepondLaValeurEnTexte)
{
    struct Cas {
        const char *nom;
        QVariant valeur;
        QVariant attendu;
    };
    QVariantMap objet;
    objet.insert(QStringLiteral("phase"), QStringLiteral("compte"));
    objet.insert(QStringLiteral("haut"), QVariantList{5, 8, 14});
    const std::vector<Cas> cas = {
        {"text as it is", QStringLiteral("{\"phase\":\"compte\"}"), QStringLiteral("{\"phase\":\"compte\"}")},
        {"empty text", QString(), QString()},
        {"object as JSON", objet, QStringLiteral("{\"haut\":[5,8,14],\"phase\":\"compte\"}")},
        {"list as JSON", QVariantList{1, QStringLiteral("x"), true}, QStringLiteral("[1,\"x\",true]")},
        {"empty object (a promise)", QVariantMap(), QStringLiteral("{}")},
        {"integer", 7, QStringLiteral("7")},
        {"decimal", 42.5, QStringLiteral("42.5")},
        {"boolean", true, QStringLiteral("true")},
        {"nothing (undefined, null, thrown)", QVariant(), QVariant()},
        {"not a number", std::nan(""), QVariant()},
    };
    demarrerEtCharger();
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        auto reponse = appeler(QStringLiteral("executer"), QStringLiteral("script"));
        ASSERT_EQ(vue->scripts.size(), 1u);
        EXPECT_EQ(vue->scripts.front().texte, QStringLiteral("script"));
        vue->repondreTout(c.valeur);
        tourner();
        ASSERT_TRUE(reponse.fini());
        ASSERT_FALSE(reponse.enErreur());
        EXPECT_EQ(reponse.valeur(), c.attendu);
    }
}

TEST(AppelsEnCoursTest, LaReponseReprendAuTourSuivantEtUneSeuleFois)
{
    plateforme::HorlogeVirtuelle horloge;
    hote::AppelsEnCours appels(horloge);
    int delais = 0;
    auto [numero, reponse] = appels.ouvrir(secondes(30), [&delais] { ++delais; });
    int reprises = 0;
    QVariant recu;
    auto attendre = [](hote::AppelsEnCours::Reponse r, int &n, QVariant &v) -> QCoro::Task<void> {
        v = co_await r;
        ++n;
    };
    auto tache = attendre(reponse, reprises, recu);
    // The engine answers from inside its own callback, maybe inside a page's deletion.
    appels.repondre(numero, QStringLiteral("a"));
    EXPECT_EQ(reprises, 0) << "resumed inside the engine's callback";
    appels.repondre(numero, QStringLiteral("b"));
    appels.toutAnnuler();
    horloge.executerEnAttente();
    EXPECT_EQ(reprises, 1);
    EXPECT_EQ(recu, QVariant(QStringLiteral("a")));
    horloge.avancer(secondes(60));
    EXPECT_EQ(reprises, 1);
    EXPECT_EQ(delais, 0) << "an answered call has no timeout left";
    EXPECT_EQ(appels.nombre(), 0);

    // No answer at all: nothing after 30 s, once.
    auto [autre, sansReponse] = appels.ouvrir(secondes(30), [&delais] { ++delais; });
    auto tache2 = attendre(sansReponse, reprises, recu);
    horloge.avancer(secondes(30) - 1);
    EXPECT_EQ(reprises, 1);
    horloge.avancer(1);
    EXPECT_EQ(reprises, 2);
    EXPECT_FALSE(recu.isValid());
    EXPECT_EQ(delais, 1);
    appels.repondre(autre, QStringLiteral("tard"));
    horloge.avancer(secondes(60));
    EXPECT_EQ(reprises, 2);
}

TEST_F(HoteTest, ChaqueScriptObtientUneSeuleReponse)
{
    struct Cas {
        const char *nom;
        std::function<void(HoteTest &)> evenement;
        int relancesAttendues;
    };
    const std::vector<Cas> cas = {
        {"renderer crashed", [](HoteTest &t) { t.vue->suivi.renduInterrompu(); }, 0},
        {"page navigated", [](HoteTest &t) { t.vue->suivi.chargementCommence(QUrl(adresseDepart)); }, 0},
        {"no answer in 30 s", [](HoteTest &t) { t.horloge.avancer(secondes(30)); }, 1},
        {"view deleted", [](HoteTest &t) { t.hote.reset(); }, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        demarrerEtCharger();
        auto premier = appeler(QStringLiteral("executer"), QStringLiteral("while(true){}"));
        horloge.avancer(secondes(1));
        auto second = appeler(QStringLiteral("executer"), QStringLiteral("1+1"));
        ASSERT_EQ(vue->scripts.size(), 2u);
        const auto scripts = vue->scripts;
        essai::VueFactice *ancienne = vue;
        const auto vivante = vueVivante;

        c.evenement(*this);
        tourner();
        for (const auto *reponse : {&premier, &second}) {
            ASSERT_TRUE(reponse->fini());
            EXPECT_FALSE(reponse->enErreur());
            EXPECT_FALSE(reponse->valeur().isValid());
        }
        if (*vivante) {
            EXPECT_EQ(ancienne->relances, c.relancesAttendues);
            // The engine's own answers come later, or twice: they change nothing.
            for (const auto &s : scripts) {
                ancienne->suivi.resultatScript(s.numero, QStringLiteral("tard"));
                ancienne->suivi.resultatScript(s.numero, QVariant());
            }
            tourner();
            EXPECT_FALSE(premier.valeur().isValid());
        }
        hote.reset();
        tourner();
    }
}

TEST_F(HoteTest, UnScriptSansPageRepondRienAussitot)
{
    creer(options());
    auto avantDemarrer = appeler(QStringLiteral("executer"), QStringLiteral("1"));
    ASSERT_TRUE(avantDemarrer.fini());
    EXPECT_FALSE(avantDemarrer.valeur().isValid());

    demarrerEtCharger();
    vue->suivi.renduInterrompu();
    auto renduMort = appeler(QStringLiteral("executer"), QStringLiteral("1"));
    ASSERT_TRUE(renduMort.fini());
    EXPECT_FALSE(renduMort.valeur().isValid());
    EXPECT_TRUE(vue->scripts.empty()) << "a dead renderer never answers: nothing is sent to it";

    // A new load brings the renderer back.
    vue->suivi.chargementCommence(QUrl(adresseDepart));
    auto apres = appeler(QStringLiteral("executer"), QStringLiteral("1"));
    EXPECT_EQ(vue->scripts.size(), 1u);
    vue->repondreTout(1);
    tourner();
    EXPECT_EQ(apres.valeur(), QVariant(QStringLiteral("1")));

    auto pasUnTexte = appeler(QStringLiteral("executer"), QVariantMap());
    ASSERT_TRUE(pasUnTexte.fini());
    EXPECT_FALSE(pasUnTexte.valeur().isValid());
}

// --- Loads and events

// After "demarrer" and after every "recharger", exactly one "pret" or "horsLigne" within the load
// bound, whatever the engine reports, and nothing more after it.
TEST_F(HoteTest, ChaqueChargementDemandeDonneUneSeuleIssue)
{
    using hote::IssueChargement;
    const QUrl ailleurs(QStringLiteral("https://connexion.exemple.org/sso"));
    struct Cas {
        const char *nom;
        std::function<void(HoteTest &)> moteur;
        QString attendu;
        // The host then brings the page back by itself: a load of its own, with its own outcome.
        bool relanceHote = false;
    };
    auto fin = [](IssueChargement issue) {
        return [issue](HoteTest &t) { t.vue->suivi.chargementTermine(issue); };
    };
    const std::vector<Cas> cas = {
        {"200: loaded", fin(IssueChargement::reussi), QStringLiteral("pret")},
        {"401, 403, 410: a page of the service's own", fin(IssueChargement::pageDuService), QStringLiteral("pret")},
        {"refused connection, 404, 408, 429, 5xx", fin(IssueChargement::indisponible), QStringLiteral("horsLigne")},
        {"stopped navigation", fin(IssueChargement::arrete), QStringLiteral("horsLigne")},
        {"refused redirection to another origin",
         [ailleurs](HoteTest &t) {
             t.vue->suivi.versDehors(ailleurs);
             t.vue->suivi.chargementTermine(IssueChargement::arrete);
         },
         QStringLiteral("horsLigne")},
        {"renderer killed", [](HoteTest &t) { t.vue->suivi.renduInterrompu(); }, QStringLiteral("horsLigne"), true},
        {"renderer killed, then the stopped status of its load",
         [](HoteTest &t) {
             t.vue->suivi.renduInterrompu();
             t.vue->suivi.chargementTermine(IssueChargement::arrete);
         },
         QStringLiteral("horsLigne"), true},
        {"no end reported: a hung script, a silent server",
         [](HoteTest &t) { t.horloge.avancer(secondes(30)); }, QStringLiteral("horsLigne")},
        {"replaced during its load (location.replace), then loaded",
         [](HoteTest &t) {
             t.vue->suivi.chargementCommence(QUrl(adresseDepart));
             t.vue->suivi.chargementTermine(IssueChargement::reussi);
         },
         QStringLiteral("pret")},
        {"stopped, replaced a moment later, then loaded",
         [](HoteTest &t) {
             t.vue->suivi.chargementTermine(IssueChargement::arrete);
             t.horloge.avancerMs(500);
             t.vue->suivi.chargementCommence(QUrl(adresseDepart));
             t.horloge.avancer(secondes(5));
             t.vue->suivi.chargementTermine(IssueChargement::reussi);
         },
         QStringLiteral("pret")},
        {"stopped, replaced a moment later, then failed",
         [](HoteTest &t) {
             t.vue->suivi.chargementTermine(IssueChargement::arrete);
             t.horloge.avancerMs(500);
             t.vue->suivi.chargementCommence(QUrl(adresseDepart));
             t.vue->suivi.chargementTermine(IssueChargement::indisponible);
         },
         QStringLiteral("horsLigne")},
    };
    for (const bool rechargement : {false, true}) {
        for (const Cas &c : cas) {
            SCOPED_TRACE(std::string(rechargement ? "after recharger: " : "after demarrer: ") + c.nom);
            essai::CaptureLiens liens;
            creer(options());
            montrer();
            demarrer();
            ASSERT_NE(vue, nullptr);
            if (rechargement) {
                vue->suivi.chargementCommence(QUrl(adresseDepart));
                vue->suivi.chargementTermine(IssueChargement::indisponible);
                tourner();
                evenements.clear();
                appeler(QStringLiteral("recharger"));
                ASSERT_EQ(vue->rechargements, 1);
            }
            const qint64 debut = horloge.maintenant();
            const int charges = vue->rechargements + vue->relances;
            vue->suivi.chargementCommence(QUrl(adresseDepart));
            c.moteur(*this);
            horloge.avancer(debut + secondes(30) - horloge.maintenant());
            tourner();
            EXPECT_EQ(evenements, QStringList{c.attendu}) << "by the load bound";
            horloge.avancer(secondes(120));
            tourner();
            if (c.relanceHote) {
                // Its load, unanswered by this engine, ends at its own bound.
                EXPECT_EQ(vue->rechargements + vue->relances, charges + 1);
                EXPECT_EQ(evenements, (QStringList{c.attendu, QStringLiteral("horsLigne")}));
            } else {
                EXPECT_EQ(evenements, QStringList{c.attendu}) << "and nothing after it";
            }
            EXPECT_TRUE(liens.ouverts.isEmpty()) << "a load the program asked for opened the browser";
            hote.reset();
            tourner();
            evenements.clear();
        }
    }
}

// The page's own navigations report what they lead to; one that goes nowhere (a link to another
// origin, handed to the browser; a download) leaves the loaded page as it was, and says nothing.
TEST_F(HoteTest, UneNavigationDeLaPageQuiNAboutitPasNeDitRien)
{
    using hote::IssueChargement;
    struct Cas {
        const char *nom;
        IssueChargement issue;
        QStringList attendus;
    };
    const std::vector<Cas> cas = {
        {"loaded", IssueChargement::reussi, {QStringLiteral("pret")}},
        {"failed", IssueChargement::indisponible, {QStringLiteral("horsLigne")}},
        {"went nowhere", IssueChargement::arrete, {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        essai::CaptureLiens liens;
        demarrerEtCharger();
        const QUrl ailleurs(QStringLiteral("https://exemple.org/aide"));
        appeler(QStringLiteral("afficherSite"), true); // a link the user clicked in the shown page
        vue->suivi.gesteUtilisateur();
        vue->suivi.versDehors(ailleurs);
        vue->suivi.chargementCommence(ailleurs);
        vue->suivi.chargementTermine(c.issue);
        horloge.avancer(secondes(60));
        tourner();
        EXPECT_EQ(evenements, c.attendus);
        EXPECT_EQ(liens.ouverts, QList<QUrl>{ailleurs});
        EXPECT_EQ(vue->arrets, 0);
        hote.reset();
        tourner();
    }
}

TEST_F(HoteTest, UnChargementMuetEstArreteEtSignaleHorsLigne)
{
    creer(options());
    montrer();
    demarrer();
    vue->suivi.chargementCommence(QUrl(adresseDepart));
    horloge.avancer(secondes(30) - 1);
    tourner();
    EXPECT_TRUE(evenements.isEmpty());
    horloge.avancer(1);
    tourner();
    EXPECT_EQ(vue->arrets, 1);
    EXPECT_EQ(evenements, QStringList{QStringLiteral("horsLigne")});

    // The page may be stuck in a script, which a reload of the same page never gets out of: the
    // retry loads a fresh page, watched the same way, and a success after it is reported.
    evenements.clear();
    appeler(QStringLiteral("recharger"));
    EXPECT_EQ(vue->relances, 1);
    EXPECT_EQ(vue->rechargements, 0);
    vue->suivi.chargementCommence(QUrl(adresseDepart));
    horloge.avancer(secondes(20));
    vue->suivi.chargementTermine(hote::IssueChargement::reussi);
    horloge.avancer(secondes(60));
    tourner();
    EXPECT_EQ(evenements, QStringList{QStringLiteral("pret")});
    // Once a page has loaded again, a retry reloads it in place.
    appeler(QStringLiteral("recharger"));
    EXPECT_EQ(vue->relances, 1);
    EXPECT_EQ(vue->rechargements, 1);
}

// A renderer killed while a document was on its way may leave the engine without a report of the
// next load's start: the load's end brings the page's scripts back all the same.
TEST_F(HoteTest, ApresUnRenduTueLeChargementSuivantRendLesScripts)
{
    demarrerEtCharger();
    vue->suivi.chargementCommence(QUrl(adresseDepart));
    vue->suivi.renduInterrompu();
    appeler(QStringLiteral("recharger"));
    vue->suivi.chargementTermine(hote::IssueChargement::reussi);
    tourner();
    EXPECT_EQ(evenements, (QStringList{QStringLiteral("horsLigne"), QStringLiteral("pret")}));
    auto reponse = appeler(QStringLiteral("executer"), QStringLiteral("1"));
    ASSERT_EQ(vue->scripts.size(), 1u);
    vue->repondreTout(1);
    tourner();
    EXPECT_EQ(reponse.valeur(), QVariant(QStringLiteral("1")));
}

// A page whose renderer dies on every load (it exhausts its memory) is brought back by the host
// itself, ever more slowly; after five deaths in a row the program is told to wait for its user,
// whose retry is not kept waiting. A page that then lives a while starts the count over.
TEST_F(HoteTest, UnRenduQuiMeurtSansCesseEstRelanceDePlusEnPlusLentement)
{
    demarrerEtCharger();
    const auto charges = [this] { return vue->rechargements + vue->relances; };
    const auto chargerPuisVivre = [this](qint64 us) {
        vue->suivi.chargementCommence(QUrl(adresseDepart));
        vue->suivi.chargementTermine(hote::IssueChargement::reussi);
        horloge.avancer(us);
        tourner();
    };
    const qint64 attentes[] = {secondes(2), secondes(4), secondes(8), secondes(16)};
    for (int mort = 1; mort <= 4; ++mort) {
        SCOPED_TRACE(testing::Message() << "death " << mort);
        vue->suivi.renduInterrompu();
        tourner();
        ASSERT_EQ(etats.last().value(QStringLiteral("evenement")), QVariant(QStringLiteral("horsLigne")));
        EXPECT_FALSE(etats.last().contains(QStringLiteral("relance")));
        const int avant = charges();
        const int evenementsAvant = evenements.size();
        // The engine then reports the end of the load the death cut short: it changes nothing.
        vue->suivi.chargementTermine(hote::IssueChargement::arrete);
        horloge.avancer(attentes[mort - 1] - 1);
        tourner();
        EXPECT_EQ(charges(), avant) << "reloaded too soon";
        EXPECT_EQ(evenements.size(), evenementsAvant);
        horloge.avancer(1);
        tourner();
        EXPECT_EQ(charges(), avant + 1) << "the host did not bring the page back by itself";
        chargerPuisVivre(secondes(5));
        EXPECT_EQ(evenements.mid(evenementsAvant), QStringList{QStringLiteral("pret")});
    }
    vue->suivi.renduInterrompu();
    tourner();
    EXPECT_EQ(etats.last().value(QStringLiteral("relance")), QVariant(QStringLiteral("manuelle")));
    const int avant = charges();
    horloge.avancer(secondes(120));
    tourner();
    EXPECT_EQ(charges(), avant) << "reloaded without the user";
    appeler(QStringLiteral("recharger"));
    EXPECT_EQ(charges(), avant + 1) << "the user's own retry waited";

    chargerPuisVivre(secondes(30) - 1);
    vue->suivi.renduInterrompu();
    tourner();
    EXPECT_EQ(etats.last().value(QStringLiteral("relance")), QVariant(QStringLiteral("manuelle")))
        << "a page that died within its first half minute still counts";
    appeler(QStringLiteral("recharger"));
    chargerPuisVivre(secondes(30));
    vue->suivi.renduInterrompu();
    tourner();
    EXPECT_FALSE(etats.last().contains(QStringLiteral("relance")));
    const int apresVie = charges();
    horloge.avancer(secondes(2) - 1);
    tourner();
    EXPECT_EQ(charges(), apresVie);
    horloge.avancer(1);
    tourner();
    EXPECT_EQ(charges(), apresVie + 1);
}

// The page comes back 2 s after its renderer's death, whenever the program's own retry comes:
// before the reload, during it or not at all, it adds no load and gets the one outcome.
TEST_F(HoteTest, ApresUneMortLaPageRevientUneSeuleFois)
{
    const qint64 sansRetry = -1;
    const qint64 retries[] = {sansRetry, 0, secondes(1), secondes(2), secondes(3)};
    demarrerEtCharger();
    for (const qint64 retry : retries) {
        SCOPED_TRACE(testing::Message() << "the program retries after " << retry << " us");
        // A page that lived long enough: its death is the first in a row.
        horloge.avancer(secondes(60));
        tourner();
        const int avant = vue->rechargements + vue->relances;
        const int evenementsAvant = evenements.size();
        vue->suivi.renduInterrompu();
        tourner();
        qint64 ecoule = 0;
        if (retry >= 0 && retry < secondes(2)) {
            horloge.avancer(retry);
            tourner();
            appeler(QStringLiteral("recharger"));
            ecoule = retry;
        }
        horloge.avancer(secondes(2) - 1 - ecoule);
        tourner();
        EXPECT_EQ(vue->rechargements + vue->relances, avant) << "reloaded too soon";
        horloge.avancer(1);
        tourner();
        EXPECT_EQ(vue->rechargements + vue->relances, avant + 1);
        if (retry >= secondes(2)) {
            // The program asks while the host's reload is under way.
            horloge.avancer(retry - secondes(2));
            tourner();
            appeler(QStringLiteral("recharger"));
        }
        vue->suivi.chargementCommence(QUrl(adresseDepart));
        vue->suivi.chargementTermine(hote::IssueChargement::reussi);
        horloge.avancer(secondes(30));
        tourner();
        EXPECT_EQ(vue->rechargements + vue->relances, avant + 1);
        EXPECT_EQ(evenements.mid(evenementsAvant), (QStringList{QStringLiteral("horsLigne"), QStringLiteral("pret")}));
    }
}

TEST_F(HoteTest, UnePageBloqueeEstRemplacee)
{
    demarrerEtCharger();
    auto bloque = appeler(QStringLiteral("executer"), QStringLiteral("requete synchrone sans fin"));
    horloge.avancer(secondes(30));
    tourner();
    ASSERT_TRUE(bloque.fini());
    EXPECT_FALSE(bloque.valeur().isValid());
    EXPECT_EQ(vue->relances, 1);
    // The fresh page is a load like any other: it is watched and reported.
    vue->suivi.chargementCommence(QUrl(adresseDepart));
    vue->suivi.chargementTermine(hote::IssueChargement::reussi);
    tourner();
    EXPECT_EQ(evenements, QStringList{QStringLiteral("pret")});
}

// The machine slept with a script out or a load under way: the page slept too, and is neither
// hung nor silent on waking. It gets its whole time again, and a page truly stuck is still
// replaced then.
TEST_F(HoteTest, UnSommeilNeFaitPasPasserLaPagePourBloqueeNiMuette)
{
    demarrerEtCharger();
    auto sonde = appeler(QStringLiteral("executer"), QStringLiteral("sonde"));
    horloge.dormir(secondes(600));
    horloge.executerEnAttente();
    tourner();
    EXPECT_FALSE(sonde.fini());
    EXPECT_EQ(vue->relances, 0);
    vue->repondreTout(QStringLiteral("ok"));
    tourner();
    ASSERT_TRUE(sonde.fini());
    EXPECT_EQ(sonde.valeur(), QVariant(QStringLiteral("ok")));

    auto bloque = appeler(QStringLiteral("executer"), QStringLiteral("requete synchrone sans fin"));
    horloge.dormir(secondes(600));
    horloge.avancer(secondes(30) - 1);
    tourner();
    EXPECT_FALSE(bloque.fini());
    horloge.avancer(1);
    tourner();
    EXPECT_TRUE(bloque.fini());
    EXPECT_EQ(vue->relances, 1);

    evenements.clear();
    vue->suivi.chargementCommence(QUrl(adresseDepart));
    horloge.avancer(secondes(10));
    horloge.dormir(secondes(600));
    horloge.avancer(secondes(30) - 1);
    tourner();
    EXPECT_TRUE(evenements.isEmpty()) << evenements.join(' ').toStdString();
    EXPECT_EQ(vue->arrets, 0);
    vue->suivi.chargementTermine(hote::IssueChargement::reussi);
    tourner();
    EXPECT_EQ(evenements, QStringList{QStringLiteral("pret")});
}

// --- Out of sight: live, then resting

TEST_F(HoteTest, LaVueResteVivantePendantLeChargementPuisSeRepose)
{
    creer(options());
    montrer();
    demarrer();
    vue->suivi.chargementCommence(QUrl(adresseDepart));
    horloge.avancer(secondes(25));
    EXPECT_TRUE(vue->widget()->isVisible()) << "covered, but live while the load is under way";

    vue->suivi.chargementTermine(hote::IssueChargement::reussi);
    horloge.avancer(secondes(10) - 1);
    EXPECT_TRUE(vue->widget()->isVisible());
    horloge.avancer(1);
    EXPECT_TRUE(vueAuRepos());
    EXPECT_EQ(vue->widget()->size(), hote->fenetre()->size());

    // Any new load makes it live again, then it rests again.
    vue->suivi.chargementCommence(QUrl(adresseDepart));
    EXPECT_TRUE(vue->widget()->isVisible());
    vue->suivi.chargementTermine(hote::IssueChargement::indisponible);
    horloge.avancer(secondes(10));
    EXPECT_TRUE(vueAuRepos());
    appeler(QStringLiteral("recharger"));
    EXPECT_TRUE(vue->widget()->isVisible());
}

TEST_F(HoteTest, LaVueMontreeNeSeReposeJamais)
{
    demarrerEtCharger();
    appeler(QStringLiteral("afficherSite"), true);
    horloge.avancer(secondes(120));
    EXPECT_TRUE(vue->widget()->isVisible());
    EXPECT_EQ(hote->fenetre()->children().last(), vue->widget()) << "the view is above the program";

    appeler(QStringLiteral("afficherSite"), false);
    EXPECT_EQ(hote->fenetre()->children().last(), racine);
    EXPECT_TRUE(vue->widget()->isVisible());
    horloge.avancer(secondes(10));
    EXPECT_TRUE(vueAuRepos());

    appeler(QStringLiteral("afficherSite"), true);
    EXPECT_TRUE(vue->widget()->isVisible());
    EXPECT_EQ(hote->fenetre()->children().last(), vue->widget());
}

// One window, the program's, from the first frame to the shop and back: the view never leaves it,
// whatever the platform (a second toplevel, even off the screens, may land on one at some scale or
// layout, and take clicks and keys).
TEST_F(HoteTest, LaVueNeQuitteJamaisLaFenetre)
{
    auto fenetresVisibles = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += w->isVisible();
        return n;
    };
    demarrerEtCharger();
    QWidget *fenetre = hote->fenetre();
    auto verifier = [&](const char *quand, bool dessus) {
        SCOPED_TRACE(quand);
        EXPECT_EQ(vue->widget()->parentWidget(), fenetre);
        EXPECT_EQ(vue->widget()->geometry(), fenetre->rect()) << "the page sees the real viewport";
        EXPECT_EQ(fenetresVisibles(), 1);
        QWidget *touche = fenetre->childAt(fenetre->rect().center());
        EXPECT_EQ(touche == vue->widget() || vue->widget()->isAncestorOf(touche), dessus);
        EXPECT_EQ(vue->widget()->isEnabled(), dessus);
        EXPECT_EQ(vue->widget()->updatesEnabled(), dessus);
    };
    verifier("covered while loaded", false);
    appeler(QStringLiteral("afficherSite"), true);
    verifier("shown", true);
    fenetre->resize(900, 640);
    appeler(QStringLiteral("afficherSite"), false);
    verifier("covered again, after a resize", false);
    EXPECT_TRUE(vue->widget()->isVisible());
    horloge.avancer(secondes(10));
    ASSERT_TRUE(vueAuRepos());
    verifier("resting", false);
    appeler(QStringLiteral("afficherSite"), true);
    verifier("shown from rest", true);
    EXPECT_TRUE(vue->widget()->isVisible());
}

// Started minimised (the window shown but never exposed): the view is made all the same, at the
// window's size, so the page sees its real viewport; it rests after its load as usual.
TEST_F(HoteTest, FenetreJamaisExposeeLaVueVitALaBonneTaille)
{
    creer(options());
    demarrer();
    hote->fenetre()->showMinimized();
    horloge.avancer(secondes(3)); // never exposed: the view starts all the same
    ASSERT_NE(vue, nullptr);
    EXPECT_TRUE(vue->widget()->isVisible());
    EXPECT_EQ(vue->widget()->size(), hote->fenetre()->size());
    vue->suivi.chargementCommence(QUrl(adresseDepart));
    vue->suivi.chargementTermine(hote::IssueChargement::reussi);
    horloge.avancer(secondes(10));
    EXPECT_TRUE(vueAuRepos());

    montrer();
    hote->fenetre()->resize(900, 640);
    tourner();
    EXPECT_TRUE(vue->widget()->isVisible()) << "a new size wakes the page";
    EXPECT_EQ(vue->widget()->size(), QSize(900, 640));
}

TEST_F(HoteTest, UneVueAuReposSeReveillePourPrendreLaTailleDeLaFenetre)
{
    demarrerEtCharger();
    horloge.avancer(secondes(10));
    ASSERT_TRUE(vueAuRepos());
    hote->fenetre()->resize(900, 640);
    tourner();
    EXPECT_TRUE(vue->widget()->isVisible());
    EXPECT_EQ(vue->widget()->size(), QSize(900, 640));
    horloge.avancer(secondes(10));
    EXPECT_TRUE(vueAuRepos());
}

TEST_F(HoteTest, LeFocusSuitLaCoucheDuDessus)
{
    creer(options());
    montrer();
    champ->setFocus();
    demarrer();
    ASSERT_NE(vue, nullptr);
    EXPECT_EQ(hote->fenetre()->focusWidget(), champ) << "the view's arrival takes nobody's focus";
    // The engine pulls the focus to its view when the page asks for it (window.focus()).
    vue->widget()->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(hote->fenetre()->focusWidget(), champ) << "a covered page takes no key";
    appeler(QStringLiteral("afficherSite"), true);
    EXPECT_EQ(hote->fenetre()->focusWidget(), vue->widget());
    appeler(QStringLiteral("afficherSite"), false);
    EXPECT_EQ(hote->fenetre()->focusWidget(), champ);
    vue->widget()->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(hote->fenetre()->focusWidget(), champ) << "covered again";

    // The field went away meanwhile: the program's root takes the focus.
    appeler(QStringLiteral("afficherSite"), true);
    delete champ;
    champ = nullptr;
    appeler(QStringLiteral("afficherSite"), false);
    EXPECT_EQ(hote->fenetre()->focusWidget(), racine);
}

// --- Links, title bar, settings

TEST_F(HoteTest, SeulesLesAdressesWebPartentVersLeNavigateur)
{
    essai::CaptureLiens liens;
    demarrerEtCharger();
    struct Cas {
        QString adresse;
        bool ouverte;
    };
    const std::vector<Cas> cas = {
        {QStringLiteral("https://korvalune.example/aide"), true},
        {QStringLiteral("http://127.0.0.1:9/x?y=1"), true},
        {QStringLiteral("HTTPS://Exemple.org/"), true},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("mailto:a@b.c"), false},
        {QStringLiteral("ftp://exemple.org/f"), false},
        {QStringLiteral("/gestion"), false},
        {QStringLiteral("http://"), false},
        {QString(), false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.adresse.toStdString());
        liens.ouverts.clear();
        EXPECT_TRUE(appeler(QStringLiteral("ouvrirDehors"), c.adresse).fini());
        EXPECT_EQ(liens.ouverts.size(), c.ouverte ? 1 : 0);
    }
    liens.ouverts.clear();
    appeler(QStringLiteral("ouvrirDehors"), QVariantList{QStringLiteral("https://a.b/")});
    EXPECT_TRUE(liens.ouverts.isEmpty());
}

// What the page asks to open outside: web addresses go to the browser and mail, phone, text and
// WhatsApp links to the desktop's handler, each only right after the user's gesture in the shown page.
TEST_F(HoteTest, LaPageNeSortQueParUnGesteDeLUtilisateur)
{
    essai::CaptureLiens liens{{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                               QStringLiteral("tel"), QStringLiteral("sms"), QStringLiteral("whatsapp"),
                               QStringLiteral("file"), QStringLiteral("vscode"), QStringLiteral("ftp")}};
    demarrerEtCharger();
    appeler(QStringLiteral("afficherSite"), true);
    struct Cas {
        const char *adresse;
        bool ouverte;
    };
    for (const Cas &c : std::vector<Cas>{{"https://exemple.org/aide", true},
                                         {"http://localhost:8123/gestion", true},
                                         {"mailto:awa@exemple.org", true},
                                         {"tel:+2250700000000", true},
                                         {"sms:+2250700000000", true},
                                         {"whatsapp://send?phone=2250700000000", true},
                                         {"mailto:", false},
                                         {"file:///etc/passwd", false},
                                         {"vscode://x", false},
                                         {"ftp://exemple.org/f", false},
                                         {"javascript:alert(1)", false}}) {
        SCOPED_TRACE(c.adresse);
        horloge.avancer(secondes(10));
        liens.ouverts.clear();
        vue->suivi.versDehors(QUrl(QString::fromLatin1(c.adresse)));
        EXPECT_TRUE(liens.ouverts.isEmpty()) << "no gesture, nothing opens";
        vue->suivi.gesteUtilisateur();
        vue->suivi.versDehors(QUrl(QString::fromLatin1(c.adresse)));
        EXPECT_EQ(liens.ouverts.size(), c.ouverte ? 1 : 0);
    }

    // A click on our own screens, over the covered page, is no gesture in the page.
    horloge.avancer(secondes(10));
    liens.ouverts.clear();
    appeler(QStringLiteral("afficherSite"), false);
    vue->suivi.gesteUtilisateur();
    vue->suivi.versDehors(QUrl(QStringLiteral("https://exemple.org/cache")));
    EXPECT_TRUE(liens.ouverts.isEmpty());
}

// A page out of sight saves nothing, unless the user clicked in it just before it was covered.
TEST_F(HoteTest, UnePageHorsDeVueNeTelechargeRien)
{
    hote::OptionsHote o = options();
    o.dossierTelechargements = dossier.filePath(QStringLiteral("Téléchargements"));
    creer(o);
    montrer();
    demarrer();
    ASSERT_NE(vue, nullptr);
    vue->suivi.gesteUtilisateur(); // on our own screens: not a gesture in the page
    EXPECT_TRUE(vue->suivi.telechargementDemande(1, QStringLiteral("a.csv"), -1).chemin.isEmpty());
    EXPECT_EQ(hote->telechargements(), nullptr) << "nothing shown for a refused download";

    appeler(QStringLiteral("afficherSite"), true);
    vue->suivi.gesteUtilisateur();
    appeler(QStringLiteral("afficherSite"), false);
    EXPECT_FALSE(vue->suivi.telechargementDemande(2, QStringLiteral("b.csv"), -1).chemin.isEmpty());
    EXPECT_TRUE(vue->suivi.telechargementDemande(5, QStringLiteral("e.csv"), -1).chemin.isEmpty())
        << "the click gave one download";
    horloge.avancer(secondes(2));
    EXPECT_TRUE(vue->suivi.telechargementDemande(3, QStringLiteral("c.csv"), -1).chemin.isEmpty());
    EXPECT_TRUE(questions.isEmpty()) << "out of sight, the user is not even asked";
    appeler(QStringLiteral("afficherSite"), true);
    const hote::AccordTelechargement montree = vue->suivi.telechargementDemande(4, QStringLiteral("d.csv"), -1);
    EXPECT_FALSE(montree.chemin.isEmpty());
    EXPECT_TRUE(montree.retenu) << "shown but unasked: held for the user's answer";
}

// The gesture rule on the clock: an opening within a second of a gesture, at most one a second, the
// same address twice in a row only once.
TEST(GestesTest, UneOuvertureParGesteUneParSecondeSansRepetition)
{
    plateforme::HorlogeVirtuelle horloge;
    hote::Gestes gestes(horloge);
    const QUrl a(QStringLiteral("https://exemple.org/a"));
    const QUrl b(QStringLiteral("https://exemple.org/b"));
    struct Pas {
        const char *quoi;
        bool geste; // made before the time goes by
        qint64 avanceUs;
        QUrl adresse;
        bool admise;
    };
    using plateforme::ms;
    const std::vector<Pas> pas = {
        {"without a gesture", false, 0, a, false},
        {"right after a gesture", true, ms(10), a, true},
        {"a second opening for the same gesture", false, ms(1), b, false},
        {"a second gesture within the second", true, ms(500), b, false},
        {"that gesture once the second is over", false, ms(500), b, true},
        {"a gesture a second old", true, ms(1000), a, true},
        {"a gesture older than a second", true, ms(1001), b, false},
        {"the same address again soon after", true, ms(10), a, false},
        {"another address then", false, 0, b, true},
        {"the first address again after another", true, ms(1000), a, true},
        {"five seconds later, no gesture yet", false, secondes(5), a, false},
        {"the same address five seconds later", true, 0, a, true},
    };
    for (const Pas &p : pas) {
        SCOPED_TRACE(p.quoi);
        if (p.geste)
            gestes.geste();
        horloge.avancer(p.avanceUs);
        EXPECT_EQ(gestes.admettre(p.adresse), p.admise);
    }
}

// A click gives one download, which may come up to ten seconds after it; the next one is the
// page's own.
TEST(GestesTest, UnClicUnTelechargementDansLesDixSecondes)
{
    plateforme::HorlogeVirtuelle horloge;
    hote::Gestes gestes(horloge);
    struct Pas {
        const char *quoi;
        bool geste;
        qint64 avanceUs;
        bool admis;
    };
    const std::vector<Pas> pas = {
        {"without a click", false, 0, false},
        {"right after a click", true, 0, true},
        {"a second one for the same click", false, 0, false},
        {"ten seconds after a click", true, secondes(10), true},
        {"ten seconds and a microsecond after", true, secondes(10) + 1, false},
        {"a new click after that", true, plateforme::ms(3000), true},
    };
    for (const Pas &p : pas) {
        SCOPED_TRACE(p.quoi);
        if (p.geste)
            gestes.geste();
        horloge.avancer(p.avanceUs);
        EXPECT_EQ(gestes.admettreTelechargement(), p.admis);
    }
}

// Where each scheme goes: frames keep the web and what pages make themselves; mail, phone, text and
// WhatsApp links go to the desktop; every other scheme stays refused.
TEST(SchemasTest, ChaqueSchemaASaPlace)
{
    using hote::Sortie;
    struct Cas {
        const char *adresse;
        bool dansUnCadre;
        Sortie sortie;
    };
    for (const Cas &c : std::vector<Cas>{{"https://exemple.org/carte", true, Sortie::navigateur},
                                         {"http://127.0.0.1:8123/gestion", true, Sortie::navigateur},
                                         {"about:blank", true, Sortie::refusee},
                                         {"about:srcdoc", true, Sortie::refusee},
                                         {"data:text/html,<p>x</p>", true, Sortie::refusee},
                                         {"blob:http://127.0.0.1:8123/0f1e", true, Sortie::refusee},
                                         {"mailto:awa@exemple.org", false, Sortie::application},
                                         {"tel:+2250700000000", false, Sortie::application},
                                         {"sms:+2250700000000", false, Sortie::application},
                                         {"whatsapp://send?phone=225", false, Sortie::application},
                                         {"vscode://x", false, Sortie::refusee},
                                         {"file:///etc/passwd", false, Sortie::refusee},
                                         {"javascript:alert(1)", false, Sortie::refusee},
                                         {"ftp://exemple.org/f", false, Sortie::refusee},
                                         {"filesystem:http://a.b/x", false, Sortie::refusee},
                                         {"intent://x#Intent;end", false, Sortie::refusee}}) {
        SCOPED_TRACE(c.adresse);
        const QUrl adresse(QString::fromLatin1(c.adresse));
        EXPECT_EQ(hote::chargeableDansUnCadre(adresse), c.dansUnCadre);
        EXPECT_EQ(hote::sortieDe(adresse), c.sortie);
    }
    const QUrl service(QStringLiteral("http://127.0.0.1:8123/gestion"));
    EXPECT_TRUE(hote::memeOrigine(hote::origineDe(QUrl(QStringLiteral("blob:http://127.0.0.1:8123/0f1e"))), service));
    EXPECT_FALSE(hote::memeOrigine(hote::origineDe(QUrl(QStringLiteral("blob:http://localhost:8123/0f1e"))), service));
    EXPECT_FALSE(hote::memeOrigine(hote::origineDe(QUrl(QStringLiteral("data:text/csv,a;b"))), service));
}

// Frames keep about:blank, srcdoc and the documents pages make; the shop's own frame keeps only
// the service's origin: neither a blank document nor a script's result takes its place.
TEST(NavigationTest, LaPagePrincipaleNeSeVideJamais)
{
    using hote::Navigation;
    const QUrl service(QStringLiteral("http://127.0.0.1:8123/gestion"));
    struct Cas {
        const char *adresse;
        Navigation principal;
        Navigation cadre;
    };
    for (const Cas &c : std::vector<Cas>{
             {"http://127.0.0.1:8123/ventes", Navigation::acceptee, Navigation::acceptee},
             {"blob:http://127.0.0.1:8123/0f1e", Navigation::acceptee, Navigation::acceptee},
             {"http://localhost:8123/gestion", Navigation::dehors, Navigation::acceptee},
             {"https://exemple.org/", Navigation::dehors, Navigation::acceptee},
             {"blob:http://localhost:8123/0f1e", Navigation::dehors, Navigation::acceptee},
             {"about:blank", Navigation::refusee, Navigation::acceptee},
             {"ABOUT:BLANK", Navigation::refusee, Navigation::acceptee},
             {"about:blank#x", Navigation::refusee, Navigation::acceptee},
             {"about:srcdoc", Navigation::refusee, Navigation::acceptee},
             {"data:text/html,<p>x</p>", Navigation::refusee, Navigation::acceptee},
             {"javascript:'<p>vide</p>'", Navigation::dehors, Navigation::dehors},
             {"mailto:awa@exemple.org", Navigation::dehors, Navigation::dehors},
             {"file:///etc/passwd", Navigation::dehors, Navigation::dehors},
         }) {
        SCOPED_TRACE(c.adresse);
        const QUrl adresse(QString::fromLatin1(c.adresse));
        EXPECT_EQ(hote::navigationDe(adresse, true, service), c.principal);
        EXPECT_EQ(hote::navigationDe(adresse, false, service), c.cadre);
    }
    // What the engine puts in the main frame without asking, and the shop's page replaces.
    for (const char *vide : {"about:blank", "about:srcdoc", "data:text/html,x"})
        EXPECT_TRUE(hote::documentSansPage(QUrl(QString::fromLatin1(vide)))) << vide;
    for (const char *page : {"http://127.0.0.1:8123/", "blob:http://127.0.0.1:8123/0f1e", ""})
        EXPECT_FALSE(hote::documentSansPage(QUrl(QString::fromLatin1(page)))) << page;
    // Handed to the host, javascript: still goes nowhere: its scheme is refused there.
    EXPECT_EQ(hote::sortieDe(QUrl(QStringLiteral("javascript:'<p>vide</p>'"))), hote::Sortie::refusee);
}

// A mail link reaches the mail program with its addresses and message fields only: a file named
// by attach= or attachment= (or any other field) never leaves with it.
TEST(CourrielTest, SeulsLesChampsDUnMessagePartent)
{
    struct Cas {
        const char *lien;
        const char *epure; // nullptr: nothing left to open
    };
    for (const Cas &c : std::vector<Cas>{
             {"mailto:awa@exemple.org", "mailto:awa@exemple.org"},
             {"mailto:awa@exemple.org?subject=Commande%2042&body=Bonjour%0Aa%20bient%C3%B4t",
              "mailto:awa@exemple.org?subject=Commande%2042&body=Bonjour%0Aa%20bient%C3%B4t"},
             {"mailto:awa@exemple.org?attach=/etc/passwd", "mailto:awa@exemple.org"},
             {"mailto:awa@exemple.org?subject=x&attachment=%2Fhome%2Fawa%2F.ssh%2Fid_rsa&body=y",
              "mailto:awa@exemple.org?subject=x&body=y"},
             {"mailto:a@b.c?ATTACH=x&Cc=d@e.f&BCC=g@h.i", "mailto:a@b.c?Cc=d@e.f&BCC=g@h.i"},
             {"mailto:a@b.c?%61ttach=x&%73ubject=y", "mailto:a@b.c?subject=y"},
             {"mailto:a@b.c?attach%3D=x", "mailto:a@b.c"},
             {"mailto:?to=a@b.c&attach=/etc/passwd", "mailto:?to=a@b.c"},
             {"mailto:a@b.c?x-attach=1&in-reply-to=%3Cid%3E&file=/x&to=z@y.x", "mailto:a@b.c?to=z@y.x"},
             {"mailto:a@b.c?subject=a%26attach%3D%2Fetc%2Fpasswd", "mailto:a@b.c?subject=a%26attach%3D%2Fetc%2Fpasswd"},
             {"mailto:a@b.c?body=x&&attach=y&", "mailto:a@b.c?body=x"},
             {"mailto:a@b.c%3Fattach%3D%2Fetc%2Fpasswd", "mailto:a@b.c"},
             {"mailto:a@b.c#attach=x", "mailto:a@b.c"},
             {"mailto:?attach=/etc/passwd", nullptr},
             {"mailto:?attachment=a&attach=b", nullptr},
         }) {
        SCOPED_TRACE(c.lien);
        const QUrl epure = hote::courrielEpure(QUrl(QString::fromLatin1(c.lien)));
        if (c.epure) {
            EXPECT_EQ(epure.toString(QUrl::FullyEncoded), QString::fromLatin1(c.epure));
            EXPECT_EQ(hote::sortieDe(epure), hote::Sortie::application);
        } else {
            EXPECT_EQ(hote::sortieDe(epure), hote::Sortie::refusee) << epure.toString().toStdString();
        }
    }
    // Other links are left alone.
    for (const char *autre : {"tel:+2250700000000", "https://exemple.org/?attach=x", "sms:+225?body=x"})
        EXPECT_EQ(hote::courrielEpure(QUrl(QString::fromLatin1(autre))), QUrl(QString::fromLatin1(autre))) << autre;
}

// Notifications: a burst of five, then one every two seconds on the clock; an idle page gets its
// burst back, never more.
TEST(SeauJetonsTest, CinqDAffileePuisUnToutesLesDeuxSecondes)
{
    plateforme::HorlogeVirtuelle horloge;
    hote::SeauJetons seau(horloge, hote::NotificationsBureau::rafale, hote::NotificationsBureau::intervalleUs);
    struct Pas {
        const char *quoi;
        qint64 avanceUs;
        int demandes;
        int admises;
    };
    const std::vector<Pas> pas = {
        {"a burst", 0, 8, 5},
        {"just before two seconds", secondes(2) - 1, 1, 0},
        {"at two seconds", 1, 3, 1},
        {"two seconds later", secondes(2), 2, 1},
        {"a minute idle", secondes(60), 7, 5},
        {"one second later", secondes(1), 1, 0},
        {"one more second", secondes(1), 1, 1},
        {"four seconds later", secondes(4), 3, 2},
    };
    for (const Pas &p : pas) {
        SCOPED_TRACE(p.quoi);
        horloge.avancer(p.avanceUs);
        int admises = 0;
        for (int i = 0; i < p.demandes; ++i)
            admises += seau.prendre() ? 1 : 0;
        EXPECT_EQ(admises, p.admises);
    }
}

// Twenty downloads may start within a sliding minute; the minute after the first, one more may.
TEST(CadenceTelechargementsTest, VingtParMinuteGlissante)
{
    plateforme::HorlogeVirtuelle horloge;
    hote::CadenceTelechargements cadence(horloge);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(cadence.libre()) << i;
        cadence.noter();
        horloge.avancerMs(500);
    }
    EXPECT_FALSE(cadence.libre()) << "the twenty-first within the minute";
    horloge.avancer(secondes(60) - plateforme::ms(500) * 20 - 1);
    EXPECT_FALSE(cadence.libre()) << "a microsecond before the first is a minute old";
    horloge.avancer(1);
    ASSERT_TRUE(cadence.libre()) << "the first is a minute old";
    cadence.noter();
    EXPECT_FALSE(cadence.libre());
    horloge.avancerMs(500);
    EXPECT_TRUE(cadence.libre()) << "then the second";
}

// What a download must leave free: 1 GiB, or 5 % of a disk above 20 GiB; a disk that cannot be read
// is not held against it.
TEST(EspaceDisqueTest, UnTelechargementLaisseLaReserveLibre)
{
    constexpr qint64 Gio = qint64(1) << 30;
    constexpr qint64 Mio = qint64(1) << 20;
    struct Cas {
        const char *quoi;
        hote::EspaceDisque espace;
        qint64 aEcrire;
        bool accepte;
    };
    for (const Cas &c : std::vector<Cas>{
             {"leaves exactly 1 GiB of a small disk", {Gio + 100 * Mio, 10 * Gio}, 100 * Mio, true},
             {"one byte more", {Gio + 100 * Mio, 10 * Gio}, 100 * Mio + 1, false},
             {"size unknown, 1 GiB free", {Gio, 10 * Gio}, -1, true},
             {"size unknown, less than 1 GiB free", {Gio - 1, 10 * Gio}, -1, false},
             {"20 GiB disk: still 1 GiB", {Gio + 10, 20 * Gio}, 10, true},
             {"100 GiB disk: 5 % are kept", {5 * Gio + 10, 100 * Gio}, 10, true},
             {"100 GiB disk: one byte into the 5 %", {5 * Gio + 10, 100 * Gio}, 11, false},
             {"100 GiB disk, 2 GiB free", {2 * Gio, 100 * Gio}, 0, false},
             {"512 MiB onto 1.4 GiB free", {Gio + 400 * Mio, 50 * Gio}, 512 * Mio, false},
             {"unreadable disk", {}, 512 * Mio, true},
         }) {
        SCOPED_TRACE(c.quoi);
        EXPECT_EQ(hote::placeSuffisante(c.espace, c.aEcrire), c.accepte);
    }
}

TEST(OrigineTest, MemeSchemaHoteEtPort)
{
    const QUrl depart(QStringLiteral("http://127.0.0.1:8080/gestion"));
    struct Cas {
        const char *adresse;
        bool meme;
    };
    for (const Cas &c : std::vector<Cas>{{"http://127.0.0.1:8080/api/login", true},
                                         {"http://127.0.0.1:8080/gestion#x", true},
                                         {"http://127.0.0.1:8081/gestion", false},
                                         {"http://localhost:8080/gestion", false},
                                         {"https://127.0.0.1:8080/gestion", false},
                                         {"about:blank", false},
                                         {"data:text/html,x", false}}) {
        SCOPED_TRACE(c.adresse);
        EXPECT_EQ(hote::memeOrigine(QUrl(QString::fromLatin1(c.adresse)), depart), c.meme);
    }
    EXPECT_TRUE(hote::memeOrigine(QUrl(QStringLiteral("https://a.fr/x")), QUrl(QStringLiteral("https://A.fr:443/"))));
    EXPECT_TRUE(hote::memeOrigine(QUrl(QStringLiteral("http://a.fr:80/x")), QUrl(QStringLiteral("http://a.fr/"))));
}

TEST(LanguesTest, LesLanguesDuBureauDitesCommeParUnNavigateur)
{
    struct Cas {
        const char *bureau; // QLocale::system().uiLanguages(), as Qt 6.4 gives them
        const char *attendu;
    };
    const std::vector<Cas> cas = {
        {"fr-FR,fr-Latn-FR,fr", "fr-FR,fr"},             // LANG=fr_FR.UTF-8
        {"en-US,en-Latn-US,en", "en-US,en"},             // LANG=en_US.UTF-8
        {"fr-CA,fr-Latn-CA", "fr-CA,fr"},                // no bare language from Qt
        {"zh-TW,zh-Hant-TW", "zh-TW,zh"},
        {"fr,fr-Latn-FR,fr-FR,en,en-Latn-US,en-US", "fr,fr-FR,en,en-US"}, // LANGUAGE=fr:en
        {"sr-Cyrl-RS", "sr-Cyrl-RS,sr"},                 // a script that is the only spelling stays
        {"de_DE", "de-DE,de"},
        {"C", "en-US,en"},                               // LANG=C names no language
        {"", "en-US,en"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.bureau);
        const QString bureau = QString::fromLatin1(c.bureau);
        EXPECT_EQ(hote::languesDuBureau(bureau.isEmpty() ? QStringList() : bureau.split(QLatin1Char(','))).join(QLatin1Char(',')),
                  QString::fromLatin1(c.attendu));
    }
}

TEST_F(HoteTest, CouleurTitreNEchoueJamais)
{
    creer(options());
    montrer();
    const QVariantList valeurs = {qint64(0xFFF5F7FB), qint64(0xFF081226), -1, qint64(1) << 40, QStringLiteral("rouge"),
                                  QVariant(), QVariantMap(), 3.5};
    for (const QVariant &valeur : valeurs) {
        auto reponse = appeler(QStringLiteral("couleurTitre"), valeur);
        ASSERT_TRUE(reponse.fini());
        EXPECT_FALSE(reponse.enErreur());
    }
    EXPECT_TRUE(korva::fondClair(0xFFF5F7FB));
    EXPECT_FALSE(korva::fondClair(0xFF081226));
    EXPECT_TRUE(korva::fondClair(0xFFFFFFFF));
    EXPECT_FALSE(korva::fondClair(0xFF000000));
    EXPECT_NEAR(korva::luminanceRelative(0xFFFFFFFF), 1.0, 1e-9);
    EXPECT_NEAR(korva::luminanceRelative(0xFF808080), 0.2158605, 1e-6);
}

TEST_F(HoteTest, LesPreferencesSurviventAuRedemarrage)
{
    creer(options());
    QVariantMap theme;
    theme.insert(QStringLiteral("cle"), QStringLiteral("theme"));
    theme.insert(QStringLiteral("valeur"), QStringLiteral("light"));
    QVariantMap boutique;
    boutique.insert(QStringLiteral("cle"), QStringLiteral("derniereBoutique"));
    boutique.insert(QStringLiteral("valeur"), QStringLiteral("Épicerie « Chez Awa » 🌶"));
    QVariantMap autre;
    autre.insert(QStringLiteral("cle"), QStringLiteral("codeAcces"));
    autre.insert(QStringLiteral("valeur"), QStringLiteral("1234"));
    for (const QVariantMap &m : {theme, boutique, autre})
        EXPECT_TRUE(appeler(QStringLiteral("retenir"), m).fini());
    hote.reset();
    tourner();

    creer(options());
    EXPECT_EQ(appeler(QStringLiteral("preference"), QStringLiteral("theme")).valeur(), QVariant(QStringLiteral("light")));
    EXPECT_EQ(appeler(QStringLiteral("preference"), QStringLiteral("derniereBoutique")).valeur(),
              QVariant(QStringLiteral("Épicerie « Chez Awa » 🌶")));
    EXPECT_FALSE(appeler(QStringLiteral("preference"), QStringLiteral("codeAcces")).valeur().isValid());
    QFile fichier(dossier.filePath(QStringLiteral("config/reglages.json")));
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    EXPECT_FALSE(fichier.readAll().contains("1234")) << "only the two settings are kept";
}

// A shop name comes from the server: a megabyte of it once made the file larger than the reader
// takes, and the next start lost the theme, the zoom, the window and the name itself.
TEST_F(HoteTest, UnNomDeBoutiqueEnormeNEmporteRienAvecLui)
{
    const QString chemin = dossier.filePath(QStringLiteral("config/reglages.json"));
    QJsonObject fenetre;
    fenetre.insert(QStringLiteral("x"), 40);
    fenetre.insert(QStringLiteral("y"), 30);
    fenetre.insert(QStringLiteral("largeur"), 820);
    fenetre.insert(QStringLiteral("hauteur"), 610);
    {
        hote::Reglages avant(chemin);
        ASSERT_TRUE(avant.ecrire(QStringLiteral("theme"), QStringLiteral("dark")));
        ASSERT_TRUE(avant.ecrireValeur(QStringLiteral("zoom"), 150));
        ASSERT_TRUE(avant.ecrireValeur(QStringLiteral("fenetre"), fenetre));
    }
    creer(options());
    const QString enorme = QStringLiteral("Chez Awa 🌶 « é »").repeated((1 << 20) / 16);
    QVariantMap m;
    m.insert(QStringLiteral("cle"), QStringLiteral("derniereBoutique"));
    m.insert(QStringLiteral("valeur"), enorme);
    EXPECT_FALSE(appeler(QStringLiteral("retenir"), m).enErreur());
    hote.reset();
    tourner();

    EXPECT_LT(QFileInfo(chemin).size(), 4096);
    hote::Reglages apres(chemin);
    EXPECT_EQ(apres.lire(QStringLiteral("theme")), std::optional<QString>(QStringLiteral("dark")));
    EXPECT_EQ(apres.valeur(QStringLiteral("zoom")), QJsonValue(150));
    EXPECT_EQ(apres.valeur(QStringLiteral("fenetre")), fenetre);
    const QString coupe = enorme.left(hote::longueurBoutiqueMaximale);
    EXPECT_EQ(apres.lire(QStringLiteral("derniereBoutique")), std::optional<QString>(coupe));
    creer(options());
    EXPECT_EQ(appeler(QStringLiteral("preference"), QStringLiteral("derniereBoutique")).valeur(), QVariant(coupe));
}

TEST_F(HoteTest, SeulsLesThemesConnusSontRetenus)
{
    creer(options());
    const auto retenirTheme = [this](const QString &valeur) {
        QVariantMap m;
        m.insert(QStringLiteral("cle"), QStringLiteral("theme"));
        m.insert(QStringLiteral("valeur"), valeur);
        EXPECT_FALSE(appeler(QStringLiteral("retenir"), m).enErreur());
    };
    const auto theme = [this] { return appeler(QStringLiteral("preference"), QStringLiteral("theme")).valeur(); };
    retenirTheme(QStringLiteral("dark"));
    for (const QString &refuse : {QStringLiteral("Dark"), QStringLiteral("dark "), QStringLiteral("sombre"), QString(),
                                  QStringLiteral("x").repeated(1 << 20)}) {
        SCOPED_TRACE(refuse.left(20).toStdString());
        retenirTheme(refuse);
        EXPECT_EQ(theme(), QVariant(QStringLiteral("dark")));
    }
    retenirTheme(QStringLiteral("light"));
    EXPECT_EQ(theme(), QVariant(QStringLiteral("light")));
    hote.reset();
    tourner();
    EXPECT_EQ(hote::Reglages(dossier.filePath(QStringLiteral("config/reglages.json"))).lire(QStringLiteral("theme")),
              std::optional<QString>(QStringLiteral("light")));
}

TEST(ReglagesTest, CeQuUnReglageVenuDuDehorsPeutDevenir)
{
    using std::nullopt;
    const QString piment = QStringLiteral("🌶");
    struct Cas {
        const char *nom;
        QString cle;
        QString valeur;
        std::optional<QString> admise;
    };
    const std::vector<Cas> cas = {
        {"light", QStringLiteral("theme"), QStringLiteral("light"), QStringLiteral("light")},
        {"dark", QStringLiteral("theme"), QStringLiteral("dark"), QStringLiteral("dark")},
        {"other case", QStringLiteral("theme"), QStringLiteral("LIGHT"), nullopt},
        {"empty theme", QStringLiteral("theme"), QString(), nullopt},
        {"unknown theme", QStringLiteral("theme"), QStringLiteral("auto"), nullopt},
        {"short name", QStringLiteral("derniereBoutique"), QStringLiteral("Chez Awa"), QStringLiteral("Chez Awa")},
        {"empty name", QStringLiteral("derniereBoutique"), QString(), QString()},
        {"exactly the longest", QStringLiteral("derniereBoutique"), QStringLiteral("a").repeated(200),
         QStringLiteral("a").repeated(200)},
        {"one too many", QStringLiteral("derniereBoutique"), QStringLiteral("a").repeated(201),
         QStringLiteral("a").repeated(200)},
        {"pair ending on the bound", QStringLiteral("derniereBoutique"), QStringLiteral("a").repeated(198) + piment + piment,
         QStringLiteral("a").repeated(198) + piment},
        {"pair across the bound", QStringLiteral("derniereBoutique"), QStringLiteral("a").repeated(199) + piment,
         QStringLiteral("a").repeated(199)},
        {"pairs only", QStringLiteral("derniereBoutique"), piment.repeated(150), piment.repeated(100)},
        // Read back without them: what is admitted must be what the next start finds.
        {"leading byte order marks", QStringLiteral("derniereBoutique"),
         QString(2, QChar::ByteOrderMark) + QStringLiteral("Chez Awa") + QChar::ByteOrderMark,
         QStringLiteral("Chez Awa") + QChar::ByteOrderMark},
        {"byte order marks only", QStringLiteral("derniereBoutique"), QString(2, QChar::ByteOrderMark), QString()},
        {"unknown key", QStringLiteral("codeAcces"), QStringLiteral("1234"), nullopt},
        {"zoom is the host's own", QStringLiteral("zoom"), QStringLiteral("150"), nullopt},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(hote::valeurAdmise(c.cle, c.valeur), c.admise);
    }
}

TEST_F(HoteTest, UnFichierDeReglagesAbimeSeLitVide)
{
    const QString chemin = dossier.filePath(QStringLiteral("config/reglages.json"));
    QDir().mkpath(dossier.filePath(QStringLiteral("config")));
    const std::vector<QByteArray> contenus = {
        "{\"theme\": \"light\"",           // cut short mid-write by an older program
        "[\"light\"]",                     // not an object
        "{\"theme\": 12}",                 // not a text
        QByteArray("\x00\xff\xfe{", 4),    // junk
        QByteArray(),                      // empty
    };
    for (const QByteArray &contenu : contenus) {
        SCOPED_TRACE(contenu.toStdString());
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contenu);
        f.close();
        creer(options());
        auto valeur = appeler(QStringLiteral("preference"), QStringLiteral("theme"));
        ASSERT_TRUE(valeur.fini());
        EXPECT_FALSE(valeur.enErreur());
        EXPECT_FALSE(valeur.valeur().isValid());
        hote.reset();
    }
    // A folder where the file should be: unreadable and unwritable, still no failure.
    QFile::remove(chemin);
    QDir().mkpath(chemin);
    creer(options());
    QVariantMap m;
    m.insert(QStringLiteral("cle"), QStringLiteral("theme"));
    m.insert(QStringLiteral("valeur"), QStringLiteral("dark"));
    EXPECT_FALSE(appeler(QStringLiteral("retenir"), m).enErreur());
    EXPECT_EQ(appeler(QStringLiteral("preference"), QStringLiteral("theme")).valeur(), QVariant(QStringLiteral("dark")));
}

// A file the reader takes must still be taken after a write. Indenting 600 levels of nesting made
// 1.2 KB of junk into 1.4 MB, past the reader's limit: the next start lost every setting.
TEST(ReglagesTest, UneEcritureLaisseUnFichierQueLaLectureAccepte)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("reglages.json"));
    struct Cas {
        const char *nom;
        QByteArray contenu;
        bool autreGarde; // the member "x" survives the write
    };
    QByteArray nombres = "{\"derniereBoutique\":\"Chez Awa\",\"x\":[";
    while (nombres.size() < (1 << 20) - 16)
        nombres += "1e15,"; // written back as 1000000000000000: three times longer
    nombres += "1]}";
    const std::vector<Cas> cas = {
        {"imbrication", "{\"derniereBoutique\":\"Chez Awa\",\"x\":" + QByteArray(600, '[') + QByteArray(600, ']') + "}",
         true},
        {"nombres", nombres, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.contenu);
        f.close();
        hote::Reglages lus(chemin);
        ASSERT_EQ(lus.lire(QStringLiteral("derniereBoutique")), std::optional<QString>(QStringLiteral("Chez Awa")));
        const QJsonValue autre = lus.valeur(QStringLiteral("x"));
        ASSERT_TRUE(autre.isArray());
        EXPECT_TRUE(lus.ecrire(QStringLiteral("theme"), QStringLiteral("light")));

        hote::Reglages relus(chemin);
        EXPECT_EQ(relus.lire(QStringLiteral("theme")), std::optional<QString>(QStringLiteral("light")));
        EXPECT_EQ(relus.lire(QStringLiteral("derniereBoutique")), std::optional<QString>(QStringLiteral("Chez Awa")));
        EXPECT_EQ(relus.valeur(QStringLiteral("x")), c.autreGarde ? autre : QJsonValue(QJsonValue::Undefined));
    }
}

// Whatever the reader's limit, a write never leaves a file it refuses: the last good one stays,
// and the value that could not fit does not block the writes after it.
TEST(ReglagesTest, UneEcritureQueLaLectureRefuseraitGardeLeFichier)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("reglages.json"));
    const auto octets = [&chemin] {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"theme\":\"dark\",\"derniereBoutique\":\"Chez Awa\",\"notes\":\"" + QByteArray(900 * 1024, 'n') + "\"}");
    }
    const QByteArray avant = octets();
    hote::Reglages reglages(chemin);
    ASSERT_EQ(reglages.lire(QStringLiteral("theme")), std::optional<QString>(QStringLiteral("dark")));

    EXPECT_FALSE(reglages.ecrire(QStringLiteral("derniereBoutique"), QStringLiteral("b").repeated(200 * 1024)));
    EXPECT_EQ(octets(), avant) << "the file is kept as it was";
    EXPECT_EQ(reglages.lire(QStringLiteral("derniereBoutique")), std::optional<QString>(QStringLiteral("Chez Awa")));

    EXPECT_TRUE(reglages.ecrire(QStringLiteral("theme"), QStringLiteral("light")));
    hote::Reglages relus(chemin);
    EXPECT_EQ(relus.lire(QStringLiteral("theme")), std::optional<QString>(QStringLiteral("light")));
    EXPECT_EQ(relus.lire(QStringLiteral("derniereBoutique")), std::optional<QString>(QStringLiteral("Chez Awa")));
    EXPECT_EQ(relus.lire(QStringLiteral("notes")), std::optional<QString>(QString(900 * 1024, u'n')));
}

// --- Downloads: the name a file is saved under

TEST(TelechargementTest, UnNomProposeDevientUnNomDeFichierSur)
{
    struct Cas {
        const char *nom;
        QString propose;
        QString attendu;
    };
    const std::vector<Cas> cas = {
        {"plain", QStringLiteral("ventes.csv"), QStringLiteral("ventes.csv")},
        {"accents and emoji kept", QStringLiteral("reçu Chez Awa 🌶.pdf"), QStringLiteral("reçu Chez Awa 🌶.pdf")},
        {"path climbing out", QStringLiteral("../../.config/autostart/x.desktop"), QStringLiteral("x.desktop")},
        {"Windows path", QStringLiteral("C:\\Users\\awa\\recu.pdf"), QStringLiteral("recu.pdf")},
        {"hidden file", QStringLiteral(".bashrc"), QStringLiteral("bashrc")},
        {"leading dots and spaces", QStringLiteral(" . ..profil"), QStringLiteral("profil")},
        {"trailing dots and spaces", QStringLiteral("ventes.csv. . "), QStringLiteral("ventes.csv")},
        {"control characters", QStringLiteral("re\u0001cu\n\t.pdf") + QChar(0), QStringLiteral("recu.pdf")},
        {"direction override hiding .exe", QStringLiteral("facture\u202Efdp.exe"), QStringLiteral("facturefdp.exe")},
        {"characters other systems refuse", QStringLiteral("a<b>:c|d?*\".txt"), QStringLiteral("a_b__c_d___.txt")},
        {"broken surrogate", QStringLiteral("x") + QChar(0xD83C) + QStringLiteral(".csv"), QStringLiteral("x.csv")},
        {"empty", QString(), QStringLiteral("telechargement")},
        {"only dots", QStringLiteral("..."), QStringLiteral("telechargement")},
        {"only a folder", QStringLiteral("dossier/"), QStringLiteral("telechargement")},
        {"only spaces", QStringLiteral("   "), QStringLiteral("telechargement")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(hote::nomDeFichierSur(c.propose), c.attendu);
    }

    // Too long for a file system (255 bytes): cut, keeping the extension and whole characters.
    for (const QString &unite : {QStringLiteral("é"), QStringLiteral("🌶"), QStringLiteral("a")}) {
        SCOPED_TRACE(unite.toStdString());
        const QString nom = hote::nomDeFichierSur(unite.repeated(400) + QStringLiteral(".csv"));
        EXPECT_LE(nom.toUtf8().size(), 200);
        EXPECT_GE(nom.toUtf8().size(), 150);
        EXPECT_TRUE(nom.endsWith(QStringLiteral(".csv")));
        EXPECT_EQ(QString::fromUtf8(nom.toUtf8()), nom) << "no half character";
        EXPECT_FALSE(nom.back().isHighSurrogate());
    }
}

TEST(TelechargementTest, UnNomDejaPrisEstNumerote)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    auto creer = [&](const QString &nom) {
        QFile f(dossier.filePath(nom));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    auto libre = [&](const QString &nom, const QSet<QString> &reserves = {}) {
        return QFileInfo(hote::cheminLibre(dossier.path(), nom, reserves)).fileName();
    };
    EXPECT_EQ(libre(QStringLiteral("ventes.csv")), QStringLiteral("ventes.csv"));
    creer(QStringLiteral("ventes.csv"));
    EXPECT_EQ(libre(QStringLiteral("ventes.csv")), QStringLiteral("ventes (1).csv"));
    creer(QStringLiteral("ventes (1).csv"));
    EXPECT_EQ(libre(QStringLiteral("ventes.csv")), QStringLiteral("ventes (2).csv"));
    // A download still under way holds its name before its file exists.
    EXPECT_EQ(libre(QStringLiteral("ventes.csv"), {dossier.filePath(QStringLiteral("ventes (2).csv"))}),
              QStringLiteral("ventes (3).csv"));
    creer(QStringLiteral("LISEZMOI"));
    EXPECT_EQ(libre(QStringLiteral("LISEZMOI")), QStringLiteral("LISEZMOI (1)"));
    // A link pointing nowhere is taken too: writing through it would land elsewhere.
    ASSERT_TRUE(QFile::link(dossier.filePath(QStringLiteral("absent")), dossier.filePath(QStringLiteral("recu.pdf"))));
    EXPECT_EQ(libre(QStringLiteral("recu.pdf")), QStringLiteral("recu (1).pdf"));
    EXPECT_EQ(hote::cheminLibre(dossier.path(), QStringLiteral("a.txt"), {}), dossier.filePath(QStringLiteral("a.txt")));

    // The numbering stops: past "facture (99).pdf" the name is refused.
    creer(QStringLiteral("facture.pdf"));
    for (int n = 1; n <= 98; ++n)
        creer(QStringLiteral("facture (%1).pdf").arg(n));
    const QString dernier = dossier.filePath(QStringLiteral("facture (99).pdf"));
    EXPECT_EQ(hote::cheminLibre(dossier.path(), QStringLiteral("facture.pdf"), {}), dernier);
    EXPECT_TRUE(hote::cheminLibre(dossier.path(), QStringLiteral("facture.pdf"), {dernier}).isEmpty());
    creer(QStringLiteral("facture (99).pdf"));
    EXPECT_TRUE(hote::cheminLibre(dossier.path(), QStringLiteral("facture.pdf"), {}).isEmpty());
}

// Only documents open in one click: a downloaded launcher, archive of code or script would run.
TEST(TelechargementTest, SeulsLesDocumentsSOuvrentDUnClic)
{
    for (const char *document : {"pdf", "csv", "xls", "xlsx", "ods", "odt", "doc", "docx", "txt", "png", "jpg", "jpeg",
                                 "webp", "PDF", "Xlsx", "JPEG"}) {
        SCOPED_TRACE(document);
        EXPECT_TRUE(hote::documentOuvrable(QStringLiteral("/maison/Téléchargements/facture.") + QLatin1String(document)));
    }
    for (const char *autre : {"facture.desktop", "outil.jar", "lancer.sh", "setup.exe", "page.html", "image.svg",
                              "facture.pdf.desktop", "programme.AppImage", "script.py", "archive.zip", "pdf", "facture.",
                              "facture.pdf/", ""}) {
        SCOPED_TRACE(autre);
        EXPECT_FALSE(hote::documentOuvrable(QStringLiteral("/maison/Téléchargements/") + QLatin1String(autre)));
    }
}

// --- Zoom steps

TEST(ZoomTest, PaliersBornesEtValeurLue)
{
    struct Pas {
        int depart;
        int plus;
        int moins;
    };
    for (const Pas &p : std::vector<Pas>{{100, 110, 90},
                                         {25, 33, 25},
                                         {33, 50, 25},
                                         {67, 75, 50},
                                         {90, 100, 80},
                                         {250, 300, 200},
                                         {300, 300, 250},
                                         {105, 110, 100}, // between two steps
                                         {10, 25, 25},
                                         {400, 300, 300}}) {
        SCOPED_TRACE(p.depart);
        EXPECT_EQ(hote::zoomPlus(p.depart), p.plus);
        EXPECT_EQ(hote::zoomMoins(p.depart), p.moins);
    }
    struct Lu {
        const char *nom;
        QJsonValue valeur;
        int attendu;
    };
    for (const Lu &l : std::vector<Lu>{{"step", 150, 150},
                                       {"bound low", 25, 25},
                                       {"bound high", 300, 300},
                                       {"between steps", 120, 120},
                                       {"too small", 24.9, 100},
                                       {"too large", 301, 100},
                                       {"negative", -110, 100},
                                       {"text", QStringLiteral("150"), 100},
                                       {"null", QJsonValue(QJsonValue::Null), 100},
                                       {"missing", QJsonValue(QJsonValue::Undefined), 100},
                                       {"object", QJsonObject(), 100}}) {
        SCOPED_TRACE(l.nom);
        EXPECT_EQ(hote::zoomLu(l.valeur), l.attendu);
    }
}

// --- Zoom and printing through the keyboard, on the shop page only

class RaccourcisTest : public HoteTest {
public:
    void SetUp() override
    {
        HoteTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(demarrerEtCharger());
        activer();
    }

    void activer()
    {
        hote->fenetre()->activateWindow();
        QApplication::setActiveWindow(hote->fenetre());
        ASSERT_TRUE(QTest::qWaitForWindowActive(hote->fenetre()));
    }

    void touche(Qt::Key cle, Qt::KeyboardModifiers modificateurs = Qt::ControlModifier)
    {
        QTest::keyClick(hote->fenetre(), cle, modificateurs);
        tourner();
    }

    double zoomVue() const { return vue->zooms.empty() ? 1.0 : vue->zooms.back(); }

    QJsonValue zoomRetenu() const
    {
        QFile f(dossier.filePath(QStringLiteral("config/reglages.json")));
        if (!f.open(QIODevice::ReadOnly))
            return QJsonValue::Undefined;
        return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("zoom"));
    }
};

TEST_F(RaccourcisTest, LesTouchesDeZoomSuiventLesPaliers)
{
    appeler(QStringLiteral("afficherSite"), true);
    struct Cas {
        const char *nom;
        Qt::Key cle;
        Qt::KeyboardModifiers modificateurs;
        double attendu;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const std::vector<Cas> cas = {
        {"Ctrl++", Qt::Key_Plus, ctrl, 1.10},
        {"Ctrl+=", Qt::Key_Equal, ctrl, 1.25},
        {"Ctrl+Shift+=", Qt::Key_Equal, ctrl | Qt::ShiftModifier, 1.50},
        {"Ctrl+Shift++", Qt::Key_Plus, ctrl | Qt::ShiftModifier, 1.75},
        {"Ctrl and keypad +", Qt::Key_Plus, ctrl | Qt::KeypadModifier, 2.00},
        {"Ctrl+-", Qt::Key_Minus, ctrl, 1.75},
        {"Ctrl and keypad -", Qt::Key_Minus, ctrl | Qt::KeypadModifier, 1.50},
        {"Ctrl+0", Qt::Key_0, ctrl, 1.00},
        {"Ctrl+0 again changes nothing", Qt::Key_0, ctrl, 1.00},
        {"no Ctrl: the page's own key", Qt::Key_Plus, Qt::NoModifier, 1.00},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        touche(c.cle, c.modificateurs);
        EXPECT_DOUBLE_EQ(zoomVue(), c.attendu);
    }
    EXPECT_EQ(vue->zooms.size(), 8u) << "each key press is one step";

    // Bounded at both ends.
    for (int i = 0; i < 20; ++i)
        touche(Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(zoomVue(), 0.25);
    for (int i = 0; i < 20; ++i)
        touche(Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(zoomVue(), 3.00);
}

TEST_F(RaccourcisTest, LeZoomEstRetenuEtAppliqueALaVueSuivante)
{
    appeler(QStringLiteral("afficherSite"), true);
    touche(Qt::Key_Minus);
    touche(Qt::Key_Minus);
    EXPECT_EQ(zoomRetenu(), QJsonValue(80));
    hote.reset();
    tourner();

    vue = nullptr;
    demarrerEtCharger();
    ASSERT_FALSE(vue->zooms.empty()) << "the remembered zoom reaches the new view";
    EXPECT_DOUBLE_EQ(vue->zooms.front(), 0.80);
    ASSERT_NO_FATAL_FAILURE(activer());
    appeler(QStringLiteral("afficherSite"), true);
    touche(Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(zoomVue(), 0.90);
    EXPECT_EQ(zoomRetenu(), QJsonValue(90));

    // A damaged value is 100 %: nothing to apply, and the next step starts from there. The other
    // settings stay.
    hote.reset();
    tourner();
    for (const QByteArray &zoom : {QByteArray("\"grand\""), QByteArray("1e308"), QByteArray("-3"), QByteArray("null")}) {
        SCOPED_TRACE(zoom.toStdString());
        QFile f(dossier.filePath(QStringLiteral("config/reglages.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{\"theme\":\"light\",\"zoom\":" + zoom + "}");
        f.close();
        vue = nullptr;
        demarrerEtCharger();
        EXPECT_TRUE(vue->zooms.empty());
        ASSERT_NO_FATAL_FAILURE(activer());
        appeler(QStringLiteral("afficherSite"), true);
        touche(Qt::Key_Plus);
        EXPECT_DOUBLE_EQ(zoomVue(), 1.10);
        EXPECT_EQ(appeler(QStringLiteral("preference"), QStringLiteral("theme")).valeur(), QVariant(QStringLiteral("light")));
        hote.reset();
        tourner();
    }
}

TEST_F(RaccourcisTest, SurLesEcransDuProgrammeLesTouchesLeurAppartiennent)
{
    int dialogues = 0;
    hote::OptionsHote o = options();
    o.dialogueImpression = [&dialogues](QPrinter *, QWidget *, std::function<void(bool)>) { ++dialogues; };
    creer(o);
    montrer();
    demarrer();
    ASSERT_NE(vue, nullptr);
    ASSERT_NO_FATAL_FAILURE(activer());
    champ->setFocus();
    for (const bool affiche : {false, true, false}) {
        SCOPED_TRACE(affiche ? "shop shown" : "program's screen");
        appeler(QStringLiteral("afficherSite"), affiche);
        vue->zooms.clear();
        dialogues = 0;
        touche(Qt::Key_Plus);
        touche(Qt::Key_0);
        touche(Qt::Key_P);
        EXPECT_EQ(vue->zooms.size(), affiche ? 2u : 0u);
        EXPECT_EQ(dialogues, affiche ? 1 : 0);
        // The page's own window.print() is ignored as well while it is covered.
        horloge.avancer(secondes(2));
        vue->suivi.gesteUtilisateur();
        vue->suivi.impressionDemandee();
        tourner();
        EXPECT_EQ(dialogues, affiche ? 1 : 0) << "one print at a time";
    }
}

// F5 and Ctrl+R reload the shop page and Ctrl+Shift+R past the cache; over our screens the keys
// are theirs. Either reload ends in the one outcome the program hears of.
TEST_F(RaccourcisTest, F5EtCtrlRRechargentLaPageJamaisNosEcrans)
{
    struct Cas {
        const char *nom;
        Qt::Key cle;
        Qt::KeyboardModifiers modificateurs;
        int rechargements;
        int sansCache;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const std::vector<Cas> cas = {
        {"F5", Qt::Key_F5, Qt::NoModifier, 1, 0},
        {"Ctrl+R", Qt::Key_R, ctrl, 1, 0},
        {"Ctrl+Shift+R", Qt::Key_R, ctrl | Qt::ShiftModifier, 0, 1},
        {"R alone: the page's typing", Qt::Key_R, Qt::NoModifier, 0, 0},
        {"Shift+R: the page's typing", Qt::Key_R, Qt::ShiftModifier, 0, 0},
        {"Alt+R: not ours", Qt::Key_R, Qt::AltModifier, 0, 0},
    };
    champ->setFocus();
    for (const bool affiche : {false, true, false}) {
        appeler(QStringLiteral("afficherSite"), affiche);
        for (const Cas &c : cas) {
            SCOPED_TRACE(std::string(c.nom) + (affiche ? ", shop shown" : ", program's screen"));
            const int avant = vue->rechargements;
            const int avantSansCache = vue->rechargementsSansCache;
            evenements.clear();
            touche(c.cle, c.modificateurs);
            EXPECT_EQ(vue->rechargements - avant, affiche ? c.rechargements : 0);
            EXPECT_EQ(vue->rechargementsSansCache - avantSansCache, affiche ? c.sansCache : 0);
            if (affiche && c.rechargements + c.sansCache > 0) {
                // The reload fails: the program hears it and shows its offline notice.
                vue->suivi.chargementCommence(QUrl(adresseDepart));
                vue->suivi.chargementTermine(hote::IssueChargement::indisponible);
                tourner();
                EXPECT_EQ(evenements, QStringList({QStringLiteral("horsLigne")}));
            } else {
                EXPECT_TRUE(evenements.isEmpty());
            }
        }
    }
}

TEST_F(RaccourcisTest, UneImpressionPasseParLeDialogueUneALaFois)
{
    struct Dialogue {
        QPrinter *imprimante = nullptr;
        QWidget *parent = nullptr;
        std::function<void(bool)> suite;
    };
    std::vector<Dialogue> dialogues;
    hote::OptionsHote o = options();
    o.dialogueImpression = [&dialogues](QPrinter *imprimante, QWidget *parent, std::function<void(bool)> suite) {
        dialogues.push_back({imprimante, parent, std::move(suite)});
    };
    creer(o);
    montrer();
    demarrer();
    ASSERT_NO_FATAL_FAILURE(activer());
    appeler(QStringLiteral("afficherSite"), true);

    touche(Qt::Key_P);
    ASSERT_EQ(dialogues.size(), 1u);
    EXPECT_NE(dialogues[0].imprimante, nullptr);
    EXPECT_EQ(dialogues[0].parent, hote->fenetre());
    // While the dialog is open, neither a key nor the page asks again.
    touche(Qt::Key_P);
    vue->suivi.gesteUtilisateur();
    vue->suivi.impressionDemandee();
    EXPECT_EQ(dialogues.size(), 1u);
    dialogues[0].suite(false);
    tourner();
    EXPECT_TRUE(vue->impressions.empty()) << "cancelled: nothing printed";

    // The page's own window.print(), right after a click in it.
    vue->suivi.gesteUtilisateur();
    vue->suivi.impressionDemandee();
    ASSERT_EQ(dialogues.size(), 2u);
    dialogues[1].suite(true);
    ASSERT_EQ(vue->impressions.size(), 1u);
    EXPECT_EQ(vue->impressions[0], dialogues[1].imprimante);
    touche(Qt::Key_P);
    EXPECT_EQ(dialogues.size(), 2u) << "still printing";
    vue->finImpression(true);
    touche(Qt::Key_P);
    EXPECT_EQ(dialogues.size(), 3u);

    // The host goes while the dialog is open: its late answer does nothing.
    auto suite = dialogues[2].suite;
    hote.reset();
    tourner();
    suite(true);
}

// The page's own window.print() opens the dialog only right after a click or a key in the page,
// and at most once a second; the user's Ctrl+P needs neither. A pop-up's page is held to the same.
TEST_F(RaccourcisTest, LaPageNImprimeQueSurUnGesteEtPasPlusDUneFoisParSeconde)
{
    std::vector<std::function<void(bool)>> dialogues;
    hote::OptionsHote o = options();
    std::vector<QWidget *> parents;
    o.dialogueImpression = [&dialogues, &parents](QPrinter *, QWidget *parent, std::function<void(bool)> suite) {
        dialogues.push_back(std::move(suite));
        parents.push_back(parent);
    };
    creer(o);
    montrer();
    demarrer();
    ASSERT_NO_FATAL_FAILURE(activer());
    appeler(QStringLiteral("afficherSite"), true);
    const auto parLaPage = [&] {
        vue->suivi.impressionDemandee();
        tourner();
    };
    const auto annuler = [&] {
        ASSERT_FALSE(dialogues.empty());
        dialogues.back()(false);
        tourner();
    };

    // A page that prints every 300 ms without the user: never.
    for (int i = 0; i < 10; ++i) {
        parLaPage();
        horloge.avancer(plateforme::ms(300));
    }
    EXPECT_TRUE(dialogues.empty());

    // A click in the page, then its print: the dialog. Asked again within the second, even on a
    // fresh click: no; a second after the one admitted: yes.
    vue->suivi.gesteUtilisateur();
    parLaPage();
    ASSERT_EQ(dialogues.size(), 1u);
    annuler();
    horloge.avancer(hote::GardeImpression::intervalleUs - 1);
    vue->suivi.gesteUtilisateur();
    parLaPage();
    EXPECT_EQ(dialogues.size(), 1u);
    horloge.avancer(1);
    parLaPage();
    ASSERT_EQ(dialogues.size(), 2u);
    annuler();

    // A click more than a second old is not the user asking.
    horloge.avancer(secondes(5));
    vue->suivi.gesteUtilisateur();
    horloge.avancer(hote::Gestes::delaiGesteUs + 1);
    parLaPage();
    EXPECT_EQ(dialogues.size(), 2u);

    // The user's own Ctrl+P, at once and again.
    touche(Qt::Key_P);
    ASSERT_EQ(dialogues.size(), 3u);
    annuler();
    touche(Qt::Key_P);
    ASSERT_EQ(dialogues.size(), 4u);
    annuler();

    // A pop-up's page is held to the same rule, and asked over its own window; the user's Ctrl+P
    // there needs neither a click nor a wait.
    QWidget recu;
    const auto parLaSurgissante = [&](bool parLaPage) {
        vue->suivi.impressionSurgissante(&recu, parLaPage,
                                         [](const QString &, const QPageLayout &, std::function<void(bool)> fin) { fin(false); });
        tourner();
    };
    horloge.avancer(secondes(5));
    parLaSurgissante(true);
    EXPECT_EQ(dialogues.size(), 4u) << "no gesture";
    vue->suivi.gesteUtilisateur();
    parLaSurgissante(true);
    ASSERT_EQ(dialogues.size(), 5u);
    EXPECT_EQ(parents.back(), &recu);
    annuler();
    horloge.avancer(hote::GardeImpression::intervalleUs - 1);
    vue->suivi.gesteUtilisateur();
    parLaSurgissante(true);
    EXPECT_EQ(dialogues.size(), 5u) << "within the second";
    horloge.avancer(1);
    parLaSurgissante(true);
    ASSERT_EQ(dialogues.size(), 6u);
    annuler();
    parLaSurgissante(false);
    ASSERT_EQ(dialogues.size(), 7u);
    EXPECT_EQ(parents.back(), &recu);
    annuler();
}

// --- The downloads panel

class PanneauTest : public HoteTest {
public:
    void SetUp() override
    {
        HoteTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ouvrirBoutique(optionsPanneau()));
    }

    hote::OptionsHote optionsPanneau()
    {
        hote::OptionsHote o = options();
        o.dossierTelechargements = dossierTelechargements;
        return o;
    }

    void ouvrirBoutique(hote::OptionsHote o)
    {
        creer(std::move(o));
        ASSERT_NO_FATAL_FAILURE(montrer());
        demarrer();
        ASSERT_NE(vue, nullptr);
        // The shop is shown: a page out of sight saves nothing.
        appeler(QStringLiteral("afficherSite"), true);
        champ->setFocus();
    }

    hote::PanneauTelechargements *panneau() const { return hote->telechargements(); }
    bool montre() const { return panneau() && panneau()->isVisible(); }

    void cliquer(QAbstractButton *bouton)
    {
        ASSERT_NE(bouton, nullptr);
        ASSERT_TRUE(bouton->isVisible());
        QTest::mouseClick(bouton, Qt::LeftButton);
        tourner();
    }

    const QString dossierTelechargements = dossier.filePath(QStringLiteral("maison/Téléchargements"));
    essai::CaptureLiens liens{{QStringLiteral("file")}};
};

TEST_F(PanneauTest, LeParcoursDUnTelechargementSeLitDansLePanneau)
{
    using Etat = hote::PanneauTelechargements::Etat;
    EXPECT_EQ(panneau(), nullptr) << "nothing made before the first download";
    hote::SuiviVue &moteur = vue->suivi;

    const QString premier = telecharger(7, QStringLiteral("ventes.csv"));
    EXPECT_EQ(premier, dossierTelechargements + QStringLiteral("/ventes.csv"));
    EXPECT_TRUE(QDir(dossierTelechargements).exists()) << "the folder is made when missing";
    ASSERT_TRUE(montre());
    EXPECT_EQ(hote->fenetre()->focusWidget(), champ) << "the panel takes nobody's focus";
    const QRect cadre = panneau()->geometry();
    EXPECT_TRUE(hote->fenetre()->rect().contains(cadre));
    EXPECT_GT(cadre.top(), hote->fenetre()->height() / 2) << "at the bottom of the window";
    EXPECT_EQ(hote->fenetre()->children().last(), panneau()) << "above the program and the page";

    // The same name again while the first is under way.
    const QString second = telecharger(8, QStringLiteral("../ventes.csv"));
    EXPECT_EQ(second, dossierTelechargements + QStringLiteral("/ventes (1).csv"));
    ASSERT_EQ(panneau()->nombre(), 2);

    struct Pas {
        const char *nom;
        std::function<void()> moteur;
        int ligne;
        Etat etat;
        QString texte;
        bool boutons;
    };
    const std::vector<Pas> pas = {
        {"started", [] {}, 0, Etat::enCours, QStringLiteral("Téléchargement de « ventes.csv »…"), false},
        {"size known", [&] { moteur.telechargementAvance(7, 150, 200); }, 0, Etat::enCours,
         QStringLiteral("Téléchargement de « ventes.csv »… 75 %"), false},
        {"size unknown", [&] { moteur.telechargementAvance(8, 2048, -1); }, 1, Etat::enCours,
         QStringLiteral("Téléchargement de « ventes (1).csv »… 2 Ko"), false},
        {"done", [&] { moteur.telechargementTermine(7, true, premier); }, 0, Etat::termine,
         QStringLiteral("« ventes.csv » est téléchargé."), true},
        {"late progress after the end changes nothing", [&] { moteur.telechargementAvance(7, 10, 200); }, 0,
         Etat::termine, QStringLiteral("« ventes.csv » est téléchargé."), true},
        {"failed", [&] { moteur.telechargementTermine(8, false, second); }, 1, Etat::echoue,
         QStringLiteral("Le téléchargement de « ventes (1).csv » a échoué."), false},
    };
    for (const Pas &p : pas) {
        SCOPED_TRACE(p.nom);
        p.moteur();
        tourner();
        EXPECT_EQ(panneau()->etat(p.ligne), p.etat);
        EXPECT_EQ(panneau()->texte(p.ligne).replace(QChar(0x00A0), QLatin1Char(' ')), p.texte);
        EXPECT_EQ(panneau()->boutonOuvrir(p.ligne)->isVisible(), p.boutons);
        EXPECT_EQ(panneau()->boutonDossier(p.ligne)->isVisible(), p.boutons);
    }

    cliquer(panneau()->boutonOuvrir(0));
    cliquer(panneau()->boutonDossier(0));
    EXPECT_EQ(liens.ouverts, (QList<QUrl>{QUrl::fromLocalFile(premier), QUrl::fromLocalFile(dossierTelechargements)}));

    // Nothing under way: the panel goes by itself, on the host's clock.
    horloge.avancer(secondes(8) - 1);
    EXPECT_TRUE(montre());
    horloge.avancer(1);
    EXPECT_FALSE(montre());
    EXPECT_EQ(hote->fenetre()->focusWidget(), champ);
}

TEST_F(PanneauTest, LePanneauResteTantQuUnTelechargementAvance)
{
    hote::SuiviVue &moteur = vue->suivi;
    telecharger(1, QStringLiteral("recu.pdf"));
    telecharger(2, QStringLiteral("export.csv"));
    moteur.telechargementTermine(1, true, dossierTelechargements + QStringLiteral("/recu.pdf"));
    horloge.avancer(secondes(60));
    EXPECT_TRUE(montre()) << "the second download is still under way";

    // Closed by the user, it comes back when that download ends, then goes again by itself.
    cliquer(panneau()->boutonFermer());
    EXPECT_FALSE(montre());
    EXPECT_EQ(panneau()->nombre(), 1) << "the finished row went with it";
    moteur.telechargementAvance(2, 10, 20);
    EXPECT_FALSE(montre());
    moteur.telechargementTermine(2, true, dossierTelechargements + QStringLiteral("/export.csv"));
    EXPECT_TRUE(montre());
    horloge.avancer(secondes(8));
    EXPECT_FALSE(montre());

    // Many downloads: the oldest finished rows make room.
    for (quint32 n = 10; n < 20; ++n) {
        telecharger(n, QStringLiteral("f%1.txt").arg(n));
        moteur.telechargementTermine(n, n % 2 == 0, QString());
    }
    EXPECT_LE(panneau()->nombre(), 4);
    EXPECT_TRUE(hote->fenetre()->rect().contains(panneau()->geometry()));
}

TEST_F(PanneauTest, TroisTelechargementsAuPlusALaFois)
{
    using Etat = hote::PanneauTelechargements::Etat;
    hote::SuiviVue &moteur = vue->suivi;
    for (quint32 n = 1; n <= 3; ++n)
        EXPECT_FALSE(telecharger(n, QStringLiteral("ventes.csv")).isEmpty());
    // A page asking for more while three run: each one refused, said plainly, and no row piles up.
    for (quint32 n = 4; n <= 9; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(telecharger(n, QStringLiteral("autre.csv")).isEmpty());
        const int derniere = panneau()->nombre() - 1;
        EXPECT_EQ(panneau()->etat(derniere), Etat::echoue);
        EXPECT_EQ(panneau()->texte(derniere).replace(QChar(0x00A0), QLatin1Char(' ')),
                  QStringLiteral("« autre.csv » n’est pas téléchargé : trois téléchargements sont déjà en cours."));
        EXPECT_FALSE(panneau()->boutonOuvrir(derniere)->isVisible());
        EXPECT_FALSE(panneau()->boutonDossier(derniere)->isVisible());
        EXPECT_LE(panneau()->nombre(), 4);
    }
    // The engine, told nothing was accepted, may still report it: it changes nothing.
    moteur.telechargementTermine(4, true, dossierTelechargements + QStringLiteral("/autre.csv"));
    EXPECT_EQ(panneau()->etat(panneau()->nombre() - 1), Etat::echoue);

    // One ends (here, fails): room for one more, and only one.
    moteur.telechargementTermine(2, false, QString());
    EXPECT_EQ(telecharger(10, QStringLiteral("autre.csv")), dossierTelechargements + QStringLiteral("/autre.csv"));
    EXPECT_TRUE(telecharger(11, QStringLiteral("autre.csv")).isEmpty());
}

TEST_F(PanneauTest, UnNomPrisTropDeFoisEstRefuse)
{
    QDir().mkpath(dossierTelechargements);
    for (int n = 0; n <= hote::numerotationMaximum; ++n) {
        QFile f(dossierTelechargements + (n == 0 ? QStringLiteral("/facture.pdf") : QStringLiteral("/facture (%1).pdf").arg(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(telecharger(1, QStringLiteral("facture.pdf")).isEmpty());
    ASSERT_TRUE(montre());
    EXPECT_EQ(panneau()->etat(0), hote::PanneauTelechargements::Etat::echoue);
    EXPECT_EQ(panneau()->texte(0).replace(QChar(0x00A0), QLatin1Char(' ')),
              QStringLiteral("« facture.pdf » n’est pas téléchargé : trop de fichiers portent déjà ce nom."));
    EXPECT_EQ(QDir(dossierTelechargements).count(), 2u + 100u) << "nothing written";
}

// "Ouvrir" is judged on the file really saved: the engine may have named it otherwise.
TEST_F(PanneauTest, OuvrirNEstOffertQuAuxDocuments)
{
    hote::SuiviVue &moteur = vue->suivi;
    struct Cas {
        QString propose;
        QString enregistre; // the name the engine saved under
        bool ouvrable;
    };
    const std::vector<Cas> cas = {
        {QStringLiteral("facture.pdf"), QStringLiteral("facture.pdf"), true},
        {QStringLiteral("VENTES.XLSX"), QStringLiteral("VENTES.XLSX"), true},
        {QStringLiteral("photo.jpeg"), QStringLiteral("photo.jpeg"), true},
        {QStringLiteral("facture.desktop"), QStringLiteral("facture.desktop"), false},
        {QStringLiteral("outil.jar"), QStringLiteral("outil.jar"), false},
        {QStringLiteral("installer.sh"), QStringLiteral("installer.sh"), false},
        {QStringLiteral("recu.pdf"), QStringLiteral("recu.pdf.desktop"), false},
        {QStringLiteral("script"), QStringLiteral("script.txt"), true},
    };
    quint32 numero = 0;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.enregistre.toStdString());
        ++numero;
        ASSERT_FALSE(telecharger(numero, c.propose).isEmpty());
        const QString chemin = dossierTelechargements + QLatin1Char('/') + c.enregistre;
        moteur.telechargementTermine(numero, true, chemin);
        tourner();
        const int ligne = panneau()->nombre() - 1;
        ASSERT_EQ(panneau()->chemin(ligne), chemin);
        EXPECT_EQ(panneau()->boutonOuvrir(ligne)->isVisible(), c.ouvrable);
        EXPECT_TRUE(panneau()->boutonDossier(ligne)->isVisible());
        liens.ouverts.clear();
        // Even pressed from code, the hidden button opens nothing.
        panneau()->boutonOuvrir(ligne)->click();
        tourner();
        EXPECT_EQ(liens.ouverts, c.ouvrable ? QList<QUrl>{QUrl::fromLocalFile(chemin)} : QList<QUrl>{});
        liens.ouverts.clear();
        cliquer(panneau()->boutonDossier(ligne));
        EXPECT_EQ(liens.ouverts, QList<QUrl>{QUrl::fromLocalFile(dossierTelechargements)});
    }
}

TEST_F(PanneauTest, UnDossierImpossibleEstUnEchecDit)
{
    hote.reset();
    tourner();
    QFile bouchon(dossier.filePath(QStringLiteral("bouchon")));
    ASSERT_TRUE(bouchon.open(QIODevice::WriteOnly));
    bouchon.close();
    hote::OptionsHote o = options();
    o.dossierTelechargements = dossier.filePath(QStringLiteral("bouchon/Téléchargements")); // below a file
    creer(o);
    montrer();
    demarrer();
    appeler(QStringLiteral("afficherSite"), true);
    EXPECT_TRUE(telecharger(3, QStringLiteral("ventes.csv")).isEmpty());
    ASSERT_TRUE(montre());
    EXPECT_EQ(panneau()->etat(0), hote::PanneauTelechargements::Etat::echoue);
    EXPECT_EQ(panneau()->texte(0).replace(QChar(0x00A0), QLatin1Char(' ')),
              QStringLiteral("Le téléchargement de « ventes.csv » a échoué."));
    // The engine, told nothing was accepted, may still report the end: it changes nothing.
    vue->suivi.telechargementTermine(3, true, QStringLiteral("/tmp/ventes.csv"));
    EXPECT_EQ(panneau()->etat(0), hote::PanneauTelechargements::Etat::echoue);
}

// --- What a hostile page gets of the disk and the desktop

// A download nobody clicked for, on the shown shop: the first one waits while the user is asked,
// once for the session; the answer goes for the rest of the run, and only for it.
TEST_F(PanneauTest, UnTelechargementSansClicDemandeLAccordUneFoisParSession)
{
    using Etat = hote::PanneauTelechargements::Etat;
    const QString question = QStringLiteral("http://127.0.0.1:8123 veut enregistrer des fichiers sans que vous l’ayez "
                                            "demandé. Autoriser les téléchargements automatiques ?");
    auto texte = [&](int ligne) { return panneau()->texte(ligne).replace(QChar(0x00A0), QLatin1Char(' ')); };
    for (const bool accorde : {true, false}) {
        SCOPED_TRACE(accorde ? "allowed" : "refused");
        if (!accorde) { // another run: nothing was kept
            ASSERT_NO_FATAL_FAILURE(ouvrirBoutique(optionsPanneau()));
        }
        questions.clear();
        reponsesAttendues.clear();
        hote::SuiviVue &moteur = vue->suivi;
        const hote::AccordTelechargement premier = moteur.telechargementDemande(1, QStringLiteral("a.csv"), 10);
        EXPECT_EQ(premier.chemin, dossierTelechargements + QStringLiteral("/a.csv"));
        EXPECT_TRUE(premier.retenu);
        ASSERT_EQ(questions, QStringList{question});
        EXPECT_EQ(texte(0), QStringLiteral("« a.csv » attend votre réponse…"));
        // The page tries again and again meanwhile: refused without a word, and nobody asked twice.
        for (quint32 n = 2; n < 12; ++n)
            EXPECT_TRUE(moteur.telechargementDemande(n, QStringLiteral("b.csv"), 10).chemin.isEmpty());
        EXPECT_EQ(questions.size(), 1);
        EXPECT_EQ(panneau()->nombre(), 1);
        EXPECT_TRUE(vue->poursuivis.empty() && vue->annules.empty());
        if (!accorde) {
            // A small file is all in before the engine holds it: it waits with the rest.
            QFile fichier(premier.chemin);
            ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
            fichier.write("article;prix\n");
            fichier.close();
            moteur.telechargementTermine(1, true, premier.chemin);
            EXPECT_EQ(texte(0), QStringLiteral("« a.csv » attend votre réponse…"));
        }

        reponsesAttendues[0](accorde);
        tourner();
        EXPECT_EQ(vue->poursuivis, accorde ? std::vector<quint32>{1} : std::vector<quint32>{});
        EXPECT_EQ(vue->annules, accorde ? std::vector<quint32>{} : std::vector<quint32>{1});
        EXPECT_EQ(panneau()->etat(0), accorde ? Etat::enCours : Etat::echoue);
        EXPECT_EQ(texte(0), accorde ? QStringLiteral("Téléchargement de « a.csv »…")
                                    : QStringLiteral("Le téléchargement de « a.csv » est arrêté : vous avez refusé les "
                                                     "téléchargements automatiques."));
        EXPECT_EQ(QFileInfo::exists(premier.chemin), false) << "the refused file goes, or was never written";
        moteur.telechargementTermine(1, accorde, premier.chemin);
        EXPECT_EQ(texte(0), accorde ? QStringLiteral("« a.csv » est téléchargé.")
                                    : QStringLiteral("Le téléchargement de « a.csv » est arrêté : vous avez refusé les "
                                                     "téléchargements automatiques."));

        // Unasked again: as answered, without a question.
        const int lignes = panneau()->nombre();
        const hote::AccordTelechargement suivant = moteur.telechargementDemande(20, QStringLiteral("c.csv"), 10);
        EXPECT_EQ(suivant.chemin.isEmpty(), !accorde);
        EXPECT_FALSE(suivant.retenu);
        EXPECT_EQ(panneau()->nombre(), lignes + (accorde ? 1 : 0)) << "a refused one leaves no line";
        // The user's own click still saves, whatever the answer; one file per click.
        horloge.avancer(secondes(2));
        EXPECT_FALSE(telecharger(21, QStringLiteral("d.csv")).isEmpty());
        EXPECT_EQ(moteur.telechargementDemande(22, QStringLiteral("e.csv"), 10).chemin.isEmpty(), !accorde);
        EXPECT_EQ(questions.size(), 1);
        QFile reglages(dossier.filePath(QStringLiteral("config/reglages.json")));
        const QByteArray contenu = reglages.open(QIODevice::ReadOnly) ? reglages.readAll() : QByteArray();
        EXPECT_FALSE(contenu.contains("telecharg")) << "kept for this run only: " << contenu.toStdString();
    }

    // The host goes with its question up: the late answer does nothing.
    ASSERT_NO_FATAL_FAILURE(ouvrirBoutique(optionsPanneau()));
    reponsesAttendues.clear();
    EXPECT_TRUE(vue->suivi.telechargementDemande(1, QStringLiteral("a.csv"), 10).retenu);
    ASSERT_EQ(reponsesAttendues.size(), 1u);
    hote.reset();
    tourner();
    reponsesAttendues[0](true);
}

// A download that would leave less than the reserve free is refused before it starts, with the
// size the server gave, and stopped while it runs once the disk gets there, whatever fills it.
TEST_F(PanneauTest, UnTelechargementNeRemplitPasLeDisque)
{
    using Etat = hote::PanneauTelechargements::Etat;
    constexpr qint64 Gio = qint64(1) << 30;
    constexpr qint64 Mio = qint64(1) << 20;
    auto texte = [&](int ligne) { return panneau()->texte(ligne).replace(QChar(0x00A0), QLatin1Char(' ')); };
    QStringList lus;
    hote::OptionsHote o = optionsPanneau();
    o.espaceDisque = [&](const QString &dossier) {
        lus << dossier;
        return espace;
    };
    ASSERT_NO_FATAL_FAILURE(ouvrirBoutique(std::move(o)));

    // Before it starts, with the size the server announced.
    espace = {Gio + 512 * Mio - 1, 10 * Gio};
    EXPECT_TRUE(telecharger(1, QStringLiteral("gros.bin"), 512 * Mio).isEmpty());
    ASSERT_TRUE(montre());
    EXPECT_EQ(panneau()->etat(0), Etat::echoue);
    EXPECT_EQ(texte(0), QStringLiteral("« gros.bin » n’est pas téléchargé : il ne resterait pas assez de place sur le disque."));
    EXPECT_EQ(lus.value(0), dossierTelechargements) << "the Downloads folder's disk";
    EXPECT_FALSE(QFileInfo::exists(dossierTelechargements + QStringLiteral("/gros.bin")));
    espace.libre += 1;
    const QString chemin = telecharger(2, QStringLiteral("gros.bin"), 512 * Mio);
    EXPECT_FALSE(chemin.isEmpty()) << "leaves exactly 1 GiB";
    vue->suivi.telechargementTermine(2, true, chemin);

    // While it runs: the size unknown (or wrong), the disk read again as bytes come in.
    espace = {Gio + 20 * Mio, 10 * Gio};
    const QString flot = telecharger(3, QStringLiteral("flot.bin"), -1);
    ASSERT_FALSE(flot.isEmpty());
    const int ligne = panneau()->nombre() - 1;
    struct Pas {
        qint64 recus;
        qint64 libre;
        Etat etat;
    };
    for (const Pas &p : std::vector<Pas>{{Mio, Gio + 19 * Mio, Etat::enCours},
                                         {8 * Mio, Gio + 12 * Mio, Etat::enCours},
                                         {20 * Mio, Gio, Etat::enCours},
                                         {25 * Mio, Gio - 1, Etat::echoue}}) {
        SCOPED_TRACE(p.recus);
        espace.libre = p.libre;
        vue->suivi.telechargementAvance(3, p.recus, -1);
        EXPECT_EQ(panneau()->etat(ligne), p.etat);
    }
    EXPECT_EQ(vue->annules, std::vector<quint32>{3});
    EXPECT_EQ(texte(ligne),
              QStringLiteral("Le téléchargement de « flot.bin » est arrêté : il ne resterait pas assez de place sur le disque."));
    // The engine then reports the cancelled download: nothing changes.
    vue->suivi.telechargementTermine(3, false, flot);
    vue->suivi.telechargementAvance(3, 30 * Mio, -1);
    EXPECT_EQ(vue->annules, std::vector<quint32>{3});
    EXPECT_EQ(texte(ligne),
              QStringLiteral("Le téléchargement de « flot.bin » est arrêté : il ne resterait pas assez de place sur le disque."));

    // The engine often learns the size with the first bytes: looked at then.
    espace = {Gio + 100 * Mio, 10 * Gio};
    ASSERT_FALSE(telecharger(5, QStringLiteral("tard.bin"), -1).isEmpty());
    vue->suivi.telechargementAvance(5, 64 * 1024, 512 * Mio);
    EXPECT_EQ(vue->annules, (std::vector<quint32>{3, 5}));
    vue->annules = {3};

    // With its size known, what is still to come is counted too.
    espace = {Gio + 100 * Mio, 10 * Gio};
    ASSERT_FALSE(telecharger(4, QStringLiteral("annonce.bin"), 100 * Mio).isEmpty());
    espace.libre = Gio + 50 * Mio; // half in
    vue->suivi.telechargementAvance(4, 50 * Mio, 100 * Mio);
    EXPECT_TRUE(vue->annules.size() == 1) << "exactly the reserve is left at the end";
    espace.libre = Gio + 40 * Mio - 1; // something else wrote meanwhile
    vue->suivi.telechargementAvance(4, 60 * Mio, 100 * Mio);
    EXPECT_EQ(vue->annules, (std::vector<quint32>{3, 4}));
}

// At most twenty downloads start within a sliding minute; the twenty-first is refused and said so,
// and the minute after the first one frees a place.
TEST_F(PanneauTest, VingtTelechargementsParMinuteAuPlus)
{
    using Etat = hote::PanneauTelechargements::Etat;
    auto texte = [&](int ligne) { return panneau()->texte(ligne).replace(QChar(0x00A0), QLatin1Char(' ')); };
    for (quint32 n = 1; n <= 20; ++n) {
        const QString chemin = telecharger(n, QStringLiteral("recu.pdf"));
        ASSERT_FALSE(chemin.isEmpty()) << n;
        vue->suivi.telechargementTermine(n, true, chemin);
        horloge.avancerMs(500);
    }
    EXPECT_TRUE(telecharger(21, QStringLiteral("recu.pdf")).isEmpty());
    const int derniere = panneau()->nombre() - 1;
    EXPECT_EQ(panneau()->etat(derniere), Etat::echoue);
    EXPECT_EQ(texte(derniere),
              QStringLiteral("« recu.pdf » n’est pas téléchargé : vingt téléchargements ont déjà commencé dans la minute."));
    EXPECT_FALSE(panneau()->boutonDossier(derniere)->isVisible());

    // Sixty seconds after the first one, within the sixty-first: one place, and one only.
    horloge.avancer(secondes(60) - secondes(10) - 1);
    EXPECT_TRUE(telecharger(22, QStringLiteral("recu.pdf")).isEmpty());
    horloge.avancer(1);
    EXPECT_FALSE(telecharger(23, QStringLiteral("recu.pdf")).isEmpty());
    EXPECT_TRUE(telecharger(24, QStringLiteral("recu.pdf")).isEmpty());
}

// The page's notifications reach a notification service of the test's own on a bus of its own.
class NotificationsTest : public HoteTest {
public:
    void SetUp() override
    {
        HoteTest::SetUp();
        ASSERT_FALSE(bus.adresse.isEmpty()) << "dbus-daemon";
        ASSERT_TRUE(service.inscrire());
        hote::OptionsHote o = options();
        o.busNotifications = bus.adresse;
        creer(o);
        ASSERT_NO_FATAL_FAILURE(montrer());
        demarrer();
        ASSERT_NE(vue, nullptr);
    }
    void notifier(const QString &titre, const QString &etiquette = {})
    {
        vue->suivi.notificationDemandee(titre, QStringLiteral("texte"), etiquette, [] {});
    }
    // Sends a last one and waits for it: whatever was sent before has come by then.
    QStringList recuesApres(const QString &derniere)
    {
        horloge.avancer(secondes(10));
        notifier(derniere);
        EXPECT_TRUE(QTest::qWaitFor([&] { return service.titres().contains(derniere); }, 10000));
        QStringList titres = service.titres();
        titres.removeAll(derniere);
        service.recues.clear();
        horloge.avancer(secondes(10));
        return titres;
    }

    essai::BusPrive bus;
    essai::ServiceNotifications service{bus.adresse};
};

// A page firing notifications in a loop reaches the desktop five times at once, then once every
// two seconds; the others are dropped.
TEST_F(NotificationsTest, CinqDAffileePuisUneToutesLesDeuxSecondes)
{
    for (int i = 1; i <= 1000; ++i)
        notifier(QStringLiteral("rafale %1").arg(i));
    horloge.avancer(secondes(2) - 1);
    notifier(QStringLiteral("trop tot"));
    horloge.avancer(1);
    notifier(QStringLiteral("a l'heure"));
    notifier(QStringLiteral("aussitot apres"));
    EXPECT_EQ(recuesApres(QStringLiteral("fin")),
              (QStringList{QStringLiteral("rafale 1"), QStringLiteral("rafale 2"), QStringLiteral("rafale 3"),
                           QStringLiteral("rafale 4"), QStringLiteral("rafale 5"), QStringLiteral("a l'heure")}));
}

// A notification with the tag of one already shown takes its place on the desktop, even sent
// before the desktop numbered the first; without a tag, or with another, it is a new one.
TEST_F(NotificationsTest, UneEtiquetteDejaMontreeRemplaceSaNotification)
{
    auto recue = [&](const QString &titre) {
        for (const auto &r : service.recues)
            if (r.titre == titre)
                return r;
        ADD_FAILURE() << "never came: " << titre.toStdString();
        return essai::ServiceNotifications::Recue{};
    };
    notifier(QStringLiteral("vente 1"), QStringLiteral("vente"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.recues.size() == 1; }, 10000));
    notifier(QStringLiteral("vente 2"), QStringLiteral("vente"));
    notifier(QStringLiteral("stock"), QStringLiteral("stock"));
    notifier(QStringLiteral("sans etiquette"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.recues.size() == 4; }, 10000));
    EXPECT_EQ(recue(QStringLiteral("vente 2")).remplace, recue(QStringLiteral("vente 1")).numero);
    EXPECT_EQ(recue(QStringLiteral("stock")).remplace, 0u);
    EXPECT_EQ(recue(QStringLiteral("sans etiquette")).remplace, 0u);
    // Once the desktop numbered it, the next of the tag replaces it straight away.
    horloge.avancer(secondes(10));
    notifier(QStringLiteral("vente 3"), QStringLiteral("vente"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.recues.size() == 5; }, 10000));
    EXPECT_EQ(recue(QStringLiteral("vente 3")).remplace, recue(QStringLiteral("vente 1")).numero);

    // Three of a tag in a row: the first, then the latest in its place; the middle one is passed over.
    horloge.avancer(secondes(10));
    service.recues.clear();
    notifier(QStringLiteral("panier 1"), QStringLiteral("panier"));
    notifier(QStringLiteral("panier 2"), QStringLiteral("panier"));
    notifier(QStringLiteral("panier 3"), QStringLiteral("panier"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.recues.size() == 2; }, 10000));
    EXPECT_EQ(service.recues.at(1).remplace, service.recues.at(0).numero);
    EXPECT_EQ(recuesApres(QStringLiteral("fin")), (QStringList{QStringLiteral("panier 1"), QStringLiteral("panier 3")}));
}

// A mail link the user clicked leaves without the fields that would attach a file; one with
// nothing else left opens nothing and uses up no click.
TEST_F(HoteTest, UnCourrielPartSansPieceJointe)
{
    essai::CaptureLiens liens{{QStringLiteral("mailto")}};
    demarrerEtCharger();
    appeler(QStringLiteral("afficherSite"), true);
    vue->suivi.gesteUtilisateur();
    vue->suivi.versDehors(QUrl(QStringLiteral("mailto:?attach=/etc/passwd")));
    vue->suivi.versDehors(QUrl(QStringLiteral("mailto:awa@exemple.org?attach=/etc/passwd&subject=Commande")));
    EXPECT_EQ(liens.ouverts, QList<QUrl>{QUrl(QStringLiteral("mailto:awa@exemple.org?subject=Commande"))});
}

// --- The page's dialogs, over whatever is up, and a page waiting on its user is not hung

class DialoguesTest : public HoteTest {
public:
    // The dialog on top, if any is shown.
    hote::DialoguePage *dialogue() const
    {
        hote::DialoguePage *dessus = nullptr;
        for (QObject *enfant : hote->fenetre()->children())
            if (auto *d = qobject_cast<hote::DialoguePage *>(enfant); d && d->isVisible())
                dessus = d;
        return dessus;
    }

    void ouvrirDialogue(quint64 numero, hote::GenreDialogue genre = hote::GenreDialogue::confirmation)
    {
        vue->suivi.dialogueOuvert(
            numero, {genre, QStringLiteral("Supprimer la vente ?"), QStringLiteral("1"), QUrl(adresseDepart), 1}, nullptr);
        tourner();
    }

    // What the engine asks for a document of the service's page, over `fenetre` (a pop-up's) or
    // the program's window.
    void demander(quint64 numero, hote::GenreDialogue genre, quint64 document, QWidget *fenetre = nullptr)
    {
        vue->suivi.dialogueOuvert(numero,
                                  {genre, QStringLiteral("Votre session a expiré. Saisissez à nouveau votre code d’accès…"),
                                   QString(), QUrl(QStringLiteral("http://127.0.0.1:8123")), document},
                                  fenetre);
        tourner();
    }

    static hote::DialoguePage *montreDans(QWidget *fenetre)
    {
        for (auto *d : fenetre->findChildren<hote::DialoguePage *>())
            if (d->isVisible())
                return d;
        return nullptr;
    }

    // A receipt the shop opened in a window of its own.
    std::unique_ptr<QWidget> fenetreSurgissante()
    {
        auto recu = std::make_unique<QWidget>();
        recu->resize(600, 500);
        recu->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(recu.get()));
        return recu;
    }

    void activer()
    {
        hote->fenetre()->activateWindow();
        QApplication::setActiveWindow(hote->fenetre());
        ASSERT_TRUE(QTest::qWaitForWindowActive(hote->fenetre()));
    }
};

TEST_F(DialoguesTest, UnScriptQuiAttendLaReponseDeLUtilisateurNEstPasUnePageBloquee)
{
    demarrerEtCharger();
    // The script that asked, and the probe behind it, wait with their page.
    auto demandeur = appeler(QStringLiteral("executer"), QStringLiteral("confirm('Supprimer la vente ?')"));
    horloge.avancer(secondes(20));
    ouvrirDialogue(1);
    auto sonde = appeler(QStringLiteral("executer"), QStringLiteral("1"));
    horloge.avancer(secondes(120));
    tourner();
    EXPECT_FALSE(demandeur.fini());
    EXPECT_FALSE(sonde.fini());
    EXPECT_EQ(vue->relances, 0) << "the page was taken for hung";
    EXPECT_EQ(vue->rechargements, 0);
    EXPECT_TRUE(evenements.isEmpty());
    ASSERT_NE(dialogue(), nullptr);

    // The user answers: the page hears it and its script ends with its real value.
    QTest::mouseClick(dialogue()->boutonOk(), Qt::LeftButton);
    tourner();
    ASSERT_EQ(vue->reponsesDialogue.size(), 1u);
    EXPECT_EQ(vue->reponsesDialogue.front().numero, 1u);
    EXPECT_TRUE(vue->reponsesDialogue.front().reponse.accepte);
    EXPECT_EQ(dialogue(), nullptr);
    vue->suivi.resultatScript(vue->scripts.front().numero, true);
    tourner();
    ASSERT_TRUE(demandeur.fini());
    EXPECT_EQ(demandeur.valeur(), QVariant(QStringLiteral("true")));

    // Once answered, a script still out has its whole bound again, and no more.
    horloge.avancer(secondes(30) - 1);
    tourner();
    EXPECT_FALSE(sonde.fini());
    EXPECT_EQ(vue->relances, 0);
    horloge.avancer(1);
    tourner();
    ASSERT_TRUE(sonde.fini());
    EXPECT_FALSE(sonde.valeur().isValid());
    EXPECT_EQ(vue->relances, 1) << "a page silent once its dialog is gone is hung";
}

TEST_F(DialoguesTest, UnChargementQuiAttendLaReponseDeLUtilisateurNEstPasAbandonne)
{
    struct Cas {
        const char *nom;
        std::function<void(DialoguesTest &)> fin; // how the dialog ends
    };
    const std::vector<Cas> cas = {
        {"answered with Escape",
         [](DialoguesTest &t) { QTest::keyClick(t.hote->fenetre()->focusWidget(), Qt::Key_Escape); }},
        {"no longer awaited by the page", [](DialoguesTest &t) { t.vue->suivi.dialogueFerme(1); }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        evenements.clear();
        creer(options());
        montrer();
        activer();
        demarrer();
        // An alert from an inline script holds the document's load.
        vue->suivi.chargementCommence(QUrl(adresseDepart));
        horloge.avancer(secondes(10));
        ouvrirDialogue(1, hote::GenreDialogue::alerte);
        horloge.avancer(secondes(60));
        // A load that starts meanwhile waits for the user too.
        vue->suivi.chargementCommence(QUrl(adresseDepart));
        horloge.avancer(secondes(60));
        tourner();
        EXPECT_EQ(vue->arrets, 0);
        EXPECT_TRUE(evenements.isEmpty()) << "reported offline while the user reads";

        c.fin(*this);
        tourner();
        EXPECT_EQ(dialogue(), nullptr);
        horloge.avancer(secondes(30) - 1);
        tourner();
        EXPECT_TRUE(evenements.isEmpty());
        horloge.avancer(1);
        tourner();
        EXPECT_EQ(vue->arrets, 1);
        EXPECT_EQ(evenements, QStringList{QStringLiteral("horsLigne")});
        hote.reset();
        tourner();
    }
}

TEST_F(DialoguesTest, LeDialogueCouvreLaFenetreAuDessusDeToutEtGardeLeClavier)
{
    for (const bool site : {false, true}) {
        SCOPED_TRACE(site ? "over the shop page" : "over the program's screens");
        demarrerEtCharger();
        activer();
        champ->setFocus();
        // The downloads panel is up too (the shop saved a file).
        appeler(QStringLiteral("afficherSite"), true);
        vue->suivi.gesteUtilisateur();
        vue->suivi.telechargementDemande(7, QStringLiteral("ventes.csv"), -1);
        ASSERT_NE(hote->telechargements(), nullptr);
        if (!site)
            appeler(QStringLiteral("afficherSite"), false);
        QWidget *focusAvant = hote->fenetre()->focusWidget();
        ouvrirDialogue(1);

        hote::DialoguePage *d = dialogue();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->window(), hote->fenetre()) << "a child of the window, never a window of its own";
        EXPECT_EQ(d->geometry(), hote->fenetre()->rect());
        EXPECT_EQ(hote->fenetre()->children().last(), d) << "above the program, the page and the panel";
        EXPECT_EQ(hote->fenetre()->focusWidget(), d->boutonOk());
        // The page's keys are the dialog's while it is up.
        const std::size_t zooms = vue->zooms.size();
        QTest::keyClick(hote->fenetre(), Qt::Key_Plus, Qt::ControlModifier);
        tourner();
        EXPECT_EQ(vue->zooms.size(), zooms);
        // A download that moves on leaves the dialog on top.
        vue->suivi.telechargementTermine(7, false, QString());
        tourner();
        EXPECT_EQ(hote->fenetre()->children().last(), d);
        // The window's size is the veil's.
        hote->fenetre()->resize(900, 600);
        tourner();
        EXPECT_EQ(d->geometry(), hote->fenetre()->rect());

        QTest::keyClick(hote->fenetre()->focusWidget(), Qt::Key_Return);
        tourner();
        ASSERT_EQ(vue->reponsesDialogue.size(), 1u);
        EXPECT_TRUE(vue->reponsesDialogue.front().reponse.accepte);
        EXPECT_EQ(dialogue(), nullptr);
        EXPECT_EQ(hote->fenetre()->focusWidget(), focusAvant) << "the focus goes back where it was";
        QTest::keyClick(hote->fenetre(), Qt::Key_Plus, Qt::ControlModifier);
        tourner();
        EXPECT_EQ(vue->zooms.size(), zooms + (site ? 1 : 0)) << "the shortcuts are back with the page";
        hote.reset();
        tourner();
    }
}

TEST_F(DialoguesTest, LeDialogueDUneFenetreSurgissanteEstDansCetteFenetre)
{
    demarrerEtCharger();
    appeler(QStringLiteral("afficherSite"), true);
    // A receipt the shop opened in a window of its own.
    auto recu = std::make_unique<QWidget>();
    recu->resize(600, 500);
    recu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(recu.get()));
    vue->suivi.dialogueOuvert(
        4, {hote::GenreDialogue::confirmation, QStringLiteral("Imprimer le reçu ?"), {}, QUrl(adresseDepart), 2}, recu.get());
    tourner();
    auto *d = recu->findChild<hote::DialoguePage *>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(dialogue(), nullptr) << "nothing over the main window";
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->geometry(), recu->rect());
    EXPECT_EQ(recu->focusWidget(), d->boutonOk());
    recu->resize(700, 560);
    EXPECT_EQ(d->geometry(), recu->rect());
    // The engine is waiting on the user, whichever page asked.
    auto script = appeler(QStringLiteral("executer"), QStringLiteral("1"));
    horloge.avancer(secondes(60));
    tourner();
    EXPECT_FALSE(script.fini());
    const std::size_t zooms = vue->zooms.size();
    QTest::keyClick(hote->fenetre(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(vue->zooms.size(), zooms);

    QTest::mouseClick(d->boutonOk(), Qt::LeftButton);
    tourner();
    ASSERT_EQ(vue->reponsesDialogue.size(), 1u);
    EXPECT_EQ(vue->reponsesDialogue.front().numero, 4u);
    EXPECT_TRUE(vue->reponsesDialogue.front().reponse.accepte);
    EXPECT_FALSE(d->isVisible());
    horloge.avancer(secondes(30));
    tourner();
    EXPECT_TRUE(script.fini());

    // A window that goes with its dialog up takes it along; the host keeps going.
    vue->suivi.dialogueOuvert(5, {hote::GenreDialogue::alerte, QStringLiteral("Reçu imprimé."), {}, QUrl(adresseDepart), 2},
                              recu.get());
    tourner();
    recu.reset();
    vue->suivi.dialogueFerme(5);
    tourner();
    auto apres = appeler(QStringLiteral("executer"), QStringLiteral("2"));
    horloge.avancer(secondes(30));
    tourner();
    EXPECT_TRUE(apres.fini()) << "the bounds are back once no dialog is left";
}

TEST_F(DialoguesTest, SousNotreBarreDeTitreLeDialogueLaLaisseLibre)
{
    // Where the program draws its own title bar (Wayland), the window still moves and closes.
    creer(options());
    auto *fenetre = static_cast<hote::FenetreHote *>(hote->fenetre());
    fenetre->dessinerTitre();
    montrer();
    demarrer();
    vue->suivi.chargementCommence(QUrl(adresseDepart));
    vue->suivi.chargementTermine(hote::IssueChargement::reussi);
    appeler(QStringLiteral("afficherSite"), true);
    ouvrirDialogue(1);
    hote::DialoguePage *d = dialogue();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(fenetre->zoneContenu(), fenetre->rect());
    EXPECT_EQ(d->geometry(), fenetre->zoneContenu());
    QWidget *enHaut = fenetre->childAt(fenetre->width() / 2, 5);
    ASSERT_NE(enHaut, nullptr);
    EXPECT_TRUE(enHaut == fenetre->barreTitre() || static_cast<QWidget *>(fenetre->barreTitre())->isAncestorOf(enHaut));
    EXPECT_EQ(fenetre->childAt(fenetre->zoneContenu().center())->window(), fenetre);
    EXPECT_TRUE(d->isAncestorOf(fenetre->childAt(fenetre->zoneContenu().center()))
                || fenetre->childAt(fenetre->zoneContenu().center()) == d);
    fenetre->resize(900, 640);
    EXPECT_EQ(d->geometry(), fenetre->zoneContenu());
}

TEST_F(DialoguesTest, LeDialogueEstDansLeThemeDuProgramme)
{
    struct Cas {
        const char *nom;
        std::optional<QString> theme;
        const korva::Palette &palette;
    };
    const std::vector<Cas> cas = {
        {"no theme yet: the program is light", std::nullopt, korva::paletteClaire},
        {"light", QStringLiteral("light"), korva::paletteClaire},
        {"dark", QStringLiteral("dark"), korva::paletteSombre},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        demarrerEtCharger();
        if (c.theme) {
            QVariantMap m;
            m.insert(QStringLiteral("cle"), QStringLiteral("theme"));
            m.insert(QStringLiteral("valeur"), *c.theme);
            appeler(QStringLiteral("retenir"), m);
        }
        ouvrirDialogue(1);
        ASSERT_NE(dialogue(), nullptr);
        EXPECT_EQ(dialogue()->palette(), c.palette);
        hote.reset();
        tourner();
    }
}

// The title bar is in the stored theme from the window's first frame, and a first run is light, as
// the program is: the bar never starts dark to turn light once the program speaks, and it agrees
// with the page's dialogs, which read the same setting.
TEST_F(DialoguesTest, LaBarreDeTitreEstDansLeThemeRetenuDesLaPremiereImage)
{
    struct Cas {
        const char *nom;
        std::optional<QByteArray> fichier; // none: a first run
        bool clair;
    };
    const std::vector<Cas> cas = {
        {"first run, no settings file", std::nullopt, true},
        {"no theme stored yet", QByteArray("{\"zoom\": 100}"), true},
        {"light", QByteArray("{\"theme\": \"light\"}"), true},
        {"dark", QByteArray("{\"theme\": \"dark\"}"), false},
        {"a theme nobody knows", QByteArray("{\"theme\": \"auto\"}"), true},
        {"a damaged file", QByteArray("{\"theme\": \"dark\""), true},
    };
    const QString chemin = dossier.filePath(QStringLiteral("config/reglages.json"));
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        QFile::remove(chemin);
        if (c.fichier) {
            QDir().mkpath(QFileInfo(chemin).absolutePath());
            QFile f(chemin);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.fichier);
        }
        vue = nullptr;
        creer(options());
        auto *fenetre = static_cast<hote::FenetreHote *>(hote->fenetre());
        fenetre->dessinerTitre();
        montrer();
        // Nothing from the program yet: what shows is the host's own reading, the title bar and
        // the window's first frame alike.
        EXPECT_EQ(fenetre->barreTitre()->couleur(), c.clair ? 0xFFF5F7FBu : 0xFF081226u);
        EXPECT_EQ(fenetre->grab().toImage().pixel(fenetre->rect().center()), c.clair ? 0xFFF5F7FBu : 0xFF081226u);
        demarrer();
        ASSERT_NE(vue, nullptr);
        vue->suivi.chargementCommence(QUrl(adresseDepart));
        vue->suivi.chargementTermine(hote::IssueChargement::reussi);
        appeler(QStringLiteral("afficherSite"), true);
        ouvrirDialogue(1);
        ASSERT_NE(dialogue(), nullptr);
        EXPECT_EQ(dialogue()->palette().clair, c.clair);
        hote.reset();
        tourner();
    }
}

TEST_F(DialoguesTest, DeuxDialoguesLUnSurLAutreEtLHoteQuiPartAvecEux)
{
    demarrerEtCharger();
    appeler(QStringLiteral("afficherSite"), true); // a prompt shows over the shop only
    ouvrirDialogue(1);
    hote::DialoguePage *premier = dialogue();
    ouvrirDialogue(2, hote::GenreDialogue::saisie);
    hote::DialoguePage *second = dialogue();
    ASSERT_NE(second, premier);
    EXPECT_EQ(hote->fenetre()->children().last(), second);
    EXPECT_EQ(hote->fenetre()->focusWidget(), second->champ());

    // The page that asked first no longer waits: the other stays, with the keyboard.
    vue->suivi.dialogueFerme(1);
    tourner();
    EXPECT_EQ(dialogue(), second);
    EXPECT_EQ(hote->fenetre()->focusWidget(), second->champ());
    EXPECT_TRUE(vue->reponsesDialogue.empty()) << "a dialog taken down is not answered";
    // Over it again, a third: once answered, the keyboard goes back to the one under it.
    ouvrirDialogue(3);
    QTest::mouseClick(dialogue()->boutonAnnuler(), Qt::LeftButton);
    tourner();
    ASSERT_EQ(vue->reponsesDialogue.size(), 1u);
    EXPECT_EQ(vue->reponsesDialogue.front().numero, 3u);
    EXPECT_FALSE(vue->reponsesDialogue.front().reponse.accepte);
    EXPECT_EQ(dialogue(), second);
    EXPECT_EQ(hote->fenetre()->focusWidget(), second->champ());
    auto script = appeler(QStringLiteral("executer"), QStringLiteral("1"));
    horloge.avancer(secondes(60));
    tourner();
    EXPECT_FALSE(script.fini()) << "the bounds stay off while a dialog is left";

    // The host goes with a dialog up.
    hote.reset();
    tourner();
    EXPECT_FALSE(*vueVivante);
    ASSERT_TRUE(script.fini());
    EXPECT_FALSE(script.valeur().isValid());
}

// A page's card says whose words they are. Over the program's own screens the page gets no field
// to fill in: its prompt() is answered as cancelled and nothing shows, where an alert or a
// confirm shows, naming the page.
TEST_F(DialoguesTest, LaCarteNommeLaPageEtSurNosEcransAucuneSaisie)
{
    demarrerEtCharger();
    activer();
    const auto recu = fenetreSurgissante();
    struct Cas {
        const char *nom;
        hote::GenreDialogue genre;
        bool site;        // the shop shown
        bool surgissante; // asked in a pop-up's window
        bool montre;
    };
    using G = hote::GenreDialogue;
    const std::vector<Cas> cas = {
        {"prompt over our screens", G::saisie, false, false, false},
        {"prompt over the shop", G::saisie, true, false, true},
        {"prompt in a pop-up, our screens in the main window", G::saisie, false, true, true},
        {"alert over our screens", G::alerte, false, false, true},
        {"confirm over our screens", G::confirmation, false, false, true},
        {"leave question over our screens", G::depart, false, false, true},
    };
    quint64 numero = 0;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        appeler(QStringLiteral("afficherSite"), c.site);
        vue->reponsesDialogue.clear();
        demander(++numero, c.genre, 1, c.surgissante ? recu.get() : nullptr);
        hote::DialoguePage *d = c.surgissante ? montreDans(recu.get()) : dialogue();
        ASSERT_EQ(d != nullptr, c.montre);
        if (!c.montre) {
            ASSERT_EQ(vue->reponsesDialogue.size(), 1u);
            EXPECT_EQ(vue->reponsesDialogue.front().numero, numero);
            EXPECT_FALSE(vue->reponsesDialogue.front().reponse.accepte);
            EXPECT_TRUE(vue->reponsesDialogue.front().reponse.valeur.isEmpty());
            EXPECT_EQ(montreDans(hote->fenetre()), nullptr);
            continue;
        }
        EXPECT_TRUE(vue->reponsesDialogue.empty()) << "never answered on the user's behalf";
        EXPECT_EQ(d->titre(), c.genre == G::depart ? QStringLiteral("Quitter la page 127.0.0.1:8123 ?")
                                                    : QStringLiteral("La page 127.0.0.1:8123 indique"));
        EXPECT_EQ(d->champ() != nullptr, c.genre == G::saisie);
        QTest::keyClick(d->boutonOk(), Qt::Key_Escape);
        tourner();
        ASSERT_EQ(vue->reponsesDialogue.size(), 1u);
        EXPECT_FALSE(vue->reponsesDialogue.front().reponse.accepte);
    }
}

TEST(NomOrigineTest, CommeLesNavigateursEtBorne)
{
    const QString soixanteQuatre = QString(51, QLatin1Char('a')) + QStringLiteral(".korvalune.ci"); // 64
    struct Cas {
        const char *nom;
        QString origine;
        QString attendu;
    };
    const std::vector<Cas> cas = {
        {"a port of its own", QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("127.0.0.1:8080")},
        {"the scheme's own port is not written", QStringLiteral("https://boutique.korvalune.ci:443"),
         QStringLiteral("boutique.korvalune.ci")},
        {"no port", QStringLiteral("https://boutique.korvalune.ci"), QStringLiteral("boutique.korvalune.ci")},
        {"another scheme's port is", QStringLiteral("http://boutique.korvalune.ci:443"),
         QStringLiteral("boutique.korvalune.ci:443")},
        {"IPv6", QStringLiteral("http://[::1]:8080"), QStringLiteral("[::1]:8080")},
        // With a Cyrillic "е": shown as the network spells it, never as the look-alike.
        {"letters that look alike", QStringLiteral("https://korvalun\u0435.ci"),
         QString::fromLatin1(QUrl::toAce(QStringLiteral("korvalun\u0435.ci")))},
        {"no host", QStringLiteral("data:text/html,x"), QString()},
        {"at the bound, whole", QStringLiteral("https://") + soixanteQuatre, soixanteQuatre},
        {"one past it: the start is cut, the end tells where it is from",
         QStringLiteral("https://b") + soixanteQuatre, QStringLiteral("…") + soixanteQuatre.right(63)},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const QString nom = hote::nomOrigine(QUrl(c.origine));
        EXPECT_EQ(nom, c.attendu);
        EXPECT_LE(nom.size(), hote::longueurNomOrigine);
    }
}

// From the second dialog in a short time the card offers to silence the page; ticked, the rest of
// that document's dialogs are answered as cancelled without showing. A new document asks again.
TEST_F(DialoguesTest, DeuxDialoguesCoupSurCoupOffrentDeFaireTaireLaPage)
{
    demarrerEtCharger();
    activer();
    appeler(QStringLiteral("afficherSite"), true);
    using G = hote::GenreDialogue;
    const auto repondre = [&](Qt::Key touche) {
        ASSERT_NE(dialogue(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), touche);
        tourner();
    };
    const auto reponse = [&](quint64 numero) -> std::optional<hote::ReponseDialogue> {
        for (const auto &r : vue->reponsesDialogue)
            if (r.numero == numero)
                return r.reponse;
        return std::nullopt;
    };

    demander(1, G::alerte, 7);
    ASSERT_NE(dialogue(), nullptr);
    EXPECT_EQ(dialogue()->caseSilence(), nullptr) << "a first dialog is not a loop";
    repondre(Qt::Key_Return);
    // Measured from when the last one went: a user may read it for long.
    horloge.avancer(hote::GardeDialogues::delaiRafaleUs);
    demander(2, G::alerte, 7);
    ASSERT_NE(dialogue(), nullptr);
    ASSERT_NE(dialogue()->caseSilence(), nullptr);
    EXPECT_EQ(dialogue()->caseSilence()->text(), QStringLiteral("Ne plus afficher de boîtes de dialogue de cette page"));
    EXPECT_FALSE(dialogue()->caseSilence()->isChecked());
    repondre(Qt::Key_Return);
    horloge.avancer(hote::GardeDialogues::delaiRafaleUs + 1);
    demander(3, G::confirmation, 7);
    ASSERT_NE(dialogue(), nullptr);
    EXPECT_EQ(dialogue()->caseSilence(), nullptr);
    // Another one over it, whenever: offered.
    horloge.avancer(secondes(60));
    demander(4, G::confirmation, 7);
    ASSERT_NE(dialogue(), nullptr);
    ASSERT_NE(dialogue()->caseSilence(), nullptr);
    // Ticked from the keyboard; the answer given with it is the user's.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), dialogue()->caseSilence());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(dialogue()->caseSilence()->isChecked());
    repondre(Qt::Key_Return);
    ASSERT_TRUE(reponse(4).has_value());
    EXPECT_TRUE(reponse(4)->accepte);
    repondre(Qt::Key_Escape); // the one under it
    EXPECT_EQ(dialogue(), nullptr);

    // The rest of that document: refused at once, nothing shown; its leave question lets it go.
    struct Muet {
        quint64 numero;
        G genre;
        bool accepte;
    };
    for (const Muet &m : {Muet{5, G::alerte, false}, Muet{6, G::saisie, false}, Muet{7, G::confirmation, false},
                          Muet{8, G::depart, true}}) {
        SCOPED_TRACE(int(m.genre));
        horloge.avancer(secondes(10));
        demander(m.numero, m.genre, 7);
        EXPECT_EQ(dialogue(), nullptr);
        ASSERT_TRUE(reponse(m.numero).has_value());
        EXPECT_EQ(reponse(m.numero)->accepte, m.accepte);
    }
    // A new document of the page: its dialogs show again.
    demander(9, G::alerte, 8);
    EXPECT_NE(dialogue(), nullptr);
    EXPECT_FALSE(reponse(9).has_value());
}

// The way out: closing the window (or Ctrl+Q) while the page and a pop-up of it wait on their
// users answers both as cancelled, takes their cards down, ends the program, and nothing the page
// asks after shows.
TEST_F(DialoguesTest, FermerLaFenetreRepondAuxDialoguesEtTermine)
{
    struct Cas {
        const char *nom;
        std::function<void(DialoguesTest &)> sortir;
    };
    std::vector<Cas> cas = {{"the window closed", [](DialoguesTest &t) { t.hote->fenetre()->close(); }}};
    // Ctrl+Q where the desktop has such a key (not on the offscreen test platform's scheme).
    if (!QKeySequence::keyBindings(QKeySequence::Quit).isEmpty())
        cas.push_back({"the quit key", [](DialoguesTest &) {
                           QTest::keySequence(QApplication::focusWidget(), QKeySequence::keyBindings(QKeySequence::Quit).front());
                       }});
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        int quitte = 0;
        int impressions = 0;
        hote::OptionsHote o = options();
        o.quitter = [&quitte] { ++quitte; };
        o.dialogueImpression = [&impressions](QPrinter *, QWidget *, std::function<void(bool)>) { ++impressions; };
        creer(o);
        montrer();
        activer();
        demarrer();
        vue->suivi.chargementCommence(QUrl(adresseDepart));
        vue->suivi.chargementTermine(hote::IssueChargement::reussi);
        appeler(QStringLiteral("afficherSite"), true);
        const auto recu = fenetreSurgissante();
        demander(2, hote::GenreDialogue::alerte, 2, recu.get());
        demander(1, hote::GenreDialogue::confirmation, 1);
        ASSERT_NE(dialogue(), nullptr);
        ASSERT_NE(montreDans(recu.get()), nullptr);
        activer();
        dialogue()->prendreFocus();

        c.sortir(*this);
        tourner();
        EXPECT_EQ(quitte, 1);
        ASSERT_EQ(vue->reponsesDialogue.size(), 2u);
        for (const auto &r : vue->reponsesDialogue)
            EXPECT_FALSE(r.reponse.accepte) << r.numero;
        EXPECT_EQ(montreDans(hote->fenetre()), nullptr);
        EXPECT_EQ(montreDans(recu.get()), nullptr);

        // What the page asks from now on is refused at once.
        demander(3, hote::GenreDialogue::alerte, 3);
        ASSERT_EQ(vue->reponsesDialogue.size(), 3u);
        EXPECT_FALSE(vue->reponsesDialogue.back().reponse.accepte);
        EXPECT_EQ(montreDans(hote->fenetre()), nullptr);
        vue->suivi.gesteUtilisateur();
        vue->suivi.impressionDemandee();
        tourner();
        EXPECT_EQ(impressions, 0);
        vue->suivi.gesteUtilisateur();
        vue->suivi.impressionSurgissante(recu.get(), true,
                                         [](const QString &, const QPageLayout &, std::function<void(bool)> fin) { fin(false); });
        tourner();
        EXPECT_EQ(impressions, 0);
        EXPECT_EQ(quitte, 1) << "asked once";
        hote.reset();
        tourner();
    }
}

} // namespace

// Under the program's own title bar (Wayland without decorations), the covered view waits under
// its screens, below the bar: one window only, whatever the page does.
TEST_F(HoteTest, SousNotreBarreDeTitreLaVueAttendSousLesEcrans)
{
    creer(options());
    auto *fenetre = static_cast<hote::FenetreHote *>(hote->fenetre());
    fenetre->dessinerTitre();
    montrer();
    demarrer();
    ASSERT_NE(vue, nullptr);
    vue->suivi.chargementCommence(QUrl(adresseDepart));
    auto fenetresVisibles = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += w->isVisible();
        return n;
    };
    auto dessus = [fenetre] {
        QWidget *w = fenetre->childAt(fenetre->zoneContenu().center());
        while (w && w->parentWidget() != fenetre)
            w = w->parentWidget();
        return w;
    };
    EXPECT_EQ(vue->widget()->parentWidget(), fenetre);
    EXPECT_EQ(vue->widget()->geometry(), fenetre->zoneContenu()) << "the page sees the real viewport";
    EXPECT_TRUE(vue->widget()->isVisible()) << "live while it loads";
    EXPECT_EQ(dessus(), racine);
    EXPECT_EQ(fenetresVisibles(), 1);

    vue->suivi.chargementTermine(hote::IssueChargement::reussi);
    appeler(QStringLiteral("afficherSite"), true);
    EXPECT_EQ(dessus(), vue->widget());
    EXPECT_EQ(fenetresVisibles(), 1);

    fenetre->resize(900, 640);
    appeler(QStringLiteral("afficherSite"), false);
    EXPECT_EQ(dessus(), racine);
    EXPECT_EQ(vue->widget()->geometry(), fenetre->zoneContenu());
    horloge.avancer(secondes(10));
    EXPECT_TRUE(vueAuRepos()) << "a covered page rests here as well";
    EXPECT_EQ(vue->widget()->parentWidget(), fenetre);
    EXPECT_EQ(fenetresVisibles(), 1);
}

// --- What the page may reach

TEST_F(HoteTest, ChaqueDemandeDePermissionObtientUneReponseEtUneSeuleQuestionLesReunit)
{
    hote::OptionsHote o = options();
    QStringList questions;
    std::vector<std::function<void(bool)>> suites;
    o.dialoguePermission = [&](const QString &question, QWidget *parent, std::function<void(bool)> suite) {
        EXPECT_EQ(parent, hote->fenetre());
        questions << question;
        suites.push_back(std::move(suite));
    };
    creer(o);
    montrer();
    demarrer();
    ASSERT_NE(vue, nullptr);
    const QUrl service(QStringLiteral("http://127.0.0.1:8123/"));
    std::vector<std::optional<bool>> reponses(6);
    auto demander = [&](const QUrl &origine, hote::Permission permission, std::size_t i) {
        vue->suivi.permissionDemandee(origine, permission, [&reponses, i](bool accordee) {
            EXPECT_FALSE(reponses[i].has_value()) << "answered twice";
            reponses[i] = accordee;
        });
    };
    demander(service, hote::Permission::notifications, 0);
    demander(QUrl(QStringLiteral("http://localhost:8123/")), hote::Permission::notifications, 1);
    EXPECT_EQ(reponses[0], std::optional<bool>(true));
    EXPECT_EQ(reponses[1], std::optional<bool>(false));

    demander(service, hote::Permission::micro, 2);
    demander(service, hote::Permission::micro, 3);
    demander(service, hote::Permission::camera, 4);
    ASSERT_EQ(questions.size(), 2) << "the same question is not asked twice at once";
    EXPECT_FALSE(reponses[2] || reponses[3] || reponses[4]);
    suites[0](true);
    EXPECT_EQ(reponses[2], std::optional<bool>(true));
    EXPECT_EQ(reponses[3], std::optional<bool>(true));
    suites[1](false);
    EXPECT_EQ(reponses[4], std::optional<bool>(false));

    // Kept: asked again, answered at once.
    std::optional<bool> encore;
    vue->suivi.permissionDemandee(service, hote::Permission::micro, [&](bool accordee) { encore = accordee; });
    EXPECT_EQ(encore, std::optional<bool>(true));
    EXPECT_EQ(questions.size(), 2);

    // Both devices at once: the refused camera refuses the pair without asking.
    demander(service, hote::Permission::cameraEtMicro, 5);
    EXPECT_EQ(reponses[5], std::optional<bool>(false));
    EXPECT_EQ(questions.size(), 2);

    // A dialog answered after the host went does nothing.
    hote.reset();
    suites[1](true);
}
