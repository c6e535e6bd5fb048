#include "plateforme/courbes.h"
#include "plateforme/horloge_virtuelle.h"
#include "src/accueil_vue.h"
#include "src/application.h"
#include "src/composant_absent.h"
#include "src/compte.h"
#include "src/ecrans.h"
#include "src/ouverture.h"
#include "src/preferences.h"
#include "tests/support/hote_factice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace korva;
using plateforme::ms;
using soutien::HoteFactice;

namespace {

QString sonde(const QString &phase, const QString &theme = "dark", const QString &choisi = "dark")
{
    return QStringLiteral("{\"phase\":\"%1\",\"theme\":\"%2\",\"choisi\":\"%3\",\"haut\":[8,18,38],\"bas\":[8,18,38]}")
        .arg(phase, theme, choisi);
}

// Stands for the web view: a sibling of the home in the same window, as the host stacks them.
// It notes the keys and buttons it gets.
class VueWebFactice : public QWidget {
public:
    VueWebFactice(QStringList &journal, QWidget *parent) : QWidget(parent), journal(journal)
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() != Qt::Key_Alt)
            journal << QStringLiteral("page: touche ") + QKeySequence(e->keyCombination()).toString();
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        journal << QStringLiteral("page: bouton %1").arg(int(e->button()));
    }

private:
    QStringList &journal;
};

// A home on the virtual clock, in a window beside a stand-in web view, with the fake host
// answering every probe with `page` and every account request with `reponseCompte`.
struct Banc : ::testing::Test {
    plateforme::HorlogeVirtuelle horloge;
    plateforme::Canal canal{"korvalune/fenetre", horloge};
    HoteFactice hote{canal};
    QString page; // what the probe sees; empty: nothing yet
    QString reponseCompte = QStringLiteral(R"({"s":200,"ok":true,"nom":"Awa","error":""})");
    QStringList vu; // what a scenario saw, in order
    QWidget fenetre;
    VueWebFactice *vueWeb = new VueWebFactice(vu, &fenetre);
    std::unique_ptr<Accueil> accueil;
    int fermetures = 0;
    qint64 creation = 0;     // ms on the virtual clock
    std::size_t appelsVus = 0; // host calls already looked at by voir()

    void SetUp() override
    {
        Preferences::reinitialiser();
        hote.scripter("executer", [this](const QVariant &script) {
            if (script.toString().contains("elementFromPoint"))
                return HoteFactice::Reponse::de(page.isEmpty() ? QVariant() : QVariant(page));
            if (script.toString().contains("XMLHttpRequest"))
                return HoteFactice::Reponse::de(reponseCompte);
            return HoteFactice::Reponse::de(QStringLiteral("1"));
        });
    }
    void TearDown() override
    {
        accueil.reset();
        Preferences::reinitialiser();
    }

