/*
 * Runs the service inside the test process and talks to it over HTTP, checking statuses, headers
 * and bodies, and at times the state the service object reports. Many tests sign up the same shop,
 * take the session cookie from the reply and judge /gestion by which page comes back, login or
 * shop. Faults are set before the start, posted to /_test/faute or changed through the object.
 * Requests meant to be held run in std::async, so that the test thread stays free to lift the
 * hold. Accounts live in the fixture's temporary folder, which lets a test restart the service and
 * find them again.
 */
#include "service-demo/service.h"
#include "tests/service/client_http.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>

using namespace demo;
using namespace soutien_service;

namespace {

const char *const formulaireAwa = R"({"nom":"Awa","code":"Code-4821","tel":"0700000000","pays":"CI"})";
// The spaces and lower case are deliberate: this must open the shop signed up as "Awa", and the
// reply must give the name as it was signed up.
const char *const connexionAwa = R"({"nom":" awa ","code":"Code-4821"})";

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder and no
// service. The service is declared after the folder and is therefore destroyed first, while its
// files still exist.
class ServiceTest : public ::testing::Test {
protected:
    OptionsService options()
    {
        OptionsService o;
        o.dossierDonnees = dossier.path();
        // The work of a PBKDF2 derivation grows with its rounds; a small count keeps the many
        // sign-ups and logins here quick.
        o.iterations = 1000;
        // Opens the /_test/ addresses, which answer 404 without it.
        o.modeTest = true;
        return o;
    }

    int demarrer(OptionsService o)
    {
        // The new service is built first, then the assignment destroys the previous one, and only
        // then does the new one start. A test can therefore call demarrer() again without calling
        // arreter(), but must use the port returned by the latest call.
        service = std::make_unique<Service>(std::move(o));
        return service->demarrer();
    }

    int demarrer() { return demarrer(options()); }

    httplib::Result poster(int port, const std::string &chemin, const std::string &corps,
                           const httplib::Headers &entetes = {})
    {
        return client(port).Post(chemin, entetes, corps, "application/json");
    }

    httplib::Result gestion(int port, const std::string &cookieSession = {})
    {
        // With no session given, no Cookie header is sent at all. Otherwise another cookie goes
        // first, so the service has to find its own among several.
        httplib::Headers entetes;
        if (!cookieSession.empty())
            entetes.emplace("Cookie", "autre=1; " + cookieSession);
        return client(port).Get("/gestion", entetes);
    }

    static bool estConnexion(const httplib::Result &r)
    {
        // Looks for the mark of one page and the absence of the other, so a page mixing both
        // counts as neither. The class attribute is left unclosed in the search to allow further
        // class names. A request that got no reply gives false, which makes this usable in a
        // waiting loop.
        return r && r->status == 200 && r->body.find("class=\"login") != std::string::npos
               && r->body.find("class=\"shell\"") == std::string::npos;
    }

    static bool estBoutique(const httplib::Result &r)
    {
        return r && r->status == 200 && r->body.find("class=\"shell\"") != std::string::npos
               && r->body.find("class=\"login") == std::string::npos;
    }

    QTemporaryDir dossier;
    std::unique_ptr<Service> service;
};

} // namespace

