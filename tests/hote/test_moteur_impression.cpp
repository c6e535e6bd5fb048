// Printing with the real engine against a real spooler: a CUPS of the test's own with receipt
// printers that write PDF. The card on the first window.print(), receipts without it once the user
// chose so, the paper black on white whatever the program's theme, and a printer gone between two
// receipts.

#include "hote/hote.h"
#include "hote/impression/avis.h"
#include "hote/impression/carte_impression.h"
#include "plateforme/canal.h"
#include "plateforme/horloge.h"
#include "tests/hote/serveur_essai.h"
#include "tests/hote/spouleur_essai.h"
#include "tests/support/impression.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using essai::ServeurEssai;
using essai::SpouleurEssai;

namespace {

// A till's receipt: dark with the program's dark theme on screen (the program sets data-theme on
// the root), light otherwise, and no print rules of its own. The button records the sale first,
// as a till does, then prints.
const QByteArray pageTicket = R"K(<!doctype html><html data-theme="dark"><head><meta charset="utf-8"><title>Caisse</title>
<style>
  html[data-theme=dark] body { background: #081226; color: #eef3fc; }
  html[data-theme=light] body { background: #ffffff; color: #0f1e3a; }
  body { margin: 0; font-family: sans-serif; }
  .entete { height: 120px; background: #0d2a5c; color: white; font-size: 26px; padding: 30px; }
  html[data-theme=dark] .ligne { background: #132445; }
  .ligne { padding: 12px 24px; font-size: 20px; }
  button { margin: 24px; font-size: 20px; width: 220px; height: 60px; }
</style></head>
<body><div class="entete">Boutique Awa — Reçu n° 42</div>
<div class="ligne">Pagne wax × 3 — 15 000 FCFA</div><div class="ligne">Savon noir × 2 — 1 000 FCFA</div>
<div class="ligne">Total — 16 000 FCFA</div>
<button id="encaisser" onclick="window.print()">Encaisser</button>
<div style="height:2000px"></div></body></html>)K";

QString dossierArtefacts()
{
    const QString dossier = qEnvironmentVariable("KORVA_ARTEFACTS", QDir::tempPath() + QStringLiteral("/korva-artefacts"))
        + QStringLiteral("/impression");
    QDir().mkpath(dossier);
    return dossier;
}

// The mean lightness (0 black … 1 white) of a PDF's first page, read by poppler's pdftoppm at
// 20 dpi in grey, and the darkest of its top tenth (where the shop's name is); negative when it
// cannot be read. The picture is kept for a person to look at.
double clarteMoyenne(const QString &pdf, const QString &image, double *plusSombreEnHaut = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-gray"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                         QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, image});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    QImage lue(image + QStringLiteral(".png"));
    if (lue.isNull())
        return -1;
    lue = lue.convertToFormat(QImage::Format_Grayscale8);
    double somme = 0;
    int sombre = 255;
    for (int y = 0; y < lue.height(); ++y) {
        const uchar *ligne = lue.constScanLine(y);
        for (int x = 0; x < lue.width(); ++x) {
            somme += ligne[x];
            if (y < lue.height() / 10)
                sombre = std::min<int>(sombre, ligne[x]);
        }
    }
    if (plusSombreEnHaut)
        *plusSombreEnHaut = sombre / 255.0;
    return somme / (255.0 * lue.width() * lue.height());
}

QString pdfinfo(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAll());
}

QString pdftotext(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAll());
}

class ImpressionMoteurTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // Before anything in the process talks to a spooler: its address is read once.
        spouleur = new SpouleurEssai;
        demarre = spouleur->demarrer();
        // The process's temporary files from now on in a folder of the suite's own, where it sees
        // what the program leaves behind.
        temporaire = new QTemporaryDir;
        qputenv("TMPDIR", QFile::encodeName(temporaire->path()));
        serveur = new ServeurEssai;
        ASSERT_TRUE(serveur->ecouter());
        serveur->page("/caisse", pageTicket);
        // A till that shows its receipt in a window of its own, printed from there.
        serveur->page("/caisse-recu", R"K(<!doctype html><html data-theme="dark"><head><meta charset="utf-8">
<title>Caisse</title><style>body { margin: 0; background: #081226; color: #eef3fc; }</style></head>
<body><p>Boutique Awa</p><a id="recu" href="/recu" target="_blank" style="display:block;width:300px;height:60px">Reçu</a>
</body></html>)K");
        serveur->page("/recu", R"K(<!doctype html><html><head><meta charset="utf-8"><title>Reçu à imprimer</title></head>
<body style="margin:0;font:20px sans-serif"><p>Reçu de la fenêtre n° 7</p>
<button id="imprimer" onclick="window.print()" style="width:220px;height:60px">Imprimer</button>
<button id="imprimer-fermer" onclick="window.print(); window.close()" style="width:220px;height:60px">Imprimer et fermer</button>
</body></html>)K");
        // A page with print rules of its own: a thick black band across the top of its label, in
        // its dark theme (which the program's light paper would have replaced).
        serveur->page("/etiquette", R"K(<!doctype html><html data-theme="dark"><head><meta charset="utf-8">
<style>body { margin: 0; background: #081226; color: #eef3fc; font: 30px sans-serif; }
@media print { html[data-theme=dark] body { border-top: 600px solid #000; color: #000; } }
</style></head><body><p>Étiquette 42</p></body></html>)K");
    }
    static void TearDownTestSuite()
    {
        delete serveur;
        delete spouleur;
        delete temporaire;
    }

    // The print documents the program keeps in the temporary folder.
    static QStringList documentsRestants()
    {
        QStringList restes;
        const QDir racine(temporaire->path());
        for (const QString &d : racine.entryList({QStringLiteral("korvalune-impression-*")}, QDir::AllEntries | QDir::Hidden)) {
            restes << d;
            for (const QString &f : QDir(racine.filePath(d)).entryList(QDir::Files | QDir::Hidden))
                restes << d + QLatin1Char('/') + f;
        }
        return restes;
    }
    static int nombreDocuments()
    {
        const QStringList restes = documentsRestants();
        return int(std::count_if(restes.cbegin(), restes.cend(), [](const QString &r) { return r.contains(QLatin1Char('/')); }));
    }

    void SetUp() override
    {
        ASSERT_TRUE(demarre) << spouleur->erreur.toStdString();
        ASSERT_TRUE(dossier.isValid());
        canal.definirGestionnaireProgramme([this](QString methode, QVariant argument) -> QCoro::Task<QVariant> {
            if (methode == QStringLiteral("etat"))
                evenements << argument.toMap().value(QStringLiteral("evenement")).toString();
            co_return QVariant();
        });
    }

    void TearDown() override
    {
        hote.reset();
        QCoreApplication::processEvents();
        for (int essai = 0; essai < 40 && !QDir(dossier.path()).removeRecursively(); ++essai)
            QTest::qWait(50);
    }

    void ouvrir(bool sombre, const QString &chemin = QStringLiteral("/caisse"))
    {
        hote::OptionsHote o;
        o.fichierReglages = dossier.filePath(QStringLiteral("config/reglages.json"));
        o.dossierDonnees = dossier.filePath(QStringLiteral("donnees"));
        o.dossierCache = dossier.filePath(QStringLiteral("cache"));
        o.dossierTelechargements = dossier.filePath(QStringLiteral("Téléchargements"));
        o.composant = QStringLiteral(KORVA_DOSSIER_BIN "/korvaweb");
        hote = std::make_unique<hote::Hote>(canal, std::move(o));
        auto *racine = new QWidget;
        hote->installerProgramme(racine);
        QVariantMap theme;
        theme.insert(QStringLiteral("cle"), QStringLiteral("theme"));
        theme.insert(QStringLiteral("valeur"), sombre ? QStringLiteral("dark") : QStringLiteral("light"));
        QCoro::waitFor(canal.appeler(QStringLiteral("retenir"), theme));
        hote->montrer();
        QVariantMap m;
        m.insert(QStringLiteral("adresse"), serveur->adresse(chemin).toString());
        canal.envoyer(QStringLiteral("demarrer"), m);
        ASSERT_TRUE(QTest::qWaitFor([this] { return evenements.contains(QStringLiteral("pret")); }, 30000));
        QCoro::waitFor(canal.appeler(QStringLiteral("afficherSite"), true));
        hote->fenetre()->activateWindow();
        QApplication::setActiveWindow(hote->fenetre());
        ASSERT_TRUE(QTest::qWaitForWindowActive(hote->fenetre()));
    }

    QWebEngineView *vueWeb() const
    {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *vue = qobject_cast<QWebEngineView *>(w))
                return vue;
        return nullptr;
    }

    QVariant dansLaPage(const QString &script)
    {
        auto valeur = std::make_shared<std::optional<QVariant>>();
        vueWeb()->page()->runJavaScript(script, [valeur](const QVariant &v) { *valeur = v; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return valeur->has_value(); }, 20000));
        return valeur->value_or(QVariant());
    }

    QVariant dansLaVue(QWebEngineView *vue, const QString &script)
    {
        auto valeur = std::make_shared<std::optional<QVariant>>();
        vue->page()->runJavaScript(script, [valeur](const QVariant &v) { *valeur = v; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return valeur->has_value(); }, 20000));
        return valeur->value_or(QVariant());
    }

    // The user's click on the element `id` of the page in `vue`.
    void cliquer(QWebEngineView *vue, const QString &id)
    {
        const auto coin = [&](const char *cote) {
            return dansLaVue(vue, QStringLiteral("Math.round(document.getElementById('%1').getBoundingClientRect().%2 + 10)")
                                      .arg(id, QLatin1String(cote)))
                .toInt();
        };
        QWidget *surface = vue->focusProxy() ? vue->focusProxy() : vue;
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(coin("left"), coin("top")));
    }

