/*
 * Drives the shop's account screen with simulated keys and clicks, then checks what it shows,
 * submits, animates and tells screen readers. creer() opens a screen and runs its entrance to the
 * end; a test then types, and envoyer() submits. The form lands in a Guichet, which keeps it
 * pending until repondre() gives an error text or, for success, nothing; processEvents() then lets
 * the screen take the answer in. Animations are jumped to their end rather than waited for, and
 * the year comes from a virtual clock. A test that opens several screens calls TearDown() between
 * them.
 */
#include "apparence/typo.h"
#include "src/compte.h"
#include "src/compte_carte.h"
#include "src/compte_champs.h"
#include "src/compte_elements.h"

#include "plateforme/horloge_virtuelle.h"
#include "tests/compte/guichet.h"
#include "tests/support/impression.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTextLayout>
#include <QWheelEvent>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace korva;
using compte::Saisie;

namespace {

// The messages are compared letter for letter, typographic apostrophe (’) included; a straight one
// would not match.
const QString msgVide = QStringLiteral("Remplissez le nom de la boutique et le code d’accès.");
const QString msgTel = QStringLiteral("Le numéro WhatsApp est obligatoire.");
const QString msgCourt = QStringLiteral("Le code d’accès doit avoir au moins 4 caractères.");

// Runs every finite animation of the screen to its end, as if its time had passed.
void terminerAnimations(QObject *racine)
{
    // Four passes follow such chains and still come to an end. Endless animations have a negative
    // loop count and no end to jump to, so they are passed over: that is why the submit button's
    // wheel still turns after envoyer().
    for (int tour = 0; tour < 4; ++tour) // an animation's end may start another (cross-fade, height)
        for (auto *animation : racine->findChildren<QVariantAnimation *>())
            if (animation->state() == QAbstractAnimation::Running && animation->loopCount() > 0)
                animation->setCurrentTime(animation->totalDuration());
}

// Visits a node before its children, depth first. An accessible tree can hand back null for the
// root or for a child, so null is accepted and simply ends that branch.
void parcourir(QAccessibleInterface *noeud, const std::function<void(QAccessibleInterface *)> &visiter)
{
    if (!noeud)
        return;
    visiter(noeud);
    for (int i = 0; i < noeud->childCount(); ++i)
        parcourir(noeud->child(i), visiter);
}

// Gives the folder for the pictures and creates it with its parents on every call; a folder that
// already exists is no error. When KORVA_ARTEFACTS is not set, the pictures go under the system's
// temporary folder.
QString dossierArtefacts()
{
    const QString dossier
        = qEnvironmentVariable("KORVA_ARTEFACTS", QDir::tempPath() + QStringLiteral("/korva-artefacts"));
    QDir().mkpath(dossier + QStringLiteral("/compte"));
    return dossier + QStringLiteral("/compte");
}

// GoogleTest makes a new fixture for each test, so the clock, the Guichet and the counter start
// fresh. Inside one test they outlive each screen, so a test that opens several screens resets the
// Guichet with remettre() before it counts calls again.
class EcranCompteTest : public ::testing::Test {
protected:
    plateforme::HorlogeVirtuelle horloge;
    soutien::Guichet guichet;
    // Counts the requests for the other theme. The callback does nothing else, so a test that
    // wants the new colours passes the palette itself through reconstruire().
    int bascules = 0;
    // A QPointer turns null when the screen is deleted, whoever deletes it, so TearDown() can run
    // by hand and then once more from GoogleTest.
    QPointer<EcranCompte> ecran;

    // Opens a new screen and stores it in ecran without deleting an earlier one, so TearDown() has
    // to come first when a test opens a second. The ASSERT inside leaves creer() alone, not the
    // calling test.
    void creer(bool inscription = true, std::optional<QString> nom = std::nullopt,
               const Palette &palette = paletteClaire, QSize taille = QSize(1100, 760))
    {
        ecran = new EcranCompte(palette, inscription, std::move(nom), guichet.envoi(), [this] { ++bascules; }, horloge);
        ecran->resize(taille);
        ecran->show();
        // Keyboard focus needs an active window; without one, QApplication::focusWidget() would
        // not report the inputs that the tests move through.
        QApplication::setActiveWindow(ecran);
        ASSERT_TRUE(QTest::qWaitForWindowActive(ecran));
        // The card stays hidden while the entrance plays, so the entrance is finished here, before
        // a test clicks or measures anything.
        terminerAnimations(ecran);
    }

    void TearDown() override
    {
        // A form still pending is answered first, so the coroutine waiting in Guichet::attendre()
        // ends instead of staying suspended on a signal that would no longer come.
        if (guichet.enAttente)
            guichet.repondre(QStringLiteral("fin du test"));
        QCoreApplication::processEvents();
        // Null when the test has already deleted the screen, and deleting null does nothing.
        delete ecran.data();
    }

    // Hands new inputs to the same screen object: a palette, a fresh submission function on the
    // same Guichet and the same counter. What the user typed and the current mode are expected to
    // survive it.
    void reconstruire(const Palette &palette = paletteClaire)
    {
        ecran->reconstruire(palette, guichet.envoi(), [this] { ++bascules; });
    }

    template <typename T = QWidget>
    T *trouver(const char *nom) const
    {
        // Searches all descendants by object name and type. A miss is reported with the name, but
        // EXPECT does not leave the function, so null is still returned to the caller.
        T *w = ecran->findChild<T *>(QString::fromLatin1(nom));
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }
    Saisie *saisie(const char *nom) const { return trouver<Saisie>(nom); }
    compte::BoutonEnvoi *bouton() const { return trouver<compte::BoutonEnvoi>("boutonEnvoi"); }
    QAbstractButton *ongletInscription() const { return trouver<QAbstractButton>("ongletInscription"); }
    QAbstractButton *ongletConnexion() const { return trouver<QAbstractButton>("ongletConnexion"); }
    QAbstractButton *lien() const { return trouver<QAbstractButton>("lienBascule"); }
    QAbstractButton *oeil() const { return trouver<QAbstractButton>("afficherCode"); }
    compte::ChoixPays *pays() const { return trouver<compte::ChoixPays>("pays"); }

