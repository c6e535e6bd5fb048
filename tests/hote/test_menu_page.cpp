// The program's own menu over the page, offscreen and without the engine: which entries a request
// gives, which are enabled, what a click on each does, how a disabled one looks; then in the host,
// with a stand-in component and the virtual clock: the gesture rules of a link that leaves.

#include "apparence/palette.h"
#include "hote/hote.h"
#include "hote/menu_page.h"
#include "plateforme/canal.h"
#include "plateforme/horloge_virtuelle.h"
#include "tests/hote/capture_liens.h"
#include "tests/hote/vue_factice.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using hote::ActionMenu;
using hote::DemandeMenu;
using plateforme::secondes;

namespace {

// Where the menu pictures are written: the "menu" folder under KORVA_ARTEFACTS when that variable
// is set, under the system's temporary folder otherwise.
QString dossierArtefacts()
{
    const QString dossier = qEnvironmentVariable("KORVA_ARTEFACTS", QDir::tempPath() + QStringLiteral("/korva-artefacts"))
        + QStringLiteral("/menu");
    // Creates the missing parents too and accepts a folder that is already there, so calling this
    // for each picture is harmless.
    QDir().mkpath(dossier);
    return dossier;
}

// The entries as read: "—" for a separator, "(inactif)" after a disabled one.
QStringList entrees(const QMenu &menu)
{
    QStringList lues;
    // Separators are recognised first, so they are read as "—" whatever their text and enabled
    // state.
    for (const QAction *a : menu.actions())
        lues << (a->isSeparator() ? QStringLiteral("—")
                                  : a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (inactif)")));
    return lues;
}

// The whole text has to match: "Copier" must not find "Copier l’image", which stands before it in
// some menus. Gives nullptr when there is no such entry, so callers that are not sure of it check.
QAction *entree(const QMenu &menu, const QString &texte)
{
    for (QAction *a : menu.actions())
        if (a->text() == texte)
            return a;
    return nullptr;
}

// The six flags follow the order of the entries in the menu, from "Annuler" to "Tout
// sélectionner". For example, (false, false, true, true, true, true) is a field with selected text
// and nothing to undo or redo.
DemandeMenu::Editions editions(bool annuler, bool retablir, bool couper, bool copier, bool coller, bool tout)
{
    DemandeMenu::Editions e;
    e.annuler = annuler;
    e.retablir = retablir;
    e.couper = couper;
    e.copier = copier;
    e.coller = coller;
    e.toutSelectionner = tout;
    return e;
}

// By default a field with nothing to undo and nothing selected: only "Coller" and "Tout
// sélectionner" are enabled.
DemandeMenu champ(const QString &mot = {}, const QStringList &suggestions = {},
                  DemandeMenu::Editions e = editions(false, false, false, false, true, true))
{
    DemandeMenu d;
    d.champ = true;
    d.motMalEcrit = mot;
    d.suggestions = suggestions;
    d.editions = e;
    return d;
}

// Takes the address as it is, with no check of its scheme, so that a "javascript:" link can be
// asked about as well.
DemandeMenu lien(const QString &adresse)
{
    DemandeMenu d;
    d.lien = QUrl(adresse);
    return d;
}

DemandeMenu image(bool enregistrable)
{
    DemandeMenu d;
    // This flag is what makes the request one about an image. The address alone gives no menu, as
    // the last row of the first table shows.
    d.surImage = true;
    d.image = QUrl(QStringLiteral("http://127.0.0.1:8123/produit.png"));
    d.imageEnregistrable = enregistrable;
    return d;
}

DemandeMenu selection(const QString &texte)
{
    DemandeMenu d;
    d.selection = texte;
    return d;
}

// Whatever the entries do, written down.
struct Journal {
    std::vector<ActionMenu> actions;
    QStringList mots;
    QList<QUrl> liens;

    // The three functions write into this very object through this, so a Journal has to outlive
    // the menu it serves and must not be copied or moved in between.
    hote::ActionsMenuPage actionsMenu()
    {
        return {[this](ActionMenu a) { actions.push_back(a); }, [this](const QString &m) { mots << m; },
                [this](const QUrl &u) { liens << u; }};
    }
};

// The field's entries in the order the menu must show them; the expected lists are built from it.
const QStringList editionsFrancaises = {QStringLiteral("Annuler"), QStringLiteral("Rétablir"), QStringLiteral("Couper"),
                                        QStringLiteral("Copier"),  QStringLiteral("Coller"),   QStringLiteral("Tout sélectionner")};

// Each kind of place, its entries in order and which are enabled; where nothing applies, no menu.
TEST(MenuPageTest, LesEntreesSuiventCeQuiAEteClique)
{
    const QString off = QStringLiteral(" (inactif)");
    // Gives all six field entries, with the suffix on those named. ed({}) therefore means that
    // everything is enabled, not that the list is empty. The suffix has to be the one entrees
    // writes.
    const auto ed = [&](const QStringList &inactifs) {
        QStringList l;
        for (const QString &e : editionsFrancaises)
            l << e + (inactifs.contains(e) ? off : QString());
        return l;
    };
    // A link, an image and a selection at once, to see the three groups follow one another with a
    // separator between them. imageEnregistrable is not set here, and its entry is expected
    // disabled.
    DemandeMenu tout = lien(QStringLiteral("https://ailleurs.example/aide"));
    tout.surImage = true;
    tout.image = QUrl(QStringLiteral("https://cdn.example/logo.png"));
    tout.selection = QStringLiteral("Pagne wax");
    // Carries a link as well as the field flag. The expected entries are the field's alone, so the
    // field takes precedence.
    DemandeMenu champAvecLien = champ();
    champAvecLien.lien = QUrl(QStringLiteral("https://ailleurs.example/"));
    struct Cas {
        const char *nom;
        DemandeMenu demande;
        QStringList attendues; // empty: no menu at all
    };
    // In the first row six suggestions go in and five come out: "sixième" is dropped and a
    // separator follows "routine". With no suggestion there is no separator either, even for a
    // misspelled word. An entry that cannot be used stays in place, disabled: the "javascript:"
    // link cannot be opened, but its address can still be copied.
    const std::vector<Cas> cas = {
        {"a misspelled word: five suggestions at most, then the field's entries",
         champ(QStringLiteral("boutiqe"),
               {QStringLiteral("boutique"), QStringLiteral("boutiques"), QStringLiteral("bouquet"), QStringLiteral("boutade"),
                QStringLiteral("routine"), QStringLiteral("sixième")}),
         QStringList{QStringLiteral("boutique"), QStringLiteral("boutiques"), QStringLiteral("bouquet"),
                     QStringLiteral("boutade"), QStringLiteral("routine"), QStringLiteral("—")}
             + ed({QStringLiteral("Annuler"), QStringLiteral("Rétablir"), QStringLiteral("Couper"), QStringLiteral("Copier")})},
        {"a field without a misspelling, everything possible", champ({}, {}, editions(true, true, true, true, true, true)),
         ed({})},
        {"a field with a selection that cannot be undone",
         champ({}, {}, editions(false, false, true, true, true, true)),
         ed({QStringLiteral("Annuler"), QStringLiteral("Rétablir")})},
        {"a misspelled word the checker has nothing for", champ(QStringLiteral("xqzt")),
         ed({QStringLiteral("Annuler"), QStringLiteral("Rétablir"), QStringLiteral("Couper"), QStringLiteral("Copier")})},
        {"a field is a field, even over a link", champAvecLien,
         ed({QStringLiteral("Annuler"), QStringLiteral("Rétablir"), QStringLiteral("Couper"), QStringLiteral("Copier")})},
        {"a selection of the page's text", selection(QStringLiteral("Total — 16 000 FCFA")), {QStringLiteral("Copier")}},
        {"a link", lien(QStringLiteral("https://ailleurs.example/aide")),
         {QStringLiteral("Ouvrir le lien dans le navigateur"), QStringLiteral("Copier l’adresse du lien")}},
        {"a link of the shop's own", lien(QStringLiteral("http://127.0.0.1:8123/gestion/ventes")),
         {QStringLiteral("Ouvrir le lien dans le navigateur"), QStringLiteral("Copier l’adresse du lien")}},
        {"a link the host never opens", lien(QStringLiteral("javascript:alert(1)")),
         {QStringLiteral("Ouvrir le lien dans le navigateur") + off, QStringLiteral("Copier l’adresse du lien")}},
        {"an image the service serves", image(true), {QStringLiteral("Copier l’image"), QStringLiteral("Enregistrer l’image…")}},
        {"an image the downloads' rules would not save", image(false),
         {QStringLiteral("Copier l’image"), QStringLiteral("Enregistrer l’image…") + off}},
        {"a selected image in a link",
         tout,
         {QStringLiteral("Ouvrir le lien dans le navigateur"), QStringLiteral("Copier l’adresse du lien"), QStringLiteral("—"),
          QStringLiteral("Copier l’image"), QStringLiteral("Enregistrer l’image…") + off, QStringLiteral("—"),
          QStringLiteral("Copier")}},
        {"the page's plain text", DemandeMenu{}, {}},
        {"an image with no address", [] {
             // An image address without surImage: the address by itself must not bring up a menu.
             DemandeMenu d;
             d.image = QUrl(QStringLiteral("http://127.0.0.1:8123/x.png"));
             return d;
         }(), {}},
    };
    // The whole table runs once per palette, since the theme may change how entries look but not
    // which ones there are or whether they are enabled.
    for (const korva::Palette *palette : {&korva::paletteClaire, &korva::paletteSombre}) {
        for (const Cas &c : cas) {
            SCOPED_TRACE(c.nom);
            // Declared before the menu so that it is destroyed after it: the menu's functions
            // point into it.
            Journal journal;
            // Created without a parent, so the menu belongs to the caller, and the unique_ptr
            // deletes it at the end of each row.
            std::unique_ptr<QMenu> menu(hote::creerMenuPage(c.demande, *palette, journal.actionsMenu(), nullptr));
            if (c.attendues.isEmpty()) {
                // The message dereferences menu, which is sound only because the streamed part is
                // evaluated when the check fails, that is when menu is not null.
                EXPECT_EQ(menu, nullptr) << entrees(*menu).join(u'|').toStdString();
                continue;
            }
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(entrees(*menu), c.attendues) << entrees(*menu).join(u'|').toStdString();
        }
    }
}

// A click on each entry does that entry's act and no other: the engine's edit, the replacement of
// the word, the link to the host's opener.
TEST(MenuPageTest, UnClicSurUneEntreeFaitSonAction)
{
    // Unlike the request of the same name in the previous test, this one allows saving, as the
    // click on "Enregistrer l’image…" needs an enabled entry.
    DemandeMenu tout = lien(QStringLiteral("https://ailleurs.example/aide"));
    tout.surImage = true;
    tout.imageEnregistrable = true;
    tout.selection = QStringLiteral("Pagne");
    // Every edit is allowed for the same reason: a click on a disabled entry would do nothing.
    const DemandeMenu mot = champ(QStringLiteral("boutiqe"), {QStringLiteral("boutique"), QStringLiteral("boutiques")},
                                  editions(true, true, true, true, true, true));
    // An entry reports in one of three ways: an action, a word or a link. action is empty for the
    // last two, and an empty mot or lien means that nothing of the kind may be reported.
    struct Cas {
        DemandeMenu demande;
        QString entree;
        std::optional<ActionMenu> action;
        QString mot;
        QUrl lien;
    };
    // The word clicked is the second suggestion, so a menu that reported the first one whatever
    // was chosen would fail. "Copier" appears for both requests because it stands in the field's
    // menu and in the selection's group.
    const std::vector<Cas> cas = {
        {mot, QStringLiteral("Annuler"), ActionMenu::annuler, {}, {}},
        {mot, QStringLiteral("Rétablir"), ActionMenu::retablir, {}, {}},
        {mot, QStringLiteral("Couper"), ActionMenu::couper, {}, {}},
        {mot, QStringLiteral("Copier"), ActionMenu::copier, {}, {}},
        {mot, QStringLiteral("Coller"), ActionMenu::coller, {}, {}},
        {mot, QStringLiteral("Tout sélectionner"), ActionMenu::toutSelectionner, {}, {}},
        {mot, QStringLiteral("boutiques"), std::nullopt, QStringLiteral("boutiques"), {}},
        {tout, QStringLiteral("Ouvrir le lien dans le navigateur"), std::nullopt, {}, tout.lien},
        {tout, QStringLiteral("Copier l’adresse du lien"), ActionMenu::copierLien, {}, {}},
        {tout, QStringLiteral("Copier l’image"), ActionMenu::copierImage, {}, {}},
        {tout, QStringLiteral("Enregistrer l’image…"), ActionMenu::enregistrerImage, {}, {}},
        {tout, QStringLiteral("Copier"), ActionMenu::copier, {}, {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.entree.toStdString());
        Journal journal;
        // The menu deletes itself here, so it is watched by a QPointer, which turns null at that
        // moment. A unique_ptr would delete it a second time.
        QPointer<QMenu> menu = hote::creerMenuPage(c.demande, korva::paletteClaire, journal.actionsMenu(), nullptr);
        ASSERT_NE(menu, nullptr);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(QPoint(100, 100));
        // The entry's place is asked for only once the menu is on screen and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction *a = entree(*menu, c.entree);
        ASSERT_NE(a, nullptr);
        const QPoint centre = menu->actionGeometry(a).center();
        QTest::mouseMove(menu, centre);
        QTest::mouseClick(menu, Qt::LeftButton, {}, centre);
        // Deletion on close is deferred to the event loop, so the pointer does not turn null
        // within the click itself. The wait runs the loop for up to two seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isNull(); }, 2000)) << "the menu closes once chosen";
        if (c.action) {
            // Stops the test when the list is empty, since front() just below needs an element,
            // and also catches a click that reports twice.
            ASSERT_EQ(journal.actions.size(), 1u);
            EXPECT_EQ(journal.actions.front(), *c.action);
        } else {
            EXPECT_TRUE(journal.actions.empty());
        }
        // Checked for every row, so an action that also reported a word or a link would fail too.
        EXPECT_EQ(journal.mots, c.mot.isEmpty() ? QStringList() : QStringList{c.mot});
        EXPECT_EQ(journal.liens, c.lien.isEmpty() ? QList<QUrl>() : QList<QUrl>{c.lien});
    }
}

// The strongest contrast of an entry's ink with the menu's background, 0 to 255.
int contrasteEncre(const QImage &image, const QRect &zone, QRgb fond)
{
    int plus = 0;
    for (int y = zone.top(); y <= zone.bottom(); ++y)
        for (int x = zone.left(); x <= zone.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The largest gap on a single channel counts, not a sum. A pixel (40, 60, 80) on a
            // background (250, 250, 250) gives 210, from its red. A zone holding nothing but the
            // background gives 0.
            plus = std::max({plus, std::abs(qRed(p) - qRed(fond)), std::abs(qGreen(p) - qGreen(fond)),
                             std::abs(qBlue(p) - qBlue(fond))});
        }
    return plus;
}

// How wide an entry's word is drawn: from its first to its last column with a stroke in it (at
// least a third as far from the background as its strongest). A bolder face is wider.
int largeurEncre(const QImage &image, const QRect &zone, QRgb fond)
{
    // The threshold is relative, so that a dim word and a strong one are measured alike: with a
    // strongest contrast of 90, a pixel counts from 30. The minimum of 1 matters for an empty
    // zone, where a threshold of 0 would let every pixel count.
    const int seuil = std::max(1, contrasteEncre(image, zone, fond) / 3);
    int premiere = -1, derniere = -1;
    for (int x = zone.left(); x <= zone.right(); ++x)
        for (int y = zone.top(); y <= zone.bottom(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(fond)), std::abs(qGreen(p) - qGreen(fond)),
                          std::abs(qBlue(p) - qBlue(fond))}) >= seuil) {
                // The columns are read from left to right, so the first hit fixes premiere for
                // good while derniere moves on with each later one.
                premiere = premiere < 0 ? x : premiere;
                derniere = x;
                // One stroke is enough to count the column, so the rest of its pixels need no
                // reading.
                break;
            }
        }
    // Both ends are included: strokes from column 10 to column 14 make a width of 5. With no
    // stroke at all the width is 0.
    return premiere < 0 ? 0 : derniere - premiere + 1;
}