    QWidget *surgissante(const QString &titre)
    {
        QWidget *trouvee = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w != hote->fenetre() && w->isVisible() && w->windowTitle() == titre)
                        trouvee = w;
                return trouvee != nullptr;
            },
            20000);
        return trouvee;
    }

    // The till's receipt window, opened by the user's click from the program's window, its page
    // loaded; null if it never came.
    QPointer<QWidget> ouvrirRecu()
    {
        hote->fenetre()->activateWindow();
        QApplication::setActiveWindow(hote->fenetre());
        EXPECT_TRUE(QTest::qWaitForWindowActive(hote->fenetre()));
        cliquer(vueWeb(), QStringLiteral("recu"));
        QPointer<QWidget> recu = surgissante(QStringLiteral("Reçu à imprimer"));
        if (recu && !QTest::qWaitFor(
                        [&] {
                            return dansLaVue(recu->findChild<QWebEngineView *>(),
                                             QStringLiteral("!!document.getElementById('imprimer-fermer')"))
                                .toBool();
                        },
                        20000))
            return nullptr;
        return recu;
    }

    // The user's click on the till's button.
    void encaisser()
    {
        const auto coin = [&](const char *cote) {
            return dansLaPage(QStringLiteral("Math.round(document.getElementById('encaisser').getBoundingClientRect().%1 + 10)")
                                  .arg(QLatin1String(cote)))
                .toInt();
        };
        QWidget *surface = vueWeb()->focusProxy() ? vueWeb()->focusProxy() : vueWeb();
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(coin("left"), coin("top")));
    }

    hote::CarteImpression *carte() const
    {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *c = dynamic_cast<hote::CarteImpression *>(w); c && c->isVisible())
                return c;
        return nullptr;
    }
    hote::AvisImpression *avis() const
    {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *a = dynamic_cast<hote::AvisImpression *>(w); a && a->isVisible())
                return a;
        return nullptr;
    }

    bool attendreTravaux(const QString &imprimante, int combien)
    {
        const bool venu = QTest::qWaitFor([&] { return spouleur->travauxFinis(imprimante) >= combien; }, 60000);
        if (!venu)
            ADD_FAILURE() << "jobs on " << imprimante.toStdString() << ": " << spouleur->travauxFinis(imprimante) << "\n"
                          << spouleur->journal().toStdString();
        return venu;
    }

    static QTemporaryDir *temporaire;
    static SpouleurEssai *spouleur;
    static bool demarre;
    static ServeurEssai *serveur;
    QTemporaryDir dossier;
    plateforme::HorlogeQt horloge;
    plateforme::Canal canal{QStringLiteral("korvalune/fenetre"), horloge};
    QStringList evenements;
    std::unique_ptr<hote::Hote> hote;
};

