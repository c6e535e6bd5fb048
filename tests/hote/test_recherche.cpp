// Finding in the shop's page without the web engine: the bar's own keys and words with a stand-in
// search, and the host's rules for its keys with the stand-in component.

#include "apparence/palette.h"
#include "hote/barre_recherche.h"
#include "hote/hote.h"
#include "plateforme/canal.h"
#include "plateforme/horloge_virtuelle.h"
#include "tests/hote/vue_factice.h"
#include "tests/support/suivi.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks the find bar at three levels: the count's wording alone, the bar wired to a fake page,
// and the whole host around a fake web view. In the bar tests a key goes to the focused widget,
// the bar calls surRecherche, and PageFactice answers through montrerResultat within that same
// call, so the count can be read at once. In the host tests commands go through the channel and
// the test plays the engine's part itself, through suivi and resultatRecherche. There tourner()
// has to run the queued work before a result is checked. Both fixtures need an active window
// first, since keys follow the keyboard focus.
TEST(TexteCompte, DitLeResultatCommeOnLeLit)
{
    struct Cas {
        const char *nom;
        QString recherche;
        int actif;
        int total;
        QString attendu;
    };
    // An empty text wins over whatever numbers come with it: 2 of 3 still reads as nothing. With a
    // text, a total of 0 gives the "not found" words, and an active match of 0 among 3 reads as
    // the first, "1 sur 3".
    const std::vector<Cas> cas = {
        {"nothing typed", QString(), 0, 0, QString()},
        {"nothing typed, an answer late", QString(), 2, 3, QString()},
        {"found nowhere", QStringLiteral("chaussette"), 0, 0, QStringLiteral("Aucun résultat")},
        {"the first of three", QStringLiteral("chaussette"), 1, 3, QStringLiteral("1 sur 3")},
        {"the last of three", QStringLiteral("chaussette"), 3, 3, QStringLiteral("3 sur 3")},
        {"none shown yet", QStringLiteral("chaussette"), 0, 3, QStringLiteral("1 sur 3")},
        {"a single one", QStringLiteral("a"), 1, 1, QStringLiteral("1 sur 1")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(hote::texteCompte(c.recherche, c.actif, c.total), c.attendu);
    }
}

// A page with `total` matches of every text, stepping through them as the engine does: a new text
// from the first match, the same text to the next or the one before, round the ends.
struct PageFactice {
    int total = 3;
    // The text of the previous request. Comparing with it tells a new search from a step, so a
    // test that wants a fresh start on the same text has to clear it.
    QString derniere;
    // Counted from 1; 0 means no match is active.
    int actif = 0;
    // The requests in the order they came, with " <" added to the backward ones, so one string
    // comparison checks both text and direction.
    QStringList demandes;

    void chercher(hote::BarreRecherche &barre, const QString &texte, bool arriere)
    {
        demandes << (texte + (arriere ? QStringLiteral(" <") : QString()));
        if (texte.isEmpty() || total == 0) {
            actif = 0;
        } else if (texte != derniere) {
            actif = 1;
        } else {
            // Matches count from 1, so the modulo works on a shifted value. With 3 matches,
            // forward from 3 gives 3 % 3 + 1 = 1, and backward from 1 gives (1 + 3 - 2) % 3 + 1 =
            // 3. Adding total keeps the left side from going negative: -1 % 3 is -1 in C++, which
            // would give match 0.
            actif = arriere ? (actif + total - 2) % total + 1 : actif % total + 1;
        }
        // Kept for empty and unfound texts too, so "bas", then nothing, then "bas" again starts
        // from the first match instead of stepping.
        derniere = texte;
        barre.montrerResultat(actif, texte.isEmpty() ? 0 : total);
    }
};

// Holds a bar in a plain window, its two callbacks tied to the fake page and to a counter of
// closings. The window is a member and the parent of the widgets made in SetUp, so the tests
// delete nothing themselves.
class BarreRechercheTest : public ::testing::Test {
public:
    void SetUp() override
    {
        fenetre.resize(800, 500);
        barre = new hote::BarreRecherche(korva::paletteClaire, &fenetre);
        barre->setGeometry(300, 8, barre->sizeHint().width(), barre->sizeHint().height());
        // The answer comes back before this call returns, which is why the tests read compte()
        // straight after a key without running the event loop.
        barre->surRecherche = [this](const QString &texte, bool arriere) { page.chercher(*barre, texte, arriere); };
        barre->surFermeture = [this] { ++fermetures; };
        autre = new QLineEdit(&fenetre); // the page's place, to take the keyboard back
        autre->setGeometry(10, 100, 200, 30);
        fenetre.show();
        // Shown, then active, in that order: without an active window QApplication::focusWidget()
        // is null and touche() could send nothing. A failed assertion here in SetUp keeps the test
        // body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
        fenetre.activateWindow();
        QApplication::setActiveWindow(&fenetre);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    }

    // The key goes to whatever has the focus, not to a named widget, so a test also proves where
    // the keyboard is. The assertion leaves this helper only; the calling test goes on, marked as
    // failed.
    void touche(Qt::Key cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier)
    {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), cle, modificateurs);
    }

    QWidget fenetre;
    hote::BarreRecherche *barre = nullptr;
    QLineEdit *autre = nullptr;
    PageFactice page;
    int fermetures = 0;
};

