// Printing on its own: the page's print rules on the virtual clock, the remembered choice kept in
// the settings file, the print card offscreen with real key events, and the prints and the card's
// return against a stand-in spooler (the real one is in the engine tests).

#include "hote/garde_dialogues.h"
#include "hote/impression/carte_impression.h"
#include "hote/impression/impressions.h"
#include "hote/impression/travail.h"
#include "apparence/bouton.h"
#include "plateforme/horloge_virtuelle.h"
#include "apparence/palette.h"
#include "tests/support/impression.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QPrinter>
#include <QAbstractButton>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QMutex>

#include <gtest/gtest.h>

#include <map>

using hote::CarteImpression;
using hote::ChoixImpression;
using hote::GardeImpression;
using hote::Imprimante;

namespace {

// Microseconds, the unit the virtual clock is advanced in. The bare 300'000 further down is
// therefore 300 ms, and `seconde - 1` is one microsecond short of a second, the tightest miss
// these tests can express.
constexpr qint64 seconde = 1'000'000;
// A job handed to the spooler is looked at every second for half a minute.
constexpr qint64 dureeSuivi = 30 * seconde;

// ----- The page's print rules ----------------------------------------------------------------

// Each row: a request made `apres` after the last one let through (none before when negative),
// with or without a gesture just before, with or without the remembered choice.
struct CasGarde {
    const char *nom;
    qint64 apres;
    bool geste;
    bool sansQuestion;
    GardeImpression::Suite attendu;
};

// The rows cover two independent rules: the pace of one request a second, which applies even with
// a remembered choice, and the need for either a gesture or that choice. The row a microsecond
// under a second with the remembered choice is refused on pace alone; the row a minute later
// without either is refused on the gesture alone.
TEST(GardeImpressionTest, GesteCadenceEtChoixRetenu)
{
    using S = GardeImpression::Suite;
    const CasGarde cas[] = {
        {"first, after a click", -1, true, false, S::demander},
        {"first, no click", -1, false, false, S::refuser},
        {"first, no click, remembered", -1, false, true, S::imprimer},
        {"first, click, remembered", -1, true, true, S::imprimer},
        {"a second after, click", seconde, true, false, S::demander},
        {"just under a second, click", seconde - 1, true, false, S::refuser},
        {"just under a second, remembered", seconde - 1, false, true, S::refuser},
        {"a second after, remembered", seconde, false, true, S::imprimer},
        {"long after, no click", 60 * seconde, false, false, S::refuser},
    };
    for (const CasGarde &c : cas) {
        SCOPED_TRACE(c.nom);
        // Each row gets its own clock and guard, because a guard remembers when it last let a
        // request through and would carry that into the next row.
        plateforme::HorlogeVirtuelle horloge;
        horloge.avancer(100 * seconde);
        GardeImpression garde(horloge);
        if (c.apres >= 0) {
            // The earlier request is one that leads to the card, not to a print, so the rows with
            // `apres` at zero or more also show that asking the user starts the one second pace
            // just as printing does.
            ASSERT_EQ(garde.decider(true, false), S::demander);
            horloge.avancer(c.apres);
        }
        EXPECT_EQ(garde.decider(c.geste, c.sansQuestion), c.attendu);
    }
}

TEST(GardeImpressionTest, UnRefusNeCompteNiNeRetarde)
{
    plateforme::HorlogeVirtuelle horloge;
    GardeImpression garde(horloge);
    // A page printing every 300 ms: refused within the second, never counted, so the next second's
    // request is measured from the last one let through.
    ASSERT_EQ(garde.decider(true, true), GardeImpression::Suite::imprimer);
    int imprimes = 1;
    // Twenty steps of 300 ms make 6 s. With the first print at 0, the requests at 0.3, 0.6 and 0.9
    // s are refused and the one at 1.2 s passes, then those at 2.4, 3.6, 4.8 and 6.0 s: five here
    // and one before, six in all. If a refusal restarted the second, the gap would stay at 300 ms
    // and the count would stop at 1.
    for (int i = 0; i < 20; ++i) {
        horloge.avancer(300'000);
        // The comparison gives a bool, added as 0 or 1. There is no gesture here, so the
        // remembered choice is what lets these through.
        imprimes += garde.decider(false, true) == GardeImpression::Suite::imprimer;
    }
    // 6 s in all: one a second at most.
    EXPECT_EQ(imprimes, 6);
    horloge.avancer(seconde);
    // `admettre` is held to the same pace as `decider` on the same guard: the last request passed
    // at 6.0 s, so this one at 7.0 s is exactly on the limit, which is admitted.
    EXPECT_TRUE(garde.admettre(true)) << "a pop-up's request, a second after the last one";
}

// ----- The remembered choice in the settings file --------------------------------------------

TEST(ChoixImpressionTest, LuBorneEtIgnoreQuandFaux)
{
    // A valid value from which the rows below are derived one field at a time, so that a refused
    // row can be refused for that field alone.
    const QJsonObject bon = hote::versJson({QStringLiteral("Caisse"), QStringLiteral("X80MMY297MM"), 2, true});
    // An undefined value removes the key instead of storing something under it, which is how the
    // missing field rows are made. The base object is copied, so rows don't affect one another.
    const auto avec = [&bon](const char *cle, const QJsonValue &v) {
        QJsonObject o = bon;
        if (v.isUndefined())
            o.remove(QLatin1String(cle));
        else
            o.insert(QLatin1String(cle), v);
        return QJsonValue(o);
    };
    struct Cas {
        const char *nom;
        QJsonValue valeur;
        bool lu;
    };
    // One bad field rejects the whole choice; nothing is clamped or repaired. Copies must be a
    // whole JSON number from 1 to `copiesMaximum`: 1.5 is not rounded, the text "2" is not
    // converted, and 1e300 must be turned down without going through an int it cannot fit. Both
    // length limits are inclusive for the printer, as the rows at the maximum and one above it
    // show. Paper differs from the printer in that an empty string is accepted.
    const Cas cas[] = {
        {"as written", bon, true},
        {"not an object", QJsonValue(QStringLiteral("Caisse")), false},
        {"array", QJsonValue(QJsonArray{1, 2}), false},
        {"no printer", avec("imprimante", QJsonValue::Undefined), false},
        {"empty printer", avec("imprimante", QString()), false},
        {"blank printer", avec("imprimante", QStringLiteral("   ")), false},
        {"longest printer", avec("imprimante", QString(hote::longueurNomImprimanteMaximale, QLatin1Char('a'))), true},
        {"printer too long", avec("imprimante", QString(hote::longueurNomImprimanteMaximale + 1, QLatin1Char('a'))), false},
        {"control in printer", avec("imprimante", QStringLiteral("Cai\nsse")), false},
        {"printer a number", avec("imprimante", 3), false},
        {"empty paper: the printer's own", avec("papier", QString()), true},
        {"paper too long", avec("papier", QString(hote::longueurPapierMaximale + 1, QLatin1Char('p'))), false},
        {"no copies", avec("copies", QJsonValue::Undefined), false},
        {"one copy", avec("copies", 1), true},
        {"zero copies", avec("copies", 0), false},
        {"most copies", avec("copies", hote::copiesMaximum), true},
        {"too many copies", avec("copies", hote::copiesMaximum + 1), false},
        {"half a copy", avec("copies", 1.5), false},
        {"copies as text", avec("copies", QStringLiteral("2")), false},
        {"huge copies", avec("copies", 1e300), false},
        {"no flag", avec("sansQuestion", QJsonValue::Undefined), false},
        {"flag as text", avec("sansQuestion", QStringLiteral("true")), false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(hote::choixLu(c.valeur).has_value(), c.lu);
    }
    // Being readable is not enough: the four fields must also come back with the values they were
    // written with, so `versJson` and `choixLu` have to change together.
    const auto relu = hote::choixLu(bon);
    ASSERT_TRUE(relu);
    EXPECT_EQ(*relu, (ChoixImpression{QStringLiteral("Caisse"), QStringLiteral("X80MMY297MM"), 2, true}));
}

// ----- The card ------------------------------------------------------------------------------

std::vector<Imprimante> imprimantesEssai()
{
    // Caisse is the default printer, and its default paper is the second of its three, so a card
    // that simply took the first paper would show A4 and fail. Its label differs from its name,
    // which lets the tests tell which of the two a message uses. Bureau has the same text for both
    // and shares A4 but not the rolls. Sizes are in millimetres.
    return {
        {QStringLiteral("Caisse"), QStringLiteral("Imprimante de la caisse"), true,
         {{QStringLiteral("A4"), QStringLiteral("A4"), {210, 297}},
          {QStringLiteral("X80MMY297MM"), QStringLiteral("Rouleau 80 mm"), {80, 297}},
          {QStringLiteral("X58MMY297MM"), QStringLiteral("Rouleau 58 mm"), {58, 297}}},
         QStringLiteral("X80MMY297MM")},
        {QStringLiteral("Bureau"), QStringLiteral("Bureau"), false,
         {{QStringLiteral("A4"), QStringLiteral("A4"), {210, 297}}, {QStringLiteral("Letter"), QStringLiteral("Letter"), {216, 279}}},
         QStringLiteral("A4")},
    };
}

// Where the pictures of the card and of the message are saved for a person to look at. The
// environment variable replaces the base folder when it is set, and the subfolder is created on
// each call, so callers can save straight into it.
QString dossierArtefacts()
{
    const QString dossier = qEnvironmentVariable("KORVA_ARTEFACTS", QDir::tempPath() + QStringLiteral("/korva-artefacts"))
        + QStringLiteral("/impression");
    QDir().mkpath(dossier);
    return dossier;
}

// Each test works on a real shown window with the card laid over it, and reads the answers from
// `reponses`. The cards are children of the window, so one that a test doesn't delete goes with
// it.
class CarteTest : public ::testing::Test {
public:
    void SetUp() override
    {
        fenetre = std::make_unique<QWidget>();
        fenetre->resize(900, 640);
        // A white page under the veil.
        fenetre->setAutoFillBackground(true);
        // White behind the veil gives the grabbed pictures a known background, independent of the
        // desktop's own theme.
        QPalette blanc = fenetre->palette();
        blanc.setColor(QPalette::Window, Qt::white);
        fenetre->setPalette(blanc);
        fenetre->show();
        // Focus and key events depend on a window that is really on screen, so the fixture stops
        // here if it never gets exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fenetre.get()));
    }

    // Opens a card the way a host would and returns it still owned by the window. A test that
    // opens a second one deletes the first, so that the keyboard focus it then reads belongs to
    // the new card.
    CarteImpression *ouvrir(std::vector<Imprimante> liste, const std::optional<ChoixImpression> &retenu = std::nullopt,
                            const QString &raison = {}, const korva::Palette &p = korva::paletteClaire)
    {
        auto *carte = new CarteImpression(std::move(liste), retenu, raison, p, fenetre.get());
        // Set before the card covers the window, so an answer can't arrive with nobody listening.
        // Answers pile up across the cards of one test, which is why later checks look at indexes
        // 1 and 2.
        carte->surReponse = [this](CarteImpression::Action a, const ChoixImpression &c) { reponses.push_back({a, c}); };
        carte->couvrirParent();
        fenetre->activateWindow();
        // Activation and focus are settled through the event loop; without this turn
        // `QApplication::focusWidget()` could still be null or outside the card when the caller
        // reads it.
        QApplication::processEvents();
        return carte;
    }

    std::unique_ptr<QWidget> fenetre;
    std::vector<std::pair<CarteImpression::Action, ChoixImpression>> reponses;
};

TEST_F(CarteTest, LImprimanteParDefautDabordEtSesPapiers)
{
    CarteImpression *carte = ouvrir(imprimantesEssai());
    EXPECT_EQ(carte->listeImprimantes()->count(), 2);
    EXPECT_EQ(carte->listeImprimantes()->currentData().toString(), QStringLiteral("Caisse"));
    // The list shows the label with the default mark, while the item's data keeps the plain
    // printer name. Code that picks a printer must go by the data, since the text is for reading.
    EXPECT_EQ(carte->listeImprimantes()->itemText(0), QStringLiteral("Imprimante de la caisse (par défaut)"));
    EXPECT_EQ(carte->listePapiers()->count(), 3);
    EXPECT_EQ(carte->listePapiers()->currentText(), QStringLiteral("Rouleau 80 mm")) << "the printer's default paper";
    EXPECT_EQ(carte->champCopies()->value(), 1);
    EXPECT_FALSE(carte->caseSansQuestion()->isChecked());
    EXPECT_EQ(carte->caseSansQuestion()->text(), QStringLiteral("Ne plus demander pour les tickets"));
    EXPECT_EQ(carte->boutonImprimer()->text(), QStringLiteral("Imprimer"));
    EXPECT_EQ(carte->boutonAnnuler()->text(), QStringLiteral("Annuler"));
    EXPECT_EQ(carte->boutonPdf()->text(), QStringLiteral("Enregistrer en PDF"));
    // Another printer: its own papers.
    carte->listeImprimantes()->setCurrentIndex(1);
    // The papers are refilled when the printer changes: three rolls and sheets for Caisse become
    // two for Bureau, and the selection moves to Bureau's own default, since the 80 mm roll
    // doesn't exist there.
    EXPECT_EQ(carte->listePapiers()->count(), 2);
    EXPECT_EQ(carte->listePapiers()->currentData().toString(), QStringLiteral("A4"));

    // A screen reader hears a dialog named "Imprimer".
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(carte);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Dialog);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Imprimer"));
}

TEST_F(CarteTest, LeChoixRetenuEstRepris)
{
    // Every remembered value differs from what the card would show by itself: Bureau is not the
    // default printer, Letter is not its default paper, and 3 copies and the ticked box are not
    // the starting state. A field that was ignored would therefore show.
    CarteImpression *carte =
        ouvrir(imprimantesEssai(), ChoixImpression{QStringLiteral("Bureau"), QStringLiteral("Letter"), 3, true},
               QStringLiteral("L’imprimante « Caisse » est en pause."));
    EXPECT_EQ(carte->listeImprimantes()->currentData().toString(), QStringLiteral("Bureau"));
    EXPECT_EQ(carte->listePapiers()->currentData().toString(), QStringLiteral("Letter"));
    EXPECT_EQ(carte->champCopies()->value(), 3);
    EXPECT_TRUE(carte->caseSansQuestion()->isChecked());
    EXPECT_EQ(carte->raison(), QStringLiteral("L’imprimante « Caisse » est en pause."));
    EXPECT_TRUE(carte->findChild<QLabel *>() != nullptr);
}

TEST_F(CarteTest, EntreeImprimeEchapAnnuleTabResteDansLaCarte)
{
    CarteImpression *carte = ouvrir(imprimantesEssai());
    EXPECT_EQ(QApplication::focusWidget(), carte->boutonImprimer());
    // Tab goes round the card's controls and comes back; nothing under the veil gets it.
    QWidget *premier = QApplication::focusWidget();
    std::vector<QWidget *> vus;
    // Seven is the number of controls on this card: two lists, the copies field, the box and three
    // buttons. The seventh Tab must land back on the starting button, so adding or removing a
    // control means changing this number.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        vus.push_back(QApplication::focusWidget());
        EXPECT_TRUE(carte->isAncestorOf(QApplication::focusWidget())) << i;
    }
    EXPECT_EQ(vus.back(), premier);
    EXPECT_NE(std::find(vus.begin(), vus.end(), carte->caseSansQuestion()), vus.end());
    // Ticks the box with the keyboard, then Enter on a control that is not a button prints.
    carte->caseSansQuestion()->setFocus();
    QTest::keyClick(carte->caseSansQuestion(), Qt::Key_Space);
    carte->champCopies()->setFocus();
    // Up raises the copies from 1 to 2, which is where the 2 in the expected choice comes from.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(reponses.size(), 1u);
    EXPECT_EQ(reponses[0].first, CarteImpression::Action::imprimer);
    EXPECT_EQ(reponses[0].second,
              (ChoixImpression{QStringLiteral("Caisse"), QStringLiteral("X80MMY297MM"), 2, true}));
    // The card is still there after its answer, since deleting it is left to the test, and a
    // second Enter must not report another print.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(reponses.size(), 1u) << "answered once";
    delete carte;

    carte = ouvrir(imprimantesEssai());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_EQ(reponses.size(), 2u);
    EXPECT_EQ(reponses[1].first, CarteImpression::Action::annuler);
    delete carte;

    // Enter on "Enregistrer en PDF" saves; with no printer at all, only that is offered.
    carte = ouvrir({});
    // With an empty list there is nothing to print on, so "Imprimer" is disabled and the initial
    // focus moves to the PDF button. Enter then follows the focused button instead of its usual
    // meaning of printing.
    EXPECT_FALSE(carte->boutonImprimer()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), carte->boutonPdf());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(reponses.size(), 3u);
    EXPECT_EQ(reponses[2].first, CarteImpression::Action::pdf);
}