// A disabled entry is drawn dimmer than an enabled one and never bolder, in both themes, and on
// the theme's card; the pictures are kept for a person to look at.
TEST(MenuPageTest, UneEntreeInactiveSeVoitInactive)
{
    for (const korva::Palette *palette : {&korva::paletteClaire, &korva::paletteSombre}) {
        SCOPED_TRACE(palette->clair ? "light" : "dark");
        Journal journal;
        // Undo and redo are off while the other edits are on, so one picture holds both states to
        // compare.
        const DemandeMenu d = champ(QStringLiteral("boutiqe"), {QStringLiteral("boutique")},
                                    editions(false, false, true, true, true, true));
        std::unique_ptr<QMenu> menu(hote::creerMenuPage(d, *palette, journal.actionsMenu(), nullptr));
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(palette->clair ? 40 : 300, 40)); // each under a pointer that moves onto it
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
        // The pointer over the last entry: lit, as the user sees where the click goes.
        QAction *survolee = entree(*menu, QStringLiteral("Tout sélectionner"));
        QTest::mouseMove(menu.get(), menu->actionGeometry(survolee).center());
        // The move is handled through events, so the picture has to wait until the menu itself
        // names this entry as the active one; grabbed earlier, it could show the entry unlit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->activeAction() == survolee; }, 2000));
        // The grabbed picture is in device pixels while the menu's geometry is in logical ones, so
        // every rectangle has to be scaled before pixels are read.
        const qreal echelle = menu->devicePixelRatioF();
        const QImage image = menu->grab().toImage();
        image.save(dossierArtefacts() + (palette->clair ? QStringLiteral("/menu-clair.png") : QStringLiteral("/menu-sombre.png")));
        // With a scale of 2, an entry at (4, 30) of 200 by 24 becomes (8, 60) of 400 by 48. Two
        // pixels are then taken off each side to keep clear of the edges, which leaves (10, 62) of
        // 396 by 44. The text has to be one of the menu's entries.
        const auto zone = [&](const QString &texte) {
            const QRect r = menu->actionGeometry(entree(*menu, texte));
            return QRect(r.topLeft() * echelle, r.size() * echelle).adjusted(2, 2, -2, -2);
        };
        // The corner of an entry that is enabled but not under the pointer, where only the
        // background should show. The mask drops the alpha byte, so the colours alone are
        // compared.
        EXPECT_EQ(image.pixel(zone(QStringLiteral("Couper")).topLeft()) & 0xFFFFFF, palette->carte & 0xFFFFFF)
            << "the theme's card";
        const QRect lit = zone(QStringLiteral("Tout sélectionner"));
        // Read close to the left edge at mid-height, and expected to differ from the card, which
        // every entry not under the pointer is measured against.
        EXPECT_NE(image.pixel(lit.left() + 4, lit.center().y()) & 0xFFFFFF, palette->carte & 0xFFFFFF) << "the entry under the pointer is lit";
        // The card's colour serves as the background for all four measures, which holds because
        // the entries chosen here are not the lit one.
        const int inactif = contrasteEncre(image, zone(QStringLiteral("Annuler")), palette->carte);
        const int inactif2 = contrasteEncre(image, zone(QStringLiteral("Rétablir")), palette->carte);
        const int actif = contrasteEncre(image, zone(QStringLiteral("Couper")), palette->carte);
        const int actif2 = contrasteEncre(image, zone(QStringLiteral("Coller")), palette->carte);
        EXPECT_GT(inactif, 40) << "still readable";
        // The stronger of the two disabled entries has to stay more than 30 below the weaker of
        // the two enabled ones. With disabled contrasts of 120 and 125, both enabled ones must
        // exceed 155.
        EXPECT_LT(std::max(inactif, inactif2) + 30, std::min(actif, actif2)) << inactif << " vs " << actif;

        // The same word enabled, in a menu of its own: the disabled one is drawn no wider.
        DemandeMenu tousActifs = d;
        // Only "Annuler" changes state, so the same word in the same menu can be measured enabled
        // and disabled, with no difference of letters.
        tousActifs.editions.annuler = true;
        std::unique_ptr<QMenu> autre(hote::creerMenuPage(tousActifs, *palette, journal.actionsMenu(), nullptr));
        // Placed well to the right because the first menu has not been closed; its picture is
        // already taken, so nothing that happens to it now affects the measures.
        autre->popup(QPoint(600, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(autre.get()));
        const QRect r = autre->actionGeometry(entree(*autre, QStringLiteral("Annuler")));
        const QImage actifs = autre->grab().toImage();
        // Scaled and trimmed just as zone does it for the first menu, otherwise the two widths
        // could not be compared.
        const int traitsActifs = largeurEncre(actifs, QRect(r.topLeft() * echelle, r.size() * echelle).adjusted(2, 2, -2, -2), palette->carte);
        const int traitsInactifs = largeurEncre(image, zone(QStringLiteral("Annuler")), palette->carte);
        // One column of slack allows for the edge of a letter falling on either side of the
        // threshold.
        EXPECT_LE(traitsInactifs, traitsActifs + 1) << traitsInactifs << " vs " << traitsActifs;
    }
}