TEST_F(BarreRechercheTest, LeChampEstNommeEtSesBoutonsAussi)
{
    barre->ouvrir();
    // An object without an accessible interface gives an empty name, so the comparison fails with
    // a message instead of the test crashing on a null pointer.
    auto nom = [](QObject *objet) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(objet);
        return a ? a->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(nom(barre->champ()), QStringLiteral("Rechercher dans la page"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(barre->champ())->role(), QAccessible::EditableText);
    EXPECT_EQ(nom(barre->boutonPrecedent()), QStringLiteral("Précédent"));
    EXPECT_EQ(nom(barre->boutonSuivant()), QStringLiteral("Suivant"));
    EXPECT_EQ(nom(barre->boutonFermer()), QStringLiteral("Fermer"));
    EXPECT_TRUE(barre->champ()->hasFocus());
}

// Typing finds, Enter and Shift+Enter step through the matches, the buttons do the same, and an
// empty field shows no count; Escape closes and tells the owner once.
TEST_F(BarreRechercheTest, LesTouchesDeLaBarre)
{
    barre->ouvrir();
    ASSERT_TRUE(barre->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), barre->champ());
    EXPECT_EQ(barre->compte(), QString());
    EXPECT_FALSE(barre->boutonSuivant()->isEnabled()) << "nothing to step through yet";
    EXPECT_FALSE(barre->boutonPrecedent()->isEnabled());

    QTest::keyClicks(barre->champ(), QStringLiteral("bas"));
    // One request per letter, neither delayed nor grouped. Each of the three is a new text, so the
    // count stays on the first match.
    EXPECT_EQ(page.demandes, (QStringList{QStringLiteral("b"), QStringLiteral("ba"), QStringLiteral("bas")}));
    EXPECT_EQ(barre->compte(), QStringLiteral("1 sur 3"));
    EXPECT_TRUE(barre->boutonSuivant()->isEnabled());
    EXPECT_TRUE(barre->boutonPrecedent()->isEnabled());

    struct Pas {
        const char *nom;
        std::function<void()> geste;
        QString compte;
    };
    // The rows build on one another, starting from match 1 left by the typing: 2, 3, round to 1,
    // back round to 3, round to 1, back to 3. Moving or removing a row changes the counts expected
    // after it.
    const std::vector<Pas> pas = {
        {"Enter", [this] { touche(Qt::Key_Return); }, QStringLiteral("2 sur 3")},
        {"keypad Enter", [this] { touche(Qt::Key_Enter, Qt::KeypadModifier); }, QStringLiteral("3 sur 3")},
        {"Enter past the last", [this] { touche(Qt::Key_Return); }, QStringLiteral("1 sur 3")},
        {"Shift+Enter", [this] { touche(Qt::Key_Return, Qt::ShiftModifier); }, QStringLiteral("3 sur 3")},
        {"Suivant", [this] { QTest::mouseClick(barre->boutonSuivant(), Qt::LeftButton); }, QStringLiteral("1 sur 3")},
        {"Précédent", [this] { QTest::mouseClick(barre->boutonPrecedent(), Qt::LeftButton); }, QStringLiteral("3 sur 3")},
    };
    for (const Pas &p : pas) {
        SCOPED_TRACE(p.nom);
        // A row that presses a key needs the field focused, because touche() follows the focus.
        barre->champ()->setFocus();
        p.geste();
        EXPECT_EQ(barre->compte(), p.compte);
        EXPECT_EQ(barre->champ()->text(), QStringLiteral("bas")) << "Enter types nothing";
    }
    // The last gesture was a click on Précédent, so this shows that the button asks backwards, as
    // Shift+Enter does.
    EXPECT_EQ(page.demandes.last(), QStringLiteral("bas <"));

    // The count is read with the field.
    QAccessibleInterface *champ = QAccessible::queryAccessibleInterface(barre->champ());
    EXPECT_EQ(champ->text(QAccessible::Description), QStringLiteral("3 sur 3"));

    // From here on the fake page finds nothing. The next letter makes a new text, which is asked
    // for and answered with 0 of 0.
    page.total = 0;
    barre->champ()->setFocus();
    QTest::keyClick(barre->champ(), Qt::Key_X);
    EXPECT_EQ(barre->compte(), QStringLiteral("Aucun résultat"));
    EXPECT_FALSE(barre->boutonSuivant()->isEnabled());
    // Enter still asks once for a text that was not found, though the step buttons are disabled.
    const qsizetype demandes = page.demandes.size();
    touche(Qt::Key_Return);
    EXPECT_EQ(page.demandes.size(), demandes + 1);
    EXPECT_EQ(barre->compte(), QStringLiteral("Aucun résultat"));

    // Emptied, the field asks the page to end its search, shows nothing, and Enter asks nothing.
    barre->champ()->selectAll();
    touche(Qt::Key_Backspace);
    EXPECT_EQ(page.demandes.last(), QString());
    EXPECT_EQ(barre->compte(), QString());
    const qsizetype vide = page.demandes.size();
    touche(Qt::Key_Return);
    touche(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(page.demandes.size(), vide);

    EXPECT_EQ(fermetures, 0);
    touche(Qt::Key_Escape);
    EXPECT_FALSE(barre->isVisible());
    EXPECT_EQ(fermetures, 1);
    // Closing a bar that is already closed must not call surFermeture again, or the owner would
    // end its search twice.
    barre->fermer();
    EXPECT_EQ(fermetures, 1) << "closed once";
}

// Escape from one of its buttons closes it too; the Fermer button as well. Opened again, the text
// of last time is selected and looked for again.
TEST_F(BarreRechercheTest, FermerEtRouvrir)
{
    barre->ouvrir();
    QTest::keyClicks(barre->champ(), QStringLiteral("robe"));
    EXPECT_EQ(barre->compte(), QStringLiteral("1 sur 3"));
    // The button can take the focus because the search found matches; a disabled one would refuse
    // it and Escape would go to the field instead.
    barre->boutonSuivant()->setFocus(Qt::TabFocusReason);
    touche(Qt::Key_Escape);
    EXPECT_FALSE(barre->isVisible());
    EXPECT_EQ(barre->compte(), QString()) << "no count left for the next opening";
    EXPECT_EQ(fermetures, 1);

    // If "robe" were still remembered, the request made on reopening would count as a step, 1 % 3
    // + 1 = 2, and the bar would show "2 sur 3".
    page.derniere.clear(); // the engine forgets the text when its search ends
    barre->ouvrir();
    EXPECT_TRUE(barre->champ()->hasFocus());
    EXPECT_EQ(barre->champ()->selectedText(), QStringLiteral("robe"));
    EXPECT_EQ(page.demandes.last(), QStringLiteral("robe"));
    EXPECT_EQ(barre->compte(), QStringLiteral("1 sur 3"));
    // Ctrl+F again while open: the text selected again, nothing asked.
    const qsizetype demandes = page.demandes.size();
    // Deselected first, so that the selection checked below can only come from the second
    // ouvrir().
    barre->champ()->deselect();
    barre->ouvrir();
    EXPECT_EQ(barre->champ()->selectedText(), QStringLiteral("robe"));
    EXPECT_EQ(page.demandes.size(), demandes);

    QTest::mouseClick(barre->boutonFermer(), Qt::LeftButton);
    EXPECT_FALSE(barre->isVisible());
    EXPECT_EQ(fermetures, 2);
}

// A late answer to a closed bar shows nothing.
TEST_F(BarreRechercheTest, UneReponseTardiveNeRouvreRien)
{
    barre->ouvrir();
    QTest::keyClicks(barre->champ(), QStringLiteral("robe"));
    touche(Qt::Key_Escape);
    // A real match, 2 of 3, so a bar that accepted it would show a count and fail the check below.
    barre->montrerResultat(2, 3);
    EXPECT_FALSE(barre->isVisible());
    EXPECT_EQ(barre->compte(), QString());
}

TEST_F(BarreRechercheTest, SuitLeTheme)
{
    barre->ouvrir();
    // The bar is built with the light palette, so starting with the dark one makes each of the
    // three turns a real change.
    for (const korva::Palette *palette : {&korva::paletteSombre, &korva::paletteClaire, &korva::paletteSombre}) {
        barre->colorer(*palette);
        // Addresses are compared, not colours: palette() has to refer to the very object given to
        // colorer(), so a palette passed in must outlive its use by the bar.
        EXPECT_EQ(&barre->palette(), palette);
        // grab() renders the widget on the spot, so the new colours can be read without waiting
        // for a paint event.
        const QImage image = barre->grab().toImage();
        // The card's own colour, inside its border, beside the count.
        const QPoint interieur(barre->width() - 3, barre->height() / 2);
        EXPECT_EQ(image.pixel(interieur), palette->carte) << (palette->clair ? "light" : "dark");
    }
}

// --- The host's rules, with the stand-in component

const QString adresseDepart = QStringLiteral("http://127.0.0.1:8123/gestion");

// Builds a whole host for each test: a channel on a virtual clock, settings in a temporary folder
// and a fake view made by the host's factory. SetUp ends with the start page loaded and the window
// active. The host is declared after the channel and the clock, so it goes before them.
class RechercheHoteTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dossier.isValid());
        // Whatever the host asks of the program is answered at once with an empty value, so no
        // call stays waiting for a reply.
        canal.definirGestionnaireProgramme([](QString, QVariant) -> QCoro::Task<QVariant> { co_return QVariant(); });
        hote::OptionsHote o;
        o.fichierReglages = dossier.filePath(QStringLiteral("config/reglages.json"));
        o.dossierDonnees = dossier.filePath(QStringLiteral("donnees"));
        o.dossierCache = dossier.filePath(QStringLiteral("cache"));
        // The view is handed to the host, and the test keeps a plain pointer to it to play the
        // engine's events. That pointer is null until the host calls the factory, hence the check
        // after "demarrer".
        o.fabrique = [this](const hote::ParametresVue &p, hote::SuiviVue &s, QWidget *parent) -> hote::VueWeb * {
            vue = new essai::VueFactice(p, s, parent, vueVivante);
            return vue;
        };
        hote = std::make_unique<hote::Hote>(canal, std::move(o));
        racine = new QWidget;
        champProgramme = new QLineEdit(racine);
        hote->installerProgramme(racine);
        hote->montrer();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(hote->fenetre()));
        tourner();
        QVariantMap m;
        m.insert(QStringLiteral("adresse"), adresseDepart);
        m.insert(QStringLiteral("agent"), QStringLiteral("KorvaLuneApp/1.2.2"));
        appeler(QStringLiteral("demarrer"), m);
        ASSERT_NE(vue, nullptr);
        // The test plays the load itself, start then success, so that the host takes the page as
        // loaded before any key is pressed.
        vue->suivi.chargementCommence(QUrl(adresseDepart));
        vue->suivi.chargementTermine(hote::IssueChargement::reussi);
        tourner();
        activer();
    }

    void TearDown() override
    {
        // Ended here rather than left to the destructor, so that tourner() can run what the host
        // left queued while the channel and the clock still exist.
        hote.reset();
        tourner();
    }

    void tourner()
    {
        // The two queues alternate because work run from one may add to the other. A fixed number
        // of rounds also ends when something keeps queuing itself again.
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
            horloge.executerEnAttente();
        }
    }

    // The task's result is not looked at; tests judge by the state of the window and the view once
    // tourner() has run.
    void appeler(const QString &methode, QVariant argument = {})
    {
        soutien::suivre(canal.appeler(methode, std::move(argument)));
        tourner();
    }

    void activer()
    {
        hote->fenetre()->activateWindow();
        QApplication::setActiveWindow(hote->fenetre());
        ASSERT_TRUE(QTest::qWaitForWindowActive(hote->fenetre()));
    }

    // A key as the user presses it: to whatever has the keyboard in the window.
    void touche(Qt::Key cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier)
    {
        // With nothing focused the key goes to the window itself, where the bar fixture's touche()
        // would fail instead.
        QWidget *cible = QApplication::focusWidget() ? QApplication::focusWidget() : hote->fenetre();
        QTest::keyClick(cible, cle, modificateurs);
        tourner();
    }

    // Looked up at each call and null when the window has no bar, so barreOuverte() tests the
    // pointer before asking whether it is visible.
    hote::BarreRecherche *barre() const { return hote->fenetre()->findChild<hote::BarreRecherche *>(); }
    bool barreOuverte() const { return barre() && barre()->isVisible(); }

    QTemporaryDir dossier;
    plateforme::HorlogeVirtuelle horloge;
    plateforme::Canal canal{QStringLiteral("korvalune/fenetre"), horloge};
    essai::VueFactice *vue = nullptr;
    std::shared_ptr<bool> vueVivante = std::make_shared<bool>(false);
    std::unique_ptr<hote::Hote> hote;
    QWidget *racine = nullptr;
    QLineEdit *champProgramme = nullptr;
};