TEST_F(CarteTest, DansLesDeuxThemes)
{
    // The light card is drawn without a reason and the dark one with it, so the two saved pictures
    // show both layouts as well as both palettes.
    for (const korva::Palette *p : {&korva::paletteClaire, &korva::paletteSombre}) {
        CarteImpression *carte = ouvrir(imprimantesEssai(), std::nullopt,
                                        p->clair ? QString() : QStringLiteral("L’imprimante « Caisse » est en pause."), *p);
        const QImage image = fenetre->grab().toImage();
        image.save(dossierArtefacts() + (p->clair ? QStringLiteral("/carte-claire.png") : QStringLiteral("/carte-sombre.png")));
        // Widget geometry is in logical pixels and the grabbed image in device pixels. With a
        // ratio of 2, a point at x 600 and y 100 is read at 1200 and 200; without the factor, a
        // high density screen would be sampled in the wrong place.
        const qreal dpr = image.devicePixelRatio();
        const QRect r = carte->carte()->geometry();
        // Eight pixels in from the card's top right corner, a spot clear of text in both layouts.
        // The panel's geometry is used as window coordinates, which holds because the veil around
        // it covers the window from its origin.
        const QRgb fond = image.pixel(int((r.right() - 8) * dpr), int((r.top() + 8) * dpr));
        // Grey levels are compared with a tolerance of 8 instead of an exact colour, which leaves
        // room for small rendering differences but still tells the card from the white page
        // darkened by the veil in the dark theme.
        EXPECT_LE(std::abs(qGray(fond) - qGray(p->carte)), 8) << std::hex << fond;
        delete carte;
    }
}