    // The error shown in the card, or none.
    std::optional<QString> erreur() const
    {
        // The box is looked up even when there is no error; its visibility makes the difference.
        // isVisible() also needs the parents to be shown, so this is meaningful only while the
        // screen is on display.
        auto *boite = trouver<compte::BoiteErreur>("boiteErreur");
        if (!boite->isVisible())
            return std::nullopt;
        return boite->texte()->text();
    }

    // The keys go straight to the named input, whether or not it has the focus, and add to the
    // text already there.
    void taper(const char *champ, const QString &texte) { QTest::keyClicks(saisie(champ), texte); }
    void cliquer(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // Submits with the mouse, then finishes the finite animations so that an error box has its
    // full height before it is read or measured. The answer is not awaited: the form stays pending
    // in the Guichet.
    void envoyer()
    {
        cliquer(bouton());
        terminerAnimations(ecran);
    }
};

// ----- Validation and the form handed to the home --------------------------------------------

struct CasValidation {
    const char *titre;
    bool inscription;
    QString nom, tel, code;
    std::optional<QString> erreur; // none: the form is sent
};

TEST_F(EcranCompteTest, ValidationPremiereErreurGagne)
{
    // The first broken rule wins, in this order: blank name or code, then missing number, then
    // short code. The last two apply to sign-up only. Spaces at the ends do not count: "  abc  "
    // is seven keys but three characters, too short to sign up and enough to log in. The row with
    // no number and the code "ab" breaks two rules and must show the number's message.
    const CasValidation cas[] = {
        {"nom fait d'espaces, numéro vide", true, "   ", "", "abcd", msgVide},
        {"nom fait d'espaces en connexion", false, "   ", "", "abcd", msgVide},
        {"code fait d'espaces", false, "Awa", "", "   ", msgVide},
        {"numéro vide même avec un code court", true, "Awa", "", "ab", msgTel},
        {"numéro fait d'espaces", true, "Awa", "   ", "abcd", msgTel},
        {"trois lettres entre espaces à l'inscription", true, "Awa", "0700", "  abc  ", msgCourt},
        {"trois lettres entre espaces à la connexion", false, "Awa", "", "  abc  ", std::nullopt},
        {"quatre caractères suffisent", true, "Awa", "0700", "abcd", std::nullopt},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.titre);
        guichet.remettre();
        creer(c.inscription);
        taper("nom", c.nom);
        // The number's input is hidden in log-in mode, so nothing is typed there.
        if (c.inscription)
            taper("tel", c.tel);
        taper("code", c.code);
        envoyer();
        EXPECT_EQ(erreur(), c.erreur);
        // A refused form must not reach the home at all: no call with an error, exactly one
        // without.
        EXPECT_EQ(guichet.appels, c.erreur ? 0 : 1);
        EXPECT_EQ(bouton()->occupe(), !c.erreur);
        if (!c.erreur) {
            // The code is sent trimmed, so "  abc  " leaves as "abc".
            EXPECT_EQ(guichet.formulaire.value("code").toString(), c.code.trimmed());
        }
        // Closes this row's screen before creer() stores the next one in the same pointer, and
        // answers the form if the row sent one.
        TearDown();
    }
}

TEST_F(EcranCompteTest, FormulairesExacts)
{
    creer(false);
    taper("nom", "  Boutique Awa ");
    taper("code", " 1234 ");
    envoyer();
    ASSERT_EQ(guichet.appels, 1);
    EXPECT_FALSE(guichet.inscription);
    // The whole map is compared, so a log-in form that also carried a number or a country would
    // fail.
    QVariantMap attendu;
    attendu.insert("nom", QStringLiteral("Boutique Awa"));
    attendu.insert("code", QStringLiteral("1234"));
    EXPECT_EQ(guichet.formulaire, attendu);
    TearDown();

    guichet.remettre();
    creer(true);
    taper("nom", "Chez Fatou ");
    // Only the ends are trimmed: the leading space goes, the spaces between the digits stay.
    taper("tel", " 07 00 11 22 33");
    taper("code", "secret");
    envoyer();
    ASSERT_EQ(guichet.appels, 1);
    EXPECT_TRUE(guichet.inscription);
    attendu.clear();
    attendu.insert("nom", QStringLiteral("Chez Fatou"));
    attendu.insert("code", QStringLiteral("secret"));
    attendu.insert("tel", QStringLiteral("07 00 11 22 33"));
    attendu.insert("pays", QStringLiteral("Côte d'Ivoire")); // never opened: the default
    EXPECT_EQ(guichet.formulaire, attendu);
    // Each value must hold a QString, not some other type that reads the same once converted.
    for (const QVariant &v : guichet.formulaire)
        EXPECT_EQ(v.typeId(), QMetaType::QString);
    TearDown();

    // A country chosen from the keyboard travels as its own text.
    guichet.remettre();
    creer(true);
    pays()->setFocus(Qt::TabFocusReason);
    // Each press moves the closed list down by one: from Côte d'Ivoire to Sénégal, then to Mali.
    QTest::keyClick(pays(), Qt::Key_Down);
    QTest::keyClick(pays(), Qt::Key_Down);
    EXPECT_EQ(ecran->etat().pays, QStringLiteral("Mali"));
    taper("nom", "Awa");
    taper("tel", "0700");
    taper("code", "abcd");
    envoyer();
    EXPECT_EQ(guichet.formulaire.value("pays").toString(), QStringLiteral("Mali"));
}

TEST_F(EcranCompteTest, ListeDesPays)
{
    creer();
    ASSERT_EQ(listePays.size(), 15);
    EXPECT_EQ(listePays.first(), QStringLiteral("Côte d'Ivoire"));
    EXPECT_EQ(listePays.last(), QStringLiteral("Autre"));
    ASSERT_EQ(pays()->count(), 15);
    // The form carries the text of the country, not its index, so the drop-down must match the
    // list entry by entry, in the same order.
    for (int i = 0; i < pays()->count(); ++i)
        EXPECT_EQ(pays()->itemText(i), listePays[i]);
    EXPECT_EQ(pays()->currentText(), QStringLiteral("Côte d'Ivoire"));
}

// ----- Modes ----------------------------------------------------------------------------------

TEST_F(EcranCompteTest, ChangerDOngletEffaceLErreurMaisGardeLesSaisies)
{
    creer(true);
    taper("nom", "Awa");
    taper("tel", "0700");
    // Two characters with a valid name and number: the only broken rule is the length, which gives
    // the error that the change of tab must clear.
    taper("code", "ab");
    pays()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pays(), Qt::Key_Down); // Sénégal
    cliquer(oeil());
    envoyer();
    ASSERT_EQ(erreur(), msgCourt);