TEST_F(ServiceTest, InscriptionConnexionEtSessionOuvrentLaBoutique)
{
    const int port = demarrer();
    ASSERT_GT(port, 0);
    // Without a session the address answers 200 with the login page, not a redirect or an error.
    EXPECT_TRUE(estConnexion(gestion(port)));

    const httplib::Result inscription = poster(port, "/api/signup", formulaireAwa);
    ASSERT_TRUE(inscription);
    EXPECT_EQ(inscription->status, 200);
    EXPECT_EQ(inscription->body, R"({"ok":true,"nom":"Awa","error":""})");
    EXPECT_EQ(inscription->get_header_value("Content-Type"), "application/json; charset=utf-8");

    // A session cookie the page's scripts cannot read, valid for the whole site.
    const std::string setCookie = inscription->get_header_value("Set-Cookie");
    EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(setCookie.find("Path=/"), std::string::npos);
    // Neither Expires nor Max-Age: the browser forgets the cookie when its own session ends.
    EXPECT_EQ(setCookie.find("Expires"), std::string::npos);
    EXPECT_EQ(setCookie.find("Max-Age"), std::string::npos);
    EXPECT_TRUE(estBoutique(gestion(port, cookie(inscription))));

    const httplib::Result connexion = poster(port, "/api/login", connexionAwa);
    ASSERT_TRUE(connexion);
    EXPECT_EQ(connexion->status, 200);
    EXPECT_EQ(connexion->body, R"({"ok":true,"nom":"Awa","error":""})");
    const std::string session = cookie(connexion);
    EXPECT_TRUE(estBoutique(gestion(port, session)));
    // An unknown session is treated like none: the login page, not an error.
    EXPECT_TRUE(estConnexion(gestion(port, "kl_session=inconnu")));

    httplib::Headers avecCookie{{"Cookie", session}};
    const httplib::Result sortie = client(port).Post("/api/logout", avecCookie, "", "application/json");
    ASSERT_TRUE(sortie);
    EXPECT_EQ(sortie->status, 200);
    // Max-Age=0 tells the browser to drop the cookie. The next request sends the old value again
    // all the same, which proves that the service closed the session on its side too.
    EXPECT_NE(sortie->get_header_value("Set-Cookie").find("Max-Age=0"), std::string::npos);
    EXPECT_TRUE(estConnexion(gestion(port, session)));
    // The sign-up's own session is still open: logging out ends only one.
    EXPECT_TRUE(estBoutique(gestion(port, cookie(inscription))));
}

TEST_F(ServiceTest, ReponsesDeRefusAvecLeursStatutsEtTextes)
{
    // One refused request and the answer it must get; nom only labels the failure trace.
    struct Cas {
        const char *nom;
        const char *chemin;
        std::string corps;
        int statut;
        const char *reponse; // exact body, or nullptr for a JSON error of the service's own
    };
    // "deja prise" relies on the sign-up made before the loop and differs from it only in case. A
    // wrong code and an unknown shop must give the same status and the same body, so the answer
    // does not reveal which shops exist.
    const Cas cas[] = {
        {"nom et code", "/api/signup", R"({"nom":"","code":"12","tel":"1"})", 400,
         R"({"ok":false,"nom":"","error":"Nom de boutique requis et code d'au moins 4 caracteres."})"},
        {"telephone", "/api/signup", R"({"nom":"Binta","code":"1234","pays":"SN"})", 400,
         R"({"ok":false,"nom":"","error":"Le numero de telephone est obligatoire."})"},
        {"deja prise", "/api/signup", R"({"nom":"AWA","code":"1234","tel":"1"})", 409, nullptr},
        {"mauvais code", "/api/login", R"({"nom":"Awa","code":"0000"})", 401, R"({"ok":false,"nom":"","error":""})"},
        {"boutique inconnue", "/api/login", R"({"nom":"Nulle","code":"1234"})", 401, R"({"ok":false,"nom":"","error":""})"},
        {"pas du json", "/api/signup", "nom=Awa&code=1234", 400, nullptr},
        {"corps vide", "/api/login", "", 400, nullptr},
        {"tableau", "/api/login", "[]", 400, nullptr},
        {"json tronque", "/api/login", R"({"nom":"Awa",)", 400, nullptr},
        {"utf-8 invalide", "/api/signup", "{\"nom\":\"\xff\xfe\",\"code\":\"1234\",\"tel\":\"1\"}", 400, nullptr},
    };
    const int port = demarrer();
    ASSERT_EQ(poster(port, "/api/signup", formulaireAwa)->status, 200);
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const httplib::Result r = poster(port, c.chemin, c.corps);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.statut);
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json; charset=utf-8");
        // No refusal may open a session.
        EXPECT_FALSE(r->has_header("Set-Cookie"));
        if (c.reponse) {
            EXPECT_EQ(r->body, c.reponse);
        } else {
            // The wording is free here, but the shape is not: ok false, an empty name and an error
            // text that is not empty.
            const QJsonObject o = json(r);
            EXPECT_EQ(o.value(QStringLiteral("ok")), QJsonValue(false));
            EXPECT_EQ(o.value(QStringLiteral("nom")), QJsonValue(QString()));
            EXPECT_FALSE(o.value(QStringLiteral("error")).toString().isEmpty());
        }
    }
}