// ----- What a job handed to the spooler became ---------------------------------------------

TEST(ConstatTravailTest, CeQueLeSpouleurDitDuTicket)
{
    using F = hote::FaitsTravail;
    using I = hote::ConstatTravail::Issue;
    // Builds what the spooler knows about a job. The first number is the job's state, as the row
    // names spell out: 3 waiting, 4 held, 5 printing, 6 stopped, 7 cancelled, 8 aborted, 9
    // printed. The second is the printer's own state, where 5 means stopped. A row gives just what
    // differs from a job on a printer with nothing to report.
    const auto faits = [](int etat, int etatImprimante = 3, QStringList raisons = {}, QString message = {}) {
        F f;
        f.etat = etat;
        f.etatImprimante = etatImprimante;
        f.raisonsImprimante = std::move(raisons);
        f.messageImprimante = std::move(message);
        return f;
    };
    // Silence and "unknown job" are different facts. A spooler that doesn't answer tells nothing,
    // so the job counts as still under way even at the last look. A job it no longer knows is
    // taken as printed, unless the printer has gone too, which makes it a refusal.
    F sansReponse;
    sansReponse.reponse = F::Reponse::sansReponse;
    F oublie;
    oublie.reponse = F::Reponse::inconnu;
    F imprimanteRetiree = oublie;
    imprimanteRetiree.imprimanteConnue = false;
    const QString refuse = QStringLiteral("L’imprimante « Caisse » a refusé le ticket.");
    const QString pause = QStringLiteral("L’imprimante « Caisse » est en pause.");
    struct Cas {
        const char *nom;
        F faits;
        // Whether this is the last look at the job. It changes the outcome for printer errors that
        // may clear up by themselves, such as an unreachable printer: under way before the last
        // look, refused at it.
        bool dernier;
        I issue;
        QString raison;
        // Whether the job must be taken out of the spooler's queue. This is true for refusals
        // where the job is still queued and could print later, after the user has sent the
        // document elsewhere: stopped, held or waiting. An aborted or cancelled job has nothing
        // left to remove.
        bool retirer;
    };
    // The rows also fix which reason wins. A precise cause beats a general one: out of paper beats
    // "refused", and a jam beats the pause reported with it. The printer's message "Paused" adds
    // nothing to "en pause" and is dropped, while "Bourrage" and "papier" on two lines are joined
    // by a space and quoted. Reasons ending in "-warning" or "-report" are not failures, even at
    // the last look.
    const Cas cas[] = {
        {"printed", faits(9), false, I::fini, {}, false},
        {"waiting", faits(3), false, I::enCours, {}, false},
        {"printing", faits(5, 4), false, I::enCours, {}, false},
        {"waiting, last look", faits(3), true, I::enCours, {}, false},
        {"no answer", sansReponse, false, I::enCours, {}, false},
        {"no answer, last look", sansReponse, true, I::enCours, {}, false},
        {"forgotten once printed", oublie, false, I::fini, {}, false},
        {"queue removed with it", imprimanteRetiree, false, I::refuse,
         QStringLiteral("L’imprimante « Caisse » n’est plus connue de l’ordinateur."), false},
        {"stopped by the spooler", faits(6), false, I::refuse, refuse, true},
        {"aborted", faits(8), false, I::refuse, refuse, false},
        {"aborted, out of paper", faits(8, 5, {QStringLiteral("media-empty-error")}), false, I::refuse,
         QStringLiteral("L’imprimante « Caisse » n’a plus de papier."), false},
        {"cancelled", faits(7), false, I::refuse, QStringLiteral("Le ticket a été annulé sur l’imprimante « Caisse »."), false},
        {"held", faits(4), false, I::refuse, QStringLiteral("Le ticket est retenu dans la file de l’imprimante « Caisse »."), true},
        {"waiting, printer paused", faits(3, 5, {QStringLiteral("paused")}, QStringLiteral("Paused")), false, I::refuse, pause, true},
        {"waiting, printer paused with a word", faits(3, 5, {QStringLiteral("paused")}, QStringLiteral("Bourrage\npapier")), false,
         I::refuse, QStringLiteral("L’imprimante « Caisse » est en pause : « Bourrage papier »."), true},
        {"waiting, printer stopped, no reason", faits(3, 5), false, I::refuse, pause, true},
        {"printing, jam and pause", faits(5, 5, {QStringLiteral("paused"), QStringLiteral("media-jam-error")}), false, I::refuse,
         QStringLiteral("Le papier est coincé dans l’imprimante « Caisse »."), true},
        {"printer unreachable, not yet the last look", faits(3, 4, {QStringLiteral("connecting-to-device")}), false, I::enCours, {}, false},
        {"printer unreachable, last look", faits(3, 4, {QStringLiteral("connecting-to-device")}), true, I::refuse,
         QStringLiteral("L’imprimante « Caisse » ne répond pas."), true},
        {"a warning only, last look", faits(3, 4, {QStringLiteral("media-low-warning"), QStringLiteral("offline-report")}), true,
         I::enCours, {}, false},
        {"unknown error, last look", faits(3, 4, {QStringLiteral("other-error")}), true, I::refuse, refuse, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const hote::ConstatTravail constat = hote::constaterTravail(c.faits, QStringLiteral("Caisse"), c.dernier);
        EXPECT_EQ(constat.issue, c.issue);
        EXPECT_EQ(constat.raison, c.raison);
        EXPECT_EQ(constat.retirer, c.retirer);
    }
    // Someone's words are one line, bounded.
    const QString long_ = hote::raisonImprimante({QStringLiteral("paused")}, QString(500, QLatin1Char('x')), QStringLiteral("Caisse"), {});
    // The message of 500 characters is cut inside the sentence, not at its end: the ellipsis comes
    // before the closing quotation mark, so the result is still well formed.
    EXPECT_LT(long_.size(), 200);
    EXPECT_TRUE(long_.endsWith(QStringLiteral("… ».")));
}

// ----- Prints, against a stand-in spooler ----------------------------------------------------

class SpouleurEssai : public hote::Spouleur {
public:
    std::vector<Imprimante> imprimantes() override { return liste; }
    // An empty reason means the printer can take a job. Tests put a sentence in `raisons` to block
    // one printer and leave the others usable.
    hote::EtatImprimante etat(const QString &nom) override
    {
        const auto it = raisons.find(nom);
        return {nom, it == raisons.end() ? QString() : it->second};
    }
    // Not blocking lets `Impressions` call this spooler directly, so most tests can check the
    // result right after the call without waiting. The slow variant further down returns true to
    // get the calls moved to another thread.
    bool bloquant() const override { return false; }
    // Records every hand-off, including the refused ones, so `envois` counts attempts and not
    // accepted jobs. After one refusal and one success it holds two entries, yet the accepted job
    // is number 1.
    hote::Envoi envoyer(const QString &nom, const QString &, const QString &pdf, const QString &titre, const QString &papier,
                        int copies) override
    {
        QFile f(pdf);
        // The content is read during the call because the document may be deleted once its job is
        // done, long before the test compares it. A file that can't be opened is recorded with
        // empty content.
        envois.push_back({nom, pdf, papier, copies, titre, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()});
        // Job number 0 with a reason is how a refusal is told from an accepted job, so accepted
        // numbers start at 1, and a refusal uses none up.
        if (const auto it = refusEnvoi.find(nom); it != refusEnvoi.end())
            return {0, it->second};
        return {++dernierTravail, {}};
    }
    hote::FaitsTravail suivre(const QString &, int travail) override
    {
        // Counted before the lookup, so the tests can check how often jobs are looked at. A job
        // with no scripted facts is reported as waiting, which keeps it followed until the test
        // says otherwise.
        ++regards;
        const auto it = faits.find(travail);
        if (it != faits.end())
            return it->second;
        hote::FaitsTravail attente;
        attente.etat = 3;
        return attente;
    }
    // The removal is just noted; the job's scripted facts stay as they are. What stops further
    // looks at it is `Impressions` dropping the job, not this call.
    void retirer(const QString &, int travail) override { retires.push_back(travail); }

    struct EnvoiFait {
        QString imprimante;
        QString pdf;
        QString papier;
        int copies;
        QString titre;
        QByteArray contenu;
    };
    std::vector<Imprimante> liste = imprimantesEssai();
    std::map<QString, QString> raisons;
    std::map<QString, QString> refusEnvoi;
    std::map<int, hote::FaitsTravail> faits;
    std::vector<EnvoiFait> envois;
    std::vector<int> retires;
    int regards = 0;
    int dernierTravail = 0;
};

hote::FaitsTravail etatTravail(int etat)
{
    hote::FaitsTravail f;
    f.etat = etat;
    return f;
}

// Runs the whole print path with the slow parts replaced: time is the virtual clock, the engine is
// a function that notes what it was asked to lay out, and `finir` later plays its end. A test thus
// controls the moment between the request and the finished document, where requests are dropped
// and windows can close.
class ImpressionsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Never the machine's own spooler: a port nothing listens on.
        qputenv("CUPS_SERVER", "127.0.0.1:9");
        ASSERT_TRUE(dossier.isValid());
        // The documents' own temporary folder, where a test can see what is left.
        temporaire = dossier.filePath(QStringLiteral("tmp"));
        QDir().mkpath(temporaire);
        // The variable belongs to the whole process, so it is saved here and put back in
        // `TearDown`; otherwise later tests would use a folder that no longer exists.
        tmpAvant = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporaire));
        fenetre = std::make_unique<QWidget>();
        fenetre->resize(900, 640);
        fenetre->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fenetre.get()));
        reglages = std::make_unique<hote::Reglages>(dossier.filePath(QStringLiteral("reglages.json")));
        creer();
    }
    void TearDown() override
    {
        // Destroyed by hand, before anything else, while `TMPDIR` still points at the test folder
        // and the members that its callbacks write to are alive. `travaux` and `finTravail` are
        // declared after it and would otherwise be destroyed first.
        impressions.reset();
        if (tmpAvant.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpAvant);
    }

    // Starts a fresh host on the same settings, clock and window, as if the program had been
    // opened again. The spooler pointer is taken at this moment, so a test that replaces
    // `spouleur` has to call this again for the change to count.
    void creer()
    {
        hote::ContexteImpression c{horloge, *reglages, fenetre.get(),
                                   []() -> const korva::Palette & { return korva::paletteSombre; }, {}, {}, {},
                                   [this](const QString &chemin, const QPageLayout &mise, std::function<void(bool)> fin) {
                                       // Nothing is written yet: the page size, the path and the
                                       // completion callback are kept, and true says the layout
                                       // has started. The page size is kept in points so that the
                                       // paper choice can be checked.
                                       travaux.push_back({mise.pageSize().sizePoints(), chemin});
                                       finTravail = std::move(fin);
                                       return true;
                                   },
                                   dossier.filePath(QStringLiteral("Téléchargements")), {}, spouleur, {}};
        impressions = std::make_unique<hote::Impressions>(std::move(c));
    }

    // The engine wrote the last document asked for (or failed to).
    void finir(bool reussi)
    {
        // Writes the file before reporting success, as the receiver may read it at once. The text
        // carries the number of layouts so far, so "ticket 1" sent twice proves the same document
        // was reused, while a new layout would say 2.
        ASSERT_FALSE(travaux.empty());
        if (reussi) {
            QFile f(travaux.back().fichier);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 ticket " + QByteArray::number(travaux.size()));
        }
        // The callback is taken out before it is called. It may start another layout that stores a
        // new one, and a second `finir` with no new layout behind it then fails here.
        auto fin = std::exchange(finTravail, nullptr);
        ASSERT_TRUE(fin);
        fin(reussi);
        QApplication::processEvents();
    }

    // The documents' folders left in the temporary folder, and the files in them.
    QStringList dossiersRestants() const
    {
        return QDir(temporaire).entryList({QStringLiteral("korvalune-impression-*")}, QDir::AllEntries | QDir::Hidden);
    }
    QStringList restes() const
    {
        // Looks inside the leftover folders, hidden files included. It is separate from
        // `dossiersRestants` because the tests for a finished document check the files, while the
        // tests for a closed host want even the folders gone.
        QStringList fichiers;
        for (const QString &d : dossiersRestants()) {
            QDirIterator it(QDir(temporaire).filePath(d), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                fichiers << it.next();
        }
        return fichiers;
    }

    void imprimer(CarteImpression::Action action, bool sansQuestion, const QString &imprimante = QStringLiteral("Caisse"))
    {
        CarteImpression *carte = impressions->carte();
        ASSERT_NE(carte, nullptr);
        ASSERT_TRUE(carte->isVisible());
        // Searched by printer name, which is the item's data, not by the label shown. The printer
        // is set before the box, so the box has its requested state when the button is clicked.
        carte->listeImprimantes()->setCurrentIndex(carte->listeImprimantes()->findData(imprimante));
        carte->caseSansQuestion()->setChecked(sansQuestion);
        QAbstractButton *bouton = action == CarteImpression::Action::imprimer ? carte->boutonImprimer()
            : action == CarteImpression::Action::pdf                      ? carte->boutonPdf()
                                                                          : carte->boutonAnnuler();
        QTest::mouseClick(bouton, Qt::LeftButton);
        // The answer can lead to another card, as when a refused document is waiting, and this
        // turn of the event loop lets it appear. A card pointer taken before the click must not be
        // used after it.
        QApplication::processEvents();
    }

    bool carteMontree() const { return impressions->carte() && impressions->carte()->isVisible(); }
    void retenir(const QString &imprimante = QStringLiteral("Caisse"))
    {
        // Written straight to the settings after `Impressions` has been created, so the tests that
        // rely on it also need the choice to be read at each request and not once at the start.
        reglages->ecrireValeur(hote::cleImpression, hote::versJson({imprimante, QStringLiteral("X80MMY297MM"), 1, true}));
    }

    struct Travail {
        QSizeF points;
        QString fichier;
    };
    plateforme::HorlogeVirtuelle horloge;
    QTemporaryDir dossier;
    QString temporaire;
    QByteArray tmpAvant;
    std::unique_ptr<QWidget> fenetre;
    std::unique_ptr<hote::Reglages> reglages;
    std::shared_ptr<SpouleurEssai> spouleur = std::make_shared<SpouleurEssai>();
    std::unique_ptr<hote::Impressions> impressions;
    std::vector<Travail> travaux;
    std::function<void(bool)> finTravail;
};