// Ctrl+F is the page's: over our screens and under a page's dialog it does nothing.
TEST_F(RechercheHoteTest, CtrlFSurLaPageSeulement)
{
    struct Cas {
        const char *nom;
        bool siteAffiche;
        bool dialogue;
        bool ouvre;
    };
    // The refused cases come first and the accepted one last, because the bar it opens is the one
    // measured after the loop.
    const std::vector<Cas> cas = {
        {"our screens over the page", false, false, false},
        {"a page's dialog up", true, true, false},
        {"the shop page", true, false, true},
    };
    quint64 numero = 1;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        appeler(QStringLiteral("afficherSite"), c.siteAffiche);
        if (c.dialogue)
            vue->suivi.dialogueOuvert(numero, {hote::GenreDialogue::alerte, QStringLiteral("Stock mis à jour."), {},
                                               QUrl(adresseDepart), 1},
                                      nullptr);
        tourner();
        activer();
        touche(Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(barreOuverte(), c.ouvre);
        if (c.dialogue) {
            // Closed under the number it was opened with, before the next row; a dialog left up
            // would block Ctrl+F on the shop page too.
            vue->suivi.dialogueFerme(numero++);
            tourner();
        }
        // A bar that opened against the rule is closed, so one failure does not spoil the rows
        // after it.
        if (barreOuverte() && !c.ouvre)
            barre()->fermer();
    }
    ASSERT_TRUE(barreOuverte());
    EXPECT_EQ(QApplication::focusWidget(), barre()->champ());
    // QRect::right() is the last column inside, hence the -1. In a window 1000 wide the bar ends
    // at column 975, leaving the 24 columns from 976 to 999 free.
    EXPECT_EQ(barre()->geometry().right(), hote->fenetre()->width() - 1 - 24) << "top right, clear of the scroll bar";
    EXPECT_EQ(barre()->geometry().top(), 8);
}