TEST_F(ServiceTest, TropDEssaisDonne429MemeAvecLeBonCode)
{
    const int port = demarrer();
    ASSERT_EQ(poster(port, "/api/signup", formulaireAwa)->status, 200);
    // Each failure up to the limit still answers 401; it is the next attempt that gets 429,
    // although its code is right.
    for (int i = 0; i < Comptes::echecsAvantBlocage; ++i)
        ASSERT_EQ(poster(port, "/api/login", R"({"nom":"Awa","code":"0000"})")->status, 401) << i;
    const httplib::Result r = poster(port, "/api/login", connexionAwa);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 429);
    EXPECT_EQ(json(r).value(QStringLiteral("ok")), QJsonValue(false));
    // Retry-After counts in seconds, so this is five minutes.
    EXPECT_EQ(r->get_header_value("Retry-After"), "300");
    EXPECT_FALSE(r->has_header("Set-Cookie"));
}

TEST_F(ServiceTest, UneBoutiqueSeReconnecteApresUnRedemarrage)
{
    int port = demarrer();
    const std::string session = cookie(poster(port, "/api/signup", formulaireAwa));
    ASSERT_FALSE(session.empty());
    service->arreter();
    // Once stopped, nothing answers on the old port any more.
    EXPECT_FALSE(gestion(port));

    // A new service on the same folder. Its port may differ from the first, hence the assignment.
    port = demarrer();
    // The cookie handed out before the restart still opens the shop, so sessions must be kept in
    // the folder as well as accounts.
    EXPECT_TRUE(estBoutique(gestion(port, session)));
    const httplib::Result r = poster(port, "/api/login", connexionAwa);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(json(r).value(QStringLiteral("nom")).toString(), QStringLiteral("Awa"));
}

TEST_F(ServiceTest, SansDossierLeServiceOublieTout)
{
    OptionsService o = options();
    // With an empty folder name nothing is kept: after the restart the login gets the 401 of an
    // unknown shop.
    o.dossierDonnees.clear();
    int port = demarrer(o);
    ASSERT_EQ(poster(port, "/api/signup", formulaireAwa)->status, 200);
    service->arreter();
    port = demarrer(o);
    EXPECT_EQ(poster(port, "/api/login", connexionAwa)->status, 401);
}

TEST_F(ServiceTest, LaBoutiqueOffreThemeEtCouleursAuxScriptsDuProgramme)
{
    const int port = demarrer();
    // Inside the raw string, \" is a JSON escape, so the shop's name holds real quotes along with
    // tags and an ampersand: the characters that HTML gives a meaning to.
    const std::string session = cookie(poster(port, "/api/signup",
                                              R"({"nom":"<b>Chez \"Awa\" & Cie</b>","code":"1234","tel":"1"})"));
    const httplib::Result r = gestion(port, session);
    ASSERT_TRUE(estBoutique(r));
    const std::string &page = r->body;
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");

    // The name is shown as text, never as markup.
    EXPECT_NE(page.find("&lt;b&gt;Chez &quot;Awa&quot; &amp; Cie&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<b>Chez"), std::string::npos);

    // These are compared character by character with the page, spaces and quotes included, so a
    // harmless rewording of the page or its script fails here too.
    for (const char *attendu : {"<meta name=\"theme-color\" content=\"#081226\">",
                                "id=\"bascule-theme\"",
                                "localStorage.getItem('kl_theme')",
                                "localStorage.setItem('kl_theme',t)",
                                "setAttribute('data-theme',t)",
                                "<header>", "<footer>",
                                "href=\"/api/export.csv\""}) {
        SCOPED_TRACE(attendu);
        EXPECT_NE(page.find(attendu), std::string::npos);
    }
    // No stored choice: the root carries no theme, which reads as dark.
    EXPECT_NE(page.find("<html lang=\"fr\">"), std::string::npos);
    // Nothing fetched from elsewhere, nothing moving unless asked for.
    for (const char *absent : {"http://", "https://", "src=", "@import", "class=\"anime\"", "<template"}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(page.find(absent), std::string::npos);
    }
}