TEST_F(ImpressionsTest, LeChoixRetenuImprimeLesTicketsSansCarte)
{
    horloge.avancer(10 * seconde);
    // No gesture, nothing remembered: nothing.
    impressions->parLaPage(false);
    // The second since any earlier print is not in play here; what blocks the request is that the
    // page asked by itself and nothing was remembered.
    EXPECT_FALSE(carteMontree());
    // After a click: the card, "Imprimer" with "Ne plus demander": the page laid out on the 80 mm
    // roll, then one job.
    impressions->parLaPage(true);
    ASSERT_TRUE(carteMontree());
    imprimer(CarteImpression::Action::imprimer, true);
    ASSERT_EQ(travaux.size(), 1u);
    // 80 mm divided by 25.4 and multiplied by 72 gives 226.8 points. A4 would be about 595, so the
    // margin of 2 absorbs rounding without letting the wrong paper pass.
    EXPECT_NEAR(travaux[0].points.width(), 227, 2) << "80 mm";
    // The choice is stored when "Imprimer" is clicked, before the document exists; `finir` has not
    // run yet at this point.
    const auto retenu = hote::choixLu(reglages->valeur(hote::cleImpression));
    ASSERT_TRUE(retenu);
    EXPECT_TRUE(retenu->sansQuestion);
    EXPECT_EQ(retenu->papier, QStringLiteral("X80MMY297MM"));
    // While it is laid out, the page's next request is dropped.
    horloge.avancer(2 * seconde);
    // This request has a gesture and comes two seconds later, so the pace and gesture rules would
    // both let it through. What drops it is that a print is already under way.
    impressions->parLaPage(true);
    EXPECT_EQ(travaux.size(), 1u);
    EXPECT_TRUE(spouleur->envois.empty());
    finir(true);
    ASSERT_EQ(spouleur->envois.size(), 1u);
    EXPECT_EQ(spouleur->envois[0].imprimante, QStringLiteral("Caisse"));
    EXPECT_EQ(spouleur->envois[0].papier, QStringLiteral("X80MMY297MM"));
    EXPECT_EQ(spouleur->envois[0].titre, QStringLiteral("Ticket"));
    EXPECT_EQ(spouleur->envois[0].contenu, QByteArray("%PDF-1.4 ticket 1"));
    EXPECT_FALSE(impressions->enCours()) << "handed over: the next one may come";
    EXPECT_FALSE(impressions->avis() && impressions->avis()->isVisible()) << "the user saw the card";

    // The next receipt, with no click at all: printed at once, no card, and said at the bottom.
    horloge.avancer(2 * seconde);
    impressions->parLaPage(false);
    EXPECT_FALSE(carteMontree());
    ASSERT_EQ(travaux.size(), 2u);
    finir(true);
    ASSERT_EQ(spouleur->envois.size(), 2u);
    EXPECT_EQ(spouleur->envois[1].imprimante, QStringLiteral("Caisse"));
    ASSERT_NE(impressions->avis(), nullptr);
    // The message names the printer by its label, while the hand-off just above uses its name,
    // "Caisse".
    EXPECT_EQ(impressions->avis()->texte(), QStringLiteral("Ticket envoyé à « Imprimante de la caisse »"));
    QAbstractButton *changer = impressions->avis()->boutonAction();
    EXPECT_EQ(changer->text(), QStringLiteral("Changer d’imprimante"));
    EXPECT_NE(dynamic_cast<korva::BoutonPeint *>(changer), nullptr) << "painted like the program's other buttons";
    // It never takes the keyboard from the page; a screen reader hears it by its words.
    EXPECT_EQ(changer->focusPolicy(), Qt::NoFocus);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(changer);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Changer d’imprimante"));
    impressions->avis()->grab().save(dossierArtefacts() + QStringLiteral("/avis-ticket-sombre.png"));
    // Its action is the user's way back to the card, with the remembered choice.
    QTest::mouseClick(changer, Qt::LeftButton);
    ASSERT_TRUE(carteMontree());
    EXPECT_TRUE(impressions->carte()->caseSansQuestion()->isChecked());
    EXPECT_FALSE(impressions->avis()->isVisible());
    // Cancelling stores nothing: the box is ticked here, but what lets the later request through
    // is the choice saved earlier.
    imprimer(CarteImpression::Action::annuler, true);
    EXPECT_EQ(travaux.size(), 2u);
    // Within the second after it: not again.
    horloge.avancer(seconde - 1);
    impressions->parLaPage(false);
    EXPECT_EQ(travaux.size(), 2u);
    horloge.avancer(1);
    impressions->parLaPage(false);
    ASSERT_EQ(travaux.size(), 3u);
    finir(true);
    // The message goes after a few seconds.
    horloge.avancer(hote::AvisImpression::dureeUs);
    EXPECT_FALSE(impressions->avis()->isVisible());

    // Ctrl+P always shows the card, with the remembered choice.
    impressions->parLUtilisateur();
    ASSERT_TRUE(carteMontree());
    EXPECT_TRUE(impressions->carte()->caseSansQuestion()->isChecked());
    // Unticked there: the receipts ask again (and need a gesture).
    imprimer(CarteImpression::Action::imprimer, false);
    finir(true);
    ASSERT_EQ(travaux.size(), 4u);
    horloge.avancer(2 * seconde);
    impressions->parLaPage(false);
    EXPECT_EQ(travaux.size(), 4u);
    EXPECT_FALSE(carteMontree());
}