    void creer()
    {
        accueil = std::make_unique<Accueil>(canal, &fenetre);
        accueil->quitter = [this] {
            ++fermetures;
            vu << QStringLiteral("fermeture");
        };
        fenetre.resize(1000, 700);
        vueWeb->setGeometry(0, 0, 1000, 700);
        accueil->setGeometry(0, 0, 1000, 700);
        fenetre.show();
        accueil->show();
        creation = horloge.maintenant() / 1000;
        appelsVus = hote.appels().size();
        vivre(0);
    }
    // The home afresh, for the next case of a table.
    void recreer()
    {
        accueil.reset();
        page.clear();
        vu.clear();
        fermetures = 0;
        vueWeb->lower();
        creer();
    }
    // Moves the clock to `instantMs` since the home was created.
    void aller(qint64 instantMs) { vivre(creation + instantMs - horloge.maintenant() / 1000); }
    // An "etat" event from the host, at the present instant.
    void etat(const QString &evenement)
    {
        hote.signaler(evenement);
        vivre(0);
    }
    // The host's word that the page's renderer died load after load: no more automatic retries.
    void rendusMorts()
    {
        [](QCoro::Task<QVariant> appel) -> QCoro::Task<void> {
            try {
                co_await appel;
            } catch (...) {
            }
        }(hote.appelerProgramme("etat", QVariantMap{{"evenement", "horsLigne"}, {"relance", "manuelle"}}));
        vivre(0);
    }
    // Notes the requests the screens' actions sent to the host since the last look, then what
    // the home shows now, with the inputs it handed to it.
    void voir()
    {
        const auto &appels = hote.appels();
        for (; appelsVus < appels.size(); ++appelsVus) {
            const auto &appel = appels[appelsVus];
            if (appel.methode == "recharger")
                vu << QStringLiteral("hote recharger");
            else if (appel.methode == "ouvrirDehors" || appel.methode == "reparerComposant")
                vu << (QStringLiteral("hote ") + appel.methode + u' ' + appel.argument.toString()).trimmed();
        }
        vu << decrire();
    }
    QString decrire() const
    {
        const auto oui = [](bool b) { return b ? QStringLiteral("oui") : QStringLiteral("non"); };
        const auto statut = [](const Ouverture &o) {
            const auto &lignes = o.state().lignesStatut();
            return lignes.empty() ? QString() : lignes.back().texte;
        };
        QWidget *ecran = accueil->ecranCourant();
        QString ligne;
        if (accueil->voileFonduOuverture()) {
            ligne = QStringLiteral("fondu de l'ouverture");
        } else if (const Ouverture *o = accueil->voileOuverture()) {
            ligne = QStringLiteral("ouverture attente=%1 \"%2\"").arg(oui(o->state().enAttente()), statut(*o));
        } else if (auto *h = qobject_cast<EcranHorsLigne *>(ecran)) {
            const auto &e = h->cadre()->entrees();
            ligne = QStringLiteral("horsLigne %1 \"%2\"").arg(e.libelleBouton.value_or("roue"), e.note.value_or(""));
        } else if (auto *a = qobject_cast<EcranComposantAbsent *>(ecran)) {
            const auto &e = a->cadre()->entrees();
            ligne = QStringLiteral("composantAbsent ") + e.libelleBouton.value_or("roue")
                    + (e.note ? " \"" + *e.note + "\"" : QString());
        } else if (auto *b = qobject_cast<Ouverture *>(ecran)) {
            ligne = QStringLiteral("ouvertureBoutique intro=%1 attente=%2 \"%3\"")
                        .arg(b->temps() == 1 ? "finie" : "en cours", oui(b->state().enAttente()), statut(*b));
        } else if (qobject_cast<EcranCompte *>(ecran)) {
            ligne = QStringLiteral("compte");
        } else {
            ligne = QStringLiteral("aucun ecran");
        }
        if (accueil->messageFlottant()->isVisible())
            ligne += QStringLiteral(" + message de retour");
        return ligne;
    }
    // Presses the notice's button.
    void cliquerBouton()
    {
        auto *bouton = accueil->ecranCourant()->findChild<QAbstractButton *>(QStringLiteral("bouton"));
        ASSERT_NE(bouton, nullptr);
        QTest::mouseClick(bouton, Qt::LeftButton);
        vivre(0);
    }
    QWidget *dansLEcran(const char *nom) const
    {
        return accueil->ecranCourant() ? accueil->ecranCourant()->findChild<QWidget *>(QString::fromLatin1(nom))
                                       : nullptr;
    }
    // Moves virtual time and lets the widget rebuild at its next turn, and what that turn sent
    // reach the host.
    void vivre(qint64 millisecondes)
    {
        const qint64 pas = 20;
        for (qint64 t = 0; t < millisecondes; t += pas) {
            horloge.avancerMs(qMin(pas, millisecondes - t));
            QCoreApplication::processEvents();
        }
        horloge.executerEnAttente();
        QCoreApplication::processEvents();
        horloge.executerEnAttente();
    }
    void pret(const QString &phase)
    {
        page = sonde(phase);
        hote.signaler("pret");
        vivre(20);
    }
};

} // namespace