TEST_F(ServiceTest, VariantesAnimeeEtRenduDiffere)
{
    const int port = demarrer();
    const std::string session = cookie(poster(port, "/api/signup", formulaireAwa));
    // Takes the current faults, changes two and hands the whole set back, so the other faults keep
    // their values.
    Fautes f = service->fautes();
    f.page.anime = true;
    f.page.renduDiffere = true;
    service->changerFautes(f);
    // Both requests are made before the first pass of the loop: one without a session for the
    // login page, one with it for the shop.
    for (const httplib::Result &r : {gestion(port), gestion(port, session)}) {
        ASSERT_TRUE(r);
        EXPECT_NE(r->body.find("class=\"anime\""), std::string::npos);
        // The content waits in a template for the first animation frame.
        const size_t modele = r->body.find("<template id=\"rendu\">");
        ASSERT_NE(modele, std::string::npos);
        // The first class attribute after the body opens must come later than the template tag; an
        // earlier one would mean content drawn without waiting for the script.
        EXPECT_GT(r->body.find("class=\"", r->body.find("<body>")), modele);
        EXPECT_NE(r->body.find("requestAnimationFrame"), std::string::npos);
    }
}

// A deployment: /gestion answers the chosen status for the chosen time, counted from the first
// request for it, and then the page again; everything else is served meanwhile.
TEST_F(ServiceTest, LaMaintenanceRepondSonStatutPuisLaPage)
{
    for (const int statut : {404, 503}) {
        SCOPED_TRACE(statut);
        OptionsService o = options();
        // The status, then the duration in milliseconds.
        o.maintenance = Maintenance{statut, 1500};
        const int port = demarrer(o);
        // Gives a countdown begun at the start time to show: it would have at most 1400 left
        // below, where 1500 is expected.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Asking for the state is not a request for /gestion, so it must neither start the
        // countdown nor add to the count.
        QJsonObject etat = json(client(port).Get("/_test/faute"));
        EXPECT_EQ(etat.value(QStringLiteral("maintenanceRestante")).toInteger(), 1500) << "counted from the first request";
        EXPECT_EQ(etat.value(QStringLiteral("maintenanceServies")).toInteger(), 0);

        const httplib::Result enMaintenance = gestion(port);
        ASSERT_TRUE(enMaintenance);
        EXPECT_EQ(enMaintenance->status, statut);
        EXPECT_NE(enMaintenance->body.find("maintenance"), std::string::npos);
        EXPECT_EQ(enMaintenance->body.find("class=\"login"), std::string::npos);
        // 401 is the ordinary answer without a session, so the export is being served as usual.
        EXPECT_EQ(client(port).Get("/api/export.csv")->status, 401) << "only /gestion is under maintenance";
        etat = json(client(port).Get("/_test/faute"));
        EXPECT_GT(etat.value(QStringLiteral("maintenanceRestante")).toInteger(), 0);
        EXPECT_EQ(etat.value(QStringLiteral("maintenanceServies")).toInteger(), 1);

        // Polls until the login page is back. Each poll answered with the maintenance status adds
        // to the count, so its final value depends on timing.
        ASSERT_TRUE(attendre([&] { return estConnexion(gestion(port)); }));
        etat = json(client(port).Get("/_test/faute"));
        EXPECT_EQ(etat.value(QStringLiteral("maintenanceRestante")).toInteger(), 0);
        // Noted once maintenance is over, then compared after one more normal page: a page served
        // normally must not be counted.
        const qint64 servies = etat.value(QStringLiteral("maintenanceServies")).toInteger();
        EXPECT_TRUE(estConnexion(gestion(port)));
        EXPECT_EQ(json(client(port).Get("/_test/faute")).value(QStringLiteral("maintenanceServies")).toInteger(), servies);
    }
}

