// The scripts run in the page, byte for byte, and the account request's outcome.
#include "tests/site/banc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace essai;
using korva::ReponseCompte;
using plateforme::ErreurSansGestionnaire;
using soutien::suivre;

namespace {

// Pins down the JavaScript that the model sends to the page, then checks how replies become theme,
// phase and account results. The three strings here are the fixed parts of the account script; the
// path literal sits between the first two and the body literal between the last two, which lets
// tests cut either one out and read it back. The later tests send scripts through the bench's fake
// host, often holding "executer" to separate what happens inside a call from what follows its
// reply. Account calls end in a ReponseCompte, whose status and body decide both success and
// message.
const QString debutCompte = QStringLiteral(R"JS((function(){try{var x=new XMLHttpRequest();x.open("POST",location.origin+)JS");
// The false makes the request synchronous, so the script can return the server's answer as its own
// result.
const QString milieuCompte =
    QStringLiteral(R"JS(,false);x.setRequestHeader("Content-Type","application/json");x.send()JS");
// The inner try keeps the status when the body is not JSON: j stays an empty object and the fields
// take their defaults. The outer one covers a request that could not be made and returns status 0
// alone. ok is true only for a JSON true.
const QString finCompte = QStringLiteral(
    R"JS();var j={};try{j=JSON.parse(x.responseText)||{};}catch(e){}return JSON.stringify({s:x.status,ok:j.ok===true,nom:j.nom||"",error:j.error||""});}catch(e){return JSON.stringify({s:0});}})())JS");

// Reads a script's string literal the way a JSON reader would; none when it is not exactly one.
std::optional<QString> lireLitteral(const QString &litteral)
{
    QJsonParseError erreur;
    // QJsonDocument reads arrays and objects, not a bare string, hence the brackets around the
    // literal.
    const QJsonDocument d = QJsonDocument::fromJson('[' + litteral.toUtf8() + ']', &erreur);
    // The size check matters as much as the parsing: text such as "a","b" is valid between
    // brackets but is two values, not one literal.
    if (erreur.error != QJsonParseError::NoError || d.array().size() != 1 || !d.array().first().isString())
        return std::nullopt;
    return d.array().first().toString();
}

// The body text expected in the script. QVariantMap and QJsonObject both order their keys, so the
// order of insertion does not affect the comparison.
QString jsonDe(const QVariantMap &formulaire)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(formulaire)).toJson(QJsonDocument::Compact));
}

} // namespace

// For each of two points, the probe climbs from the element found there to the first parent whose
// background has no alpha or an alpha above 0.5: rgba(1,2,3,0.4) is passed over, rgb(1,2,3) gives
// [1,2,3]. The body's background comes next, then [5,8,14]. For the phase, '.shell' wins over
// '.login', and neither means still loading.
TEST(Scripts, sondeLigneALigne)
{
    const QStringList lignes = {
        "(function(){",
        "  function rvb(x, y) {",
        "    var e = document.elementFromPoint(x, y);",
        "    while (e) {",
        "      var m = (getComputedStyle(e).backgroundColor || '').match(/rgba?\\(([^)]+)\\)/);",
        "      if (m) {",
        "        var p = m[1].split(',').map(parseFloat);",
        "        if (p.length < 4 || p[3] > 0.5) return p.slice(0, 3).map(Math.round);",
        "      }",
        "      e = e.parentElement;",
        "    }",
        "    var b = (getComputedStyle(document.body || document.documentElement).backgroundColor || '').match(/rgba?\\(([^)]+)\\)/);",
        "    var q = b ? b[1].split(',').map(parseFloat) : [5, 8, 14];",
        "    return (q.length < 4 || q[3] > 0.5) ? q.slice(0, 3).map(Math.round) : [5, 8, 14];",
        "  }",
        "  var d = document;",
        "  var phase = d.querySelector('.shell') ? 'boutique' : (d.querySelector('.login') ? 'compte' : 'chargement');",
        "  var choisi = null;",
        "  try { choisi = localStorage.getItem('kl_theme'); } catch (e) {}",
        "  var w = window.innerWidth / 2;",
        "  return JSON.stringify({",
        "    phase: phase,",
        "    theme: d.documentElement.getAttribute('data-theme') || 'dark',",
        "    choisi: choisi,",
        "    haut: rvb(w, 1),",
        "    bas: rvb(w, window.innerHeight - 2)",
        "  });",
        "})()",
    };
    // Checked first so that a line lost or split in the list is reported as such, not as one long
    // text difference.
    ASSERT_EQ(lignes.size(), 28);
    EXPECT_EQ(Site::scriptSonde, lignes.join(u'\n') + u'\n');
    EXPECT_TRUE(Site::scriptSonde.endsWith(QStringLiteral("})()\n")));
    EXPECT_EQ(Site::scriptSonde.count(u'\\'), 4); // the two escaped parentheses of lines 5 and 12
}

