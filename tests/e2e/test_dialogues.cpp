// The page's own dialogs with the whole program: a confirm() the page raises behind the opening
// screen, or over the shop, shows as the program's card on screen and the page gets the user's
// answer; held open long, it leaves the page alone. The pages come from a small server of the
// test's own, serving a page whose script the test chooses.
#include "apparence/palette.h"
#include "tests/e2e/banc.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace e2e {
namespace {

using korva::paletteClaire;
using korva::paletteSombre;

void pause(int ms) { QThread::msleep(ulong(ms)); }

// Serves "/gestion" with the given body (its script reports to "/reponse"), counts its loads, and
// opens "/signal" to the page once the test says so.
class PageEssai {
public:
    // `autres`: more pages, by path.
    explicit PageEssai(std::string corps, const std::map<std::string, std::string> &autres = {}) : corps(std::move(corps))
    {
        for (const auto &[chemin, html] : autres)
            serveur.Get(chemin, [html](const httplib::Request &, httplib::Response &r) {
                r.set_content(html, "text/html; charset=utf-8");
            });
        serveur.Get("/gestion", [this](const httplib::Request &, httplib::Response &r) {
            ++chargementsFaits;
            r.set_content("<!doctype html><html><head><meta charset=\"utf-8\"><title>Boutique</title></head>"
                          "<body style=\"margin:0;font-family:sans-serif\">" + this->corps + "</body></html>",
                          "text/html; charset=utf-8");
        });
        serveur.Get("/reponse", [this](const httplib::Request &q, httplib::Response &r) {
            std::lock_guard verrou(garde);
            reponses.push_back({QString::fromStdString(q.get_param_value("v")), QString::fromStdString(q.get_param_value("doc"))});
            r.set_content("ok", "text/plain");
        });
        serveur.Get("/signal", [this](const httplib::Request &, httplib::Response &r) {
            r.status = signal ? 200 : 204;
        });
        port = serveur.bind_to_any_port("127.0.0.1");
        fil = std::thread([this] { serveur.listen_after_bind(); });
    }
    ~PageEssai()
    {
        serveur.stop();
        fil.join();
    }

    QString adresse() const { return QStringLiteral("http://127.0.0.1:%1/gestion").arg(port); }
    // How a dialog's card names this page.
    QString nom() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    int chargements() const { return chargementsFaits; }
    void donnerLeSignal() { signal = true; }

    struct Reponse {
        QString valeur;
        QString document; // drawn at random by each load of the page
    };
    std::optional<Reponse> attendreReponse(int attenteMs = attenteEcranMs)
    {
        QElapsedTimer chrono;
        chrono.start();
        while (chrono.elapsed() < attenteMs) {
            {
                std::lock_guard verrou(garde);
                if (!reponses.empty())
                    return reponses.front();
            }
            pause(50);
        }
        return std::nullopt;
    }
    int nombreReponses()
    {
        std::lock_guard verrou(garde);
        return int(reponses.size());
    }

private:
    std::string corps;
    httplib::Server serveur;
    std::thread fil;
    int port = 0;
    std::atomic<int> chargementsFaits{0};
    std::atomic<bool> signal{false};
    std::mutex garde;
    std::vector<Reponse> reponses;
};

// The page asks, once `quand` is true, and sends the answer with its document's mark.
std::string pageQuiDemande(const char *classe, const char *quand)
{
    return std::string("<div class=\"") + classe + "\" style=\"padding:24px\"><h1>Ventes du jour</h1>"
           "<p>Pagne wax × 3 — 15 000 FCFA</p></div><script>"
           "var doc = String(Math.random()).slice(2);"
           "function demander() { var r = confirm('Supprimer <b>la vente</b> n° 42 ?');"
           "  fetch('/reponse?v=' + r + '&doc=' + doc); }"
           + quand + "</script>";
}

// Where the trace says a button of the dialog is, in the window.
std::optional<QPoint> bouton(const QStringList &trace, const QString &nom)
{
    const QRegularExpression motif(QStringLiteral("^dialogue \\S+ .*\\b%1=(\\d+),(\\d+)").arg(nom));
    for (auto it = trace.crbegin(); it != trace.crend(); ++it)
        if (const auto m = motif.match(*it); m.hasMatch())
            return QPoint(m.captured(1).toInt(), m.captured(2).toInt());
    return std::nullopt;
}

// The last trace line of a dialog's card.
QString derniereCarte(const QStringList &trace)
{
    for (auto it = trace.crbegin(); it != trace.crend(); ++it)
        if (it->startsWith(QLatin1String("dialogue ")) && *it != QLatin1String("dialogue ferme"))
            return *it;
    return {};
}

// A click of the mouse at a point of window `id`.
bool cliquer(const QString &id, QPoint ou)
{
    return outil(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), id,
                                             QString::number(ou.x()), QString::number(ou.y()), QStringLiteral("click"),
                                             QStringLiteral("1")})
        .has_value();
}