// An outage switched from outside: /gestion answers the status until it is lifted, the rest is
// served; a status out of the error range is refused. Each request is written to the journal.
TEST_F(ServiceTest, UnStatutDErreurALaDemandeEtLeJournalDesRequetes)
{
    OptionsService o = options();
    o.journal = dossier.filePath(QStringLiteral("journal"));
    const int port = demarrer(o);
    ASSERT_TRUE(estConnexion(gestion(port)));
    // Below the range, above it, not a whole number, and a number sent as text.
    for (const char *refuse : {R"({"statut":200})", R"({"statut":600})", R"({"statut":503.5})", R"({"statut":"503"})"})
        EXPECT_EQ(poster(port, "/_test/faute", refuse)->status, 400) << refuse;
    ASSERT_EQ(poster(port, "/_test/faute", R"({"statut":503})")->status, 200);
    EXPECT_EQ(json(client(port).Get("/_test/faute")).value(QStringLiteral("statut")).toInt(), 503);
    // The query must not let the request escape the fault, and it must appear in the journal line
    // searched for below.
    const httplib::Result enPanne = client(port).Get("/gestion?vue=2");
    ASSERT_TRUE(enPanne);
    EXPECT_EQ(enPanne->status, 503);
    EXPECT_EQ(client(port).Get("/api/export.csv")->status, 401) << "only /gestion is out";
    // Zero is not an error status but the way to lift the outage.
    ASSERT_EQ(poster(port, "/_test/faute", R"({"statut":0})")->status, 200);
    EXPECT_TRUE(estConnexion(gestion(port)));

    // The service is still running, so its lines must reach the file as requests are answered, not
    // when it stops.
    QFile journal(o.journal);
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QList<QByteArray> lignes = journal.readAll().split('\n');
    // The end of a line is the method, the address with its query and the status; the time comes
    // first and is checked separately.
    const auto trouvee = std::find_if(lignes.begin(), lignes.end(),
                                      [](const QByteArray &l) { return l.endsWith(" GET /gestion?vue=2 503"); });
    ASSERT_NE(trouvee, lignes.end());
    const double quand = trouvee->split(' ').first().toDouble();
    // A time written in milliseconds would be about a thousand times too large and fail here.
    EXPECT_NEAR(quand, QDateTime::currentSecsSinceEpoch(), 60) << "seconds since the epoch";
    // The empty piece comes from the line break that ends the last line. Eleven requests have been
    // made by now, which gives twelve pieces at one line each; asking for eight leaves some room.
    EXPECT_TRUE(lignes.contains("") && lignes.size() >= 8) << "a whole line per request";
}

// A test's own script runs in both pages, and what it reports comes back with the languages
// the page's requests carried.
TEST_F(ServiceTest, LeScriptDuTestEtSonRapport)
{
    OptionsService o = options();
    // An HTML parser ends a script at its closing tag, whatever the case and even inside a string.
    // The service must write it as <\/SCRIPT>, which JavaScript reads as the same text.
    o.fautes.page.script = "var fin = '</SCRIPT><b>'; klRapport();";
    const int port = demarrer(o);
    const std::string session = cookie(poster(port, "/api/signup", formulaireAwa));
    for (const httplib::Result &r : {gestion(port), gestion(port, session)}) {
        ASSERT_TRUE(r);
        EXPECT_NE(r->body.find("<script>\nvar fin = '<\\/SCRIPT><b>'; klRapport();\n</script>\n</body>"), std::string::npos);
    }
    // The script survives a change of faults at run time.
    ASSERT_EQ(poster(port, "/_test/faute", R"({"anime":true})")->status, 200);
    EXPECT_NE(gestion(port)->body.find("klRapport();"), std::string::npos);

    // Until a page has reported, there is no report to give.
    EXPECT_EQ(client(port).Get("/_test/rapport")->status, 404);
    // The page and its report are sent with different language headers, so that langues, from the
    // report's request, and languesPage, from the page's, cannot be confused.
    ASSERT_EQ(client(port).Get("/gestion", {{"Accept-Language", "fr-FR,fr"}})->status, 200);
    const httplib::Result envoi = client(port).Post("/_test/rapport", {{"Accept-Language", "fr-FR,fr;q=0.9"}},
                                                    R"({"langue":"fr-FR"})", "application/json");
    ASSERT_TRUE(envoi);
    EXPECT_EQ(envoi->status, 200);
    const QJsonObject rapport = json(client(port).Get("/_test/rapport"));
    EXPECT_EQ(rapport.value(QStringLiteral("corps")).toString(), QStringLiteral(R"({"langue":"fr-FR"})"));
    EXPECT_EQ(rapport.value(QStringLiteral("langues")).toString(), QStringLiteral("fr-FR,fr;q=0.9"));
    EXPECT_EQ(rapport.value(QStringLiteral("languesPage")).toString(), QStringLiteral("fr-FR,fr"));
}