// The host colours the title bar from the remembered theme before the window shows; on a first run
// that is dark over a light opening screen, so ours must follow the first frame at once, even
// though the opaque opening overlay covers the whole home.
TEST_F(Banc, laCouleurDuTitrePartDesLaPremiereImage)
{
    ApplicationKorvaLune fenetre(canal);
    fenetre.resize(1000, 700);
    vivre(0);
    EXPECT_TRUE(hote.appelsDe("couleurTitre").empty()); // nothing drawn yet

    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    vivre(0);
    const auto couleurs = hote.appelsDe("couleurTitre");
    ASSERT_EQ(couleurs.size(), 1u);
    EXPECT_EQ(QRgb(couleurs[0].argument.toLongLong()), paletteClaire.fond);
    // Before any update step: no timer has fired and the page has said nothing.
    EXPECT_EQ(horloge.maintenant(), 0);
    EXPECT_FALSE(fenetre.accueil()->etat().introTerminee);
    EXPECT_NE(fenetre.accueil()->voileOuverture(), nullptr);
}

TEST_F(Banc, pendantLOuvertureSeulsLeFondEtLeVoile)
{
    creer();
    pret("compte");
    vivre(2000);
    EXPECT_EQ(accueil->ecranCourant(), nullptr);
    ASSERT_NE(accueil->voileOuverture(), nullptr);
    EXPECT_TRUE(accueil->voileOuverture()->testAttribute(Qt::WA_TransparentForMouseEvents));
    vivre(1000); // 3 s: the fade starts
    EXPECT_TRUE(accueil->etat().fonduLance);
    EXPECT_EQ(accueil->ecranCourant(), nullptr);
    vivre(400); // 3.38 s: the account screen shows at once, without a cross-fade
    EXPECT_EQ(accueil->cleCourante(), "compte");
    EXPECT_NE(qobject_cast<EcranCompte *>(accueil->ecranCourant()), nullptr);
    EXPECT_FALSE(accueil->fonduEnCours());
    EXPECT_EQ(accueil->voileOuverture(), nullptr);
}

// The overlay stays whole until the update step that starts its fade, then fades along ease-out
// and is gone 380 ms later.
TEST_F(Banc, leVoileDOuvertureSEfface)
{
    struct Cas {
        const char *nom;
        QString phase; // empty: the page never answers
        qint64 pretMs;
        qint64 debutFonduMs;
    };
    const std::vector<Cas> cas = {
        {"page prete au compte", "compte", 20, 3000},
        {"page qui ne repond jamais", "", 0, 25000},
        {"page prete a 20 ms qui reste en chargement", "chargement", 20, 9000},
        {"page prete a 2 s qui reste en chargement", "chargement", 2000, 12000},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        recreer();
        if (!c.phase.isEmpty()) {
            aller(c.pretMs - 20);
            pret(c.phase);
        }
        aller(c.debutFonduMs - 20);
        ASSERT_NE(accueil->voileOuverture(), nullptr);
        EXPECT_TRUE(accueil->voileOuverture()->isVisible());
        EXPECT_EQ(accueil->voileFonduOuverture(), nullptr);

        vivre(20);
        ASSERT_TRUE(accueil->etat().fonduLance);
        Voile *voile = accueil->voileFonduOuverture();
        ASSERT_NE(voile, nullptr);
        EXPECT_FALSE(accueil->voileOuverture()->isVisible());
        EXPECT_TRUE(voile->testAttribute(Qt::WA_TransparentForMouseEvents));
        auto *animation = voile->findChild<QVariantAnimation *>();
        ASSERT_NE(animation, nullptr);
        for (int t : {0, 38, 95, 190, 285, 342, 380}) {
            animation->setCurrentTime(t);
            EXPECT_NEAR(voile->opacite(), 1 - plateforme::courbes::easeOut(t / 380.0), 1e-9) << t << " ms";
        }

        vivre(380);
        EXPECT_EQ(accueil->voileOuverture(), nullptr);
        EXPECT_EQ(accueil->voileFonduOuverture(), nullptr);
    }
}