// --- In the host, with a stand-in for the component.

const QString adresseDepart = QStringLiteral("http://127.0.0.1:8123/gestion");

// Brings up a real Host window around a component the test drives by hand. The test speaks in the
// component's place through vue->suivi, the program's calls go through canal, and time moves only
// when a test advances horloge.
class MenuHoteTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dossier.isValid());
        // Answers whatever reaches the program's side with an empty value, so that a call made
        // there ends instead of waiting.
        canal.definirGestionnaireProgramme([](QString, QVariant) -> QCoro::Task<QVariant> { co_return QVariant(); });
        hote::OptionsHote o;
        // Settings, data, cache and downloads all lie under the temporary folder, so a run leaves
        // the user's own files alone.
        o.fichierReglages = dossier.filePath(QStringLiteral("config/reglages.json"));
        o.dossierDonnees = dossier.filePath(QStringLiteral("donnees"));
        o.dossierCache = dossier.filePath(QStringLiteral("cache"));
        o.dossierTelechargements = dossier.filePath(QStringLiteral("Téléchargements"));
        // Keeps the address of the view it hands over, which is how the tests reach suivi and what
        // the view recorded. The fixture does not delete it.
        o.fabrique = [this](const hote::ParametresVue &p, hote::SuiviVue &s, QWidget *parent) -> hote::VueWeb * {
            vue = new essai::VueFactice(p, s, parent, vueVivante);
            return vue;
        };
        // 100 and 200 GiB. The cast comes before the shift because 100 << 30 does not fit in a
        // 32-bit int.
        o.espaceDisque = [](const QString &) { return hote::EspaceDisque{qint64(100) << 30, qint64(200) << 30}; };
        // Notes the question and drops the function that would carry the answer, so a question
        // stays unanswered; the tests only count them.
        o.dialoguePermission = [this](const QString &question, QWidget *, std::function<void(bool)>) {
            questions << question;
        };
        hote = std::make_unique<hote::Hote>(canal, std::move(o));
        hote->installerProgramme(new QWidget);
        hote->montrer();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(hote->fenetre()));
        tourner();
        QVariantMap m;
        m.insert(QStringLiteral("adresse"), adresseDepart);
        m.insert(QStringLiteral("agent"), QStringLiteral("KorvaLuneApp/1.2.2"));
        appeler(QStringLiteral("demarrer"), m);
        // The view exists only once "demarrer" has made the host call the factory. The check stops
        // the set-up here rather than letting the next line use a null pointer.
        ASSERT_NE(vue, nullptr);
        // The start and the successful end of the loading are reported by hand, in that order,
        // before the program asks for the page to be shown.
        vue->suivi.chargementCommence(QUrl(adresseDepart));
        vue->suivi.chargementTermine(hote::IssueChargement::reussi);
        appeler(QStringLiteral("afficherSite"), true);
    }

    void TearDown() override
    {
        // The host goes first, while the channel and the clock still exist, and the turns that
        // follow let work it left behind finish.
        hote.reset();
        tourner();
    }

    void tourner()
    {
        // An event can queue work on the clock and that work can post new events, so the two are
        // run in turn. Ten rounds are a fixed bound, with no wait for a particular state. Virtual
        // time does not advance here, which the one-second rule below relies on.
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
            horloge.executerEnAttente();
        }
    }

    void appeler(const QString &methode, const QVariant &argument = {})
    {
        // The task is kept in a variable until the turns are done. Its result is not looked at, so
        // a call that fails shows only through what the test checks afterwards.
        auto tache = canal.appeler(methode, argument);
        tourner();
    }

    QMenu *menuOuvert() const
    {
        // The active popup can be absent or something other than a menu; the cast gives null in
        // both cases, and a menu already hidden counts as none.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu && menu->isVisible() ? menu : nullptr;
    }

    // The page asks for a menu on `demande`; the user clicks `texte` in it. False when no menu came.
    bool choisir(DemandeMenu demande, const QString &texte)
    {
        // A point inside the window, in screen coordinates, set here so that callers need not give
        // one.
        demande.position = hote->fenetre()->mapToGlobal(QPoint(50, 50));
        vue->suivi.menuDemande(demande, vue->widget());
        tourner();
        QMenu *menu = menuOuvert();
        // Not a failure by itself: one test expects this false when our screens cover the page.
        if (!menu)
            return false;
        QAction *a = entree(*menu, texte);
        // An ASSERT can only be used in a function returning void, so the missing entry is
        // recorded here and the return below does the stopping.
        EXPECT_NE(a, nullptr) << texte.toStdString();
        if (!a)
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        tourner();
        return true;
    }

    QTemporaryDir dossier;
    plateforme::HorlogeVirtuelle horloge;
    // Built on horloge, so it has to stay declared after it; members are built in this order and
    // destroyed in the reverse one.
    plateforme::Canal canal{QStringLiteral("korvalune/fenetre"), horloge};
    essai::VueFactice *vue = nullptr;
    std::shared_ptr<bool> vueVivante = std::make_shared<bool>(false);
    // Declared after the channel it uses, so that it would be destroyed before it even if TearDown
    // had not already done so.
    std::unique_ptr<hote::Hote> hote;
    QStringList questions;
};