TEST_F(ServiceTest, ExportReserveALaSessionEtTelecharge)
{
    const int port = demarrer();
    const std::string session = cookie(poster(port, "/api/signup", formulaireAwa));
    const httplib::Result sans = client(port).Get("/api/export.csv");
    ASSERT_TRUE(sans);
    EXPECT_EQ(sans->status, 401);

    const httplib::Result avec = client(port).Get("/api/export.csv", {{"Cookie", session}});
    ASSERT_TRUE(avec);
    EXPECT_EQ(avec->status, 200);
    // rfind from position 0 can only match at the very start, so 0 means "begins with"; the same
    // goes for the column titles below.
    EXPECT_EQ(avec->get_header_value("Content-Disposition").rfind("attachment;", 0), 0u);
    EXPECT_EQ(avec->get_header_value("Content-Type"), "text/csv; charset=utf-8");
    EXPECT_EQ(avec->body.rfind("date;article;quantite;montant", 0), 0u);
}

TEST_F(ServiceTest, UneAutreOrigineNePeutNiConnecterNiDeconnecter)
{
    const int port = demarrer();
    // An origin includes the port, so the service's own origin is built from the port it was
    // given.
    const std::string hote = "127.0.0.1:" + std::to_string(port);
    const httplib::Result etrangere = poster(port, "/api/signup", formulaireAwa, {{"Origin", "http://evil.example"}});
    ASSERT_TRUE(etrangere);
    EXPECT_EQ(etrangere->status, 403);
    EXPECT_FALSE(etrangere->has_header("Set-Cookie"));
    // The same form gets 200 and not the 409 of a name already taken, which proves that the
    // refused request created nothing.
    const httplib::Result meme = poster(port, "/api/signup", formulaireAwa, {{"Origin", "http://" + hote}});
    ASSERT_TRUE(meme);
    EXPECT_EQ(meme->status, 200);
}

TEST_F(ServiceTest, RacineRenvoieALaGestionEtLeResteEst404)
{
    const int port = demarrer();
    const httplib::Result racine = client(port).Get("/");
    ASSERT_TRUE(racine);
    // The client must not follow redirects here, otherwise the status seen would be that of
    // /gestion.
    EXPECT_EQ(racine->status, 302);
    EXPECT_EQ(racine->get_header_value("Location"), "/gestion");
    const httplib::Result ailleurs = client(port).Get("/favicon.ico");
    ASSERT_TRUE(ailleurs);
    EXPECT_EQ(ailleurs->status, 404);
}