TEST_F(ImpressionsTest, UneImprimanteEmpecheeRameneLaCarteAvecSaRaison)
{
    retenir();
    struct Cas {
        const char *nom;
        std::function<void()> panne;
        QString raison;
    };
    const Cas cas[] = {
        {"paused", [this] { spouleur->raisons[QStringLiteral("Caisse")] = QStringLiteral("L’imprimante « Caisse » est en pause."); },
         QStringLiteral("L’imprimante « Caisse » est en pause.")},
        {"gone", [this] { spouleur->liste.erase(spouleur->liste.begin()); },
         QStringLiteral("L’imprimante « Caisse » n’est plus connue de l’ordinateur.")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Both faults are undone at the start of each case; the second removes the first printer
        // of the list, which must be Caisse again for it to mean anything.
        spouleur->liste = imprimantesEssai();
        spouleur->raisons.clear();
        c.panne();
        horloge.avancer(2 * seconde);
        const std::size_t avant = travaux.size();
        const std::size_t envoisAvant = spouleur->envois.size();
        impressions->parLaPage(false);
        // The printer is checked before the engine is asked for anything, so a printer known to be
        // blocked costs no layout.
        EXPECT_EQ(travaux.size(), avant) << "nothing laid out";
        ASSERT_TRUE(carteMontree());
        EXPECT_EQ(impressions->carte()->raison(), c.raison);
        // The same document goes to another printer from the card.
        imprimer(CarteImpression::Action::imprimer, true, QStringLiteral("Bureau"));
        ASSERT_EQ(travaux.size(), avant + 1);
        finir(true);
        ASSERT_EQ(spouleur->envois.size(), envoisAvant + 1);
        EXPECT_EQ(spouleur->envois.back().imprimante, QStringLiteral("Bureau"));
        // Printing on Bureau with the box ticked has just made Bureau the remembered printer.
        // Caisse is put back so that the next case starts from the broken printer.
        retenir();
    }

    // The engine could not make the document: the card comes back, saying so.
    spouleur->liste = imprimantesEssai();
    spouleur->raisons.clear();
    horloge.avancer(2 * seconde);
    impressions->parLaPage(false);
    ASSERT_FALSE(carteMontree());
    // The document could not be made, so unlike a spooler refusal there is nothing to send again,
    // and the card's message asks the user to retry.
    finir(false);
    ASSERT_TRUE(carteMontree());
    EXPECT_EQ(impressions->carte()->raison(), QStringLiteral("L’impression n’a pas pu être préparée. Réessayez."));
    imprimer(CarteImpression::Action::annuler, true);
    EXPECT_FALSE(impressions->enCours());
}

// The spooler took the receipt, then the printer would not print it: the card comes back with
// why and the same document, which goes to the printer chosen there without being made again.
TEST_F(ImpressionsTest, UnTicketRefuseApresRemiseRameneLaCarteEtLeMemeDocument)
{
    retenir();
    horloge.avancer(2 * seconde);
    impressions->parLaPage(false);
    finir(true);
    ASSERT_EQ(spouleur->envois.size(), 1u);
    const QString document = spouleur->envois[0].pdf;
    EXPECT_EQ(impressions->avis()->texte(), QStringLiteral("Ticket envoyé à « Imprimante de la caisse »"));
    EXPECT_EQ(impressions->travauxSuivis(), 1u);
    EXPECT_TRUE(QFile::exists(document)) << "kept until the job is known done";

    // Looked at once a second, not before.
    horloge.avancer(seconde - 1);
    // The request was made at 2 s on the clock, so the first look is due at 3 s. One microsecond
    // before, the spooler must not have been asked.
    EXPECT_EQ(spouleur->regards, 0);
    horloge.avancer(1);
    EXPECT_EQ(spouleur->regards, 1);
    EXPECT_FALSE(carteMontree());
    // The spooler stopped it: it cannot write to the printer.
    spouleur->faits[1] = etatTravail(6);
    horloge.avancer(seconde);
    ASSERT_TRUE(carteMontree());
    EXPECT_EQ(impressions->carte()->raison(), QStringLiteral("L’imprimante « Imprimante de la caisse » a refusé le ticket."));
    EXPECT_EQ(spouleur->retires, std::vector<int>{1}) << "never printed later as well";
    EXPECT_EQ(impressions->travauxSuivis(), 0u);
    EXPECT_FALSE(impressions->avis()->isVisible());
    EXPECT_TRUE(QFile::exists(document));
    // A real wait, not virtual time: the card needs a moment of event processing to be painted
    // before the picture is taken.
    QTest::qWait(100);
    impressions->carte()->window()->grab().save(dossierArtefacts() + QStringLiteral("/carte-refus-unitaire.png"));

    // To the office printer: the same file, not laid out again.
    imprimer(CarteImpression::Action::imprimer, true, QStringLiteral("Bureau"));
    // Still one layout for two hand-offs. The page may have changed since the request, so laying
    // it out again could print something else than the refused receipt.
    EXPECT_EQ(travaux.size(), 1u);
    ASSERT_EQ(spouleur->envois.size(), 2u);
    EXPECT_EQ(spouleur->envois[1].imprimante, QStringLiteral("Bureau"));
    EXPECT_EQ(spouleur->envois[1].contenu, spouleur->envois[0].contenu);
    EXPECT_EQ(hote::choixLu(reglages->valeur(hote::cleImpression))->imprimante, QStringLiteral("Bureau"));
    // Printed: the document goes.
    spouleur->faits[2] = etatTravail(9);
    horloge.avancer(seconde);
    EXPECT_EQ(impressions->travauxSuivis(), 0u);
    EXPECT_FALSE(carteMontree());
    EXPECT_TRUE(restes().isEmpty()) << restes().join(QLatin1Char(' ')).toStdString();
}

// A job still waiting is followed for a bounded time, then left to the spooler; a printer that
// reports an error all that time is said at the last look.
TEST_F(ImpressionsTest, UnTicketEnAttenteEstSuiviUnTempsBorne)
{
    retenir();
    struct Cas {
        const char *nom;
        QStringList raisonsImprimante;
        QString raison; // empty: left to the spooler, no card
    };
    const Cas cas[] = {
        {"a slow printer", {}, {}},
        {"a printer out of reach", {QStringLiteral("connecting-to-device")},
         QStringLiteral("L’imprimante « Imprimante de la caisse » ne répond pas.")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        horloge.avancer(2 * seconde);
        impressions->parLaPage(false);
        finir(true);
        const int travail = spouleur->dernierTravail;
        hote::FaitsTravail attente = etatTravail(3);
        attente.etatImprimante = 4;
        attente.raisonsImprimante = c.raisonsImprimante;
        spouleur->faits[travail] = attente;
        spouleur->regards = 0;
        const std::size_t retiresAvant = spouleur->retires.size();
        // Looks fall at 1, 2, up to 29 s, so one microsecond before 30 s there have been 29. The
        // next microsecond brings the thirtieth and last, and the ten seconds after it must add
        // none.
        horloge.avancer(dureeSuivi - 1);
        EXPECT_EQ(spouleur->regards, dureeSuivi / seconde - 1);
        EXPECT_EQ(impressions->travauxSuivis(), 1u) << "still followed";
        EXPECT_FALSE(carteMontree());
        horloge.avancer(1);
        EXPECT_EQ(impressions->travauxSuivis(), 0u) << "the last look";
        horloge.avancer(10 * seconde);
        EXPECT_EQ(spouleur->regards, dureeSuivi / seconde);
        EXPECT_EQ(carteMontree(), !c.raison.isEmpty());
        if (c.raison.isEmpty()) {
            // The two endings differ in who takes care of the job. A merely slow printer keeps its
            // job, so just the local document goes. An unreachable one gets its job removed from
            // the queue and the document is held for the card until the user answers.
            EXPECT_TRUE(restes().isEmpty()) << "the spooler has its copy";
            EXPECT_EQ(spouleur->retires.size(), retiresAvant);
        } else {
            EXPECT_EQ(impressions->carte()->raison(), c.raison);
            EXPECT_EQ(spouleur->retires.size(), retiresAvant + 1);
            imprimer(CarteImpression::Action::annuler, true);
            EXPECT_TRUE(restes().isEmpty()) << "cancelled: the document goes";
        }
    }
}

// Refused at hand-off, refused while another print is under way, saved as a PDF: the document is
// never lost and never left behind.
TEST_F(ImpressionsTest, UnDocumentRefuseNEstNiPerduNiOublie)
{
    retenir();
    spouleur->refusEnvoi[QStringLiteral("Caisse")] = QStringLiteral("L’imprimante « Imprimante de la caisse » refuse les impressions pour le moment.");
    horloge.avancer(2 * seconde);
    impressions->parLaPage(false);
    finir(true);
    ASSERT_TRUE(carteMontree());
    EXPECT_EQ(impressions->carte()->raison(), spouleur->refusEnvoi[QStringLiteral("Caisse")]);
    EXPECT_EQ(impressions->travauxSuivis(), 0u);
    spouleur->refusEnvoi.clear();
    imprimer(CarteImpression::Action::imprimer, true);
    // Two entries for one receipt, since the refused attempt is recorded as well. The accepted one
    // is therefore job 1, the number used below.
    ASSERT_EQ(spouleur->envois.size(), 2u);
    EXPECT_EQ(spouleur->envois[1].pdf, spouleur->envois[0].pdf) << "the same document";
    EXPECT_EQ(travaux.size(), 1u);

    // Refused while the user is on another card: told once that one is answered.
    impressions->parLUtilisateur();
    ASSERT_TRUE(carteMontree());
    spouleur->faits[1] = etatTravail(8);
    // The look finds the refusal while the user's own card is open. Replacing that card would
    // change what the user is answering, so the refusal waits until it is closed.
    horloge.avancer(seconde);
    EXPECT_EQ(impressions->carte()->raison(), QString()) << "the user's own card stays";
    imprimer(CarteImpression::Action::annuler, false);
    ASSERT_TRUE(carteMontree());
    EXPECT_EQ(impressions->carte()->raison(), QStringLiteral("L’imprimante « Imprimante de la caisse » a refusé le ticket."));
    EXPECT_TRUE(spouleur->retires.empty()) << "an aborted job is out of the queue already";

    // Downloads cannot be written (a file where the folder should be): the card stays, and so does
    // the document.
    const QString telechargements = dossier.filePath(QStringLiteral("Téléchargements"));
    // The temporary QFile closes at the end of the statement and leaves an empty file under the
    // folder's name, so the folder can't be created there.
    ASSERT_TRUE(QFile(telechargements).open(QIODevice::WriteOnly));
    imprimer(CarteImpression::Action::pdf, false);
    ASSERT_TRUE(carteMontree());
    EXPECT_EQ(impressions->carte()->raison(), QStringLiteral("Le PDF n’a pas pu être enregistré dans Téléchargements."));
    // The refused receipt exists nowhere but in the temporary folder at this point, so a failed
    // save must not delete it.
    EXPECT_EQ(restes().size(), 1);
    ASSERT_TRUE(QFile::remove(telechargements));
    // Saved as a PDF: that very document, then nothing left.
    imprimer(CarteImpression::Action::pdf, false);
    QFile enregistre(dossier.filePath(QStringLiteral("Téléchargements/Impression.pdf")));
    ASSERT_TRUE(enregistre.open(QIODevice::ReadOnly));
    // Compared with the content read at the first hand-off, and with the layout count still at 1,
    // this shows the refused document itself was saved and not a new one.
    EXPECT_EQ(enregistre.readAll(), spouleur->envois[0].contenu);
    EXPECT_EQ(travaux.size(), 1u);
    EXPECT_EQ(impressions->avis()->texte(), QStringLiteral("Enregistré dans Téléchargements : « Impression.pdf »"));
    EXPECT_TRUE(restes().isEmpty()) << restes().join(QLatin1Char(' ')).toStdString();
}

// A pop-up's page prints through the same card, laid over its own window, and its own page is
// the one printed; closing the pop-up under its card or while its page is laid out ends the print.
TEST_F(ImpressionsTest, UneSurgissanteImprimeParLaMemeCarte)
{
    auto recu = std::make_unique<QWidget>();
    recu->resize(500, 600);
    recu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(recu.get()));
    std::vector<QString> pages; // what the pop-up was asked to lay out
    std::function<void(bool)> finSurgissante;
    // Reads `recu` each time it is called, so after the pop-up is closed and replaced further
    // down, the same lambda describes the new window.
    const auto origine = [&] {
        return hote::OrigineImpression{recu.get(), [&](const QString &chemin, const QPageLayout &, std::function<void(bool)> fin) {
                                           pages.push_back(chemin);
                                           finSurgissante = std::move(fin);
                                           return true;
                                       }};
    };

    // Without a click, nothing; after one, the card over the pop-up.
    horloge.avancer(2 * seconde);
    impressions->parLaPage(false, origine());
    EXPECT_FALSE(carteMontree());
    impressions->parLaPage(true, origine());
    ASSERT_TRUE(carteMontree());
    EXPECT_EQ(impressions->carte()->window(), recu.get());
    EXPECT_EQ(impressions->carte()->geometry(), recu->rect());
    imprimer(CarteImpression::Action::imprimer, false);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(travaux.empty()) << "the pop-up's page, not the shop's";
    // An empty file is enough here, because the check is on the path handed to the spooler and not
    // on the content.
    QFile(pages[0]).open(QIODevice::WriteOnly);
    finSurgissante(true);
    ASSERT_EQ(spouleur->envois.size(), 1u);
    EXPECT_EQ(spouleur->envois[0].pdf, pages[0]);
    EXPECT_FALSE(impressions->enCours());

    // The user's Ctrl+P there; the pop-up closes under the card: the print is off.
    impressions->parLUtilisateur(origine());
    ASSERT_TRUE(carteMontree());
    // The card is a child of the pop-up and is destroyed with it, without giving an answer.
    // `Impressions` has to notice this by itself; otherwise the print would stay under way and
    // block the later ones.
    recu.reset();
    QApplication::processEvents();
    EXPECT_FALSE(impressions->enCours());
    EXPECT_FALSE(carteMontree());
    impressions->parLUtilisateur();
    ASSERT_TRUE(carteMontree()) << "the next print asks";
    EXPECT_EQ(impressions->carte()->window(), fenetre.get());
    imprimer(CarteImpression::Action::annuler, false);

    // Closing while its page is laid out: the late failure ends the print, no card anywhere.
    recu = std::make_unique<QWidget>();
    recu->show();
    retenir();
    horloge.avancer(2 * seconde);
    impressions->parLaPage(false, origine());
    ASSERT_EQ(pages.size(), 2u);
    // The window goes before the engine reports. The callback then runs for a pop-up that no
    // longer exists, and the failure must not bring a card up over the main window instead.
    recu.reset();
    finSurgissante(false);
    QApplication::processEvents();
    EXPECT_FALSE(carteMontree());
    EXPECT_FALSE(impressions->enCours());
    // The second document's file is gone with its print. The first one's job is still waiting
    // after about two seconds, well within its half minute, so its file must stay.
    EXPECT_EQ(restes(), QStringList{spouleur->envois[0].pdf}) << "only the first receipt's, still followed";
}

// The spooler may wait on the network: asked for printers, states, hand-offs, jobs and
// cancellations, it is never asked from the window's thread, and its late answers come back there.
TEST_F(ImpressionsTest, LeSpouleurNEstJamaisAppeleDepuisLeFilDeLaFenetre)
{
    class SpouleurLent : public SpouleurEssai {
    public:
        bool bloquant() const override { return true; }
        // The comma runs `noter` first and returns the second part. No lock is held around the
        // base call, because the printers and their reasons don't change while this test runs; the
        // three functions below touch data used from both threads and do lock.
        std::vector<Imprimante> imprimantes() override { return noter(), SpouleurEssai::imprimantes(); }
        hote::EtatImprimante etat(const QString &nom) override { return noter(), SpouleurEssai::etat(nom); }
        hote::Envoi envoyer(const QString &nom, const QString &libelle, const QString &pdf, const QString &titre,
                            const QString &papier, int copies) override
        {
            // `noter` locks the same mutex, which is not recursive, so it has to finish before the
            // lock below is taken. The other way round would deadlock.
            noter();
            QMutexLocker verrou(&mutex);
            return SpouleurEssai::envoyer(nom, libelle, pdf, titre, papier, copies);
        }
        hote::FaitsTravail suivre(const QString &nom, int travail) override
        {
            noter();
            QMutexLocker verrou(&mutex);
            return SpouleurEssai::suivre(nom, travail);
        }
        void retirer(const QString &nom, int travail) override
        {
            noter();
            QMutexLocker verrou(&mutex);
            SpouleurEssai::retirer(nom, travail);
        }
        void noter()
        {
            QMutexLocker verrou(&mutex);
            ++appels;
            // Adds one when the caller is on the application's thread, which is the window's. The
            // total must still be zero at the end.
            surLaFenetre += QThread::currentThread() == QCoreApplication::instance()->thread();
        }
        QMutex mutex;
        int appels = 0;
        int surLaFenetre = 0;
    };
    auto lent = std::make_shared<SpouleurLent>();
    spouleur = lent;
    // The host made in `SetUp` holds the quick spooler, so a new one is created to pick up the
    // slow one.
    creer();
    retenir();
    horloge.avancer(2 * seconde);
    impressions->parLaPage(false);
    // The printer's state is asked on another thread, so the layout starts some time after the
    // request. The limit is 5 s of real time, as the virtual clock has no say over that thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !travaux.empty(); }, 5000));
    finir(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return impressions->travauxSuivis() == 1; }, 5000));
    {
        // The other thread may be reading the job's facts, so the change is made under the
        // spooler's mutex.
        QMutexLocker verrou(&lent->mutex);
        lent->faits[1] = etatTravail(6);
    }
    horloge.avancer(seconde);
    ASSERT_TRUE(QTest::qWaitFor([&] { return carteMontree(); }, 5000));
    EXPECT_EQ(impressions->carte()->raison(), QStringLiteral("L’imprimante « Imprimante de la caisse » a refusé le ticket."));
    // The card and the removal from the queue don't finish together: the removal is a separate
    // call on the other thread, so it is waited for on its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { QMutexLocker verrou(&lent->mutex); return lent->retires.size() == 1; }, 5000));
    imprimer(CarteImpression::Action::imprimer, true, QStringLiteral("Bureau"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return impressions->travauxSuivis() == 1 && !impressions->enCours(); }, 5000));
    // The host goes while the spooler is being asked: its answer does nothing.
    horloge.avancer(seconde);
    // The clock has just made a look at the second job due. Its answer may come back after the
    // host is destroyed, and the short wait gives it time to do so.
    impressions.reset();
    QTest::qWait(50);
    QMutexLocker verrou(&lent->mutex);
    // A floor, not an exact count. It shows that the spooler really was used at each stage,
    // without which the zero below would prove nothing.
    EXPECT_GE(lent->appels, 8);
    EXPECT_EQ(lent->surLaFenetre, 0);
}