    cliquer(ongletConnexion());
    terminerAnimations(ecran);
    EXPECT_FALSE(ecran->etat().inscription);
    EXPECT_EQ(erreur(), std::nullopt);
    EXPECT_FALSE(trouver("blocTelPays")->isVisible());
    EXPECT_EQ(bouton()->text(), QStringLiteral("Ouvrir ma boutique"));
    EXPECT_EQ(trouver<TexteSimple>("titre")->text(), QStringLiteral("Bon retour"));

    // The link switches the mode as the tabs do. Coming back must restore the number and the
    // country, hidden in the meantime, and leave the code readable as the eye had set it.
    cliquer(lien()); // "Créer un compte"
    terminerAnimations(ecran);
    EXPECT_TRUE(ecran->etat().inscription);
    EXPECT_EQ(saisie("nom")->text(), QStringLiteral("Awa"));
    EXPECT_EQ(saisie("tel")->text(), QStringLiteral("0700"));
    EXPECT_EQ(saisie("code")->text(), QStringLiteral("ab"));
    EXPECT_EQ(pays()->currentText(), QStringLiteral("Sénégal"));
    EXPECT_TRUE(ecran->etat().codeVisible);
    EXPECT_EQ(saisie("code")->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(trouver<TexteSimple>("titre")->text(), QStringLiteral("Créer ma boutique"));

    // The tab of the current mode does nothing.
    cliquer(ongletInscription());
    EXPECT_TRUE(ecran->etat().inscription);
}

TEST_F(EcranCompteTest, NomRetenuEtModeDeDepart)
{
    // A remembered name fills the input, and the starting mode also decides which tab is checked.
    creer(false, QStringLiteral("Boutique Awa"));
    EXPECT_EQ(saisie("nom")->text(), QStringLiteral("Boutique Awa"));
    EXPECT_FALSE(ecran->etat().inscription);
    EXPECT_TRUE(ongletConnexion()->isChecked());
    EXPECT_FALSE(ongletInscription()->isChecked());
    // New inputs keep the state: the typed text and the mode stay.
    taper("code", "12");
    reconstruire(paletteSombre);
    EXPECT_EQ(saisie("code")->text(), QStringLiteral("12"));
    EXPECT_FALSE(ecran->etat().inscription);
    // Compares addresses, not colours: the screen must refer to the very palette it was given.
    EXPECT_EQ(&ecran->paletteEnVigueur(), &paletteSombre);
}

// ----- Submission -----------------------------------------------------------------------------

TEST_F(EcranCompteTest, PendantLEnvoiSeulLeThemeReagit)
{
    creer(true);
    taper("nom", "Awa");
    taper("tel", "0700");
    taper("code", "abcd");
    envoyer();
    ASSERT_TRUE(guichet.enAttente);
    ASSERT_TRUE(bouton()->occupe());
    EXPECT_TRUE(bouton()->roueTourne());
    // Once the form is sent, no part of it may keep the focus. It may be nowhere, outside the
    // screen, or on the theme toggle, the one control still usable.
    EXPECT_EQ(QApplication::focusWidget() == nullptr || !ecran->isAncestorOf(QApplication::focusWidget()) ||
                  QApplication::focusWidget() == trouver("basculeTheme"),
              true);

    // Neither way of switching the mode may work now, nor may a second submission leave by mouse
    // or by keyboard: the call count stays at 1.
    cliquer(ongletConnexion());
    cliquer(lien());
    EXPECT_TRUE(ecran->etat().inscription);
    cliquer(bouton());
    QTest::keyClick(bouton(), Qt::Key_Return);
    EXPECT_EQ(guichet.appels, 1);
    for (const char *champ : {"nom", "tel", "code"}) {
        // The keys are sent to the inputs on purpose although they are disabled; the texts checked
        // below must not have gained the "zz".
        QTest::keyClicks(saisie(champ), "zz");
        QTest::keyClick(saisie(champ), Qt::Key_Return);
        EXPECT_FALSE(saisie(champ)->isEnabled()) << champ;
    }
    EXPECT_EQ(saisie("nom")->text(), QStringLiteral("Awa"));
    EXPECT_EQ(saisie("code")->text(), QStringLiteral("abcd"));
    cliquer(oeil());
    EXPECT_FALSE(ecran->etat().codeVisible);
    // The drop-down is tried both ways, by key and by click, since either could change the country
    // of a form already sent.
    QTest::keyClick(pays(), Qt::Key_Down);
    cliquer(pays());
    EXPECT_EQ(ecran->etat().pays, QStringLiteral("Côte d'Ivoire"));
    EXPECT_EQ(guichet.appels, 1);

    // The theme toggle still works, and a rebuild with the other palette keeps the submission.
    cliquer(trouver("basculeTheme"));
    EXPECT_EQ(bascules, 1);
    reconstruire(paletteSombre);
    EXPECT_TRUE(bouton()->occupe());
    EXPECT_FALSE(saisie("nom")->isEnabled());
}

TEST_F(EcranCompteTest, UnSuccesGardeLaRoue)
{
    creer(false, QStringLiteral("Awa"));
    taper("code", "1234");
    envoyer();
    // No text means success. The screen stays busy and locked, so nothing can be sent twice once
    // the home has accepted the form.
    guichet.repondre(std::nullopt);
    // Gives the event loop a turn, so that the screen has taken in the answer before it is
    // checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(guichet.reponsesLivrees, 1);
    EXPECT_TRUE(ecran->etat().envoiEnCours);
    EXPECT_TRUE(bouton()->occupe());
    EXPECT_TRUE(bouton()->roueTourne());
    EXPECT_FALSE(bouton()->isEnabled());
    EXPECT_FALSE(saisie("code")->isEnabled());
    EXPECT_EQ(erreur(), std::nullopt);
    cliquer(bouton());
    EXPECT_EQ(guichet.appels, 1);
}

TEST_F(EcranCompteTest, UnEchecAfficheLeMessageEtRendLaMain)
{
    creer(false, QStringLiteral("Awa"));
    taper("code", "1234");
    envoyer();
    // A text means failure. It is shown as it came, the inputs open again and the typed code
    // stays, so the user can correct it instead of starting over.
    guichet.repondre(QStringLiteral("Boutique ou code incorrect."));
    QCoreApplication::processEvents();
    terminerAnimations(ecran);
    EXPECT_EQ(erreur(), QStringLiteral("Boutique ou code incorrect."));
    EXPECT_FALSE(bouton()->occupe());
    EXPECT_FALSE(bouton()->roueTourne());
    EXPECT_TRUE(saisie("code")->isEnabled());
    EXPECT_EQ(saisie("code")->text(), QStringLiteral("1234"));
    // The form is usable again: a second submission goes out.
    envoyer();
    EXPECT_EQ(guichet.appels, 2);
    // The old error goes as soon as the new submission leaves, before its answer is known.
    EXPECT_EQ(erreur(), std::nullopt);
}

TEST_F(EcranCompteTest, LeMessageDuServeurResteDuTexteBrut)
{
    creer(false, QStringLiteral("Awa"));
    taper("code", "1234");
    envoyer();
    // Holds a tag, a link and an entity, the three things rich text would transform. The label
    // must keep them as characters and offer nothing to click or select.
    const QString piege = QStringLiteral("<b>gras</b> <a href=\"http://x\">lien</a> &amp;");
    guichet.repondre(piege);
    QCoreApplication::processEvents();
    auto *texte = trouver<compte::BoiteErreur>("boiteErreur")->texte();
    EXPECT_EQ(texte->textFormat(), Qt::PlainText);
    EXPECT_EQ(texte->text(), piege);
    EXPECT_EQ(texte->openExternalLinks(), false);
    EXPECT_EQ(texte->textInteractionFlags(), Qt::NoTextInteraction);
}

TEST_F(EcranCompteTest, UneReponseTardiveApresLaFermetureEstIgnoree)
{
    creer(false, QStringLiteral("Awa"));
    taper("code", "1234");
    envoyer();
    ASSERT_TRUE(guichet.enAttente);
    delete ecran.data(); // the home replaced the screen while the request ran
    guichet.repondre(QStringLiteral("trop tard"));
    QCoreApplication::processEvents();
    EXPECT_EQ(guichet.reponsesLivrees, 1); // delivered, then dropped without touching the screen
    // A second answer, with no submission waiting for it, must be harmless too.
    guichet.repondre(std::nullopt);
    QCoreApplication::processEvents();
}

// ----- Layout ---------------------------------------------------------------------------------

TEST_F(EcranCompteTest, NumeroEtPaysCoteACoteDes430)
{
    creer(true);
    auto *bloc = trouver<compte::BlocTelPays>("blocTelPays");
    auto *tel = trouver("champTel");
    auto *champPays = trouver("champPays");
    const auto largeurPour = [&](int largeurBloc) {
        // The block takes the card's content width; move the window until it offers exactly this
        // (starting narrow, where the card follows the window).
        ecran->resize(480, 760);
        // Each pass adds what is missing to the window: if the block has 400 px and 430 are
        // wanted, the window grows by 30. Five tries bound the loop; a width that is not reached
        // is returned as it is and fails the ASSERT.
        for (int essai = 0; essai < 5 && bloc->width() != largeurBloc; ++essai) {
            ecran->resize(ecran->width() + largeurBloc - bloc->width(), 760);
            terminerAnimations(ecran);
        }
        return bloc->width();
    };
    // The narrowest width that still holds both fields side by side: less the gap of 12, 418 px
    // remain, 209 for each.
    ASSERT_EQ(largeurPour(430), 430);
    EXPECT_TRUE(bloc->coteACote());
    EXPECT_EQ(tel->y(), champPays->y());
    EXPECT_EQ(tel->width(), 209);
    EXPECT_EQ(champPays->x(), 209 + 12);
    EXPECT_EQ(champPays->width(), 209);

    // One pixel less and the fields stack, each as wide as the block, with 16 px between them.
    ASSERT_EQ(largeurPour(429), 429);
    EXPECT_FALSE(bloc->coteACote());
    EXPECT_EQ(tel->x(), champPays->x());
    EXPECT_EQ(tel->width(), 429);
    EXPECT_EQ(champPays->y(), tel->y() + tel->height() + 16);

    // The card never grows past 500 px, however wide the window.
    ecran->resize(1600, 900);
    EXPECT_EQ(trouver("carte")->width(), 500);
    ecran->resize(380, 700);
    // Below the limit the card follows the window and leaves 32 px in all at its sides: 380 gives
    // 348.
    EXPECT_EQ(trouver("carte")->width(), 380 - 32);
}

TEST_F(EcranCompteTest, LaHauteurDeLaCarteSuitSonContenu)
{
    creer(true);
    auto *carte = trouver<compte::Carte>("carte");
    const int avant = carte->height();
    cliquer(ongletConnexion());
    auto *animation = carte->findChild<QVariantAnimation *>("hauteurCarte");
    ASSERT_EQ(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(animation->duration(), 260);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::OutCubic);
    // Back at time 0, whatever has run since the click, the card must have its old height: the
    // change starts from there, without a jump.
    animation->setCurrentTime(0);
    EXPECT_EQ(carte->height(), avant);
    terminerAnimations(ecran);
    const int apres = carte->height();
    // Log-in has no number and no country, so the card ends lower. Its final height must be the
    // one its content asks for at this width, not a leftover of the animation.
    EXPECT_LT(apres, avant);
    EXPECT_EQ(apres, carte->hauteurNaturelle(carte->width()));

    // The error box adds its height the same way.
    envoyer();
    EXPECT_EQ(erreur(), msgVide);
    EXPECT_GT(carte->height(), apres);
}

TEST_F(EcranCompteTest, AuReposRienNeTourne)
{
    // Nothing moves on an untouched screen, so nothing asks for a frame.
    creer(true);
    // Looks at every animation under the screen, whatever its type. Stopped is required; a paused
    // one would fail as well. The name in the message tells which one is still active.
    for (auto *animation : ecran->findChildren<QAbstractAnimation *>())
        EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped) << animation->objectName().toStdString();
    cliquer(ongletConnexion());
    terminerAnimations(ecran);
    reconstruire(paletteSombre);
    terminerAnimations(ecran);
    // Checked again after a change of mode and of palette, since both start animations of their
    // own.
    for (auto *animation : ecran->findChildren<QAbstractAnimation *>())
        EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped) << animation->objectName().toStdString();
}