TEST_F(ServiceTest, MuetRetientToutSaufLesCommandesDeTest)
{
    OptionsService o = options();
    o.fautes.muet = true;
    const int port = demarrer(o);

    // The request has its own thread because it stays unanswered until the fault is lifted. The
    // future waits for that thread when destroyed, so leaving the test early still waits for the
    // request to end.
    auto page = std::async(std::launch::async, [port] { return client(port, 120).Get("/gestion"); });
    // Waits until the service reports the request as held. Without this, the next check could pass
    // merely because the request had not arrived yet.
    ASSERT_TRUE(attendre([&] { return service->requetesRetenues() == 1; }));
    // A wait of zero seconds only asks whether the reply is there, without blocking.
    EXPECT_EQ(page.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    const httplib::Result etat = client(port).Get("/_test/faute");
    ASSERT_TRUE(etat);
    EXPECT_EQ(json(etat).value(QStringLiteral("muet")), QJsonValue(true));
    EXPECT_EQ(json(etat).value(QStringLiteral("retenues")), QJsonValue(1));
    // One is the held page alone: the request asking for the state does not count itself.
    EXPECT_EQ(json(etat).value(QStringLiteral("enCours")), QJsonValue(1));

    // Lifting the fault must also release the request already held, not just let later ones
    // through.
    const httplib::Result leve = poster(port, "/_test/faute", R"({"muet":false})");
    ASSERT_TRUE(leve);
    EXPECT_EQ(leve->status, 200);
    EXPECT_EQ(json(leve).value(QStringLiteral("muet")), QJsonValue(false));
    // Blocks until the held request is answered, so the counts checked next are read after its
    // release.
    const httplib::Result r = page.get();
    EXPECT_TRUE(estConnexion(r));
    EXPECT_EQ(service->requetesRetenues(), 0);
    EXPECT_EQ(json(client(port).Get("/_test/faute")).value(QStringLiteral("enCours")), QJsonValue(0));
}

TEST_F(ServiceTest, MuetCompteServiceLesPagesMaisPasLesComptes)
{
    const int port = demarrer();
    ASSERT_EQ(poster(port, "/_test/faute", R"({"muetCompte":true})")->status, 200);
    EXPECT_TRUE(estConnexion(gestion(port)));

    auto inscription = std::async(std::launch::async, [port] {
        return client(port, 120).Post("/api/signup", formulaireAwa, "application/json");
    });
    auto connexion = std::async(std::launch::async, [port] {
        return client(port, 120).Post("/api/login", connexionAwa, "application/json");
    });
    // Both account requests must be held before anything else is checked.
    ASSERT_TRUE(attendre([&] { return service->requetesRetenues() == 2; }));
    EXPECT_TRUE(estConnexion(gestion(port)));
    EXPECT_EQ(inscription.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    EXPECT_EQ(connexion.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    // What the page sent is on record even though nothing was answered.
    const QJsonObject derniere = json(client(port).Get("/_test/derniere-requete"));
    // Either of the two may have arrived last, so only the start of the address is checked. The
    // /gestion request made in between must not have taken their place.
    EXPECT_TRUE(derniere.value(QStringLiteral("chemin")).toString().startsWith(QStringLiteral("/api/")));

    // Lifted through the object this time, which must release held requests just as the posted
    // command does.
    Fautes f = service->fautes();
    f.muetCompte = false;
    service->changerFautes(f);
    const httplib::Result a = inscription.get();
    const httplib::Result b = connexion.get();
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(a->status, 200);
    // A login handled before the sign-up finds no shop and gets 401; handled after it, 200.
    EXPECT_TRUE(b->status == 200 || b->status == 401); // whichever of the two came first
}

TEST_F(ServiceTest, LentRetardeChaqueReponseJusquaCeQuOnLeLeve)
{
    OptionsService o = options();
    // Ten minutes, far longer than the test should take: the page can only come because the delay
    // is lifted. The command that lifts it must not be delayed itself.
    o.fautes.lentMs = 600000;
    const int port = demarrer(o);
    auto page = std::async(std::launch::async, [port] { return client(port, 120).Get("/gestion"); });
    ASSERT_TRUE(attendre([&] { return service->requetesRetenues() == 1; }));
    EXPECT_EQ(page.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    // A request already waiting must be let go by the change, not wait out the delay it began
    // with.
    ASSERT_EQ(poster(port, "/_test/faute", R"({"lent":0})")->status, 200);
    EXPECT_TRUE(estConnexion(page.get()));
}

TEST_F(ServiceTest, RefuserPendantRefuseLesConnexionsPuisSert)
{
    OptionsService o = options();
    o.refuserPendantMs = 1500;
    const int port = demarrer(o);
    // The port is known at once, although nothing can connect to it yet.
    ASSERT_GT(port, 0);
    const httplib::Result refusee = gestion(port);
    ASSERT_FALSE(refusee);
    // Checks the kind of failure: the connection itself is refused, not accepted and then left
    // without a reply.
    EXPECT_EQ(refusee.error(), httplib::Error::Connection);
    // Any reply ends the wait; the page itself is checked just after.
    ASSERT_TRUE(attendre([&] { return static_cast<bool>(gestion(port)); }));
    EXPECT_TRUE(estConnexion(gestion(port)));
    EXPECT_FALSE(service->enPanne());
}

TEST_F(ServiceTest, ArretPendantUneRetenueOuUnRefus)
{
    OptionsService o = options();
    o.fautes.muet = true;
    const int port = demarrer(o);
    auto page = std::async(std::launch::async, [port] { return client(port, 120).Get("/gestion"); });
    ASSERT_TRUE(attendre([&] { return service->requetesRetenues() == 1; }));
    // Must return although a request is held with no time limit, and must let that request go.
    service->arreter();
    const httplib::Result r = page.get();
    // The client may see a cut connection or an error status, but never the page as if nothing had
    // happened.
    EXPECT_TRUE(!r || r->status != 200);

    o.fautes.muet = false;
    // The same options now with a ten-minute refusal: stopping must interrupt it rather than wait
    // for its end.
    o.refuserPendantMs = 600000;
    EXPECT_GT(demarrer(o), 0);
    service->arreter();
}

TEST_F(ServiceTest, CommandesDeTestSeulementAvecLOption)
{
    OptionsService o = options();
    o.modeTest = false;
    // Set to true so that a command wrongly accepted would show as a change to false.
    o.fautes.muetCompte = true;
    int port = demarrer(o);
    const httplib::Result r = poster(port, "/_test/faute", R"({"muetCompte":false})");
    ASSERT_TRUE(r);
    // Without the option these addresses look as if they did not exist: 404, not 403.
    EXPECT_EQ(r->status, 404);
    EXPECT_TRUE(service->fautes().muetCompte);
    EXPECT_EQ(client(port).Get("/_test/derniere-requete")->status, 404);
    EXPECT_EQ(client(port).Post("/_test/rapport", "{}", "application/json")->status, 404);

    // The usual options again, with test mode on, so the refusals below concern the content of the
    // commands.
    port = demarrer();
    // Not JSON, a text where a boolean belongs, a negative delay and a number sent as text.
    for (const char *mauvais : {"pas du json", R"({"muet":"oui"})", R"({"lent":-5})", R"({"lent":"10"})"}) {
        SCOPED_TRACE(mauvais);
        const httplib::Result refus = poster(port, "/_test/faute", mauvais);
        ASSERT_TRUE(refus);
        EXPECT_EQ(refus->status, 400);
    }
    // A refused command must leave the faults untouched.
    EXPECT_FALSE(service->fautes().muet);
    EXPECT_EQ(service->fautes().lentMs, 0);
}

TEST_F(ServiceTest, LaDerniereRequeteEstGardeeOctetPourOctet)
{
    const int port = demarrer();
    // Quotes, backslashes, line breaks, a closing script tag, U+2028, an emoji, accents.
    const std::string corps = "{\"nom\":\"Chez \\\"Awa\\\" \\\\ \\n</script>\u2028\U0001F600 é\",\"code\":\"1234\",\"tel\":\"1\"}";
    const httplib::Result r = poster(port, "/api/signup", corps);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // The reply gives the decoded name, so the escapes have become real characters here, unlike in
    // the recorded body below.
    EXPECT_EQ(json(r).value(QStringLiteral("nom")).toString(),
              QStringLiteral("Chez \"Awa\" \\ \n</script>\u2028\U0001F600 é"));

    const QJsonObject derniere = json(client(port).Get("/_test/derniere-requete"));
    EXPECT_EQ(derniere.value(QStringLiteral("chemin")).toString(), QStringLiteral("/api/signup"));
    EXPECT_EQ(derniere.value(QStringLiteral("typeContenu")).toString(), QStringLiteral("application/json"));
    // Base64 lets any bytes travel inside JSON, so this comparison covers the body exactly as
    // sent, with its escapes still in place.
    EXPECT_EQ(QByteArray::fromBase64(derniere.value(QStringLiteral("corpsBase64")).toString().toLatin1()).toStdString(),
              corps);
    EXPECT_EQ(derniere.value(QStringLiteral("corps")).toString().toStdString(), corps);
}