TEST(Scripts, themeEtBoutique)
{
    // The storage write has its own try because it can throw; the attribute and the meta colour
    // are then still applied. The key 'kl_theme' is the one the probe reads back as choisi.
    EXPECT_EQ(Site::scriptTheme(true),
              QStringLiteral("(function(){try{localStorage.setItem('kl_theme','light');}catch(e){}"
                             "document.documentElement.setAttribute('data-theme','light');"
                             "var m=document.querySelector('meta[name=theme-color]');"
                             "if(m)m.setAttribute('content','#F5F7FB');return 1;})()"));
    EXPECT_EQ(Site::scriptTheme(false),
              QStringLiteral("(function(){try{localStorage.setItem('kl_theme','dark');}catch(e){}"
                             "document.documentElement.setAttribute('data-theme','dark');"
                             "var m=document.querySelector('meta[name=theme-color]');"
                             "if(m)m.setAttribute('content','#081226');return 1;})()"));
    // location.replace leaves no history entry, so going back does not return to the page that was
    // open before.
    EXPECT_EQ(Site::scriptBoutique,
              QStringLiteral("(function(){try{localStorage.removeItem('kl_emp');}catch(e){}"
                             "location.replace(location.origin+'/gestion');return 1;})()"));
}

TEST(Scripts, compteOctetPourOctet)
{
    QVariantMap formulaire;
    formulaire.insert("boutique", "Chez Awa");
    formulaire.insert("code", "1234");
    // The body is JSON text placed inside a JavaScript string, so each of its quotes carries one
    // backslash. The whole script is written out here, independently of the three shared parts.
    EXPECT_EQ(
        Site::scriptCompte("/api/login", formulaire),
        QStringLiteral(
            R"JS((function(){try{var x=new XMLHttpRequest();x.open("POST",location.origin+"/api/login",false);x.setRequestHeader("Content-Type","application/json");x.send("{\"boutique\":\"Chez Awa\",\"code\":\"1234\"}");var j={};try{j=JSON.parse(x.responseText)||{};}catch(e){}return JSON.stringify({s:x.status,ok:j.ok===true,nom:j.nom||"",error:j.error||""});}catch(e){return JSON.stringify({s:0});}})())JS"));
    // An empty form still sends a body, "{}". This also ties the shared parts to the real script,
    // on which the next tests rely for cutting.
    EXPECT_EQ(Site::scriptCompte("/api/signup", {}), debutCompte + R"("/api/signup")" + milieuCompte + R"("{}")" + finCompte);
}

