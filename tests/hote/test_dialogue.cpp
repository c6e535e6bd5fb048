// The page's dialog card on its own, offscreen, with real key and mouse events: its words, its
// buttons, the keyboard, what a screen reader hears, and the pictures of it in both themes.

#include "apparence/bouton.h"
#include "apparence/palette.h"
#include "hote/dialogue_page.h"
#include "tests/support/impression.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using hote::DemandeDialogue;
using hote::DialoguePage;
using hote::GenreDialogue;
using hote::ReponseDialogue;

namespace {

// Tests a DialoguePage built directly over a throwaway window, with no host around it. A test
// describes a question with demande(), passes it to the fixture's ouvrir(), sends key or mouse
// events, then reads the answers that surReponse appended to reponses. Opening again destroys the
// previous window with its dialog and empties reponses, so a loop over cases starts afresh and
// older dialog pointers are dead. Many key events go to QApplication::focusWidget(), so the window
// must be active before the dialog takes the focus. Some tests also save pictures to the artefact
// folder, which no assertion reads back.
QString dossierArtefacts()
{
    // The temporary folder serves when the variable is unset; either way the pictures go into a
    // "dialogues" subfolder of the root chosen.
    const QString dossier = qEnvironmentVariable("KORVA_ARTEFACTS", QDir::tempPath() + QStringLiteral("/korva-artefacts"))
        + QStringLiteral("/dialogues");
    // mkpath makes missing parents and accepts a folder that already exists, so each save can go
    // through here. Its result is not checked.
    QDir().mkpath(dossier);
    return dossier;
}

// Becomes part of the picture names and of the failure trace, so that the two themes do not
// overwrite each other's files.
QString nomTheme(const korva::Palette &p) { return p.clair ? QStringLiteral("clair") : QStringLiteral("sombre"); }

// Compares red, green and blue separately, the bound included, and ignores alpha. With a tolerance
// of 3, channels of 0x10 and 0x13 match while 0x10 and 0x14 do not, and one channel too far apart
// is enough to fail.
bool proche(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Gives #AARRGGBB for failure messages; fromRgba keeps the alpha that the QRgb constructor of
// QColor would drop.
std::string nomCouleur(QRgb c) { return QColor::fromRgba(c).name(QColor::HexArgb).toStdString(); }

// What a page of the service asks.
DemandeDialogue demande(GenreDialogue genre, const QString &texte, const QString &defaut = {})
{
    return {genre, texte, defaut, QUrl(QStringLiteral("http://127.0.0.1:8123")), 1};
}

// A window standing in for the host's: a screen of the program's background, the dialog over it.
class DialogueTest : public ::testing::Test {
protected:
    // Deleting the window deletes its children, the dialog and the field included. The QPointer is
    // null if no window is left, and deleting null does nothing.
    void TearDown() override { delete fenetre.data(); }

    // The returned dialog belongs to the window and lives until the next call or TearDown. A
    // dessousCouleur of 0 means "use the palette's background", so transparent black cannot be
    // asked for.
    DialoguePage *ouvrir(const DemandeDialogue &demande, const korva::Palette &palette = korva::paletteClaire,
                         QSize taille = QSize(1100, 760), QRgb dessousCouleur = 0)
    {
        // The old window goes before the list is emptied, so an answer given while it is destroyed
        // could not be counted for the new dialog.
        delete fenetre.data();
        reponses.clear();
        fenetre = new QWidget;
        fenetre->resize(taille);
        fenetre->setAutoFillBackground(true);
        QPalette fond = fenetre->palette();
        fond.setColor(QPalette::Window, QColor::fromRgba(dessousCouleur ? dessousCouleur : palette.fond));
        fenetre->setPalette(fond);
        // Made before the dialog: a later sibling is stacked above an earlier one, so the dialog
        // covers this field.
        dessous = new QLineEdit(fenetre); // a field of the screen under the veil
        dessous->setGeometry(20, 20, 200, 30);
        auto *dialogue = new DialoguePage(demande, palette, fenetre);
        // Starting at the window's origin and filling it, the dialog shares the window's
        // coordinates. The colour test relies on this when it reads pixels of the window at
        // positions given by the card.
        dialogue->setGeometry(fenetre->rect());
        // Set before the window shows, so that an answer given without any user event would be
        // recorded and fail the checks for an empty list.
        dialogue->surReponse = [this](const ReponseDialogue &r) { reponses.push_back(r); };
        fenetre->show();
        QApplication::setActiveWindow(fenetre);
        // Without an active window QApplication::focusWidget() is null, and the gestures would
        // have no widget to send their keys to. The dialog therefore takes the focus after this
        // wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(fenetre));
        dialogue->prendreFocus();
        return dialogue;
    }

    QPointer<QWidget> fenetre;
    // Owned by the window: the pointer dangles once the window is deleted, until ouvrir() sets it
    // again.
    QLineEdit *dessous = nullptr;
    // Keeps answers in order instead of just the last, so that a dialog answering twice shows up
    // as a size of 2.
    std::vector<ReponseDialogue> reponses;
};

// ----- The focus ring ------------------------------------------------------------------------

// The card's buttons follow the program's one focus rule: the answer button the card hands the
// keyboard shows its ring, Tab carries it, the pointer's press takes it away.
TEST_F(DialogueTest, LAnneauDeFocusSuitLeClavier)
{
    DialoguePage *d = ouvrir(demande(GenreDialogue::confirmation, QStringLiteral("Supprimer la vente ?")));
    // The cast gives null if the card's button is of another class; the assertion below then stops
    // the test before focusVisible() is called on it.
    auto *ok = qobject_cast<korva::BoutonPeint *>(d->boutonOk());
    auto *annuler = qobject_cast<korva::BoutonPeint *>(d->boutonAnnuler());
    ASSERT_TRUE(ok && annuler);
    ASSERT_EQ(QApplication::focusWidget(), ok);
    EXPECT_TRUE(ok->focusVisible());
    // Taken while the ring shows, to be compared with the same button after Tab has moved the
    // focus away.
    const QImage avecAnneau = ok->grab().toImage();
    QTest::keyClick(ok, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), annuler);
    EXPECT_TRUE(annuler->focusVisible());
    EXPECT_FALSE(ok->focusVisible());
    EXPECT_NE(ok->grab().toImage(), avecAnneau) << "the ring leaves with the focus";
    // Press and release are sent separately so that the state between them can be checked: the
    // ring is already gone, but the answer comes with the release.
    QTest::mousePress(annuler, Qt::LeftButton);
    EXPECT_FALSE(annuler->focusVisible());
    EXPECT_TRUE(reponses.empty());
    QTest::mouseRelease(annuler, Qt::LeftButton);
    ASSERT_EQ(reponses.size(), 1u);
    EXPECT_FALSE(reponses[0].accepte);
}

// ----- What each kind shows -----------------------------------------------------------------

TEST_F(DialogueTest, ChaqueGenreAvecSesMotsSesBoutonsEtSonFocus)
{
    struct Cas {
        GenreDialogue genre;
        QString titre;
        QString texte; // as shown
        QString libelleOk;
        bool annuler;
        bool champ;
        QAccessible::Role role;
    };
    // Each names the page that asks, as browsers do.
    const QString indique = QStringLiteral("La page 127.0.0.1:8123 indique");
    const Cas cas[] = {
        {GenreDialogue::alerte, indique, QStringLiteral("Vente enregistrée."), QStringLiteral("OK"), false, false,
         QAccessible::AlertMessage},
        {GenreDialogue::confirmation, indique, QStringLiteral("Vente enregistrée."), QStringLiteral("OK"), true, false,
         QAccessible::Dialog},
        {GenreDialogue::saisie, indique, QStringLiteral("Vente enregistrée."), QStringLiteral("OK"), true, true,
         QAccessible::Dialog},
        // The engine's English question is said in French; the page's own words are never shown.
        {GenreDialogue::depart, QStringLiteral("Quitter la page 127.0.0.1:8123 ?"),
         QStringLiteral("Les modifications que vous avez faites pourraient ne pas être enregistrées."),
         QStringLiteral("Quitter"), true, false, QAccessible::Dialog},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.titre.toStdString());
        // The same text and default go to all four kinds: the prompt alone shows the "3", and the
        // leave question must replace the text with its own sentence.
        DialoguePage *d = ouvrir(demande(c.genre, QStringLiteral("Vente enregistrée."), QStringLiteral("3")));
        EXPECT_EQ(d->titre(), c.titre);
        EXPECT_EQ(d->texte(), c.texte);
        EXPECT_EQ(d->boutonOk()->text(), c.libelleOk);
        // An assertion rather than an expectation, since the button is dereferenced next when one
        // is expected.
        ASSERT_EQ(d->boutonAnnuler() != nullptr, c.annuler);
        if (c.annuler) {
            EXPECT_EQ(d->boutonAnnuler()->text(), QStringLiteral("Annuler"));
        }
        ASSERT_EQ(d->champ() != nullptr, c.champ);
        // The cast gives the two branches a common type: a QLineEdit pointer and a QAbstractButton
        // pointer do not convert to one another.
        QWidget *attendu = c.champ ? static_cast<QWidget *>(d->champ()) : d->boutonOk();
        EXPECT_EQ(QApplication::focusWidget(), attendu) << "the answer starts from the field of a prompt, else OK";
        if (c.champ) {
            EXPECT_EQ(d->champ()->text(), QStringLiteral("3"));
            EXPECT_EQ(d->champ()->selectedText(), QStringLiteral("3")) << "typing replaces the default";
        }

        // A screen reader hears a dialog (an alert for alert()), its title and the page's words.
        QAccessibleInterface *acces = QAccessible::queryAccessibleInterface(d);
        // The query can return null, and the checks that follow dereference the result.
        ASSERT_NE(acces, nullptr);
        EXPECT_EQ(acces->role(), c.role);
        EXPECT_EQ(acces->text(QAccessible::Name), c.titre);
        EXPECT_EQ(acces->text(QAccessible::Description), c.texte);
        QAccessibleInterface *ok = QAccessible::queryAccessibleInterface(d->boutonOk());
        EXPECT_EQ(ok->role(), QAccessible::Button);
        EXPECT_EQ(ok->text(QAccessible::Name), c.libelleOk);
        if (c.champ) {
            QAccessibleInterface *champ = QAccessible::queryAccessibleInterface(d->champ());
            EXPECT_EQ(champ->role(), QAccessible::EditableText);
            EXPECT_EQ(champ->text(QAccessible::Name), c.texte) << "the field is named by the page's question";
        }
        // The card stands inside the window, centred across it and hanging from its top, where no
        // card of the program's own screens is.
        const QRect carte = d->carte()->geometry();
        EXPECT_TRUE(d->rect().contains(carte));
        // QRect::center() works in whole pixels, so a centred card may be one pixel off when its
        // width and the window's differ in parity.
        EXPECT_LE(std::abs(carte.center().x() - d->rect().center().x()), 1);
        EXPECT_LE(carte.top(), 16);
        EXPECT_EQ(d->caseSilence(), nullptr) << "offered only when asked for";
        EXPECT_TRUE(reponses.empty()) << "never answered on the user's behalf";
    }
}