TEST_F(ImpressionsTest, EnregistrerEnPdfDansTelechargements)
{
    impressions->parLUtilisateur();
    imprimer(CarteImpression::Action::pdf, false);
    ASSERT_EQ(travaux.size(), 1u);
    // A new print saved as a PDF is laid out directly at its final place, with no temporary copy.
    // `finir` can then write there just because the download folder has been created, which the
    // fixture doesn't do.
    EXPECT_EQ(travaux[0].fichier, dossier.filePath(QStringLiteral("Téléchargements/Impression.pdf")));
    finir(true);
    EXPECT_EQ(impressions->avis()->texte(), QStringLiteral("Enregistré dans Téléchargements : « Impression.pdf »"));
    EXPECT_FALSE(reglages->valeur(hote::cleImpression).isObject()) << "a PDF is no printer choice";
    EXPECT_TRUE(spouleur->envois.empty());
    // Never over an earlier file.
    horloge.avancer(2 * seconde);
    impressions->parLUtilisateur();
    imprimer(CarteImpression::Action::pdf, false);
    ASSERT_EQ(travaux.size(), 2u);
    // The first file exists because `finir(true)` wrote it. The free name is chosen before the
    // layout starts, and the number goes before the extension.
    EXPECT_EQ(travaux[1].fichier, dossier.filePath(QStringLiteral("Téléchargements/Impression (1).pdf")));
}