TEST_F(EcranCompteTest, FenetreEtroiteDefile)
{
    creer(true, std::nullopt, paletteClaire, QSize(380, 560)); // the submit button starts below the fold
    auto *defilement = trouver<QScrollArea>("defilement");
    auto *barre = defilement->verticalScrollBar();
    ASSERT_GT(barre->maximum(), 0); // the card does not fit: the area scrolls
    EXPECT_EQ(barre->value(), 0);
    // Reaching the submit button from the keyboard brings it into view.
    saisie("code")->setFocus(Qt::TabFocusReason);
    // The first Tab goes from the code to its eye button, the second from there to the submit
    // button.
    QTest::keyClick(saisie("code"), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), bouton());
    // The button's place is translated into the viewport's coordinates, so contains() tells
    // whether the whole button is in view, not just part of it.
    const QRect visible = QRect(bouton()->mapTo(defilement->viewport(), QPoint(0, 0)), bouton()->size());
    EXPECT_TRUE(defilement->viewport()->rect().contains(visible));
    EXPECT_GT(barre->value(), 0);
    // The wheel scrolls the page, even over the drop-down, whose country stays.
    barre->setValue(0);
    const QPoint dessus = pays()->rect().center();
    // An angle of -120 is one notch of the wheel towards the bottom of the page.
    QWheelEvent roulette(dessus, pays()->mapToGlobal(dessus), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
    // Delivered as the mouse's own would be (as QTest does for clicks): ignored, it travels up.
    QSpontaneKeyEvent::setSpontaneous(&roulette);
    qApp->notify(pays(), &roulette);
    EXPECT_GT(barre->value(), 0);
    EXPECT_EQ(pays()->currentText(), QStringLiteral("Côte d'Ivoire"));
    EXPECT_EQ(ecran->etat().pays, QStringLiteral("Côte d'Ivoire"));

    // So does Enter moving from field to field.
    barre->setValue(barre->maximum());
    saisie("nom")->setFocus(Qt::TabFocusReason);
    // Giving the focus to the name may itself have scrolled the page, so the bar goes back to the
    // end: what brings the number into view is then Enter, and not the earlier step.
    barre->setValue(barre->maximum());
    QTest::keyClick(saisie("nom"), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), saisie("tel"));
    // The whole field comes into view, its label included.
    QWidget *champTel = trouver("champTel");
    const QRect champ = QRect(champTel->mapTo(defilement->viewport(), QPoint(0, 0)), champTel->size());
    EXPECT_TRUE(defilement->viewport()->rect().contains(champ));
}

