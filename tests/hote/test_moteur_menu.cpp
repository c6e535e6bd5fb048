// The program's own menu over the shop page, with the real web engine: a right click in a field,
// on a link, on an image, on a selection or on plain text, the menu and Shift+F10 keys, the
// spelling suggestions, and what each entry really does in the page and on the desktop.

#include "contrat/canal_fenetre.h"
#include "hote/hote.h"
#include "hote/langues.h"
#include "plateforme/canal.h"
#include "plateforme/horloge.h"
#include "tests/hote/capture_liens.h"
#include "tests/hote/serveur_essai.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineView>

#include <gtest/gtest.h>

using essai::ServeurEssai;

namespace {

QString dossierArtefacts()
{
    const QString dossier = qEnvironmentVariable("KORVA_ARTEFACTS", QDir::tempPath() + QStringLiteral("/korva-artefacts"))
        + QStringLiteral("/menu");
    QDir().mkpath(dossier);
    return dossier;
}

QByteArray imagePng()
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(QColor(0xF2, 0x8C, 0x18));
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return octets;
}

// A shop page with one of each: a field, a link elsewhere, plain text, an image of the shop's, the
// same image from another origin (PORT) and a line to select, each where the test clicks.
const QByteArray pageBoutique = R"K(<!doctype html><meta charset="utf-8"><title>Caisse</title>
<body style="margin:0;font:20px sans-serif">
<textarea id="note" spellcheck="true" style="position:absolute;left:0;top:0;width:600px;height:100px;margin:0;
  padding:4px;border:0;font:24px monospace"></textarea>
<a id="lien" href="https://ailleurs.example/aide" style="position:absolute;left:0;top:150px;width:300px;height:40px;
  display:block">Aide en ligne</a>
<p id="texte" style="position:absolute;left:0;top:220px;width:300px;height:40px;margin:0">Ventes du jour</p>
<img id="image" src="/produit.png" style="position:absolute;left:0;top:280px;width:100px;height:100px">
<img id="ailleurs" src="http://localhost:PORT/produit.png" style="position:absolute;left:200px;top:280px;width:100px;height:100px">
<p id="choisi" style="position:absolute;left:0;top:420px;width:300px;height:40px;margin:0">Pagne wax</p>
</body>)K";

const QStringList editionsAttendues = {QStringLiteral("Annuler"), QStringLiteral("Rétablir"), QStringLiteral("Couper"),
                                       QStringLiteral("Copier"),  QStringLiteral("Coller"),   QStringLiteral("Tout sélectionner")};

class MenuMoteurTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        serveur = new ServeurEssai;
        ASSERT_TRUE(serveur->ecouter());
        serveur->page("/caisse", QByteArray(pageBoutique).replace("PORT", QByteArray::number(serveur->port())));
        serveur->route("/produit.png", [](const ServeurEssai::Requete &) {
            ServeurEssai::Reponse r;
            r.type = "image/png";
            r.corps = imagePng();
            return r;
        });
    }
    static void TearDownTestSuite()
    {
        delete serveur;
        serveur = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(dossier.isValid());
        canal.definirGestionnaireProgramme([this](QString methode, QVariant argument) -> QCoro::Task<QVariant> {
            if (methode == QStringLiteral("etat"))
                evenements << argument.toMap().value(QStringLiteral("evenement")).toString();
            co_return QVariant();
        });
    }

    void TearDown() override
    {
        fermerMenus();
        hote.reset();
        QCoreApplication::processEvents();
        for (int essai = 0; essai < 40 && !QDir(dossier.path()).removeRecursively(); ++essai)
            QTest::qWait(50);
    }

    // The shop's page shown in the window, the keyboard in it, in the theme `clair` or not.
    void montrerBoutique(const QString &chemin = QStringLiteral("/caisse"), bool clair = true)
    {
        hote.reset();
        QCoreApplication::processEvents();
        evenements.clear();
        hote::OptionsHote o;
        o.fichierReglages = dossier.filePath(QStringLiteral("config/reglages.json"));
        o.dossierDonnees = dossier.filePath(QStringLiteral("donnees"));
        o.dossierCache = dossier.filePath(QStringLiteral("cache"));
        o.dossierTelechargements = dossier.filePath(QStringLiteral("Téléchargements"));
        o.composant = QStringLiteral(KORVA_DOSSIER_BIN "/korvaweb");
        o.dialoguePermission = [this](const QString &question, QWidget *, std::function<void(bool)>) {
            questions << question;
        };
        o.quitter = [] {};
        hote = std::make_unique<hote::Hote>(canal, std::move(o));
        auto *racine = new QWidget;
        racine->setAutoFillBackground(true);
        hote->installerProgramme(racine);
        hote->montrer();
        QVariantMap theme;
        theme.insert(contrat::champ::cle, QString(contrat::cle::theme));
        theme.insert(contrat::champ::valeur, QString(contrat::theme::nom(clair)));
        appeler(QStringLiteral("retenir"), theme);
        QVariantMap m;
        m.insert(QStringLiteral("adresse"), serveur->adresse(chemin).toString());
        m.insert(QStringLiteral("agent"), QStringLiteral("KorvaLuneApp/1.2.2"));
        canal.envoyer(QStringLiteral("demarrer"), m);
        ASSERT_TRUE(QTest::qWaitFor([&] { return evenements.contains(QStringLiteral("pret")); }, 20000))
            << evenements.join(u',').toStdString();
        appeler(QStringLiteral("afficherSite"), true);
        ASSERT_TRUE(activer());
        // The images in, so that a click on one is a click on an image.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return executer(QStringLiteral("Array.from(document.images).every(function(i){return i.complete})"))
                == QVariant(QStringLiteral("true"));
        }, 10000));
    }

    void appeler(const QString &methode, const QVariant &argument = {})
    {
        QCoro::waitFor(canal.appeler(methode, argument));
    }

    QVariant executer(const QString &script) { return QCoro::waitFor(canal.appeler(QStringLiteral("executer"), script)); }

    QWebEngineView *vueWeb() const { return hote ? hote->fenetre()->findChild<QWebEngineView *>() : nullptr; }
    QWidget *surface(QWebEngineView *vue = nullptr) const
    {
        vue = vue ? vue : vueWeb();
        return vue->focusProxy() ? vue->focusProxy() : vue;
    }

    bool activer(QWidget *fenetre = nullptr)
    {
        fenetre = fenetre ? fenetre : hote->fenetre();
        fenetre->activateWindow();
        QApplication::setActiveWindow(fenetre);
        return QTest::qWaitForWindowActive(fenetre);
    }

    // Every menu up on the screen: ours, or anything else that would have come.
    static QList<QMenu *> menusMontres()
    {
        QList<QMenu *> menus;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible())
                menus << m;
        return menus;
    }

    static void fermerMenus()
    {
        for (QMenu *m : menusMontres())
            m->close();
        QCoreApplication::processEvents();
    }

    static QStringList entrees(const QMenu *menu)
    {
        QStringList lues;
        for (const QAction *a : menu->actions())
            if (!a->isSeparator())
                lues << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (inactif)"));
        return lues;
    }

    // A right click at `ou` in `vue` (the shop's when none), once the engine has answered it: the
    // menu shown, or none.
    QMenu *clicDroit(QPoint ou, QWebEngineView *vue = nullptr)
    {
        vue = vue ? vue : vueWeb();
        fermerMenus();
        const auto demandeA = [vue](QPoint p) {
            return QTest::qWaitFor([&] {
                return vue->lastContextMenuRequest() && vue->lastContextMenuRequest()->position() == p;
            }, 10000);
        };
        // The engine reports the place of the last request: a click where the last one was is
        // first made beside it.
        const QWebEngineContextMenuRequest *derniere = vue->lastContextMenuRequest();
        if (derniere && derniere->position() == ou) {
            QTest::mouseClick(surface(vue), Qt::RightButton, {}, ou + QPoint(1, 1));
            EXPECT_TRUE(demandeA(ou + QPoint(1, 1)));
            fermerMenus();
        }
        QTest::mouseClick(surface(vue), Qt::RightButton, {}, ou);
        EXPECT_TRUE(demandeA(ou)) << "the engine never asked for a menu at " << ou.x() << "," << ou.y();
        QCoreApplication::processEvents();
        const QList<QMenu *> menus = menusMontres();
        EXPECT_LE(menus.size(), 1);
        return menus.value(0);
    }

    void choisir(QMenu *menu, const QString &texte)
    {
        for (QAction *a : menu->actions())
            if (a->text() == texte) {
                ASSERT_TRUE(a->isEnabled()) << texte.toStdString();
                QTest::mouseMove(menu, menu->actionGeometry(a).center());
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        ADD_FAILURE() << "no entry " << texte.toStdString() << " in " << entrees(menu).join(u'|').toStdString();
    }

    QString valeurNote() { return executer(QStringLiteral("document.getElementById('note').value")).toString(); }

    // The keyboard in the page's field, by a click in it.
    void dansLeChamp()
    {
        ASSERT_TRUE(activer());
        QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(300, 50));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            if (executer(QStringLiteral("document.activeElement.id")) == QVariant(QStringLiteral("note")))
                return true;
            QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(300, 50));
            return false;
        }, 20000)) << "the click did not reach the field";
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 5000));
    }

    static inline ServeurEssai *serveur = nullptr;
    QTemporaryDir dossier;
    plateforme::HorlogeQt horloge;
    plateforme::Canal canal{QStringLiteral("korvalune/fenetre"), horloge};
    std::unique_ptr<hote::Hote> hote;
    QStringList evenements;
    QStringList questions; // asked of the user by the host
};