QTemporaryDir *ImpressionMoteurTest::temporaire = nullptr;
SpouleurEssai *ImpressionMoteurTest::spouleur = nullptr;
bool ImpressionMoteurTest::demarre = false;
ServeurEssai *ImpressionMoteurTest::serveur = nullptr;

TEST_F(ImpressionMoteurTest, LesTicketsPartentSansCarteUneFoisChoisiEtLaPanneRameneLaCarte)
{
    ASSERT_TRUE(spouleur->ajouter(QStringLiteral("Caisse"), QStringLiteral("Caisse"), true)) << spouleur->erreur.toStdString();
    ASSERT_TRUE(spouleur->ajouter(QStringLiteral("Bureau"), QStringLiteral("Bureau"))) << spouleur->erreur.toStdString();
    ASSERT_NO_FATAL_FAILURE(ouvrir(true));

    // The first window.print(), after the user's click: the card, the default printer first.
    encaisser();
    ASSERT_TRUE(QTest::qWaitFor([&] { return carte() != nullptr; }, 20000));
    hote::CarteImpression *c = carte();
    ASSERT_GE(c->listeImprimantes()->count(), 2);
    EXPECT_EQ(c->listeImprimantes()->currentData().toString(), QStringLiteral("Caisse"));
    EXPECT_EQ(c->listePapiers()->currentText(), QStringLiteral("A4")) << "the printer's default";
    QStringList papiers;
    for (int i = 0; i < c->listePapiers()->count(); ++i)
        papiers << c->listePapiers()->itemText(i);
    EXPECT_TRUE(papiers.contains(QStringLiteral("Rouleau 80 mm"))) << papiers.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(papiers.contains(QStringLiteral("Rouleau 58 mm"))) << papiers.join(QStringLiteral(", ")).toStdString();
    QTest::qWait(300);
    const QPixmap vue = hote->fenetre()->screen()->grabWindow(hote->fenetre()->winId());
    vue.save(dossierArtefacts() + QStringLiteral("/carte-moteur-sombre.png"));

    // "Ne plus demander pour les tickets", the 80 mm roll, "Imprimer": one job.
    c->listePapiers()->setCurrentIndex(papiers.indexOf(QStringLiteral("Rouleau 80 mm")));
    QTest::mouseClick(c->caseSansQuestion(), Qt::LeftButton, {}, QPoint(8, c->caseSansQuestion()->height() / 2));
    ASSERT_TRUE(c->caseSansQuestion()->isChecked());
    QTest::mouseClick(c->boutonImprimer(), Qt::LeftButton);
    ASSERT_TRUE(attendreTravaux(QStringLiteral("Caisse"), 1));
    const QString pdf = spouleur->fichierSortie(QStringLiteral("Caisse"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pdf).size() > 0; }, 10000));
    QFile::remove(dossierArtefacts() + QStringLiteral("/ticket-1.pdf"));
    QFile::copy(pdf, dossierArtefacts() + QStringLiteral("/ticket-1.pdf"));
    const QString info = pdfinfo(pdf);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+22[6-8](\\.\\d+)? x")))) << info.toStdString();
    // Paper, not the screen: the page was dark on screen, the receipt is mostly white.
    double enHaut = 1;
    const double clarte = clarteMoyenne(pdf, dossierArtefacts() + QStringLiteral("/ticket-1"), &enHaut);
    EXPECT_GT(clarte, 0.85) << "mean lightness " << clarte;
    // The shop's name, white on a navy band on screen, is dark on paper.
    EXPECT_LT(enHaut, 0.35) << "darkest of the top: " << enHaut;
    std::printf("[ mesure ] mean lightness of the receipt printed in the dark theme: %.3f\n", clarte);
    // And the page is back in its own theme.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return dansLaPage(QStringLiteral("document.documentElement.getAttribute('data-theme')")) == QStringLiteral("dark"); },
        5000));
    EXPECT_EQ(carte(), nullptr);

    // The second receipt, printed by the page a while later with no click: a second job, no card,
    // and the message at the bottom. The screen keeps its theme but for the moment the engine
    // lays the document out for paper.
    QTest::qWait(1200);
    dansLaPage(QStringLiteral("window.__clair = 0; window.__sonde = setInterval(function () {"
                              "  if (document.documentElement.getAttribute('data-theme') === 'light') window.__clair += 10;"
                              "}, 10); window.print(); 1"));
    ASSERT_TRUE(attendreTravaux(QStringLiteral("Caisse"), 2));
    EXPECT_EQ(carte(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return avis() != nullptr; }, 10000));
    EXPECT_EQ(avis()->texte(), QStringLiteral("Ticket envoyé à « Caisse »"));
    const int clairMs = dansLaPage(QStringLiteral("clearInterval(window.__sonde); window.__clair")).toInt();
    std::printf("[ mesure ] the screen in the light theme during the receipt's print: about %d ms\n", clairMs);
    hote->fenetre()->screen()->grabWindow(hote->fenetre()->winId()).save(dossierArtefacts() + QStringLiteral("/avis-ticket.png"));

    // The printer is taken away between two receipts: the card comes back saying why, nothing is
    // sent, and the same receipt goes to another printer.
    ASSERT_TRUE(spouleur->retirer(QStringLiteral("Caisse")));
    QTest::qWait(1200);
    dansLaPage(QStringLiteral("window.print(); 1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return carte() != nullptr; }, 20000));
    EXPECT_EQ(carte()->raison(), QStringLiteral("L’imprimante « Caisse » n’est plus connue de l’ordinateur."));
    EXPECT_EQ(carte()->listeImprimantes()->currentData().toString(), QStringLiteral("Bureau"));
    QTest::qWait(200);
    hote->fenetre()->screen()->grabWindow(hote->fenetre()->winId()).save(dossierArtefacts() + QStringLiteral("/carte-raison.png"));
    QTest::mouseClick(carte()->boutonImprimer(), Qt::LeftButton);
    ASSERT_TRUE(attendreTravaux(QStringLiteral("Bureau"), 1));
    ASSERT_TRUE(spouleur->retirer(QStringLiteral("Bureau")));
}

// Ctrl+P always shows the card, even with receipts printing on their own; a paused printer brings
// it back with the reason; closing the program while a print is prepared leaves nothing behind.
TEST_F(ImpressionMoteurTest, CtrlPMontreLaCarteEtUneImprimanteEnPauseLeDit)
{
    ASSERT_TRUE(spouleur->ajouter(QStringLiteral("Comptoir"), QStringLiteral("Comptoir"), true)) << spouleur->erreur.toStdString();
    QDir().mkpath(dossier.filePath(QStringLiteral("config")));
    QFile reglages(dossier.filePath(QStringLiteral("config/reglages.json")));
    ASSERT_TRUE(reglages.open(QIODevice::WriteOnly));
    reglages.write(R"({"impression":{"imprimante":"Comptoir","papier":"custom_57.86x297.04mm_57.86x297.04mm","copies":1,"sansQuestion":true}})");
    reglages.close();
    ASSERT_NO_FATAL_FAILURE(ouvrir(false));

    QTest::keyClick(hote->fenetre(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return carte() != nullptr; }, 20000));
    EXPECT_TRUE(carte()->caseSansQuestion()->isChecked());
    EXPECT_EQ(carte()->listePapiers()->currentText(), QStringLiteral("Rouleau 58 mm"));
    QTest::qWait(300);
    hote->fenetre()->screen()->grabWindow(hote->fenetre()->winId()).save(dossierArtefacts() + QStringLiteral("/carte-moteur-claire.png"));
    // The key goes to the card's focused control: the window may have lost the activation meanwhile
    // (no window manager), so it is given back first.
    hote->fenetre()->activateWindow();
    QApplication::setActiveWindow(hote->fenetre());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget *f = QApplication::focusWidget();
        return f && carte() && carte()->isAncestorOf(f);
    }, 5000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return carte() == nullptr; }, 5000));

    ASSERT_TRUE(spouleur->suspendre(QStringLiteral("Comptoir")));
    QTest::qWait(1100);
    dansLaPage(QStringLiteral("window.print(); 1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return carte() != nullptr; }, 20000));
    EXPECT_EQ(carte()->raison(), QStringLiteral("L’imprimante « Comptoir » est en pause."));
    EXPECT_EQ(spouleur->travauxFinis(QStringLiteral("Comptoir")), 0);

    // "Enregistrer en PDF": a real PDF in Downloads, nothing sent to the printer.
    carte()->boutonPdf()->click();
    const QString pdf = dossier.filePath(QStringLiteral("Téléchargements/Impression.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return avis() != nullptr; }, 60000));
    EXPECT_EQ(avis()->texte(), QStringLiteral("Enregistré dans Téléchargements : « Impression.pdf »"));
    QFile fichier(pdf);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fichier.readAll().startsWith("%PDF-"));
    EXPECT_EQ(spouleur->travauxFinis(QStringLiteral("Comptoir")), 0);

    // Printing to a printer that takes it, then the program closes while the spooler is asked or
    // while the engine prepares the document: no crash, and never a job half made.
    QProcess::execute(QStringLiteral("cupsenable"), {QStringLiteral("Comptoir")});
    // -1: as soon as the engine lays the page out for paper (the page's beforeprint).
    for (const int apresMs : {30, -1, 700}) {
        SCOPED_TRACE(apresMs);
        if (!hote) {
            ASSERT_NO_FATAL_FAILURE(ouvrir(false));
        }
        const int avant = spouleur->travauxFinis(QStringLiteral("Comptoir"));
        QTest::qWait(1100);
        if (apresMs < 0) {
            dansLaPage(QStringLiteral("addEventListener('beforeprint', function () { document.title = 'Mis en page'; });"
                                      "window.print(); 1"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return vueWeb()->title() == QStringLiteral("Mis en page"); }, 10000));
        } else {
            dansLaPage(QStringLiteral("window.print(); 1"));
            QTest::qWait(apresMs);
        }
        hote.reset();
        QTest::qWait(3000);
        const int apres = spouleur->travauxFinis(QStringLiteral("Comptoir"));
        EXPECT_LE(apres - avant, 1);
        if (apres > avant) {
            EXPECT_GT(QFileInfo(spouleur->fichierSortie(QStringLiteral("Comptoir"))).size(), 0);
        }
        std::printf("[ mesure ] closed %s after window.print(): %d job(s) done\n",
                    apresMs < 0 ? "as the page was laid out" : qPrintable(QStringLiteral("%1 ms").arg(apresMs)), apres - avant);
        EXPECT_TRUE(documentsRestants().isEmpty()) << documentsRestants().join(QLatin1Char(' ')).toStdString();
    }
    ASSERT_TRUE(spouleur->retirer(QStringLiteral("Comptoir")));
}

// The spooler takes the receipt, then cannot print it: the card comes back with why and the same
// document (not the page as it is by then), the stuck job leaves the queue, and the receipt prints
// on another printer. Nothing is left behind.
TEST_F(ImpressionMoteurTest, UnTicketRefuseApresRemiseRameneLaCarteAvecSaRaison)
{
    ASSERT_TRUE(spouleur->ajouterEnPanne(QStringLiteral("Panne"), QStringLiteral("Caisse du fond"))) << spouleur->erreur.toStdString();
    ASSERT_TRUE(spouleur->ajouter(QStringLiteral("Secours"), QStringLiteral("Secours"))) << spouleur->erreur.toStdString();
    QDir().mkpath(dossier.filePath(QStringLiteral("config")));
    QFile reglages(dossier.filePath(QStringLiteral("config/reglages.json")));
    ASSERT_TRUE(reglages.open(QIODevice::WriteOnly));
    reglages.write(R"({"impression":{"imprimante":"Panne","papier":"","copies":1,"sansQuestion":true}})");
    reglages.close();
    ASSERT_NO_FATAL_FAILURE(ouvrir(true));

    dansLaPage(QStringLiteral("window.print(); 1"));
    // Handed over: said as every receipt is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return avis() && avis()->texte() == QStringLiteral("Ticket envoyé à « Caisse du fond »"); },
                                30000));
    // The till goes on to the next sale.
    dansLaPage(QStringLiteral("document.querySelector('.entete').textContent = 'Vente suivante'; 1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return carte() != nullptr; }, 20000)) << spouleur->journal().toStdString();
    EXPECT_EQ(carte()->raison(), QStringLiteral("L’imprimante « Caisse du fond » a refusé le ticket."));
    EXPECT_EQ(avis(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return spouleur->travauxEnAttente(QStringLiteral("Panne")) == 0; }, 10000))
        << "the stopped job left the queue";
    EXPECT_EQ(nombreDocuments(), 1) << "the document kept for the card";
    QTest::qWait(300);
    hote->fenetre()->screen()->grabWindow(hote->fenetre()->winId()).save(dossierArtefacts() + QStringLiteral("/carte-refus.png"));

    // Another printer from the card: the receipt of the sale, as it was when it was printed.
    carte()->listeImprimantes()->setCurrentIndex(carte()->listeImprimantes()->findData(QStringLiteral("Secours")));
    QTest::mouseClick(carte()->boutonImprimer(), Qt::LeftButton);
    ASSERT_TRUE(attendreTravaux(QStringLiteral("Secours"), 1));
    const QString pdf = spouleur->fichierSortie(QStringLiteral("Secours"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pdf).size() > 0; }, 10000));
    const QString texte = pdftotext(pdf);
    EXPECT_TRUE(texte.contains(QStringLiteral("Reçu n° 42"))) << texte.toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("Vente suivante"))) << texte.toStdString();
    EXPECT_EQ(carte(), nullptr);
    // Printed: its document goes at the next look; the folder goes with the program.
    EXPECT_TRUE(QTest::qWaitFor([&] { return nombreDocuments() == 0; }, 10000)) << documentsRestants().join(QLatin1Char(' ')).toStdString();
    hote.reset();
    EXPECT_TRUE(documentsRestants().isEmpty()) << documentsRestants().join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(spouleur->retirer(QStringLiteral("Panne")));
    ASSERT_TRUE(spouleur->retirer(QStringLiteral("Secours")));
}