TEST_F(EcranCompteTest, EntreeUneSeuleFois)
{
    // Built without creer(), which would finish the entrance before it could be observed.
    ecran = new EcranCompte(paletteClaire, true, std::nullopt, guichet.envoi(), [] {}, horloge);
    ecran->resize(1100, 760);
    ecran->show();
    auto *entree = ecran->findChild<QVariantAnimation *>("entree");
    ASSERT_NE(entree, nullptr);
    EXPECT_EQ(entree->state(), QAbstractAnimation::Running);
    EXPECT_EQ(entree->duration(), 520);
    EXPECT_FALSE(trouver("carte")->isVisible()); // painted from its picture while it rises
    EXPECT_TRUE(trouver("barreHaut")->isVisible());
    // Halfway through the 520 ms, for the picture; reaching 520 ends the entrance and gives the
    // real card and footer back.
    entree->setCurrentTime(260);
    const QImage milieu = ecran->grab().toImage();
    milieu.save(dossierArtefacts() + "/entree-milieu.png");
    entree->setCurrentTime(520);
    EXPECT_TRUE(trouver("carte")->isVisible());
    EXPECT_TRUE(trouver("pied")->isVisible());
    reconstruire(paletteSombre);
    // Neither a rebuild nor hiding and showing the screen again may replay the entrance.
    ecran->hide();
    ecran->show();
    EXPECT_EQ(entree->state(), QAbstractAnimation::Stopped);
}

TEST_F(EcranCompteTest, TitreEtSousTitreEnFondu)
{
    creer(true);
    cliquer(ongletConnexion());
    auto *fondu = ecran->findChild<QVariantAnimation *>("fonduEntete");
    ASSERT_EQ(fondu->state(), QAbstractAnimation::Running);
    EXPECT_EQ(fondu->duration(), 220);
    // The new words are in place as soon as the fade starts, so a reader does not get the old ones
    // in the meantime.
    EXPECT_EQ(trouver<TexteSimple>("sousTitre")->text(),
              QStringLiteral("Entrez le nom de votre boutique et votre code d’accès."));
    auto *fond = ongletConnexion()->findChild<QVariantAnimation *>("fondOnglet");
    ASSERT_EQ(fond->state(), QAbstractAnimation::Running);
    EXPECT_EQ(fond->duration(), 220);
    terminerAnimations(ecran);
    // At the end of the fade the chosen tab has the full primary colour and the ink that goes with
    // it, while the other tab's background is fully transparent.
    EXPECT_EQ(static_cast<compte::Onglet *>(ongletConnexion())->fond(), QColor::fromRgba(paletteClaire.primaire));
    EXPECT_EQ(static_cast<compte::Onglet *>(ongletConnexion())->encre(), QColor::fromRgba(paletteClaire.surPrimaire));
    EXPECT_EQ(static_cast<compte::Onglet *>(ongletInscription())->fond().alpha(), 0);
}

TEST_F(EcranCompteTest, PiedAvecLAnneeCourante)
{
    horloge.fixerAnnee(2030);
    creer();
    EXPECT_EQ(trouver<TexteSimple>("pied")->text(), QStringLiteral("© 2030 KorvaLune"));
    horloge.fixerAnnee(2031);
    // The year is read again on a rebuild: the footer moves to 2031 here, after the clock has
    // changed.
    reconstruire();
    EXPECT_EQ(trouver<TexteSimple>("pied")->text(), QStringLiteral("© 2031 KorvaLune"));
}