// A right click on each kind of place: our menu and its entries, never the engine's; nothing on
// plain text; Escape takes it down.
TEST_F(MenuMoteurTest, UnClicDroitMontreNotreMenuSelonLEndroit)
{
    ASSERT_NO_FATAL_FAILURE(montrerBoutique());
    const QString off = QStringLiteral(" (inactif)");
    struct Cas {
        const char *nom;
        QPoint ou;
        QString preparation; // a script run first
        QStringList attendues; // none: no menu
    };
    const std::vector<Cas> cas = {
        {"an empty field", {300, 50}, {},
         {QStringLiteral("Annuler") + off, QStringLiteral("Rétablir") + off, QStringLiteral("Couper") + off,
          QStringLiteral("Copier") + off, QStringLiteral("Coller"), QStringLiteral("Tout sélectionner") + off}},
        {"a field with its text selected", {300, 50},
         QStringLiteral("var n=document.getElementById('note');n.value='Pagne wax';n.focus();n.select();1"),
         {QStringLiteral("Annuler") + off, QStringLiteral("Rétablir") + off, QStringLiteral("Couper"), QStringLiteral("Copier"),
          QStringLiteral("Coller"), QStringLiteral("Tout sélectionner")}},
        {"a link", {100, 170}, {}, {QStringLiteral("Ouvrir le lien dans le navigateur"), QStringLiteral("Copier l’adresse du lien")}},
        {"an image of the shop's", {50, 330}, {}, {QStringLiteral("Copier l’image"), QStringLiteral("Enregistrer l’image…")}},
        {"an image from elsewhere, which the downloads' rules keep", {250, 330}, {},
         {QStringLiteral("Copier l’image"), QStringLiteral("Enregistrer l’image…") + off}},
        {"selected text", {20, 435},
         QStringLiteral("document.activeElement.blur();getSelection().selectAllChildren(document.getElementById('choisi'));1"),
         {QStringLiteral("Copier")}},
        {"plain text", {150, 240}, QStringLiteral("getSelection().removeAllRanges();1"), {}},
        {"nothing at all", {700, 500}, QStringLiteral("getSelection().removeAllRanges();1"), {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        ASSERT_TRUE(activer());
        if (!c.preparation.isEmpty())
            executer(c.preparation);
        QMenu *menu = clicDroit(c.ou);
        if (c.attendues.isEmpty()) {
            EXPECT_EQ(menu, nullptr) << entrees(menu).join(u'|').toStdString();
            continue;
        }
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(entrees(menu), c.attendues) << entrees(menu).join(u'|').toStdString();
        QPointer<QMenu> garde = menu;
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return garde.isNull() || !garde->isVisible(); }, 3000)) << "Escape closes it";
    }
}