// Whatever the user types stays inside the body's string literal and reaches the server unchanged.
TEST(Scripts, leFormulaireNeSortJamaisDeSonLitteral)
{
    const std::vector<std::pair<QString, QString>> champs = {
        {"guillemets", R"(Chez "Awa" l'unique)"},
        {"antislash", R"(C:\dossier\ \" \\)"},
        {"fin de chaine", R"("); alert(1); x.send(")"},
        {"apostrophes", R"x('); alert(1); (')x"},
        {"lignes", "ligne1\nligne2\r\nligne3\t."},
        {"fin de script", "</script><script>alert(1)</script>"},
        {"commentaire", "<!-- x --> */ // "},
        {"separateurs", QStringLiteral("a\u2028b\u2029c")},
        {"controle", QString::fromUtf16(u"\u0000\u0001\u001f\u007f\u0085")},
        {"non latin", QStringLiteral("Магазин 商店 متجر Côte d'Ivoire")},
        {"emoji", QStringLiteral("🛒🍋👩🏾‍💼")},
        {"bout du script", R"JS();var j={};try{j=JSON.parse()JS"},
    };
    for (const auto &[nom, texte] : champs) {
        SCOPED_TRACE(nom.toStdString());
        QVariantMap formulaire;
        formulaire.insert("boutique", texte);
        formulaire.insert("code", "1234");
        // The same text serves as a key, because keys go through the same two layers of quoting as
        // values.
        formulaire.insert(texte, "cle"); // keys too
        const QString script = Site::scriptCompte("/api/signup", formulaire);
        const QString debut = debutCompte + R"("/api/signup")" + milieuCompte;
        ASSERT_TRUE(script.startsWith(debut));
        ASSERT_TRUE(script.endsWith(finCompte));
        // What remains once the known start and end are removed is the body literal, quotes
        // included. The two assertions above make this cut meaningful: text that ended the literal
        // early would remain inside it and fail the reading below.
        const QString litteral = script.mid(debut.size(), script.size() - debut.size() - finCompte.size());

        // A raw line break ends a JavaScript string, older engines treat U+2028 and U+2029 the
        // same way, and '<' could begin a closing script tag. All five must appear in escaped
        // form.
        for (const char16_t interdit : {u'\n', u'\r', u'\u2028', u'\u2029', u'<'})
            EXPECT_FALSE(litteral.contains(QChar(interdit))) << int(interdit);
        // JSON strings may not hold raw characters below 0x20, such as a tab.
        for (const QChar c : litteral)
            EXPECT_GE(c.unicode(), 0x20);
        const auto corps = lireLitteral(litteral);
        ASSERT_TRUE(corps);
        // Undoes the quoting one layer at a time: the literal gives back the exact body text, then
        // that text gives back the form.
        EXPECT_EQ(*corps, jsonDe(formulaire));
        const auto relu = QJsonDocument::fromJson(corps->toUtf8()).object().toVariantMap();
        EXPECT_EQ(relu, formulaire);
    }
}

// The path goes through the same quoting as the body. Its first quote would otherwise close the
// argument of open() and leave the rest to be run as code.
TEST(Scripts, leCheminEstUnLitteralSur)
{
    const QString chemin = QStringLiteral("/api/login\",true);alert(1);//</script>\u2028");
    const QString script = Site::scriptCompte(chemin, {});
    // With an empty form, everything after the path is constant, so the path literal can be
    // isolated between two known texts.
    const QString suite = milieuCompte + R"("{}")" + finCompte;
    ASSERT_TRUE(script.startsWith(debutCompte));
    ASSERT_TRUE(script.endsWith(suite));
    const QString litteral = script.mid(debutCompte.size(), script.size() - debutCompte.size() - suite.size());
    EXPECT_FALSE(litteral.contains(u'<'));
    EXPECT_FALSE(litteral.contains(QChar(0x2028)));
    EXPECT_EQ(lireLitteral(litteral), std::optional<QString>(chemin));
}