// The sample mixes tags, an entity and a line break, and must come back character for character
// from the dialog, its label and the accessible names. Decoding "&amp;" or dropping a tag anywhere
// fails a comparison.
TEST_F(DialogueTest, LesMotsDeLaPageRestentDuTexteBrut)
{
    const QString balises = QStringLiteral("<b>Supprimer</b> la vente <img src=x onerror=alert(1)> ?\n&amp; ensuite");
    DialoguePage *d = ouvrir(demande(GenreDialogue::confirmation, balises));
    EXPECT_EQ(d->texte(), balises);
    const QList<QLabel *> etiquettes = d->findChildren<QLabel *>();
    // Looks the label up by its exact raw text, so a label given escaped or converted text is not
    // found and the test stops there.
    const auto it = std::find_if(etiquettes.begin(), etiquettes.end(), [&](QLabel *l) { return l->text() == balises; });
    ASSERT_NE(it, etiquettes.end());
    QLabel *message = *it;
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    // What is read aloud keeps the tags: rich text would have been turned into "Supprimer la vente".
    EXPECT_EQ(QAccessible::queryAccessibleInterface(message)->text(QAccessible::Name), balises);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(d)->text(QAccessible::Description), balises);
    // And the tags take room on the line, as letters do.
    const QFontMetricsF mesure(message->font());
    // Only the first line of the message is measured, because the text breaks at its newline. The
    // 2 pixels absorb rounding between the fractional advance and the integer size hint.
    EXPECT_GE(message->sizeHint().width(),
              int(mesure.horizontalAdvance(QStringLiteral("<b>Supprimer</b> la vente <img src=x onerror=alert(1)> ?"))) - 2);
}