// A misspelled word in the field, in the desktop's language: the menu offers the right word first
// among its suggestions, and the click puts it in the page. Then "Tout sélectionner" and "Copier"
// do their work. Seen in both themes (the pictures are kept).
TEST_F(MenuMoteurTest, LaSuggestionChoisieRemplaceLeMotDansLaPage)
{
    const QString langue = hote::languesDuBureau().constFirst().section(u'-', 0, 0);
    struct Mot {
        QString langue, faute, correction;
    };
    const std::vector<Mot> mots = {
        {QStringLiteral("fr"), QStringLiteral("boutiqe"), QStringLiteral("boutique")},
        {QStringLiteral("en"), QStringLiteral("recieve"), QStringLiteral("receive")},
    };
    const auto c = std::find_if(mots.begin(), mots.end(), [&](const Mot &m) { return m.langue == langue; });
    if (c == mots.end())
        GTEST_SKIP() << "no case for the desktop's language " << langue.toStdString();

    for (const bool clair : {true, false}) {
        SCOPED_TRACE(clair ? "light" : "dark");
        ASSERT_NO_FATAL_FAILURE(montrerBoutique(QStringLiteral("/caisse"), clair));
        ASSERT_NO_FATAL_FAILURE(dansLeChamp());
        QTest::keyClicks(QApplication::focusWidget(), c->faute + QStringLiteral(" "));
        ASSERT_TRUE(QTest::qWaitFor([&] { return valeurNote() == c->faute + u' '; }, 5000));

        // The checker reads the word a little later: the right click is made again until it has.
        QMenu *menu = nullptr;
        const bool suggere = QTest::qWaitFor([&] {
            menu = clicDroit(QPoint(30, 20));
            if (menu && !entrees(menu).contains(c->correction)) {
                QTest::qWait(200);
                return false;
            }
            return menu != nullptr;
        }, 20000);
        ASSERT_TRUE(suggere) << (menu ? entrees(menu).join(u'|').toStdString() : "no menu");
        const QStringList lues = entrees(menu);
        // The engine selects the word under the click: it can be cut or copied.
        EXPECT_EQ(lues.mid(lues.size() - 6),
                  QStringList({QStringLiteral("Annuler"), QStringLiteral("Rétablir (inactif)"), QStringLiteral("Couper"),
                               QStringLiteral("Copier"), QStringLiteral("Coller"), QStringLiteral("Tout sélectionner")}))
            << lues.join(u'|').toStdString();
        EXPECT_LE(lues.indexOf(c->correction), 4) << "among the first five";
        EXPECT_EQ(menu->actions().value(int(lues.size()) - 6)->isSeparator(), true) << "a line between the words and the rest";
        QTest::qWait(200);
        const QString nom = QStringLiteral("/menu-moteur-%1%2.png")
                                .arg(clair ? QStringLiteral("clair") : QStringLiteral("sombre"),
                                     menu->devicePixelRatioF() > 1 ? QStringLiteral("-x2") : QString());
        menu->screen()->grabWindow(0).save(dossierArtefacts() + nom);

        choisir(menu, c->correction);
        EXPECT_TRUE(QTest::qWaitFor([&] { return valeurNote() == c->correction + u' '; }, 5000)) << valeurNote().toStdString();

        QGuiApplication::clipboard()->clear();
        choisir(clicDroit(QPoint(60, 20)), QStringLiteral("Tout sélectionner"));
        QMenu *apres = clicDroit(QPoint(60, 21));
        ASSERT_NE(apres, nullptr);
        EXPECT_TRUE(entrees(apres).contains(QStringLiteral("Copier"))) << entrees(apres).join(u'|').toStdString();
        choisir(apres, QStringLiteral("Copier"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == c->correction + u' '; }, 5000))
            << QGuiApplication::clipboard()->text().toStdString();
    }
}