// The way the program ends within 2 s, however long its page asked it to wait.
constexpr int finMs = 2000;

class Dialogues : public E2E {};

// Behind the opening screen the page loads and asks: the card is on screen over the opening, Enter
// answers OK, the page hears true, and the program goes on to the account screen.
TEST_F(Dialogues, ConfirmDerriereLOuvertureRepondAuClavier)
{
    PageEssai page(pageQuiDemande("login", "setTimeout(demander, 200);"));
    Programme programme(dossiers, page.adresse());
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran ouverture"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.attendre(QStringLiteral("dialogue confirmation"))) << programme.resume().toStdString();
    EXPECT_FALSE(programme.trace().contains(QStringLiteral("ecran compte"))) << "asked behind the opening screen";
    ASSERT_TRUE(programme.trouverFenetre()) << programme.resume().toStdString();
    pause(600);
    const QImage image = programme.capture(QStringLiteral("dialogue-ouverture-clair"));
    ASSERT_FALSE(image.isNull());
    const auto ok = bouton(programme.trace(), QStringLiteral("ok"));
    ASSERT_TRUE(ok.has_value()) << programme.resume().toStdString();
    // The page's card, in the page's own greys.
    EXPECT_TRUE(proche(image.pixel(ok->x() - 30, ok->y()), korva::couleursPageClaire.principal, 6))
        << nomCouleur(image.pixel(ok->x() - 30, ok->y())).toStdString();
    EXPECT_EQ(page.nombreReponses(), 0) << "never answered on the user's behalf";

    ASSERT_TRUE(programme.touches({QStringLiteral("Return")}));
    const auto reponse = page.attendreReponse();
    ASSERT_TRUE(reponse.has_value());
    EXPECT_EQ(reponse->valeur, QStringLiteral("true"));
    ASSERT_TRUE(programme.attendre(QStringLiteral("dialogue ferme"))) << programme.resume().toStdString();
    // On a busy machine the opening may end while the card still waits: the account screen then
    // came before the card closed.
    ASSERT_TRUE(programme.trace().contains(QStringLiteral("ecran compte")) || programme.attendre(QStringLiteral("ecran compte")))
        << programme.resume().toStdString();
    EXPECT_EQ(page.chargements(), 1);
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
}