TEST_F(ImpressionsTest, FermerPendantUneImpressionNeCassePasEtNeLaisseRien)
{
    retenir();
    // The clock is still at zero, so this also checks that a first request is accepted at the very
    // start, with no earlier print to measure from.
    impressions->parLaPage(false);
    ASSERT_EQ(travaux.size(), 1u);
    // A copy, kept to be called once the host is gone, as an engine that ends late would do. The
    // callback must not assume that `Impressions` still exists.
    auto fin = finTravail;
    impressions.reset();
    EXPECT_TRUE(dossiersRestants().isEmpty()) << dossiersRestants().join(QLatin1Char(' ')).toStdString();
    fin(true); // the engine's late end: nothing happens
    EXPECT_TRUE(spouleur->envois.empty());
    creer();
    impressions->parLUtilisateur();
    ASSERT_TRUE(carteMontree());
    impressions.reset(); // with the card up
    QApplication::processEvents();

    // A job followed, another refused and waiting behind the user's card: nothing left either.
    creer();
    horloge.avancer(2 * seconde);
    impressions->parLaPage(false);
    finir(true);
    horloge.avancer(2 * seconde);
    impressions->parLaPage(false);
    finir(true);
    ASSERT_EQ(impressions->travauxSuivis(), 2u);
    impressions->parLUtilisateur();
    // The second job is refused while the user's card is up, so it stops being followed, but its
    // document waits behind that card. With the first job's document, that makes the two files
    // counted below.
    spouleur->faits[spouleur->dernierTravail] = etatTravail(6);
    horloge.avancer(seconde);
    EXPECT_EQ(impressions->travauxSuivis(), 1u);
    EXPECT_EQ(restes().size(), 2u);
    impressions.reset();
    // Half a minute passes with no host. Looks that had been planned for the followed job must not
    // reach the destroyed object.
    horloge.avancer(dureeSuivi);
    QApplication::processEvents();
    EXPECT_TRUE(dossiersRestants().isEmpty()) << dossiersRestants().join(QLatin1Char(' ')).toStdString();
}

} // namespace