// ----- The inputs -------------------------------------------------------------------------------

TEST_F(EcranCompteTest, TableDesChamps)
{
    creer(true);
    struct Cas {
        // objet names the input itself, and champ the labelled block around it that holds the
        // label and the help line.
        const char *objet;
        const char *champ;
        QString libelle, indice, aide;
        QStringList remplissage;
        Qt::EnterKeyType touche;
        Qt::InputMethodHints indices;
    };
    // The hint shared by all three inputs; the number and the code add their own to it. The
    // comparison is exact, so an extra hint fails as much as a missing one.
    const Qt::InputMethodHints base = Qt::ImhNoPredictiveText;
    const Cas cas[] = {
        {"nom", "champNom", "Nom de la boutique", "Ex : Boutique Awa", "", {"username"}, Qt::EnterKeyNext, base},
        {"tel", "champTel", "Téléphone WhatsApp", "07 00 00 00 00", "Vos clients vous joindront sur ce numéro.",
            {"telephoneNumber"}, Qt::EnterKeyNext, base | Qt::ImhNoAutoUppercase | Qt::ImhDialableCharactersOnly},
        {"code", "champCode", "Code d’accès", "••••", "4 caractères minimum. Gardez-le secret.", {"newPassword"},
            Qt::EnterKeyDone, base | Qt::ImhNoAutoUppercase | Qt::ImhHiddenText | Qt::ImhSensitiveData},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.objet);
        auto *s = saisie(c.objet);
        auto *champ = trouver<compte::ChampEtiquete>(c.champ);
        EXPECT_EQ(champ->libelle()->text(), c.libelle);
        EXPECT_EQ(s->accessibleName(), c.libelle);
        EXPECT_EQ(s->placeholderText(), c.indice);
        // A hidden help line counts as an empty one, which is how the name's row says that it has
        // none.
        EXPECT_EQ(champ->aide()->isVisible() ? champ->aide()->text() : QString(), c.aide);
        EXPECT_EQ(s->indicesRemplissage(), c.remplissage);
        // Asks the way an on-screen keyboard would. The name and the number announce a next field,
        // while the code, being the last input, announces the end.
        EXPECT_EQ(s->inputMethodQuery(Qt::ImEnterKeyType).toInt(), int(c.touche));
        EXPECT_EQ(s->inputMethodHints(), c.indices);
        EXPECT_EQ(s->curseur(), accentVif(paletteClaire));
        EXPECT_EQ(s->font().pixelSize(), 16);
    }
    EXPECT_EQ(trouver<compte::ChampEtiquete>("champPays")->libelle()->text(), QStringLiteral("Pays de la boutique"));

    // The code is obscured with "•" until the eye is pressed; the eye's tooltip follows.
    auto *code = saisie("code");
    QTest::keyClicks(code, "abc");
    EXPECT_EQ(code->echoMode(), QLineEdit::Password);
    // displayText() is what the user sees and text() is what was typed; only the first changes
    // with the eye.
    EXPECT_EQ(code->displayText(), QStringLiteral("•••"));
    EXPECT_EQ(oeil()->toolTip(), QStringLiteral("Afficher le code"));
    cliquer(oeil());
    EXPECT_EQ(code->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(code->displayText(), QStringLiteral("abc"));
    EXPECT_EQ(oeil()->toolTip(), QStringLiteral("Cacher le code"));
    // Once the code is readable, the keyboard must no longer be told that the text is hidden.
    EXPECT_FALSE(code->inputMethodHints() & Qt::ImhHiddenText);
    cliquer(oeil());
    EXPECT_EQ(code->displayText(), QStringLiteral("•••"));

    // In log-in mode the code has no help line and asks for the saved password.
    cliquer(ongletConnexion());
    terminerAnimations(ecran);
    EXPECT_FALSE(trouver<compte::ChampEtiquete>("champCode")->aide()->isVisible());
    // Signing up asks the password manager for a new password, logging in for the saved one.
    EXPECT_EQ(code->indicesRemplissage(), QStringList{"password"});
    // isHidden() tells that the line itself was hidden; isVisible() would also be false because of
    // a hidden parent.
    EXPECT_TRUE(ecran->findChild<compte::LigneIcone *>("ligneOffre")->isHidden());
}

TEST_F(EcranCompteTest, BordureDeFocusEtCurseurDansLAccent)
{
    creer(true);
    auto *nom = saisie("nom");
    // The border belongs to the frame around the input, so the parent's picture is examined rather
    // than the input's own.
    QWidget *cadre = nom->parentWidget();
    // The middle of the top edge, away from the corners.
    const QPoint bord(cadre->width() / 2, 0);
    const QColor repos = cadre->grab().toImage().pixelColor(bord);
    EXPECT_LT(std::abs(repos.red() - qRed(paletteClaire.bordure)), 40);
    nom->setFocus(Qt::TabFocusReason);
    const QImage image = cadre->grab().toImage();
    const QColor focus = image.pixelColor(QPoint(cadre->width() / 2, 0));
    const QColor attendu = accentVif(paletteClaire);
    // The three channel differences are added and may reach 59 in all, so a pixel blended with its
    // surroundings still passes, while a border left at its resting colour should not.
    EXPECT_LT(std::abs(focus.red() - attendu.red()) + std::abs(focus.green() - attendu.green()) +
                  std::abs(focus.blue() - attendu.blue()),
              60)
        << focus.name().toStdString();
    // The caret sits at the start of the empty input, in the accent colour.
    const QImage champ = nom->grab().toImage();
    // Counts the pixels of exactly the accent colour in the first eight columns. The caret is a
    // vertical stroke as tall as a line, so more than ten are expected; the input is empty, so no
    // letter can add to them.
    int accent = 0;
    for (int y = 0; y < champ.height(); ++y)
        for (int x = 0; x < 8; ++x)
            if (champ.pixelColor(x, y) == attendu)
                ++accent;
    EXPECT_GT(accent, 10);
}