// The menu key and Shift+F10 bring the field's menu up at the caret, as a right click would.
TEST_F(MenuMoteurTest, LaToucheMenuEtMajF10OuvrentLeMenuDuChamp)
{
    ASSERT_NO_FATAL_FAILURE(montrerBoutique());
    struct Cas {
        const char *nom;
        Qt::Key cle;
        Qt::KeyboardModifiers modificateurs;
    };
    for (const Cas &c : std::vector<Cas>{{"the menu key", Qt::Key_Menu, Qt::NoModifier},
                                         {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}}) {
        SCOPED_TRACE(c.nom);
        fermerMenus();
        ASSERT_NO_FATAL_FAILURE(dansLeChamp());
        ASSERT_TRUE(activer());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 5000));
        QTest::keyClick(QApplication::focusWidget(), c.cle, c.modificateurs);
        ASSERT_TRUE(QTest::qWaitFor([] { return !menusMontres().isEmpty(); }, 10000));
        QMenu *menu = menusMontres().constFirst();
        QStringList textes;
        for (const QAction *a : menu->actions())
            if (!a->isSeparator())
                textes << a->text();
        EXPECT_EQ(textes, editionsAttendues);
        // At the field, where the caret is: the field's top left corner is that of the page.
        const QPoint coin = vueWeb()->mapToGlobal(QPoint(0, 0));
        EXPECT_TRUE(QRect(coin, QSize(600, 100)).contains(menu->pos())) << menu->pos().x() << "," << menu->pos().y();
        QPointer<QMenu> garde = menu;
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return garde.isNull() || !garde->isVisible(); }, 3000));
        // The keyboard is the field's again.
        const QString avant = valeurNote();
        ASSERT_TRUE(activer());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 5000));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ok"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return valeurNote() == avant + QStringLiteral("ok"); }, 5000))
            << valeurNote().toStdString();
    }
}

// The menu key with nothing focused: nothing to do there, so no menu (the engine would call the
// whole document a field).
TEST_F(MenuMoteurTest, LaToucheMenuSansRienDeChoisiNOuvreRien)
{
    ASSERT_NO_FATAL_FAILURE(montrerBoutique());
    ASSERT_NO_FATAL_FAILURE(dansLeChamp());
    QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(700, 500));
    ASSERT_TRUE(QTest::qWaitFor([&] { return executer(QStringLiteral("document.activeElement.tagName")) == QVariant(QStringLiteral("BODY")); }, 5000));
    const QPoint avant = vueWeb()->lastContextMenuRequest() ? vueWeb()->lastContextMenuRequest()->position() : QPoint(-5, -5);
    ASSERT_TRUE(activer());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 5000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return vueWeb()->lastContextMenuRequest() && vueWeb()->lastContextMenuRequest()->position() != avant;
    }, 10000)) << "the engine never asked";
    QCoreApplication::processEvents();
    EXPECT_TRUE(menusMontres().isEmpty()) << entrees(menusMontres().value(0)).join(u'|').toStdString();
}