TEST_F(DialogueTest, UnTexteSansFinEstCoupeEtDefileDansLaFenetre)
{
    // The words add up to 168,890 UTF-16 units ("mot0 " is 5, "mot19999 " is 9), far beyond what
    // the dialog keeps; the emoji adds two more.
    QString long_;
    for (int i = 0; i < 20000; ++i)
        long_ += QStringLiteral("mot%1 ").arg(i);
    long_ += QStringLiteral("🙂");
    DialoguePage *d = ouvrir(demande(GenreDialogue::saisie, long_, QStringLiteral("x")), korva::paletteSombre, QSize(420, 500));
    // At most 4000 units of the page's words plus the one-unit ellipsis.
    EXPECT_LE(d->texte().size(), 4001);
    EXPECT_TRUE(d->texte().endsWith(QStringLiteral("…")));
    // With the ellipsis removed, what remains must be an exact beginning of the original: cut, not
    // reworded.
    EXPECT_TRUE(long_.startsWith(d->texte().chopped(1)));
    // Field and buttons stay in the window; the words scroll, from the keyboard too.
    for (QWidget *w : {static_cast<QWidget *>(d->champ()), static_cast<QWidget *>(d->boutonOk()),
                       static_cast<QWidget *>(d->boutonAnnuler())}) {
        // mapTo() converts to the dialog's coordinates; geometry() would be relative to whatever
        // widget directly holds the control.
        const QRect dansLaFenetre(w->mapTo(d, QPoint(0, 0)), w->size());
        EXPECT_TRUE(d->rect().contains(dansLaFenetre)) << w->objectName().toStdString();
    }
    auto *zone = d->findChild<QScrollArea *>();
    ASSERT_NE(zone, nullptr);
    // The content is taller than the area showing it, which proves that the text overflows and has
    // to scroll at this window size.
    EXPECT_LT(zone->height(), zone->widget()->height());
    EXPECT_NE(zone->focusPolicy(), Qt::NoFocus);
    d->grab().save(dossierArtefacts() + QStringLiteral("/dialogue-long-sombre-420x500.png"));
}