// "Ouvrir le lien dans le navigateur" leaves by the rules of every link: the click in the menu is
// the gesture, one opening a second, the same address once in five seconds; nothing over our screens.
TEST_F(MenuHoteTest, OuvrirLeLienSuitLesReglesDesGestes)
{
    essai::CaptureLiens liens;
    const DemandeMenu aide = lien(QStringLiteral("https://ailleurs.example/aide"));
    const DemandeMenu tarifs = lien(QStringLiteral("https://ailleurs.example/tarifs"));
    const QString ouvrir = QStringLiteral("Ouvrir le lien dans le navigateur");
    ASSERT_TRUE(choisir(aide, ouvrir));
    EXPECT_EQ(liens.ouverts, QList<QUrl>{aide.lien}) << "long after any click in the page";

    // No time has passed since the first opening, so this one is refused although its address is
    // new.
    ASSERT_TRUE(choisir(tarifs, ouvrir));
    EXPECT_EQ(liens.ouverts.size(), 1) << "a second opening within the second";
    horloge.avancer(secondes(2));
    ASSERT_TRUE(choisir(aide, ouvrir));
    EXPECT_EQ(liens.ouverts.size(), 1) << "the same address again within five seconds";
    // At two seconds, "aide" has just been refused for its address, but "tarifs" opens. Refusals
    // therefore leave no trace: neither the one of "tarifs" at zero nor the one of "aide" a moment
    // ago counts as an opening.
    ASSERT_TRUE(choisir(tarifs, ouvrir));
    EXPECT_EQ(liens.ouverts, (QList<QUrl>{aide.lien, tarifs.lien}));

    // Our screens cover the page: its menu does not come up over them.
    horloge.avancer(secondes(10));
    appeler(QStringLiteral("afficherSite"), false);
    // Ten more seconds have gone by, so neither time rule could explain a refusal. What is checked
    // is that no menu comes up at all.
    EXPECT_FALSE(choisir(aide, ouvrir));
    EXPECT_EQ(liens.ouverts.size(), 2);
}