// A receipt shown in a pop-up window prints through the same card, laid over that window, and the
// pop-up's page is the one printed; the pop-up closed under its card leaves nothing stuck.
TEST_F(ImpressionMoteurTest, UneFenetreSurgissanteImprimeParLaCarte)
{
    ASSERT_TRUE(spouleur->ajouter(QStringLiteral("Guichet"), QStringLiteral("Guichet"), true)) << spouleur->erreur.toStdString();
    ASSERT_NO_FATAL_FAILURE(ouvrir(true, QStringLiteral("/caisse-recu")));
    cliquer(vueWeb(), QStringLiteral("recu"));
    QPointer<QWidget> recu = surgissante(QStringLiteral("Reçu à imprimer"));
    ASSERT_FALSE(recu.isNull());
    QWebEngineView *vueRecu = recu->findChild<QWebEngineView *>();
    ASSERT_NE(vueRecu, nullptr);
    recu->activateWindow();
    QApplication::setActiveWindow(recu);
    ASSERT_TRUE(QTest::qWaitForWindowActive(recu));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dansLaVue(vueRecu, QStringLiteral("!!document.getElementById('imprimer')")).toBool(); },
                                20000));

    // Its own button: the card, over the pop-up, not the program's window.
    // A pop-up's page just loaded may not take a click yet on a busy machine: the user clicks again.
    bool carteVenue = false;
    for (int essai = 0; essai < 3 && !carteVenue; ++essai) {
        cliquer(vueRecu, QStringLiteral("imprimer"));
        carteVenue = QTest::qWaitFor([&] { return carte() != nullptr; }, 7000);
    }
    ASSERT_TRUE(carteVenue);
    EXPECT_EQ(carte()->window(), recu.data());
    EXPECT_EQ(carte()->listeImprimantes()->currentData().toString(), QStringLiteral("Guichet"));
    QTest::qWait(300);
    recu->screen()->grabWindow(recu->winId()).save(dossierArtefacts() + QStringLiteral("/carte-surgissante.png"));
    // Receipts without a question from now on.
    QTest::mouseClick(carte()->caseSansQuestion(), Qt::LeftButton, {}, QPoint(8, carte()->caseSansQuestion()->height() / 2));
    QTest::mouseClick(carte()->boutonImprimer(), Qt::LeftButton);
    ASSERT_TRUE(attendreTravaux(QStringLiteral("Guichet"), 1));
    const QString pdf = spouleur->fichierSortie(QStringLiteral("Guichet"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pdf).size() > 0; }, 10000));
    const QString texte = pdftotext(pdf);
    EXPECT_TRUE(texte.contains(QStringLiteral("Reçu de la fenêtre n° 7"))) << texte.toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("Boutique Awa"))) << texte.toStdString();

    // The user's Ctrl+P there, then the pop-up closed with its close key under the card.
    QTest::qWait(1100);
    // The key goes to the active window: on a busy machine the pop-up may take its activation back
    // late, and the user presses again.
    carteVenue = false;
    for (int essai = 0; essai < 3 && !carteVenue && recu; ++essai) {
        recu->activateWindow();
        (void)QTest::qWaitForWindowActive(recu);
        QTest::keyClick(recu, Qt::Key_P, Qt::ControlModifier);
        carteVenue = QTest::qWaitFor([&] { return carte() != nullptr; }, 7000);
    }
    ASSERT_TRUE(carteVenue);
    EXPECT_EQ(carte()->window(), recu.data());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recu.isNull(); }, 10000));
    EXPECT_EQ(carte(), nullptr);
    // Nothing stuck: the program's own Ctrl+P asks at once.
    hote->fenetre()->activateWindow();
    QApplication::setActiveWindow(hote->fenetre());
    ASSERT_TRUE(QTest::qWaitForWindowActive(hote->fenetre()));
    QTest::keyClick(hote->fenetre(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return carte() != nullptr; }, 20000));
    EXPECT_EQ(carte()->window(), hote->fenetre());
    QTest::mouseClick(carte()->boutonAnnuler(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return carte() == nullptr; }, 5000));
    EXPECT_EQ(spouleur->travauxFinis(QStringLiteral("Guichet")), 1);

    // A receipt window that prints and closes itself, sooner or later: printed, then closed; the
    // program closed while the receipt is laid out: never a crash, never half a job, nothing left behind.
    // -1: the window closes as the engine starts laying it out (the page's beforeprint); -2: the
    // program closes then.
    for (const int apresMs : {0, -1, 300, 800, -2}) {
        SCOPED_TRACE(apresMs);
        const bool programme = apresMs < -1;
        const int avant = spouleur->travauxFinis(QStringLiteral("Guichet"));
        QPointer<QWidget> autre = ouvrirRecu();
        ASSERT_FALSE(autre.isNull());
        QWebEngineView *vueAutre = autre->findChild<QWebEngineView *>();
        QTest::qWait(1100);
        dansLaVue(vueAutre, programme      ? QStringLiteral("addEventListener('beforeprint', function () { document.title = 'Mis en page'; });"
                                                       "window.print(); 1")
                            : apresMs < 0 ? QStringLiteral("addEventListener('beforeprint', function () { window.close(); });"
                                                           "window.print(); 1")
                                          : QStringLiteral("window.print(); setTimeout(function () { window.close(); }, %1); 1").arg(apresMs));
        if (programme) {
            // As soon as the engine lays the receipt out.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !autre || autre->windowTitle() == QStringLiteral("Mis en page"); }, 10000));
            hote.reset();
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return autre.isNull(); }, 10000));
        }
        QTest::qWait(3000);
        const int apres = spouleur->travauxFinis(QStringLiteral("Guichet"));
        if (programme)
            EXPECT_LE(apres - avant, 1);
        else
            EXPECT_EQ(apres - avant, 1);
        if (apres > avant) {
            EXPECT_GT(QFileInfo(pdf).size(), 0);
        }
        std::printf("[ mesure ] %s %s after the receipt window's print: %d job(s) done\n",
                    programme ? "program closed" : "receipt window closed",
                    apresMs < 0 ? "as it was laid out" : qPrintable(QStringLiteral("%1 ms").arg(apresMs)), apres - avant);
        EXPECT_TRUE(QTest::qWaitFor([&] { return nombreDocuments() == 0; }, 10000)) << documentsRestants().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(carte(), nullptr);
    }
    EXPECT_TRUE(documentsRestants().isEmpty()) << documentsRestants().join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(spouleur->retirer(QStringLiteral("Guichet")));
}