TEST(PoserTheme, lesChampsDAbordSansNotifierPuisLeScript)
{
    for (const bool clair : {false, true}) {
        SCOPED_TRACE(clair);
        Banc banc;
        // Keeps the script's reply back, so the fields checked next can only come from the call
        // itself.
        banc.hote.retenir("executer");
        auto tache = suivre(banc.site->poserTheme(clair));
        EXPECT_EQ(banc.site->themeClair, std::optional<bool>(clair));
        EXPECT_EQ(banc.site->themeChoisi, std::optional<bool>(clair));
        EXPECT_EQ(banc.notifications, 0);
        banc.horloge.executerEnAttente();
        const auto appels = banc.hote.appelsDe("executer");
        // The clock has not advanced, so no timed probe is mixed in with the theme script.
        ASSERT_EQ(appels.size(), 1u);
        const QString script = appels[0].argument.toString();
        EXPECT_EQ(script, Site::scriptTheme(clair));
        // The name appears twice: once as the stored choice, once as the data-theme attribute.
        EXPECT_EQ(script.count(clair ? "'light'" : "'dark'"), 2);
        EXPECT_TRUE(script.contains(clair ? "#F5F7FB" : "#081226"));
        EXPECT_FALSE(tache.fini());
        banc.hote.liberer(0, QStringLiteral("1"));
        banc.horloge.executerEnAttente();
        EXPECT_TRUE(tache.fini());
        EXPECT_FALSE(tache.enErreur());
        EXPECT_EQ(banc.notifications, 0);
    }
}

// An answer is compared with the fields as they stand when it arrives, not as they stood when the
// probe left. The first tick notifies once for the dark theme. The held probe then reports light,
// which poserTheme() has already written, so the count stays at 1; a comparison with the older
// values would make it 2.
TEST(PoserTheme, uneSondeRepondueEnsuiteCompareAuxNouvellesValeurs)
{
    Banc banc;
    banc.sonder(Sonde{});
    banc.tic();
    ASSERT_EQ(banc.site->themeClair, std::optional<bool>(false));
    banc.hote.retenir("executer");
    banc.tic(); // a probe goes out, then the theme changes
    banc.site->poserTheme(true);
    banc.horloge.executerEnAttente();
    // Held calls are numbered by arrival: 0 is the probe, 1 the theme script.
    ASSERT_EQ(banc.hote.retenues(), 2);
    banc.hote.liberer(0, Sonde{.theme = R"("light")", .choisi = R"("light")"}.json());
    banc.horloge.executerEnAttente();
    EXPECT_EQ(banc.notifications, 1); // the page already says what the program wrote
}

// A failed script is absorbed, while a missing handler reaches the caller, as with recharger().
// The fields are written before the script is sent, so they keep the new value in either case.
TEST(PoserTheme, echecsDuScript)
{
    Banc banc;
    banc.hote.echouer("executer");
    auto absorbe = suivre(banc.site->poserTheme(true));
    banc.horloge.executerEnAttente();
    EXPECT_TRUE(absorbe.fini());
    EXPECT_FALSE(absorbe.enErreur());
    banc.hote.retirer("executer");
    auto remonte = suivre(banc.site->poserTheme(false));
    banc.horloge.executerEnAttente();
    EXPECT_TRUE(remonte.erreurDe<ErreurSansGestionnaire>());
    EXPECT_EQ(banc.site->themeClair, std::optional<bool>(false));
}