TEST_F(EcranCompteTest, ToucheEntree)
{
    creer(true);
    saisie("nom")->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(saisie("nom"), "Awa");
    QTest::keyClick(saisie("nom"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), saisie("tel"));
    QTest::keyClicks(QApplication::focusWidget(), "0700");
    // The keypad's Enter, which must work like the main Return key used for the other steps.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), pays());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), saisie("code"));
    QTest::keyClicks(QApplication::focusWidget(), "abcd");
    // Moving through the fields must send nothing; only Enter on the code, the last one, submits.
    EXPECT_EQ(guichet.appels, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(guichet.appels, 1);
    EXPECT_FALSE(saisie("code")->hasFocus()); // the focus leaves the form when it is submitted
    TearDown();

    guichet.remettre();
    creer(false);
    saisie("nom")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(saisie("nom"), Qt::Key_Return);
    // Log-in hides the number and the country, so Enter goes directly from the name to the code.
    EXPECT_EQ(QApplication::focusWidget(), saisie("code"));
    // Enter on the code with an empty name validates too, and shows why nothing was sent.
    QTest::keyClick(saisie("code"), Qt::Key_Return);
    EXPECT_EQ(erreur(), msgVide);
    EXPECT_EQ(guichet.appels, 0);
}

TEST_F(EcranCompteTest, OrdreDeTabulation)
{
    creer(true);
    // Starting from the theme toggle, the nine Tabs below make a full turn and end on it again.
    trouver("basculeTheme")->setFocus(Qt::TabFocusReason);
    // The tabs behave as one group: Tab stops on the selected one only.
    const char *attendu[] = {"ongletInscription", "nom",         "tel",         "pays",        "code",
                             "afficherCode",      "boutonEnvoi", "lienBascule", "basculeTheme"};
    for (const char *nom : attendu) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(nom));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("lienBascule"));

    // The arrows move between the tabs, and so switch the mode.
    ongletInscription()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ongletInscription(), Qt::Key_Right);
    EXPECT_FALSE(ecran->etat().inscription);
    EXPECT_EQ(QApplication::focusWidget(), ongletConnexion());
    terminerAnimations(ecran);
    saisie("nom")->setFocus(Qt::TabFocusReason);
    // Going backwards also stops on the selected tab alone, which is now the log-in one.
    QTest::keyClick(saisie("nom"), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), ongletConnexion());
    // A button reached from the keyboard shows that it has the focus.
    trouver("boutonEnvoi")->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(bouton()->focusVisible());
    // The mark is for the keyboard: the same kind of button reached with the mouse must not show
    // it.
    cliquer(lien());
    EXPECT_FALSE(static_cast<BoutonPeint *>(lien())->focusVisible());
}

// ----- Theme toggle ---------------------------------------------------------------------------