// The menu goes when our screens cover the page, and a second request replaces the first.
TEST_F(MenuHoteTest, UnSeulMenuEtAucunSousNosEcrans)
{
    DemandeMenu d = selection(QStringLiteral("Pagne"));
    d.position = hote->fenetre()->mapToGlobal(QPoint(50, 50));
    vue->suivi.menuDemande(d, vue->widget());
    tourner();
    // Watched by a QPointer because the menu may be deleted when the next one replaces it. The
    // check after the second request accepts either outcome, deleted or merely hidden.
    QPointer<QMenu> premier = menuOuvert();
    ASSERT_NE(premier, nullptr);
    vue->suivi.menuDemande(d, vue->widget());
    tourner();
    EXPECT_TRUE(premier.isNull() || !premier->isVisible());
    int montres = 0;
    // activePopupWidget names one popup at most and would not reveal a second, so every top-level
    // window is looked at and each visible menu adds one.
    for (QWidget *w : QApplication::topLevelWidgets())
        montres += qobject_cast<QMenu *>(w) && w->isVisible();
    EXPECT_EQ(montres, 1);
    // The menu is still open at this moment, so this covers closing it, where the previous test
    // covers not opening one.
    appeler(QStringLiteral("afficherSite"), false);
    EXPECT_EQ(menuOuvert(), nullptr);
}