TEST(OuvrirBoutique, phaseEtNotificationAvantLeScript)
{
    Banc banc;
    banc.sonder(Sonde{.phase = R"("compte")"});
    banc.tic();
    ASSERT_EQ(banc.site->phase, PhaseSite::compte);
    // Empties the host's log, so that the listener below can tell whether anything was sent before
    // it ran.
    banc.hote.oublier();
    banc.hote.retenir("executer");
    std::vector<std::pair<PhaseSite, bool>> vu;
    // Records, at the moment of the notification, the phase already in place and whether the
    // host's log is still empty.
    banc.site->ajouterEcouteur([&] { vu.push_back({banc.site->phase, banc.hote.appels().empty()}); });
    auto tache = suivre(banc.site->ouvrirBoutique());
    ASSERT_EQ(vu.size(), 1u); // notified inside the call, before anything reaches the page
    EXPECT_EQ(vu[0].first, PhaseSite::chargement);
    EXPECT_TRUE(vu[0].second);
    banc.horloge.executerEnAttente();
    ASSERT_EQ(banc.hote.appelsDe("executer").size(), 1u);
    EXPECT_EQ(banc.hote.appelsDe("executer")[0].argument, QVariant(Site::scriptBoutique));
    EXPECT_FALSE(tache.fini());
    banc.hote.liberer(0, QVariant());
    banc.horloge.executerEnAttente();
    EXPECT_TRUE(tache.fini());
    // One from the probe that set the phase to compte and one from ouvrirBoutique(); the script's
    // reply adds none.
    EXPECT_EQ(banc.notifications, 2);
}

namespace {

// The name and error are QVariants because the server's JSON may put a number or an object there.
QVariantMap corps(bool ok, QVariant nom, QVariant erreur)
{
    QVariantMap m;
    m.insert("ok", ok);
    m.insert("nom", nom);
    m.insert("error", erreur);
    return m;
}

// Shown for status 0, whatever the body says.
const QString horsService = QStringLiteral("Connexion au serveur impossible. Vérifiez internet puis réessayez.");

} // namespace