TEST_F(EcranCompteTest, BasculeDeTheme)
{
    creer(true);
    auto *bascule = trouver<compte::BoutonTheme>("basculeTheme");
    // The tooltip names the mode a click would lead to, not the current one: the light palette
    // offers the dark mode.
    EXPECT_EQ(bascule->toolTip(), QStringLiteral("Passer en mode sombre"));
    EXPECT_EQ(bascule->size(), QSize(42, 42));
    cliquer(bascule);
    // A click only reports the wish. The tooltip and the icon change once reconstruire() brings
    // the other palette.
    EXPECT_EQ(bascules, 1);
    taper("nom", "Awa");
    reconstruire(paletteSombre);
    EXPECT_EQ(bascule->toolTip(), QStringLiteral("Passer en mode clair"));
    EXPECT_EQ(bascule->accessibleName(), QStringLiteral("Passer en mode clair"));
    auto *rotation = bascule->findChild<QVariantAnimation *>("rotationIcone");
    EXPECT_EQ(rotation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(rotation->duration(), 300);
    EXPECT_EQ(saisie("nom")->text(), QStringLiteral("Awa"));
    // A rebuild with the same palette does not turn the icon again.
    terminerAnimations(ecran);
    reconstruire(paletteSombre);
    EXPECT_EQ(rotation->state(), QAbstractAnimation::Stopped);
}

// ----- Screen readers -------------------------------------------------------------------------

TEST_F(EcranCompteTest, ToutSeTrouveParSonNomAccessible)
{
    creer(true);
    // Takes a snapshot of the names and roles that a screen reader can reach, leaving out
    // invisible nodes. Name and role go together because the same words serve twice: "Se
    // connecter" is both a tab and a link. It has to be taken again after each change of the
    // screen.
    const auto noms = [&] {
        std::multiset<std::pair<QString, QAccessible::Role>> trouves;
        parcourir(QAccessible::queryAccessibleInterface(ecran), [&](QAccessibleInterface *i) {
            if (!i->state().invisible)
                trouves.insert({i->text(QAccessible::Name), i->role()});
        });
        return trouves;
    };
    const auto contient = [](const auto &trouves, const QString &nom, QAccessible::Role role) {
        return trouves.count({nom, role}) > 0;
    };
    auto trouves = noms();
    EXPECT_TRUE(contient(trouves, "Nom de la boutique", QAccessible::EditableText));
    EXPECT_TRUE(contient(trouves, "Téléphone WhatsApp", QAccessible::EditableText));
    EXPECT_TRUE(contient(trouves, "Code d’accès", QAccessible::EditableText));
    // On Linux a combo box is named by its value; its label reaches the reader as a relation.
    QAccessibleInterface *liste = QAccessible::queryAccessibleInterface(pays());
    ASSERT_EQ(liste->role(), QAccessible::ComboBox);
    EXPECT_EQ(pays()->accessibleName(), QStringLiteral("Pays de la boutique"));
    const auto etiquettes = liste->relations(QAccessible::Label);
    ASSERT_EQ(etiquettes.size(), 1);
    EXPECT_EQ(etiquettes.first().first->text(QAccessible::Name), QStringLiteral("Pays de la boutique"));
    EXPECT_TRUE(contient(trouves, "Afficher le code", QAccessible::Button));
    EXPECT_TRUE(contient(trouves, "Créer ma boutique", QAccessible::Button));
    EXPECT_TRUE(contient(trouves, "Se connecter", QAccessible::Button)); // the link
    EXPECT_TRUE(contient(trouves, "Se connecter", QAccessible::RadioButton)); // the tab
    EXPECT_TRUE(contient(trouves, "Créer un compte", QAccessible::RadioButton));
    EXPECT_TRUE(contient(trouves, "Passer en mode sombre", QAccessible::Button));
    EXPECT_TRUE(contient(trouves, "KorvaLune", QAccessible::Graphic));
    EXPECT_TRUE(contient(trouves, "Créer ma boutique", QAccessible::StaticText)); // the title
    EXPECT_TRUE(contient(trouves, "Essai gratuit, sans engagement.", QAccessible::StaticText));

    // An error is read as text; in log-in mode the number and country are gone.
    taper("nom", "Awa");
    envoyer();
    cliquer(ongletConnexion());
    envoyer();
    terminerAnimations(ecran);
    trouves = noms();
    EXPECT_TRUE(contient(trouves, msgVide, QAccessible::StaticText));
    EXPECT_TRUE(contient(trouves, "Ouvrir ma boutique", QAccessible::Button));
    EXPECT_TRUE(contient(trouves, "Créer un compte", QAccessible::Button));
    // The hidden fields are still in the tree, but they are marked invisible and the snapshot
    // skips them.
    EXPECT_FALSE(contient(trouves, "Téléphone WhatsApp", QAccessible::EditableText));
    EXPECT_FALSE(contient(trouves, "Pays de la boutique", QAccessible::StaticText));

    // The tab of the current mode is the checked one.
    QAccessibleInterface *onglet = QAccessible::queryAccessibleInterface(ongletConnexion());
    EXPECT_TRUE(onglet->state().checked);
}

// ----- Icons ------------------------------------------------------------------------------------

TEST(IconesCompte, ChaqueIconeExisteDansLaPoliceEmbarquee)
{
    const QFont police = policeIcones(24);
    // An empty family means that the icon font was not loaded, and the checks on the glyphs would
    // have nothing to compare with.
    ASSERT_FALSE(familleIcones().isEmpty());
    for (const QString &nom : {icone::boutique, icone::telephone, icone::cadenas, icone::oeil, icone::oeilBarre,
                               icone::globe, icone::chevronBas, icone::lune, icone::soleil, icone::fleche,
                               icone::cadeau, icone::erreur}) {
        SCOPED_TRACE(nom.toStdString());
        QTextLayout mise(nom, police);
        // QTextLayout yields no glyphs until a line has been laid out between beginLayout() and
        // endLayout().
        mise.beginLayout();
        mise.createLine();
        mise.endLayout();
        int glyphes = 0;
        for (const QGlyphRun &run : mise.glyphRuns()) {
            // If the font lacked the characters, Qt could borrow them from another font; the
            // family of each run shows that it did not.
            EXPECT_EQ(run.rawFont().familyName(), familleIcones());
            for (quint32 index : run.glyphIndexes()) {
                // Index 0 is the glyph a font shows for a character it lacks.
                EXPECT_NE(index, 0u);
                ++glyphes;
            }
        }
        EXPECT_EQ(glyphes, 1); // the name is one ligature, so one glyph
    }
}

// ----- Pictures for a person to look at --------------------------------------------------------

TEST_F(EcranCompteTest, Captures)
{
    struct Cas {
        const char *nom;
        const Palette &palette;
        bool inscription;
    };
    const Cas cas[] = {{"clair-inscription", paletteClaire, true},
                       {"clair-connexion", paletteClaire, false},
                       {"sombre-inscription", paletteSombre, true},
                       {"sombre-connexion", paletteSombre, false}};
    // Two sizes by four cases make eight pictures, with names such as
    // clair-inscription-1100x760.png.
    for (const QSize taille : {QSize(1100, 760), QSize(380, 700)}) {
        for (const auto &c : cas) {
            // Only log-in starts with a remembered name, so its pictures show a filled input and
            // the sign-up ones show the hints.
            creer(c.inscription, c.inscription ? std::nullopt : std::optional(QStringLiteral("Boutique Awa")),
                  c.palette, taille);
            const QString fichier = QStringLiteral("%1/%2-%3x%4.png")
                                        .arg(dossierArtefacts(), QString::fromLatin1(c.nom))
                                        .arg(taille.width())
                                        .arg(taille.height());
            EXPECT_TRUE(ecran->grab().save(fichier)) << fichier.toStdString();
            TearDown();
        }
    }
    // With an error and during a submission.
    creer(true, std::nullopt, paletteClaire);
    taper("nom", "Awa");
    // The number is left empty as well, and its rule comes before the code's length, so the
    // picture shows the message about the number.
    taper("code", "ab");
    envoyer();
    ecran->grab().save(dossierArtefacts() + "/clair-erreur-1100x760.png");
    TearDown();
    creer(false, QStringLiteral("Awa"), paletteSombre);
    taper("code", "1234");
    saisie("nom")->setFocus(Qt::TabFocusReason);
    envoyer();
    // Sets the wheel to a chosen moment of its turn, so the picture does not depend on how long
    // the test has been running.
    ecran->findChild<QVariantAnimation *>("roue")->setCurrentTime(400);
    ecran->grab().save(dossierArtefacts() + "/sombre-envoi-1100x760.png");
    TearDown();

    // The open country menu, and the focus marks reached from the keyboard.
    creer(true, std::nullopt, paletteSombre);
    pays()->showPopup();
    // An open menu is a window of its own, outside the screen's picture, so it is grabbed through
    // the window of its list.
    QWidget *menu = pays()->view()->window();
    ASSERT_TRUE(menu->isVisible());
    menu->grab().save(dossierArtefacts() + "/sombre-menu-pays.png");
    pays()->hidePopup();
    // The reason given matters: the focus mark appears for a button reached from the keyboard, as
    // the Tab reason says.
    bouton()->setFocus(Qt::TabFocusReason);
    bouton()->grab().save(dossierArtefacts() + "/sombre-focus-bouton.png");
    ongletInscription()->setFocus(Qt::TabFocusReason);
    trouver("onglets")->grab().save(dossierArtefacts() + "/sombre-focus-onglet.png");
    saisie("tel")->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(saisie("tel"), "07 00");
    trouver("blocTelPays")->grab().save(dossierArtefacts() + "/sombre-focus-champ.png");
}

} // namespace