// A receipt that prints then closes itself at once, as tills' pages do: its window waits for the
// user's answer on the card, then goes, printed or not.
TEST_F(ImpressionMoteurTest, UnRecuQuiSeFermeAttendLaReponseALaCarte)
{
    ASSERT_TRUE(spouleur->ajouter(QStringLiteral("Recus"), QStringLiteral("Recus"), true)) << spouleur->erreur.toStdString();
    ASSERT_NO_FATAL_FAILURE(ouvrir(false, QStringLiteral("/caisse-recu")));
    for (const bool imprimer : {true, false}) {
        SCOPED_TRACE(imprimer ? "printed" : "put away");
        QPointer<QWidget> recu = ouvrirRecu();
        ASSERT_FALSE(recu.isNull());
        QWebEngineView *vueRecu = recu->findChild<QWebEngineView *>();
        bool carteVenue = false;
        for (int essai = 0; essai < 3 && !carteVenue && recu; ++essai) {
            cliquer(vueRecu, QStringLiteral("imprimer-fermer"));
            carteVenue = QTest::qWaitFor([&] { return carte() != nullptr; }, 7000);
        }
        ASSERT_TRUE(carteVenue);
        // The page asked to close with its print: the window stays while the card asks.
        QTest::qWait(1000);
        ASSERT_FALSE(recu.isNull());
        ASSERT_NE(carte(), nullptr);
        EXPECT_EQ(carte()->window(), recu.data());
        const int avant = spouleur->travauxFinis(QStringLiteral("Recus"));
        QTest::mouseClick(imprimer ? carte()->boutonImprimer() : carte()->boutonAnnuler(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return recu.isNull(); }, 20000));
        if (imprimer) {
            ASSERT_TRUE(attendreTravaux(QStringLiteral("Recus"), avant + 1));
            EXPECT_TRUE(pdftotext(spouleur->fichierSortie(QStringLiteral("Recus"))).contains(QStringLiteral("Reçu de la fenêtre n° 7")));
        } else {
            QTest::qWait(1000);
            EXPECT_EQ(spouleur->travauxFinis(QStringLiteral("Recus")), avant);
        }
        EXPECT_EQ(carte(), nullptr);
    }
    // A close of its own with no print under way is not held.
    QPointer<QWidget> recu = ouvrirRecu();
    ASSERT_FALSE(recu.isNull());
    dansLaVue(recu->findChild<QWebEngineView *>(), QStringLiteral("window.close(); 1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recu.isNull(); }, 10000));
    ASSERT_TRUE(spouleur->retirer(QStringLiteral("Recus")));
}

// A page's own print rules are followed as they are: the program's light paper is only for pages
// that have none.
TEST_F(ImpressionMoteurTest, LesReglesDImpressionDeLaPageSontSuivies)
{
    ASSERT_TRUE(spouleur->ajouter(QStringLiteral("Etiquettes"), QStringLiteral("Étiquettes"), true)) << spouleur->erreur.toStdString();
    QDir().mkpath(dossier.filePath(QStringLiteral("config")));
    QFile reglages(dossier.filePath(QStringLiteral("config/reglages.json")));
    ASSERT_TRUE(reglages.open(QIODevice::WriteOnly));
    reglages.write(R"({"impression":{"imprimante":"Etiquettes","papier":"","copies":1,"sansQuestion":true}})");
    reglages.close();
    ASSERT_NO_FATAL_FAILURE(ouvrir(true, QStringLiteral("/etiquette")));
    dansLaPage(QStringLiteral("window.print(); 1"));
    ASSERT_TRUE(attendreTravaux(QStringLiteral("Etiquettes"), 1));
    const QString pdf = spouleur->fichierSortie(QStringLiteral("Etiquettes"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pdf).size() > 0; }, 10000));
    const double clarte = clarteMoyenne(pdf, dossierArtefacts() + QStringLiteral("/etiquette"));
    EXPECT_GE(clarte, 0);
    EXPECT_LT(clarte, 0.7) << "the page's own band: " << clarte;
    std::printf("[ mesure ] mean lightness of a label with its own print rules: %.3f\n", clarte);
    EXPECT_EQ(dansLaPage(QStringLiteral("document.documentElement.getAttribute('data-theme')")), QVariant(QStringLiteral("dark")));
    EXPECT_EQ(carte(), nullptr);
    ASSERT_TRUE(spouleur->retirer(QStringLiteral("Etiquettes")));
}

} // namespace