// ----- The keyboard and the mouse -----------------------------------------------------------

TEST_F(DialogueTest, EntreeAccepteEchapRefuseEtLeFocusDonneLeBouton)
{
    struct Cas {
        const char *nom;
        GenreDialogue genre;
        std::function<void(DialoguePage *)> geste;
        // An empty optional means that no answer may come at all, unlike a ReponseDialogue with
        // accepte false, which is a refusal.
        std::optional<ReponseDialogue> attendue;
    };
    // Returns a gesture instead of sending the key. The focused widget is looked up when the
    // gesture runs, because no dialog exists yet while the table is built.
    auto touche = [](Qt::Key k, Qt::KeyboardModifiers m = {}) {
        return [k, m](DialoguePage *) { QTest::keyClick(QApplication::focusWidget(), k, m); };
    };
    // Takes a pointer to the accessor for the same reason: the button is fetched from the dialog
    // opened for that case.
    auto cliquer = [](QAbstractButton *(DialoguePage::*bouton)() const) {
        return [bouton](DialoguePage *d) { QTest::mouseClick((d->*bouton)(), Qt::LeftButton); };
    };
    const Cas cas[] = {
        {"confirm, Enter", GenreDialogue::confirmation, touche(Qt::Key_Return), ReponseDialogue{true, {}}},
        {"confirm, keypad Enter", GenreDialogue::confirmation, touche(Qt::Key_Enter), ReponseDialogue{true, {}}},
        {"confirm, Escape", GenreDialogue::confirmation, touche(Qt::Key_Escape), ReponseDialogue{false, {}}},
        {"confirm, Tab to Annuler then Enter", GenreDialogue::confirmation,
         [](DialoguePage *d) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             // A fatal assertion inside a lambda leaves the lambda alone. The loop then carries on
             // with its own checks, so a wrong focus here can be followed by further failures.
             ASSERT_EQ(QApplication::focusWidget(), d->boutonAnnuler());
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         ReponseDialogue{false, {}}},
        {"confirm, Shift+Tab to Annuler then Space", GenreDialogue::confirmation,
         [](DialoguePage *d) {
             // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
             ASSERT_EQ(QApplication::focusWidget(), d->boutonAnnuler());
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
         },
         ReponseDialogue{false, {}}},
        {"confirm, click OK", GenreDialogue::confirmation, cliquer(&DialoguePage::boutonOk), ReponseDialogue{true, {}}},
        {"confirm, click Annuler", GenreDialogue::confirmation, cliquer(&DialoguePage::boutonAnnuler),
         ReponseDialogue{false, {}}},
        {"confirm, a click on the veil answers nothing", GenreDialogue::confirmation,
         [](DialoguePage *d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5)); }, std::nullopt},
        {"confirm, other keys answer nothing", GenreDialogue::confirmation,
         [](DialoguePage *) {
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
         },
         std::nullopt},
        {"alert, Enter", GenreDialogue::alerte, touche(Qt::Key_Return), ReponseDialogue{true, {}}},
        {"alert, Escape", GenreDialogue::alerte, touche(Qt::Key_Escape), ReponseDialogue{false, {}}},
        {"leave, Enter leaves", GenreDialogue::depart, touche(Qt::Key_Return), ReponseDialogue{true, {}}},
        {"leave, Escape stays", GenreDialogue::depart, touche(Qt::Key_Escape), ReponseDialogue{false, {}}},
        {"prompt, typed over the default, Enter", GenreDialogue::saisie,
         [](DialoguePage *) {
             // The default is not cleared first: it is selected when the prompt opens, so the
             // first letter replaces it.
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Chez Awa"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         ReponseDialogue{true, QStringLiteral("Chez Awa")}},
        {"prompt, default kept, OK clicked", GenreDialogue::saisie, cliquer(&DialoguePage::boutonOk),
         ReponseDialogue{true, QStringLiteral("valeur première")}},
        {"prompt, typed then Escape", GenreDialogue::saisie,
         [](DialoguePage *) {
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("rien"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         },
         ReponseDialogue{false, {}}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        DialoguePage *d = ouvrir(demande(c.genre, QStringLiteral("Continuer ?"), QStringLiteral("valeur première")));
        c.geste(d);
        if (!c.attendue) {
            EXPECT_TRUE(reponses.empty());
            // An empty answer list is not enough: keys refused by the card could still have
            // reached the field it covers.
            EXPECT_TRUE(dessous->text().isEmpty()) << "nothing under the veil heard the keys";
            continue;
        }
        // front() needs one element, and a count above one would mean that a single gesture
        // answered twice.
        ASSERT_EQ(reponses.size(), 1u);
        EXPECT_EQ(reponses.front().accepte, c.attendue->accepte);
        // Refusals expect an empty value, so the prompt left with Escape must not pass on the
        // "rien" typed into it.
        EXPECT_EQ(reponses.front().valeur, c.attendue->valeur);
        // One answer only, whatever comes after.
        QTest::keyClick(d->boutonOk(), Qt::Key_Return);
        // The dialog is still alive, since surReponse merely records the answer. Enter and a click
        // on OK can therefore try to produce a second one.
        QTest::mouseClick(d->boutonOk(), Qt::LeftButton);
        EXPECT_EQ(reponses.size(), 1u);
    }
}

TEST_F(DialogueTest, LesRaccourcisDeLaFenetreAttendentLaReponse)
{
    DialoguePage *d = ouvrir(demande(GenreDialogue::confirmation, QStringLiteral("Imprimer le reçu ?")));
    int fermetures = 0, impressions = 0;
    // A QShortcut covers its whole window by default, so both would fire with the focus inside the
    // card unless the dialog holds the keys back.
    auto *fermer = new QShortcut(QKeySequence(Qt::Key_Escape), fenetre);
    auto *imprimer = new QShortcut(QKeySequence(QStringLiteral("Ctrl+P")), fenetre);
    QObject::connect(fermer, &QShortcut::activated, [&] { ++fermetures; });
    QObject::connect(imprimer, &QShortcut::activated, [&] { ++impressions; });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(impressions, 0);
    EXPECT_TRUE(reponses.empty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(fermetures, 0) << "Escape closed the window instead of answering";
    ASSERT_EQ(reponses.size(), 1u);
    EXPECT_FALSE(reponses.front().accepte);

    // The way out is the user's, card or not: the window's close keys (Ctrl+W), and its quit keys
    // where the desktop has some.
    d = ouvrir(demande(GenreDialogue::alerte, QStringLiteral("Alerte")));
    // Reopening destroyed the first window along with its two shortcuts, so those created below
    // are the only ones in this window.
    int sorties = 0;
    for (const QKeySequence::StandardKey cle : {QKeySequence::Close, QKeySequence::Quit})
        for (const QKeySequence &touches : QKeySequence::keyBindings(cle)) {
            auto *sortie = new QShortcut(touches, fenetre);
            QObject::connect(sortie, &QShortcut::activated, [&] { ++sorties; });
            // Counting from the value before the keys checks that each binding fires exactly once,
            // rather than relying on a total.
            const int avant = sorties;
            QTest::keySequence(QApplication::focusWidget(), touches);
            EXPECT_EQ(sorties, avant + 1) << touches.toString().toStdString();
        }
    // A platform may define no binding for one of these standard keys. This makes sure that at
    // least one was really tried.
    EXPECT_GT(sorties, 0);
    EXPECT_TRUE(reponses.empty());

    // Laid over a window of its own, it follows that window's size.
    d->couvrirParent();
    // ouvrir() sets the dialog's geometry by hand; the call to couvrirParent() just before is what
    // this resize puts to the test.
    fenetre->resize(700, 520);
    EXPECT_EQ(d->geometry(), fenetre->rect());
}

TEST_F(DialogueTest, LeClavierNeQuittePasLaCarte)
{
    DialoguePage *d = ouvrir(demande(GenreDialogue::saisie, QStringLiteral("Quantité ?"), QStringLiteral("1")));
    // The order starts after the field, which holds the focus at first: Tab leads to Annuler, then
    // OK, then back to the field.
    const QList<QWidget *> tour = {d->boutonAnnuler(), d->boutonOk(), d->champ()};
    // Seven presses make two full rounds and one step more: i = 2 and 5 land on the field, i = 6
    // on Annuler again. A focus escaping to the covered field would break the sequence.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), tour.at(i % 3)) << "Tab number " << i + 1;
    }
    // A screen under the veil that takes the focus (a new screen showing) gives it back.
    dessous->setFocus(Qt::OtherFocusReason);
    // The focus may come back in a later turn of the event loop, so the test waits up to two
    // seconds instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return d->isAncestorOf(QApplication::focusWidget()); }, 2000));
    EXPECT_TRUE(reponses.empty());
}

// Offered, the box that silences the page is one more stop of the keyboard's round, ticked with
// Space or a click, and the answer given with it is the user's own.
TEST_F(DialogueTest, LaCaseDuSilenceSeCocheAuClavierOuALaSouris)
{
    struct Cas {
        const char *nom;
        std::function<void(DialoguePage *)> geste;
        bool accepte;
        bool silence;
    };
    const Cas cas[] = {
        {"Tab to the box, Space, Enter",
         [](DialoguePage *d) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), d->caseSilence());
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
             // The focus is still on the box here: Enter must accept the dialog, whereas Space
             // toggled the box.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         true, true},
        {"clicked, then Annuler", [](DialoguePage *d) {
             // Clicks near the left edge at mid-height instead of the centre, which the
             // double-click case below uses.
             QTest::mouseClick(d->caseSilence(), Qt::LeftButton, {}, QPoint(6, d->caseSilence()->height() / 2));
             QTest::mouseClick(d->boutonAnnuler(), Qt::LeftButton);
         },
         false, true},
        {"clicked twice, then OK", [](DialoguePage *d) {
             // Two clicks bring the box back to unticked, so the expected silence is false
             // although the box was touched.
             QTest::mouseClick(d->caseSilence(), Qt::LeftButton);
             QTest::mouseClick(d->caseSilence(), Qt::LeftButton);
             QTest::mouseClick(d->boutonOk(), Qt::LeftButton);
         },
         true, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The window is built by hand because ouvrir() does not pass the constructor's fourth
        // argument, which offers the box. The answer list must then be emptied by hand as well, at
        // the end of the loop.
        delete fenetre.data();
        fenetre = new QWidget;
        fenetre->resize(900, 600);
        auto *d = new DialoguePage(demande(GenreDialogue::confirmation, QStringLiteral("Encore ?")), korva::paletteClaire,
                                   fenetre, true);
        d->setGeometry(fenetre->rect());
        // Starts empty so that "no answer came" differs from "answered without silence"; the final
        // comparison with a bool fails on an empty optional.
        std::optional<bool> silence;
        // Captures variables local to this turn of the loop by reference, while the dialog lives
        // until the next turn or TearDown. It must not answer after the turn ends.
        d->surReponse = [&](const ReponseDialogue &r) {
            reponses.push_back(r);
            // Read inside the callback, which requires the box's state to be available at the
            // moment the answer is given.
            silence = d->silenceDemande();
        };
        fenetre->show();
        QApplication::setActiveWindow(fenetre);
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenetre));
        d->prendreFocus();
        ASSERT_NE(d->caseSilence(), nullptr);
        EXPECT_EQ(d->caseSilence()->text(), QStringLiteral("Ne plus afficher de boîtes de dialogue de cette page"));
        EXPECT_TRUE(d->carte()->geometry().contains(QRect(d->caseSilence()->mapTo(d, QPoint()), d->caseSilence()->size())));
        // The three cases write the same file name, so the last one's picture remains.
        d->grab().save(dossierArtefacts() + QStringLiteral("/dialogue-silence-clair.png"));
        c.geste(d);
        ASSERT_EQ(reponses.size(), 1u);
        EXPECT_EQ(reponses.front().accepte, c.accepte);
        EXPECT_EQ(silence, c.silence);
        reponses.clear();
    }
}