// Each row is one raw reply from the page. A reply that is itself a JSON string holding JSON is
// unwrapped, as in the last row. Only a JSON true counts for ok: "true" and 1 both read as false.
// A missing or null name or error becomes an empty text, but other types are kept as they are.
TEST(Appeler, reponsesDuServeur)
{
    struct Cas {
        QString reponse;
        // A fraction is cut toward zero: 200.7 gives 200 and -5.9 gives -5. A missing or null
        // status is 0 with the body kept. A status of the wrong type or outside int range rejects
        // the whole reply: 4294967496 is 2^32 + 200 and must not wrap round to 200.
        int statut;
        QVariantMap corps; // empty: the fallback value
        // Needs both ok and a status from 200 to 299, so 299 passes while 199 and 300 do not.
        bool reussie;
        // Chosen in order: status 0 gives the connection text and 429 the waiting text, even over
        // a server error; then the trimmed server error, with a few known sentences reworded; then
        // a fixed text for 401; then a general one with the status. It is defined for successes
        // too.
        QString message;
    };
    const std::vector<Cas> cas = {
        {R"({"s":200,"ok":true,"nom":"Chez Awa","error":""})", 200, corps(true, "Chez Awa", ""), true,
         "Une erreur est survenue (200). Réessayez."},
        {R"({"s":299,"ok":true,"nom":"","error":""})", 299, corps(true, "", ""), true,
         "Une erreur est survenue (299). Réessayez."},
        {R"({"s":300,"ok":true,"nom":"","error":""})", 300, corps(true, "", ""), false,
         "Une erreur est survenue (300). Réessayez."},
        {R"({"s":199,"ok":true,"nom":"","error":""})", 199, corps(true, "", ""), false,
         "Une erreur est survenue (199). Réessayez."},
        {R"({"s":200,"ok":false,"nom":"","error":""})", 200, corps(false, "", ""), false,
         "Une erreur est survenue (200). Réessayez."},
        {R"({"s":0})", 0, corps(false, "", ""), false, horsService},
        {R"({"s":0,"ok":false,"nom":"","error":"Boutique inconnue"})", 0, corps(false, "", "Boutique inconnue"), false,
         horsService},
        {R"({"s":429,"ok":false,"nom":"","error":"Trop vite"})", 429, corps(false, "", "Trop vite"), false,
         "Trop d’essais d’affilée. Patientez quelques minutes puis réessayez."},
        {R"({"s":401,"ok":false,"nom":"","error":"Code faux pour cette boutique"})", 401,
         corps(false, "", "Code faux pour cette boutique"), false, "Code faux pour cette boutique"},
        {R"({"s":401,"ok":false,"nom":"","error":"  \t "})", 401, corps(false, "", "  \t "), false,
         "Boutique ou code incorrect."},
        {R"({"s":400,"ok":false,"nom":"","error":"  Le numero de telephone est obligatoire. \n"})", 400,
         corps(false, "", "  Le numero de telephone est obligatoire. \n"), false,
         "Le numéro WhatsApp est obligatoire."},
        {R"({"s":400,"ok":false,"nom":"","error":"Nom de boutique requis et code d'au moins 4 caracteres."})", 400,
         corps(false, "", "Nom de boutique requis et code d'au moins 4 caracteres."), false,
         "Nom de boutique requis et code d’au moins 4 caractères."},
        {R"({"s":200.7,"ok":true,"nom":"A","error":""})", 200, corps(true, "A", ""), true,
         "Une erreur est survenue (200). Réessayez."},
        {R"({"s":-5.9,"ok":false})", -5, corps(false, "", ""), false, "Une erreur est survenue (-5). Réessayez."},
        {R"({"ok":true,"nom":"A"})", 0, corps(true, "A", ""), false, horsService},
        {R"({"s":null,"ok":true})", 0, corps(true, "", ""), false, horsService},
        {R"({"s":201,"ok":"true","nom":null,"error":null})", 201, corps(false, "", ""), false,
         "Une erreur est survenue (201). Réessayez."},
        {R"({"s":201,"ok":1})", 201, corps(false, "", ""), false, "Une erreur est survenue (201). Réessayez."},
        {R"({"s":500,"ok":false,"nom":7,"error":42})", 500, corps(false, qlonglong(7), qlonglong(42)), false, "42"},
        {R"({"s":500,"error":{"detail":"x"}})", 500, corps(false, "", QVariantMap{{"detail", "x"}}), false,
         "Une erreur est survenue (500). Réessayez."},
        {R"({"s":"200","ok":true})", 0, {}, false, horsService},
        {R"({"s":true,"ok":true})", 0, {}, false, horsService},
        {R"({"s":[200],"ok":true})", 0, {}, false, horsService},
        {R"({"s":1e300,"ok":true})", 0, {}, false, horsService},
        {R"({"s":4294967496,"ok":true})", 0, {}, false, horsService},
        {R"([200,true])", 0, {}, false, horsService},
        {R"("texte")", 0, {}, false, horsService},
        {"pas du JSON", 0, {}, false, horsService},
        {"", 0, {}, false, horsService},
        {R"("{\"s\":201,\"ok\":true,\"nom\":\"B\",\"error\":\"\"}")", 201, corps(true, "B", ""), true,
         "Une erreur est survenue (201). Réessayez."},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.reponse.toStdString());
        Banc banc;
        banc.hote.repondre("executer", c.reponse);
        auto tache = suivre(banc.site->appeler("/api/login", {}));
        banc.horloge.executerEnAttente();
        ASSERT_TRUE(tache.fini());
        ASSERT_FALSE(tache.enErreur());
        const ReponseCompte &r = tache.valeur();
        EXPECT_EQ(r.statut, c.statut);
        // The body keeps the server's error untouched, outer spaces included; the trimming seen in
        // the message is done by message() alone.
        EXPECT_EQ(r.corps, c.corps);
        EXPECT_EQ(r.reussie(), c.reussie);
        EXPECT_EQ(r.message(), c.message);
    }
}