// The link's entries: the browser by the host's opener, the address on the clipboard.
TEST_F(MenuMoteurTest, LeLienSOuvreDansLeNavigateurEtSaDresseSeCopie)
{
    essai::CaptureLiens liens;
    ASSERT_NO_FATAL_FAILURE(montrerBoutique());
    const QUrl aide(QStringLiteral("https://ailleurs.example/aide"));
    QMenu *menu = clicDroit(QPoint(100, 170));
    ASSERT_NE(menu, nullptr);
    choisir(menu, QStringLiteral("Ouvrir le lien dans le navigateur"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !liens.ouverts.isEmpty(); }, 5000));
    EXPECT_EQ(liens.ouverts, QList<QUrl>{aide});
    EXPECT_EQ(executer(QStringLiteral("location.pathname")), QVariant(QStringLiteral("/caisse"))) << "the shop stays";

    QGuiApplication::clipboard()->clear();
    choisir(clicDroit(QPoint(100, 171)), QStringLiteral("Copier l’adresse du lien"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == aide.toString(); }, 5000))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(liens.ouverts.size(), 1);
}

// "Enregistrer l’image…" saves the shop's image into the downloads folder as the user's own
// download: no question about downloads the page would start by itself.
TEST_F(MenuMoteurTest, LImageSEnregistreCommeUnTelechargementVoulu)
{
    ASSERT_NO_FATAL_FAILURE(montrerBoutique());
    QMenu *menu = clicDroit(QPoint(50, 330));
    ASSERT_NE(menu, nullptr);
    choisir(menu, QStringLiteral("Enregistrer l’image…"));
    const QString fichier = dossier.filePath(QStringLiteral("Téléchargements/produit.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(fichier).size() > 0 && QImage(fichier).width() == 100; }, 15000));
    EXPECT_TRUE(questions.isEmpty()) << questions.join(u'|').toStdString();
    EXPECT_EQ(QImage(fichier).pixel(50, 50), qRgb(0xF2, 0x8C, 0x18));

    QGuiApplication::clipboard()->clear();
    choisir(clicDroit(QPoint(51, 330)), QStringLiteral("Copier l’image"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->image().width() == 100; }, 5000));
}

// A receipt the shop opened in a window of its own gets the same menu, never the engine's.
TEST_F(MenuMoteurTest, UneFenetreSurgissanteALeMemeMenu)
{
    essai::CaptureLiens liens;
    serveur->page("/caisse-recu", R"K(<!doctype html><body style="margin:0"><a id="recu" target="_blank" href="/recu"
        style="display:block;width:300px;height:60px">reçu</a></body>)K");
    serveur->page("/recu", R"K(<!doctype html><html><head><title>Reçu n° 42</title></head><body style="margin:0">
        <a href="https://ailleurs.example/garantie" style="display:block;width:300px;height:60px">Garantie</a></body></html>)K");
    ASSERT_NO_FATAL_FAILURE(montrerBoutique(QStringLiteral("/caisse-recu")));
    QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(20, 20));
    QWidget *recu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != hote->fenetre() && w->isVisible() && w->windowTitle() == QStringLiteral("Reçu n° 42"))
                recu = w;
        return recu != nullptr;
    }, 15000));
    QWebEngineView *vueRecu = recu->findChild<QWebEngineView *>();
    ASSERT_NE(vueRecu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(recu));
    // The receipt laid out and drawn, so that the click lands on its link.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bool pret = false, repondu = false;
        vueRecu->page()->runJavaScript(QStringLiteral("document.readyState==='complete'"), [&](const QVariant &v) {
            pret = v.toBool();
            repondu = true;
        });
        (void)QTest::qWaitFor([&] { return repondu; }, 2000);
        return pret;
    }, 10000));
    QTest::qWait(300);
    ASSERT_TRUE(activer(recu));
    QMenu *menu = clicDroit(QPoint(20, 20), vueRecu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entrees(menu), QStringList({QStringLiteral("Ouvrir le lien dans le navigateur"), QStringLiteral("Copier l’adresse du lien")}));
    choisir(menu, QStringLiteral("Ouvrir le lien dans le navigateur"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !liens.ouverts.isEmpty(); }, 5000));
    EXPECT_EQ(liens.ouverts, QList<QUrl>{QUrl(QStringLiteral("https://ailleurs.example/garantie"))});
    recu->close();
}

} // namespace