// ----- How it looks -------------------------------------------------------------------------

TEST_F(DialogueTest, LesCouleursSuiventLeTheme)
{
    // Under the veil, a white page: the shop's, say.
    const QRgb blanc = 0xFFFFFFFF;
    for (const korva::Palette *p : {&korva::paletteClaire, &korva::paletteSombre}) {
        SCOPED_TRACE(nomTheme(*p).toStdString());
        for (GenreDialogue genre : {GenreDialogue::alerte, GenreDialogue::confirmation, GenreDialogue::saisie,
                                    GenreDialogue::depart}) {
            // The white background replaces the theme's own, so the veil is measured over the same
            // colour in both themes.
            DialoguePage *d = ouvrir(demande(genre,
                                      QStringLiteral("Supprimer la vente n° 42 de <b>Pagne wax</b> ?\n"
                                                     "Cette vente ne comptera plus dans la caisse du jour."),
                                      QStringLiteral("2 pagnes")),
                                     *p, QSize(1100, 760), blanc);
            // Grabs the window rather than the dialog, so that the veil appears blended with what
            // lies under it.
            const QImage image = fenetre->grab().toImage();
            // The kind is written as its enumerator's number, so reordering GenreDialogue would
            // change the file names. Two themes and four kinds give eight pictures.
            const QString nom = QStringLiteral("dialogue-%1-%2").arg(int(genre)).arg(nomTheme(*p));
            image.save(dossierArtefacts() + QLatin1Char('/') + nom + QStringLiteral(".png"));
            const qreal dpr = image.devicePixelRatio();
            // Widget positions are in logical pixels and the image in device pixels: at a ratio of
            // 2, point (10, 8) is read at (20, 16). The parameter p hides the palette pointer of
            // the same name.
            auto pixel = [&](QPoint p) { return image.pixel(int(p.x() * dpr), int(p.y() * dpr)); };

            // The veil darkens what is under it, more in the dark theme.
            const QRgb voile = pixel(QPoint(fenetre->width() - 5, fenetre->height() - 5));
            // White has a grey level of 255. Together with the next check, the veiled corner must
            // fall between 61 and 179 in the light theme and between 61 and 119 in the dark one.
            EXPECT_LT(qGray(voile), p->clair ? 180 : 120) << nomCouleur(voile);
            EXPECT_GT(qGray(voile), 60) << "still seen through: " << nomCouleur(voile);
            // A page's message, not one of our screens: the page's neutral greys, light or dark
            // with the theme, never the navy, orange and white of the program's own cards. The
            // strip across the top names the page.
            const korva::CouleursPage &page = korva::couleursPage(*p);
            const QRect carte = d->carte()->geometry();
            const QRgb bandeau = pixel(carte.topLeft() + QPoint(carte.width() - 12, 8));
            EXPECT_TRUE(proche(bandeau, page.bandeau)) << nomCouleur(bandeau);
            // Sampled 12 pixels left of and 6 above the card's bottom-right corner, so the card's
            // padding there must stay free of controls.
            const QRgb fondCarte = pixel(carte.bottomRight() - QPoint(12, 6));
            EXPECT_TRUE(proche(fondCarte, page.fond)) << nomCouleur(fondCarte);
            QAbstractButton *ok = d->boutonOk();
            // Eight pixels in from the left edge at mid-height, to read the button's fill; a label
            // reaching that far left would spoil the reading.
            const QPoint dansOk = ok->mapTo(fenetre, QPoint(8, ok->height() / 2));
            EXPECT_TRUE(proche(pixel(dansOk), page.principal)) << nomCouleur(pixel(dansOk));
            // The wider tolerance makes this check stricter: a colour whose three channels are all
            // within 12 of one of the program's own already fails, even if it is not equal.
            for (const QRgb notre : {p->carte, p->fond, p->primaire, p->accent, p->surfaceDouce}) {
                EXPECT_FALSE(proche(fondCarte, notre, 12)) << nomCouleur(notre);
                EXPECT_FALSE(proche(bandeau, notre, 12)) << nomCouleur(notre);
                EXPECT_FALSE(proche(pixel(dansOk), notre, 12)) << nomCouleur(notre);
            }
            // Null for an alert, which has a single button; the check is then skipped.
            if (QAbstractButton *annuler = d->boutonAnnuler()) {
                const QPoint dansAnnuler = annuler->mapTo(fenetre, QPoint(8, annuler->height() / 2));
                EXPECT_TRUE(proche(pixel(dansAnnuler), page.fond)) << nomCouleur(pixel(dansAnnuler));
            }
            if (QLineEdit *champ = d->champ()) {
                // Sampled near the right end, which the short default "2 pagnes" does not reach,
                // so neither its letters nor its selection colour is read.
                const QPoint dansChamp = champ->mapTo(fenetre, QPoint(champ->width() - 6, champ->height() / 2));
                EXPECT_TRUE(proche(pixel(dansChamp), page.champ)) << nomCouleur(pixel(dansChamp));
            }
        }
    }
}

} // namespace