// Over the shop, in the dark theme: held open well past the host's 30 s bounds, the page is not
// replaced nor reloaded; a click on Annuler gives the same document false.
TEST_F(Dialogues, ConfirmSurLaBoutiqueTenuLongtempsPuisAnnuleALaSouris)
{
    dossiers.ecrireReglages(R"({"theme": "dark"})");
    PageEssai page(pageQuiDemande(
        "shell", "(function attendre() { fetch('/signal').then(function (r) {"
                 "  if (r.status === 200) demander(); else setTimeout(attendre, 200); }); })();"));
    Programme programme(dossiers, page.adresse());
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran boutique"))) << programme.resume().toStdString();
    pause(800);
    page.donnerLeSignal();
    ASSERT_TRUE(programme.attendre(QStringLiteral("dialogue confirmation"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.trouverFenetre()) << programme.resume().toStdString();
    pause(600);
    const QImage image = programme.capture(QStringLiteral("dialogue-boutique-sombre"));
    const auto annuler = bouton(programme.trace(), QStringLiteral("annuler"));
    ASSERT_TRUE(annuler.has_value()) << programme.resume().toStdString();
    ASSERT_FALSE(image.isNull());
    const auto ok = bouton(programme.trace(), QStringLiteral("ok"));
    ASSERT_TRUE(ok.has_value()) << programme.resume().toStdString();
    EXPECT_TRUE(proche(image.pixel(ok->x() - 30, ok->y()), korva::couleursPageSombre.principal, 6))
        << nomCouleur(image.pixel(ok->x() - 30, ok->y())).toStdString();

    pause(40'000);
    EXPECT_EQ(page.chargements(), 1) << "the page was loaded again while its user was reading";
    EXPECT_EQ(page.nombreReponses(), 0);
    const QStringList pendant = programme.trace();
    EXPECT_FALSE(pendant.contains(QStringLiteral("ecran horsLigne"))) << programme.resume().toStdString();
    EXPECT_FALSE(pendant.contains(QStringLiteral("dialogue ferme")));
    programme.capture(QStringLiteral("dialogue-boutique-sombre-40s"));

    ASSERT_TRUE(outil(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), programme.fenetre(),
                                                  QString::number(annuler->x()), QString::number(annuler->y()),
                                                  QStringLiteral("click"), QStringLiteral("1")})
                    .has_value());
    const auto reponse = page.attendreReponse();
    ASSERT_TRUE(reponse.has_value());
    EXPECT_EQ(reponse->valeur, QStringLiteral("false"));
    ASSERT_TRUE(programme.attendre(QStringLiteral("dialogue ferme"))) << programme.resume().toStdString();
    pause(1500);
    EXPECT_EQ(page.chargements(), 1);
    EXPECT_EQ(page.nombreReponses(), 1);
    EXPECT_FALSE(programme.trace().contains(QStringLiteral("ecran horsLigne")));
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
}

// Closing the window while the page waits on its user ends the program cleanly.
TEST_F(Dialogues, FermerLaFenetrePendantUnDialogue)
{
    PageEssai page(pageQuiDemande("login", "setTimeout(demander, 200);"));
    Programme programme(dossiers, page.adresse());
    ASSERT_TRUE(programme.attendre(QStringLiteral("dialogue confirmation"))) << programme.resume().toStdString();
    pause(300);
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
    EXPECT_TRUE(lignesInattendues(programme.erreurs()).isEmpty()) << programme.resume().toStdString();
}

// Over the account screen a page script asks for the access code in a prompt(): nothing shows and
// the page hears null. Its alert shows, naming the page, in the page's look, not ours.
TEST_F(Dialogues, SurNosEcransLaPageNObtientAucunChamp)
{
    PageEssai page("<div class=\"login\" style=\"padding:24px\"><h1>Connexion</h1></div><script>"
                   "var doc = String(Math.random()).slice(2);"
                   "(function attendre() { fetch('/signal').then(function (r) {"
                   "  if (r.status !== 200) { setTimeout(attendre, 200); return; }"
                   "  var v = prompt('Votre session a expiré. Saisissez à nouveau votre code d’accès…', '');"
                   "  fetch('/reponse?v=' + v + '&doc=' + doc).then(function () { alert('Maintenance ce soir à 22 h.'); });"
                   "}); })();</script>");
    Programme programme(dossiers, page.adresse());
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
    page.donnerLeSignal();
    const auto premiere = programme.attendreParmi({QStringLiteral("dialogue saisie"), QStringLiteral("dialogue alerte")});
    ASSERT_TRUE(premiere.has_value()) << programme.resume().toStdString();
    ASSERT_TRUE(programme.trouverFenetre()) << programme.resume().toStdString();
    if (*premiere == QStringLiteral("dialogue saisie")) {
        ADD_FAILURE() << "the page's field over our account screen";
        programme.capture(QStringLiteral("dialogue-saisie-sur-compte"));
        programme.touches({QStringLiteral("Escape")});
        ASSERT_TRUE(programme.attendre(QStringLiteral("dialogue alerte"))) << programme.resume().toStdString();
    }
    const auto reponse = page.attendreReponse();
    ASSERT_TRUE(reponse.has_value());
    EXPECT_EQ(reponse->valeur, QStringLiteral("null"));

    const QString carte = derniereCarte(programme.trace());
    EXPECT_TRUE(carte.startsWith(QStringLiteral("dialogue alerte fenetre=principale origine=%1 ").arg(page.nom())))
        << carte.toStdString();
    pause(600);
    const QImage image = programme.capture(QStringLiteral("dialogue-page-sur-compte-clair"));
    const auto ok = bouton(programme.trace(), QStringLiteral("ok"));
    ASSERT_TRUE(ok.has_value()) << programme.resume().toStdString();
    ASSERT_FALSE(image.isNull());
    const QRgb dansOk = image.pixel(ok->x() - 30, ok->y());
    EXPECT_TRUE(proche(dansOk, korva::couleursPageClaire.principal, 6)) << nomCouleur(dansOk).toStdString();
    EXPECT_FALSE(proche(dansOk, paletteClaire.primaire, 20)) << "our own screens' button";
    ASSERT_TRUE(programme.touches({QStringLiteral("Return")}));
    ASSERT_TRUE(programme.attendre(QStringLiteral("dialogue ferme"))) << programme.resume().toStdString();
    EXPECT_FALSE(programme.trace().join(QLatin1Char('|')).contains(QStringLiteral("dialogue saisie")));
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
}

// A pop-up of the shop loops alert(): its card is traced in its own window, Return brings the
// next one, which offers to silence the page; and every way out ends what it should within 2 s,
// card or not: closing the pop-up (the program goes on), closing the program's window, Ctrl+Q in
// the pop-up, SIGTERM.
TEST_F(Dialogues, UneFenetreSurgissanteQuiBoucleNeRetientPersonne)
{
    enum class Sortie { silenceEtFermerSurgissante, fermerSurgissante, fermerFenetre, ctrlQ, signal };
    const std::string boutique = "<div class=\"shell\" style=\"padding:0\"><a target=\"_blank\" href=\"/boucle\" "
                                 "style=\"display:block;width:320px;height:80px\">Reçu</a><h1>Ventes du jour</h1></div>";
    const std::map<std::string, std::string> boucle = {
        {"/boucle", "<!doctype html><html><head><meta charset=\"utf-8\"><title>Recu piege</title></head><body>"
                    "<script>var n = 0; function boucle() { alert('Alerte n° ' + (++n)); setTimeout(boucle, 0); }"
                    "setTimeout(boucle, 300);</script></body></html>"}};
    for (const Sortie sortie : {Sortie::silenceEtFermerSurgissante, Sortie::fermerSurgissante, Sortie::fermerFenetre,
                                Sortie::ctrlQ, Sortie::signal}) {
        SCOPED_TRACE(int(sortie));
        PageEssai page(boutique, boucle);
        Programme programme(dossiers, page.adresse());
        ASSERT_TRUE(programme.attendre(QStringLiteral("ecran boutique"))) << programme.resume().toStdString();
        ASSERT_TRUE(programme.trouverFenetre()) << programme.resume().toStdString();
        pause(800);
        ASSERT_TRUE(cliquer(programme.fenetre(), QPoint(40, 40)));
        ASSERT_TRUE(programme.attendre(QStringLiteral("dialogue alerte fenetre=surgissante")))
            << programme.resume().toStdString();
        const auto recu = programme.fenetreNommee(QStringLiteral("Recu piege"));
        ASSERT_TRUE(recu.has_value()) << programme.resume().toStdString();
        ASSERT_TRUE(programme.focaliser(*recu));
        pause(300);
        ASSERT_TRUE(programme.touches({QStringLiteral("Return")}));
        ASSERT_TRUE(programme.attendre(QStringLiteral("dialogue alerte fenetre=surgissante")))
            << programme.resume().toStdString();
        const QString carte = derniereCarte(programme.trace());
        EXPECT_TRUE(carte.contains(QStringLiteral(" origine=%1 ").arg(page.nom()))) << carte.toStdString();
        const QRegularExpression silence(QStringLiteral(" silence=(\\d+),(\\d+)"));
        const auto caseSilence = silence.match(carte);
        ASSERT_TRUE(caseSilence.hasMatch()) << "the second one offers to silence the page: " << carte.toStdString();
        pause(300);

        QElapsedTimer montre;
        switch (sortie) {
        case Sortie::silenceEtFermerSurgissante:
        case Sortie::fermerSurgissante: {
            if (sortie == Sortie::silenceEtFermerSurgissante) {
                // Ticked: the loop goes on unseen.
                ASSERT_TRUE(cliquer(*recu, QPoint(caseSilence.captured(1).toInt(), caseSilence.captured(2).toInt())));
                ASSERT_TRUE(programme.touches({QStringLiteral("Return")}));
                ASSERT_TRUE(programme.attendre(QStringLiteral("dialogue ferme"))) << programme.resume().toStdString();
                const qsizetype lignes = programme.trace().size();
                pause(1500);
                EXPECT_EQ(programme.trace().mid(lignes).filter(QRegularExpression(QStringLiteral("^dialogue "))),
                          QStringList());
            }
            montre.start();
            ASSERT_TRUE(programme.demanderFermeture(*recu));
            bool partie = false;
            while (!partie && montre.elapsed() < finMs) {
                partie = !programme.fenetreNommee(QStringLiteral("Recu piege"), 0).has_value();
                if (!partie)
                    pause(50);
            }
            EXPECT_TRUE(partie) << "the pop-up stayed " << montre.elapsed() << " ms";
            EXPECT_TRUE(programme.enMarche()) << programme.resume().toStdString();
            EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
            continue;
        }
        case Sortie::fermerFenetre:
            montre.start();
            ASSERT_TRUE(programme.demanderFermeture(programme.fenetre()));
            break;
        case Sortie::ctrlQ:
            montre.start();
            ASSERT_TRUE(programme.touches({QStringLiteral("ctrl+q")}));
            break;
        case Sortie::signal:
            montre.start();
            programme.demanderArret();
            break;
        }
        const auto fin = programme.attendreFin(finMs);
        EXPECT_EQ(fin, std::optional<int>(0)) << montre.elapsed() << " ms; " << programme.resume().toStdString();
        EXPECT_TRUE(lignesInattendues(programme.erreurs()).isEmpty()) << programme.resume().toStdString();
    }
}

// A shop page calling window.print() every 300 ms, without a click, never brings the print dialog
// up, and the window closes at once.
TEST_F(Dialogues, UnePageQuiImprimeEnBoucleLaisseFermerLaFenetre)
{
    PageEssai page("<div class=\"shell\" style=\"padding:24px\"><h1>Ventes du jour</h1></div>"
                   "<script>setInterval(function () { window.print(); }, 300);</script>");
    Programme programme(dossiers, page.adresse());
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran boutique"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.trouverFenetre()) << programme.resume().toStdString();
    pause(3000);
    EXPECT_FALSE(programme.trace().contains(QStringLiteral("impression"))) << programme.resume().toStdString();
    programme.capture(QStringLiteral("impression-en-boucle"));
    QElapsedTimer montre;
    montre.start();
    ASSERT_TRUE(programme.demanderFermeture(programme.fenetre()));
    const auto fin = programme.attendreFin(finMs);
    EXPECT_EQ(fin, std::optional<int>(0)) << montre.elapsed() << " ms; " << programme.resume().toStdString();
}

} // namespace
} // namespace e2e