// The entries reach the component: the edits, the word, and the image saved as the user's own
// download, never asked about as one the page started unasked.
TEST_F(MenuHoteTest, LesEntreesAtteignentLeComposantEtLImageEstUnTelechargementVoulu)
{
    ASSERT_TRUE(choisir(champ(QStringLiteral("boutiqe"), {QStringLiteral("boutique")}), QStringLiteral("boutique")));
    // The word goes by a path of its own: it is recorded here and does not appear among the
    // actions compared below.
    EXPECT_EQ(vue->motsRemplaces, QStringList{QStringLiteral("boutique")});
    ASSERT_TRUE(choisir(champ(), QStringLiteral("Coller")));
    ASSERT_TRUE(choisir(lien(QStringLiteral("https://a.example/")), QStringLiteral("Copier l’adresse du lien")));

    horloge.avancer(secondes(30)); // long after any click in the page
    ASSERT_TRUE(choisir(image(true), QStringLiteral("Enregistrer l’image…")));
    // The whole list is compared, so the order counts and an action sent twice would fail. The
    // three entries match the three clicks since the word was replaced.
    EXPECT_EQ(vue->actionsMenu, (std::vector<ActionMenu>{ActionMenu::coller, ActionMenu::copierLien, ActionMenu::enregistrerImage}));
    // The engine then starts the download of the image.
    const hote::AccordTelechargement accord = vue->suivi.telechargementDemande(7, QStringLiteral("produit.png"), 1200);
    // A path is given and the download is not held back, with no question asked: the click on the
    // menu's entry stands for the user's consent.
    EXPECT_FALSE(accord.chemin.isEmpty());
    EXPECT_FALSE(accord.retenu);
    EXPECT_TRUE(questions.isEmpty()) << questions.join(u'|').toStdString();
    // The page's own next one, unasked, is not the user's.
    vue->suivi.telechargementDemande(8, QStringLiteral("autre.bin"), 10);
    // No time has passed since the image's download, yet this one raises a question. The consent
    // given in the menu is used up by one download and does not cover those that follow.
    EXPECT_EQ(questions.size(), 1);
}

} // namespace