// The spooler's module missing from the installation: no printer, and every job refused saying
// why, never a crash at the first print.
TEST(SpouleurSystemeTest, SansSonModuleRienNeSImprimeEtLeDit)
{
    QTemporaryDir dossier;
    // The folder exists but is empty, so nothing can be loaded from this path. The spooler is
    // returned all the same, and callers don't have to handle a null pointer.
    const auto spouleur = hote::spouleurSysteme(dossier.filePath(QStringLiteral("korvacups")));
    EXPECT_TRUE(spouleur->imprimantes().empty());
    const QString raison = QStringLiteral("L’impression n’est pas disponible : un fichier du programme manque. Réinstallez KorvaLune.");
    // The state already carries the reason, so a request with a remembered printer can be stopped
    // before the page is laid out, and a hand-off tried anyway gives the same sentence.
    EXPECT_EQ(spouleur->etat(QStringLiteral("Caisse")).raison, raison);
    const hote::Envoi envoi = spouleur->envoyer(QStringLiteral("Caisse"), QStringLiteral("Caisse"), QStringLiteral("/nulle/part.pdf"),
                                                QStringLiteral("Ticket"), QString(), 1);
    EXPECT_EQ(envoi.travail, 0);
    EXPECT_EQ(envoi.raison, raison);
    // An unknown job, not a missing answer: silence would count as still under way, and a job that
    // can't exist would be followed for its full half minute.
    EXPECT_EQ(spouleur->suivre(QStringLiteral("Caisse"), 1).reponse, hote::FaitsTravail::Reponse::inconnu);
}