// What the home hands its screens, built afresh or updated in place: the opening screen's waiting
// flag and slow-connection line, the offline notice's reload and slow-page flags and its retry,
// the missing-component notice's install action.
TEST_F(Banc, ceQueLAccueilDonneASesEcrans)
{
    const QString ouverture = QStringLiteral("ouverture attente=non \"\"");
    const QString attente = QStringLiteral("ouverture attente=oui \"Ouverture de votre boutique…\"");
    const QString lente = QStringLiteral("ouverture attente=oui \"Connexion lente… on continue d’essayer\"");
    const QString horsLigne =
        QStringLiteral("horsLigne Réessayer \"Nouvel essai automatique toutes les quelques secondes\"");
    const QString pageLente = QStringLiteral("horsLigne Réessayer \"La page continue de se charger…\"");
    const QString nouvelEssai = QStringLiteral("horsLigne roue \"Nouvel essai…\"");
    const QString relanceManuelle =
        QStringLiteral("horsLigne Réessayer \"La page s’est arrêtée plusieurs fois de suite : réessayez quand vous voulez\"");
    const NoticeComposant notice = noticeComposant();
    const QString installer = (QStringLiteral("hote ") + notice.methode + u' ' + notice.argument.toString()).trimmed();
    const QString composantAbsent = QStringLiteral("composantAbsent ") + notice.libelleBouton;
    struct Cas {
        const char *nom;
        std::function<void(Banc &)> scenario;
        QStringList attendu;
    };
    const std::vector<Cas> cas = {
        {"une page qui ne repond jamais",
         [](Banc &b) {
             for (qint64 instant : {2000, 3000, 9000, 25400}) {
                 b.aller(instant);
                 b.voir();
             }
             b.cliquerBouton();
             b.voir();
         },
         {ouverture, attente, lente, pageLente, "hote recharger", nouvelEssai}},
        {"une page prete a 5 s qui reste en chargement",
         [](Banc &b) {
             b.aller(4980);
             b.pret("chargement");
             b.aller(9000);
             b.voir();
         },
         {attente}},
        {"un echec reseau a 1 s, puis les nouveaux essais",
         [](Banc &b) {
             b.aller(1000);
             b.etat("horsLigne");
             b.aller(2000);
             b.voir();
             b.aller(3400);
             b.voir();
             b.aller(7000); // the automatic retry
             b.voir();
             b.etat("horsLigne");
             b.voir();
             b.cliquerBouton();
             b.voir();
             b.aller(25000); // the reload is given up as slow
             b.voir();
             b.cliquerBouton();
             b.voir();
         },
         {ouverture, horsLigne, "hote recharger", nouvelEssai, horsLigne, "hote recharger", nouvelEssai, pageLente,
          "hote recharger", nouvelEssai}},
        {"un rendu qui meurt a chaque chargement, puis un autre echec",
         [](Banc &b) {
             b.aller(1000);
             b.rendusMorts();
             b.aller(3400);
             b.voir();
             b.aller(60000); // no automatic retry meanwhile
             b.voir();
             b.cliquerBouton();
             b.voir();
             b.etat("horsLigne"); // a plain failure brings the automatic retries back
             b.aller(67000);
             b.voir();
         },
         {relanceManuelle, relanceManuelle, "hote recharger", nouvelEssai, "hote recharger", nouvelEssai}},
        {"le composant manque",
         [](Banc &b) {
             b.aller(500);
             b.etat("composantAbsent");
             b.aller(3400);
             b.voir();
             b.cliquerBouton();
             b.aller(9000); // a rebuild hands the notice its action anew
             b.cliquerBouton();
             b.voir();
         },
         {composantAbsent, installer, installer, composantAbsent}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        recreer();
        c.scenario(*this);
        EXPECT_EQ(vu, c.attendu);
    }
}

// The missing-component notice's button asks the host to bring the component back, and says what
// the host did when that is worth saying: the command copied for want of a software centre.
TEST_F(Banc, laNoticeDuComposantDitCeQueLHoteAFait)
{
    const NoticeComposant notice = noticeComposant();
    const QString composantAbsent = QStringLiteral("composantAbsent ") + notice.libelleBouton;
    const QString installer = (QStringLiteral("hote ") + notice.methode + u' ' + notice.argument.toString()).trimmed();
    struct Cas {
        const char *nom;
        HoteFactice::Reponse reponse;
    };
    const std::vector<Cas> cas = {
        {"la logitheque s'ouvre", HoteFactice::Reponse::de(QStringLiteral("logitheque"))},
        {"la commande est copiee", HoteFactice::Reponse::de(QStringLiteral("commande"))},
        {"l'hote echoue", HoteFactice::Reponse::echec()},
        {"l'hote ne connait pas la methode", HoteFactice::Reponse::sansGestionnaire()},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        recreer();
        hote.scripter(notice.methode, [r = c.reponse](const QVariant &) { return r; });
        aller(500);
        etat("composantAbsent");
        aller(3400);
        voir();
        cliquerBouton();
        aller(3500);
        voir();
        const std::optional<QString> note = noteApresReparation(
            c.reponse.genre == HoteFactice::Reponse::Genre::valeur ? c.reponse.valeur : QVariant());
        EXPECT_EQ(vu, QStringList({composantAbsent, installer,
                                   composantAbsent + (note ? " \"" + *note + "\"" : QString())}));
        // Only the copied command is worth a note.
        EXPECT_EQ(note.has_value(), notice.methode == QLatin1String("reparerComposant")
                                        && c.reponse.valeur == QStringLiteral("commande"));
        hote.scripter(notice.methode, [](const QVariant &) { return HoteFactice::Reponse::rien(); });
    }
}

// Input as the user gives it: only the Back button and the back keys on our own screens count as
// Back, never another button and never what goes to the page beside the home; a form sent from the
// keyboard opens the shop-opening screen with its fixed inputs.
TEST_F(Banc, lesEntreesDeLUtilisateur)
{
    const QString ouverture = QStringLiteral("ouverture attente=non \"\"");
    const QString ouvertureBoutique =
        QStringLiteral("ouvertureBoutique intro=finie attente=oui \"Ouverture de votre boutique…\"");
    // Twice, 500 ms apart: a second Back within 2 s closes the program.
    const auto deuxFois = [](Banc &b, const std::function<void()> &geste) {
        geste();
        b.vivre(500);
        geste();
        b.vivre(0);
    };
    const auto bouton = [deuxFois](Qt::MouseButton bouton, std::function<QWidget *(Banc &)> cible) {
        return [=](Banc &b) {
            QWidget *w = cible(b);
            deuxFois(b, [&] { QTest::mouseClick(w, bouton); });
            b.voir();
        };
    };
    // Each back key once, 500 ms apart.
    const auto touches = [](std::function<QWidget *(Banc &)> cible) {
        return [=](Banc &b) {
            QWidget *w = cible(b);
            QTest::keyClick(w, Qt::Key_Left, Qt::AltModifier);
            b.vivre(500);
            QTest::keyClick(w, Qt::Key_Back);
            b.vivre(0);
            b.voir();
        };
    };
    const auto surLOuverture = [](Banc &b) -> QWidget * { return b.accueil.get(); };
    const auto surLeCompte = [](Banc &b) -> QWidget * {
        b.pret("compte");
        b.aller(3400);
        return b.accueil->ecranCourant();
    };
    const auto dansLeCode = [surLeCompte](Banc &b) -> QWidget * {
        surLeCompte(b);
        return b.dansLEcran("code");
    };
    // Over the shop the host raises the web view and gives it the keys.
    const auto surLaPage = [](Banc &b) -> QWidget * {
        b.pret("boutique");
        b.aller(3400);
        b.vueWeb->raise();
        b.vueWeb->setFocus();
        return b.vueWeb;
    };
    const QString alt = QKeySequence(Qt::AltModifier | Qt::Key_Left).toString();
    const QString retour = QKeySequence(Qt::Key_Back).toString();
    const QString boutonRetour = QStringLiteral("page: bouton %1").arg(int(Qt::BackButton));
    struct Cas {
        const char *nom;
        std::function<void(Banc &)> scenario;
        QStringList attendu;
    };
    const std::vector<Cas> cas = {
        {"bouton Retour de la souris sur l'ouverture", bouton(Qt::BackButton, surLOuverture),
         {"fermeture", ouverture + " + message de retour"}},
        {"clic gauche sur l'ouverture", bouton(Qt::LeftButton, surLOuverture), {ouverture}},
        {"clic droit sur l'ouverture", bouton(Qt::RightButton, surLOuverture), {ouverture}},
        {"clic du milieu sur l'ouverture", bouton(Qt::MiddleButton, surLOuverture), {ouverture}},
        {"bouton Suivant sur l'ouverture", bouton(Qt::ForwardButton, surLOuverture), {ouverture}},
        {"bouton Retour de la souris sur le compte", bouton(Qt::BackButton, surLeCompte),
         {"fermeture", "compte + message de retour"}},
        {"clic gauche sur le compte", bouton(Qt::LeftButton, surLeCompte), {"compte"}},
        {"clic gauche dans le champ du code", bouton(Qt::LeftButton, dansLeCode), {"compte"}},
        {"touches de retour dans le champ du code", touches(dansLeCode), {"fermeture", "compte + message de retour"}},
        {"touches de retour sur la page de la boutique", touches(surLaPage),
         {"page: touche " + alt, "page: touche " + retour, "aucun ecran"}},
        {"bouton Retour de la souris sur la page de la boutique", bouton(Qt::BackButton, surLaPage),
         {boutonRetour, boutonRetour, "aucun ecran"}},
        {"formulaire envoye au clavier",
         [](Banc &b) {
             b.pret("compte");
             b.aller(3400);
             QTest::keyClicks(b.dansLEcran("nom"), "Awa");
             QTest::keyClicks(b.dansLEcran("tel"), "0700000000");
             QTest::keyClicks(b.dansLEcran("code"), "1234");
             QTest::keyClick(b.dansLEcran("code"), Qt::Key_Return);
             b.vivre(20);
             b.voir();
             b.aller(9000); // a rebuild hands the screen its inputs anew
             b.voir();
         },
         {ouvertureBoutique, ouvertureBoutique}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        recreer();
        c.scenario(*this);
        EXPECT_EQ(vu, c.attendu);
    }
}

TEST_F(Banc, basculerLeThemeNeRemplacePasLEcranCompte)
{
    creer();
    pret("compte");
    vivre(3500);
    auto *avant = accueil->ecranCourant();
    ASSERT_NE(avant, nullptr);
    const bool clair = accueil->etat().clair;
    accueil->etat().basculerTheme();
    vivre(20);
    EXPECT_NE(accueil->etat().clair, clair);
    EXPECT_EQ(accueil->ecranCourant(), avant);
    EXPECT_FALSE(accueil->fonduEnCours());
    EXPECT_EQ(&static_cast<EcranCompte *>(avant)->paletteEnVigueur(), &accueil->etat().palette());
}

TEST_F(Banc, unEcheceReseauCroiseLEcranCompteVersLaNoticeHorsLigne)
{
    creer();
    pret("compte");
    vivre(3500);
    ASSERT_EQ(accueil->cleCourante(), "compte");
    page.clear();
    hote.signaler("horsLigne");
    vivre(20);
    EXPECT_EQ(accueil->cleCourante(), "horsLigne");
    EXPECT_NE(qobject_cast<EcranHorsLigne *>(accueil->ecranCourant()), nullptr);
    EXPECT_TRUE(accueil->fonduEnCours());
}

// A fault's notice over the form, then the form again: what the user typed and chose is there,
// and one Enter sends it. Once the shop opens, the form is gone for good.
TEST_F(Banc, leFormulaireRevientTelQuelApresUneNotice)
{
    creer();
    pret("compte");
    vivre(3500);
    QTest::keyClicks(dansLEcran("nom"), "Awa");
    QTest::keyClicks(dansLEcran("tel"), "0700000000");
    QTest::keyClicks(dansLEcran("code"), "1234");
    auto texte = [this](const char *nom) {
        auto *champ = qobject_cast<QLineEdit *>(dansLEcran(nom));
        return champ ? champ->text() : QStringLiteral("(none)");
    };
    for (int fois = 1; fois <= 2; ++fois) {
        SCOPED_TRACE(fois);
        page.clear();
        hote.signaler("horsLigne");
        vivre(1000);
        ASSERT_NE(accueil->cleCourante(), "compte");
        pret("compte");
        vivre(1000);
        ASSERT_EQ(accueil->cleCourante(), "compte");
        EXPECT_EQ(texte("nom"), "Awa");
        EXPECT_EQ(texte("tel"), "0700000000");
        EXPECT_EQ(texte("code"), "1234");
    }
    QTest::keyClick(dansLEcran("code"), Qt::Key_Return);
    vivre(20);
    EXPECT_EQ(accueil->cleCourante(), "ouvertureBoutique");

    // The page comes back as the shop (a log-in made elsewhere): the form kept is let go.
    recreer();
    pret("compte");
    vivre(3500);
    QTest::keyClicks(dansLEcran("code"), "1234");
    page.clear();
    hote.signaler("horsLigne");
    vivre(1000);
    pret("boutique");
    vivre(1000);
    EXPECT_EQ(accueil->cleCourante(), "");
    EXPECT_EQ(accueil->findChildren<EcranCompte *>().size(), 0) << "the typed code stays in memory";
}

TEST_F(Banc, leNomRetenuVideOuvreLaConnexion)
{
    hote.repondre("preference", QVariant());
    hote.scripter("preference", [](const QVariant &cle) {
        return HoteFactice::Reponse::de(cle.toString() == "derniereBoutique" ? QVariant(QString("")) : QVariant());
    });
    auto chargement = Preferences::charger(canal);
    horloge.avancerMs(10);
    creer();
    pret("compte");
    vivre(3500);
    auto *compte = qobject_cast<EcranCompte *>(accueil->ecranCourant());
    ASSERT_NE(compte, nullptr);
    EXPECT_FALSE(compte->etat().inscription);
}

TEST_F(Banc, retourDemandeUneSecondePressionDansLesDeuxSecondes)
{
    struct Cas {
        const char *nom;
        std::vector<qint64> instantsMs;
        int fermetures;
    };
    const std::vector<Cas> cas = {
        {"1,5 s d'écart ferme", {0, 1500}, 1},
        {"2 s d'écart ne ferme jamais", {0, 2000, 4000}, 0},
        {"0, 2,5 puis 3 s ferme à la troisième", {0, 2500, 3000}, 1},
    };
    for (const auto &c : cas) {
        accueil.reset();
        fermetures = 0;
        creer();
        qint64 precedent = 0;
        for (qint64 instant : c.instantsMs) {
            vivre(instant - precedent);
            precedent = instant;
            QTest::keyClick(accueil.get(), Qt::Key_Left, Qt::AltModifier);
            vivre(0);
        }
        EXPECT_EQ(fermetures, c.fermetures) << c.nom;
        EXPECT_EQ(accueil->messageFlottant()->text(), Accueil::texteQuitter) << c.nom;
    }
}

TEST_F(Banc, leMessageDeRetourDisparaitApresDeuxSecondes)
{
    creer();
    QTest::keyClick(accueil.get(), Qt::Key_Back);
    vivre(0);
    EXPECT_TRUE(accueil->messageFlottant()->isVisible());
    vivre(2100);
    EXPECT_FALSE(accueil->messageFlottant()->isVisible());
    EXPECT_EQ(fermetures, 0);
}

TEST(StyleBarres, luminanceWcag)
{
    EXPECT_NEAR(luminanceRelative(0xFFFFFFFF), 1.0, 1e-9);
    EXPECT_NEAR(luminanceRelative(0xFF000000), 0.0, 1e-9);
    // Dark icons only above 0.45; exactly 0.45 keeps light icons.
    EXPECT_FALSE(luminanceClaire(0.45));
    EXPECT_TRUE(luminanceClaire(0.4500001));
    const auto blanc = styleBarres(0xFFFFFFFF, 0xFF081226);
    EXPECT_TRUE(blanc.iconesSombresHaut);
    EXPECT_FALSE(blanc.iconesSombresBas);
    EXPECT_FALSE(styleBarres(paletteSombre.fond, paletteSombre.fond).iconesSombresHaut);
    EXPECT_TRUE(styleBarres(paletteClaire.fond, paletteClaire.fond).iconesSombresHaut);
}