// F3 and Shift+F3 step through the matches once the bar is open; closed, they are the page's.
TEST_F(RechercheHoteTest, F3UneFoisOuverte)
{
    appeler(QStringLiteral("afficherSite"), true);
    vue->widget()->setFocus();
    touche(Qt::Key_F3);
    EXPECT_TRUE(vue->recherches.empty());
    EXPECT_FALSE(barreOuverte());

    touche(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(barreOuverte());
    QTest::keyClicks(barre()->champ(), QStringLiteral("pagne"));
    // keyClicks() is called directly here, not through touche(), so the queued work has to be run
    // before the view's requests are read.
    tourner();
    ASSERT_FALSE(vue->recherches.empty());
    EXPECT_EQ(vue->recherches.back().texte, QStringLiteral("pagne"));
    vue->resultatRecherche(1, 4);
    EXPECT_EQ(barre()->compte(), QStringLiteral("1 sur 4"));

    const std::size_t avant = vue->recherches.size();
    vue->widget()->setFocus(); // back in the page: F3 still finds
    touche(Qt::Key_F3);
    touche(Qt::Key_F3, Qt::ShiftModifier);
    // Asserted, not just expected, because the lines below index the list: avant is the F3 request
    // and avant + 1 the Shift+F3 one.
    ASSERT_EQ(vue->recherches.size(), avant + 2);
    EXPECT_FALSE(vue->recherches[avant].arriere);
    EXPECT_TRUE(vue->recherches[avant + 1].arriere);
    EXPECT_EQ(vue->recherches[avant + 1].texte, QStringLiteral("pagne"));

    barre()->champ()->setFocus();
    touche(Qt::Key_Escape);
    EXPECT_FALSE(barreOuverte());
    EXPECT_EQ(vue->arretsRecherche, 1);
    EXPECT_EQ(QApplication::focusWidget(), vue->widget()) << "the page takes the keyboard back";
    touche(Qt::Key_F3);
    EXPECT_EQ(vue->recherches.size(), avant + 2) << "closed, F3 is the page's again";
}

// The bar goes with the document it found in, and when our screens cover the page; a zoom keeps it.
TEST_F(RechercheHoteTest, SeFermeAvecLeDocumentEtSousNosEcrans)
{
    appeler(QStringLiteral("afficherSite"), true);
    struct Cas {
        const char *nom;
        std::function<void()> evenement;
        bool reste;
    };
    const std::vector<Cas> cas = {
        {"a zoom", [this] { touche(Qt::Key_Plus, Qt::ControlModifier); }, true},
        {"another document", [this] { vue->suivi.chargementCommence(QUrl(adresseDepart + QStringLiteral("/stock"))); }, false},
        {"our screens", [this] { appeler(QStringLiteral("afficherSite"), false); }, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        appeler(QStringLiteral("afficherSite"), true);
        // Ends the load that the "another document" row began, so the row after it opens the bar
        // on a finished page.
        vue->suivi.chargementTermine(hote::IssueChargement::reussi);
        activer();
        touche(Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(barreOuverte());
        QTest::keyClicks(barre()->champ(), QStringLiteral("x"));
        // Read after typing and before the event, so the difference counts the stops that the
        // event caused: one if the bar closes, none if it stays.
        const int arrets = vue->arretsRecherche;
        c.evenement();
        tourner();
        EXPECT_EQ(barreOuverte(), c.reste);
        EXPECT_EQ(vue->arretsRecherche, arrets + (c.reste ? 0 : 1));
        // A bar that stayed is closed by hand, so that Ctrl+F opens it anew in the next row.
        // isAncestorOf() is false for a null widget, so having no focus at all also counts as
        // having left the bar.
        if (c.reste)
            barre()->fermer();
        else
            EXPECT_FALSE(barre()->isAncestorOf(QApplication::focusWidget())) << "the keyboard left the bar";
        // Emptied because the bar keeps its last text and would look for it again at the next
        // opening.
        barre()->champ()->clear();
    }
}

// The theme the program keeps reaches an open bar at once.
TEST_F(RechercheHoteTest, SuitLeThemeRetenu)
{
    appeler(QStringLiteral("afficherSite"), true);
    touche(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(barreOuverte());
    // Dark comes twice so that, whatever theme the host starts with, the open bar goes through a
    // change in both directions.
    for (const char *theme : {"dark", "light", "dark"}) {
        SCOPED_TRACE(theme);
        QVariantMap m;
        m.insert(QStringLiteral("cle"), QStringLiteral("theme"));
        m.insert(QStringLiteral("valeur"), QString::fromLatin1(theme));
        appeler(QStringLiteral("retenir"), m);
        // Wrapped in a QByteArray to compare the characters; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(barre()->palette().clair, QByteArray(theme) == "light");
    }
}

} // namespace