// Stricter than poserTheme(): even a missing handler ends in the fallback value rather than an
// error, so a caller only has to look at the ReponseCompte.
TEST(Appeler, neFaillitJamais)
{
    // Would count as a success if its fields were read directly, but a reply has to be a text, so
    // it too gives the fallback.
    QVariantMap table;
    table.insert("s", 200);
    table.insert("ok", true);
    // The last case nests 100000 opening braces, far deeper than QJsonDocument accepts; it has to
    // end as an ordinary parse error.
    const std::vector<std::pair<const char *, std::function<void(HoteFactice &)>>> cas = {
        {"appel echoue", [](HoteFactice &h) { h.echouer("executer"); }},
        {"sans gestionnaire", [](HoteFactice &h) { h.retirer("executer"); }},
        {"table au lieu d'un texte", [table](HoteFactice &h) { h.repondre("executer", table); }},
        {"rien", [](HoteFactice &h) { h.repondre("executer", QVariant()); }},
        {"imbrication sans fin", [](HoteFactice &h) { h.repondre("executer", QString(100000, u'{')); }},
    };
    for (const auto &[nom, hote] : cas) {
        SCOPED_TRACE(nom);
        Banc banc;
        hote(banc.hote);
        auto tache = suivre(banc.site->appeler("/api/signup", {}));
        banc.horloge.executerEnAttente();
        ASSERT_TRUE(tache.fini());
        ASSERT_FALSE(tache.enErreur());
        EXPECT_EQ(tache.valeur().statut, 0);
        // An empty body marks the fallback. A page reply of {"s":0} also has status 0, but its
        // body holds the three default keys.
        EXPECT_TRUE(tache.valeur().corps.isEmpty());
        EXPECT_EQ(tache.valeur().message(), horsService);
    }
}

// Ties the request really sent to scriptCompte(), so the quoting checks made on that function hold
// for appeler() as well.
TEST(Appeler, envoieLeScriptDuCheminEtDuFormulaire)
{
    Banc banc;
    QVariantMap formulaire;
    formulaire.insert("boutique", "Chez \"Awa\"");
    formulaire.insert("code", "12</script>34");
    auto tache = suivre(banc.site->appeler("/api/signup", formulaire));
    banc.horloge.executerEnAttente();
    const auto appels = banc.hote.appelsDe("executer");
    ASSERT_EQ(appels.size(), 1u);
    EXPECT_EQ(appels[0].argument, QVariant(Site::scriptCompte("/api/signup", formulaire)));
    EXPECT_TRUE(tache.fini());
}

TEST(ReponseCompte, repliEtMessages)
{
    EXPECT_EQ(ReponseCompte::repli().statut, 0);
    EXPECT_TRUE(ReponseCompte::repli().corps.isEmpty());
    EXPECT_FALSE(ReponseCompte::repli().reussie());
    EXPECT_EQ(ReponseCompte::repli().message(), horsService);
    struct Cas {
        int statut;
        QVariantMap corps;
        bool reussie;
        QString message;
    };
    // Built directly, without a host. An empty body has no ok, so even 201 is not a success.
    // Trimming covers the no-break space. A known server sentence is reworded only on an exact
    // match: without its final full stop it is shown as received.
    const std::vector<Cas> cas = {
        {201, corps(true, "", ""), true, "Une erreur est survenue (201). Réessayez."},
        {201, {}, false, "Une erreur est survenue (201). Réessayez."},
        {201, corps(false, "", "x"), false, "x"},
        {401, {}, false, "Boutique ou code incorrect."},
        {401, corps(false, "", "\u00a0 Refusé \u00a0"), false, "Refusé"},
        {429, corps(false, "", "Le numero de telephone est obligatoire."), false,
         "Trop d’essais d’affilée. Patientez quelques minutes puis réessayez."},
        {403, corps(false, "", "Le numero de telephone est obligatoire"), false,
         "Le numero de telephone est obligatoire"},
        {-1, {}, false, "Une erreur est survenue (-1). Réessayez."},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.statut);
        const ReponseCompte r(c.statut, c.corps);
        EXPECT_EQ(r.reussie(), c.reussie);
        EXPECT_EQ(r.message(), c.message);
    }
}
