// The probe: when it runs, which answers it takes, and how it reads them; executer and decoder.
#include "tests/site/banc.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace essai;
using plateforme::ErreurAppel;
using plateforme::ErreurSansGestionnaire;
using soutien::suivre;

namespace {

// `texte` written as a JSON string, as a host that encodes the script's value would send it.
QString encoder(const QString &texte)
{
    // QJsonDocument takes an array or object at its root, so the text goes in a one-element array
    // and the two brackets are cut off again. With `a"b` the array is `["a\"b"]` and the result is
    // `"a\"b"`. Compact matters: the indented form adds spaces and line breaks that the cut would
    // leave behind.
    const QByteArray json = QJsonDocument(QJsonArray{texte}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// `n` counts the JSON that `texte` already is: 1 returns it untouched, and 5 encodes it four more
// times.
QString couches(QString texte, int n)
{
    for (int i = 1; i < n; ++i)
        texte = encoder(texte);
    return texte;
}

// A page model whose scripts answer at once with a value set by the test, whatever its type.
class SiteEssai : public Site {
public:
    using Site::Site;
    // Handed back as it is, without passing through the host or the decoder, so a test can supply
    // values that JSON text cannot carry, such as NaN or a float.
    QVariant reponse;
    QCoro::Task<QVariant> executer(QString) override { co_return reponse; }

protected:
    // Finishes at once and asks nothing of a host.
    QCoro::Task<void> demanderRechargement() override { co_return; }
};

} // namespace

// One answer fills the phase, both themes and both colours, yet counts as a single notification.
// Colours are packed as opaque 0xFFRRGGBB, so [1,2,3] gives 0xFF010203.
TEST(Sonde, avantPretUneReponseCompteChargeLaPage)
{
    Banc banc;
    banc.sonder(Sonde{.theme = R"("light")", .choisi = R"("dark")", .haut = "[1,2,3]", .bas = "[4,5,6]"});
    banc.tic();
    Instantane attendu;
    attendu.pagePrete = true;
    attendu.phase = PhaseSite::compte;
    attendu.themeClair = true;
    attendu.themeChoisi = false;
    attendu.couleurHaut = 0xFF010203;
    attendu.couleurBas = 0xFF040506;
    EXPECT_EQ(banc.etat(), attendu);
    EXPECT_EQ(banc.notifications, 1);
}

// "pret" sends a probe of its own, so ten ticks bring the total to 11. The ticks repeat the same
// answer, and an answer that changes nothing must stay silent.
TEST(Sonde, unePageCalmeNeNotifiePersonne)
{
    Banc banc;
    banc.sonder(Sonde{.phase = R"("boutique")"});
    banc.evenement("pret");
    EXPECT_EQ(banc.notifications, 2); // "pret", then its probe that fills the fields
    for (int i = 0; i < 10; ++i)
        banc.tic();
    EXPECT_EQ(banc.sondes(), 11);
    EXPECT_EQ(banc.notifications, 2);
}

TEST(Sonde, chaqueChangementNotifieUneFois)
{
    struct Cas {
        const char *nom;
        Sonde sonde;
        // What befalls the loaded page before the probe; none: nothing.
        std::function<void(Banc &)> avant = {};
    };
    // The first five rows change one field against the default answer. The last three repeat the
    // default answer, so their notification can come only from the page leaving its failed state.
    const std::vector<Cas> cas = {
        {"phase", Sonde{.phase = R"("boutique")"}},
        {"theme", Sonde{.theme = R"("light")"}},
        {"choisi", Sonde{.choisi = R"("dark")"}},
        {"haut", Sonde{.haut = "[8,18,39]"}},
        {"bas", Sonde{.bas = "[9,18,38]"}},
        // The fields are as before the failure, but the page is back: the home must hear it.
        {"revenue apres un echec, champs inchanges", Sonde{}, [](Banc &b) { b.evenement("horsLigne"); }},
        {"revenue pendant un rechargement, champs inchanges", Sonde{},
         [](Banc &b) {
             // The reload is started but not given up, so the next good answer arrives while it is
             // still pending.
             b.evenement("horsLigne");
             b.site->recharger();
             b.horloge.executerEnAttente();
         }},
        {"revenue apres un rechargement abandonne, champs inchanges", Sonde{},
         [](Banc &b) {
             b.evenement("horsLigne");
             b.site->recharger();
             b.horloge.executerEnAttente();
             // Giving up leaves the page failed without the pause that follows "horsLigne"; a
             // later probe must still bring it back and be heard.
             b.site->abandonner();
         }},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Banc banc;
        banc.sonder(Sonde{});
        // Two ticks for one notification: the page is loaded and settled, so whatever is counted
        // later comes from the case itself.
        banc.tic();
        banc.tic();
        ASSERT_EQ(banc.notifications, 1);
        // Rows without a step hold an empty std::function, and calling one would throw.
        if (c.avant)
            c.avant(banc);
        // Read after the step, because going offline or reloading may notify too, and those
        // notifications must not be counted as the probe's.
        const int avant = banc.notifications;
        banc.sonder(c.sonde);
        // The second tick has two uses. It shows that a repeated answer is not notified again, and
        // after a plain "horsLigne" it is the one that gets through, since the 1.5 s pause
        // outlasts the first 1.2 s tick.
        banc.tic();
        banc.tic();
        EXPECT_EQ(banc.notifications, avant + 1);
        EXPECT_TRUE(banc.site->pagePrete);
        EXPECT_FALSE(banc.site->enEchec);
    }
}

// Once a page has loaded, "chargement" does not unload it: the phase moves and `pagePrete` stays
// true. The two notifications are the load and the change of phase.
TEST(Sonde, chargementSurUnePageChargeeChangeLaPhaseSeulement)
{
    Banc banc;
    banc.sonder(Sonde{.phase = R"("boutique")"});
    banc.tic();
    banc.sonder(Sonde{.phase = R"("chargement")"});
    banc.tic();
    EXPECT_TRUE(banc.site->pagePrete);
    EXPECT_EQ(banc.site->phase, PhaseSite::chargement);
    EXPECT_EQ(banc.notifications, 2);
}

// Before the page has loaded, "chargement" voids the rest of the answer too: the themes and
// colours it carries are dropped. The probes still go out, one per tick, which is how the load is
// noticed later.
TEST(Sonde, unePageQuiNAPasChargeNeChangeRien)
{
    Banc banc;
    banc.sonder(Sonde{.phase = R"("chargement")", .theme = R"("light")", .choisi = R"("light")", .haut = "[1,2,3]",
                      .bas = "[4,5,6]"});
    for (int i = 0; i < 5; ++i)
        banc.tic();
    EXPECT_EQ(banc.sondes(), 5);
    EXPECT_EQ(banc.etat(), Instantane{});
    EXPECT_EQ(banc.notifications, 0);
}

TEST(Sonde, laPhaseVientDuTexteExact)
{
    struct Cas {
        QString phase;
        PhaseSite attendue;
    };
    // Matching is exact, with case counting, and a value that is not a known text falls back to
    // `chargement`. A list holding "compte" is not unwrapped.
    const std::vector<Cas> cas = {
        {R"("boutique")", PhaseSite::boutique}, {R"("compte")", PhaseSite::compte},
        {R"("chargement")", PhaseSite::chargement}, {R"("Boutique")", PhaseSite::chargement},
        {R"("inconnue")", PhaseSite::chargement}, {"", PhaseSite::chargement},
        {"null", PhaseSite::chargement}, {"3", PhaseSite::chargement},
        {R"(["compte"])", PhaseSite::chargement},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.phase.toStdString());
        Banc banc;
        // The page must be ready first. On a page not yet loaded, the rows that fall back to
        // `chargement` would be ignored and `pagePrete` would stay false.
        banc.evenement("pret");
        banc.sonder(Sonde{.phase = c.phase});
        banc.tic();
        EXPECT_EQ(banc.site->phase, c.attendue);
        EXPECT_TRUE(banc.site->pagePrete);
    }
}

// The pause holds back ticks and direct calls to `relire` alike, and ends exactly 1.5 s after the
// failure, that instant included.
TEST(Sonde, pauseDUneSecondeEtDemieApresHorsLigne)
{
    Banc banc;
    banc.sonder(Sonde{.phase = R"("boutique")"});
    banc.horloge.avancerMs(100);
    banc.evenement("horsLigne");
    // The failure is at 100 ms, so the pause ends at 1600 ms. This stops one microsecond short of
    // it, whatever the clock reads now.
    banc.horloge.avancer(plateforme::ms(1600) - 1 - banc.horloge.maintenant());
    EXPECT_EQ(banc.sondes(), 0); // the tick at 1.2 s is skipped
    banc.site->relire();
    banc.horloge.executerEnAttente();
    EXPECT_EQ(banc.sondes(), 0);
    EXPECT_TRUE(banc.site->enEchec);

    banc.horloge.avancer(1); // 1,500,000 µs after the failure
    // The next tick is due at 2.4 s, so this direct call is what sends the probe. Its answer
    // clears both the failure and the missing network.
    banc.site->relire();
    banc.horloge.executerEnAttente();
    EXPECT_EQ(banc.sondes(), 1);
    EXPECT_TRUE(banc.site->pagePrete);
    EXPECT_FALSE(banc.site->enEchec);
    EXPECT_FALSE(banc.site->reseauAbsent);
    EXPECT_EQ(banc.site->phase, PhaseSite::boutique);
}

// Giving up voids the probes already out: an answer that arrives afterwards is dropped even though
// it describes a loaded page.
TEST(Sonde, unAbandonPendantUneSondeAnnuleSaReponse)
{
    Banc banc;
    banc.hote.retenir("executer");
    banc.tic();
    ASSERT_EQ(banc.hote.retenues(), 1);
    banc.site->abandonner();
    const Instantane abandonne = banc.etat();
    banc.hote.liberer(0, Sonde{.phase = R"("boutique")"}.json());
    banc.horloge.executerEnAttente();
    EXPECT_EQ(banc.etat(), abandonne);
    // The single notification is the give-up itself; the late answer adds none.
    EXPECT_EQ(banc.notifications, 1);

    banc.sonder(Sonde{.phase = R"("boutique")"}); // no pause after a give-up
    banc.tic();
    EXPECT_TRUE(banc.site->pagePrete);
    EXPECT_FALSE(banc.site->enEchec);
    EXPECT_EQ(banc.site->phase, PhaseSite::boutique);
}

TEST(Sonde, unEchecPendantUneSondeAnnuleSaReponseMemeTardive)
{
    Banc banc;
    banc.hote.retenir("executer");
    banc.tic();
    banc.evenement("horsLigne");
    // Two seconds take the clock beyond the 1.5 s pause, so the late answer is refused because its
    // probe predates the failure, not because the pause is still running.
    banc.horloge.avancerMs(2000);
    const Instantane enEchec = banc.etat();
    banc.hote.liberer(0, Sonde{.phase = R"("boutique")"}.json());
    banc.horloge.executerEnAttente();
    EXPECT_EQ(banc.etat(), enEchec);
}

// Answers are applied in order of arrival, not of sending. The newer probe answers first with
// `compte`, then the older one overwrites it with `boutique`, and both changes are notified.
TEST(Sonde, deuxSondesEnRouteSontTraiteesChacuneASonTour)
{
    Banc banc;
    banc.hote.retenir("executer");
    banc.tic();
    banc.tic();
    ASSERT_EQ(banc.hote.retenues(), 2);
    banc.hote.liberer(1, Sonde{.phase = R"("compte")"}.json());
    banc.horloge.executerEnAttente();
    EXPECT_EQ(banc.site->phase, PhaseSite::compte);
    banc.hote.liberer(0, Sonde{.phase = R"("boutique")"}.json());
    banc.horloge.executerEnAttente();
    EXPECT_EQ(banc.site->phase, PhaseSite::boutique);
    EXPECT_EQ(banc.notifications, 2);
}

// A page that never answers: the tick waits while two probes of the current generation are out,
// rather than leaving one more script waiting every 1200 ms for as long as the page is stuck.
TEST(Sonde, auPlusDeuxSondesEnRouteParGeneration)
{
    Banc banc;
    banc.hote.retenir("executer");
    // Ten ticks with the answers held: the first two send a probe and the other eight are skipped.
    for (int i = 0; i < 10; ++i)
        banc.tic();
    EXPECT_EQ(banc.sondes(), 2);
    EXPECT_EQ(banc.hote.retenues(), 2);

    // An empty answer is useless for the fields but still frees its place, so 2 sent becomes 3.
    // The tick after that finds two out again and sends nothing.
    banc.hote.liberer(0, QVariant()); // one comes back: the next tick goes out
    banc.tic();
    EXPECT_EQ(banc.sondes(), 3);
    banc.tic();
    EXPECT_EQ(banc.sondes(), 3);

    // A give-up voids the two still out: the ticks go out again, up to two of the new generation.
    banc.site->abandonner();
    // The limit ignores probes of the old generation: 3 sent before, plus 2 new, makes 5, and the
    // remaining three ticks wait.
    for (int i = 0; i < 5; ++i)
        banc.tic();
    EXPECT_EQ(banc.sondes(), 5);
    // "pret" probes at once whatever is out.
    banc.evenement("pret");
    // Six were sent and one was released, so the host still holds five, the two voided ones among
    // them.
    EXPECT_EQ(banc.sondes(), 6);
    EXPECT_EQ(banc.hote.retenues(), 5);
}

// The colour read from "haut"; "bas" is always [1,2,3]. No value: the whole answer is void.
TEST(Couleurs, regleDesCouleurs)
{
    struct Cas {
        QString haut;
        std::optional<QRgb> attendue;
    };
    // 8, 18, 38: the colour a fresh site shows when "haut" is not a list of at least three items.
    // Such a "haut" does not spoil the rest of the answer, so the page still loads.
    const QRgb garde = 0xFF081226;
    // Halves round away from zero, then the value is reduced modulo 256: 255.5 gives 256, so 00;
    // 300 gives 44, so 2C; -1 gives FF. Integers that fit 64 bits keep their exact value:
    // 9007199254740993 gives 01, where a double would lose the final 1. Larger ones go through a
    // double, so 2^64 + 1 gives 00. Items past the third are not looked at, but a non-number among
    // the first three voids the answer.
    const std::vector<Cas> cas = {
        {"[255.5, 300, -1]", 0xFF002CFF},
        {"[0.5, 1.5, -0.5]", 0xFF0102FF},
        {"[2.4999, 254.5, -255.5]", 0xFF02FF00},
        {"[-0.4, 0.49999999999999994, 127.5]", 0xFF000080},
        {"[256, 512, -256]", 0xFF000000},
        {"[1e300, -1e300, 4294967551]", 0xFF0000FF},
        {"[18446744073709551617, 9007199254740993, -9223372036854775809]", 0xFF000100},
        {"[9223372036854775807, -9223372036854775808, 1E2]", 0xFFFF0064},
        {"[1, 2, 3, \"x\", null]", 0xFF010203},
        {"[1, 2]", garde},
        {"[]", garde},
        {"[[1, 2, 3], [4]]", garde},
        {"\"[1, 2, 3]\"", garde},
        {"{\"r\": 1, \"g\": 2, \"b\": 3}", garde},
        {"null", garde},
        {"7", garde},
        {"", garde},
        {"[1, \"2\", 3]", std::nullopt},
        {"[1, null, 3]", std::nullopt},
        {"[true, 1, 1]", std::nullopt},
        {"[[1], 2, 3]", std::nullopt},
        {"[1, 2, {}]", std::nullopt},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.haut.toStdString());
        Banc banc;
        banc.sonder(Sonde{.haut = c.haut, .bas = "[1, 2, 3]"});
        banc.tic();
        // A void answer leaves the site as it was built: the valid "bas" is not applied and the
        // page does not count as loaded.
        if (!c.attendue) {
            EXPECT_EQ(banc.etat(), Instantane{});
            EXPECT_EQ(banc.notifications, 0);
            continue;
        }
        EXPECT_TRUE(banc.site->pagePrete);
        EXPECT_EQ(banc.site->couleurHaut, *c.attendue) << std::hex << banc.site->couleurHaut;
        EXPECT_EQ(banc.site->couleurBas, 0xFF010203u);
    }
}

// These values reach the colour rule as typed QVariants. NaN and infinities void the answer, as do
// booleans and texts, although QVariant could convert "1" or true to a number.
TEST(Couleurs, valeursNonJsonDeLHote)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Cas {
        const char *nom;
        QVariant haut;
        std::optional<QRgb> attendue;
    };
    // The same rounding and modulo hold for other numeric types: -1.5f gives -2, so FE, and
    // quint16 257 gives 01. Length is tested before content: three texts void the answer, while
    // two are merely too short and leave the default colour.
    const std::vector<Cas> cas = {
        {"NaN", QVariantList{nan, 0, 0}, std::nullopt},
        {"infini", QVariantList{0, inf, 0}, std::nullopt},
        {"moins l'infini", QVariantList{0, 0, -inf}, std::nullopt},
        {"float", QVariantList{1.5f, -1.5f, 2.5f}, 0xFF02FE03},
        {"non signes", QVariantList{0xFFFFFFFFu, std::numeric_limits<qulonglong>::max(), quint16(257)}, 0xFFFFFF01},
        {"extremes signes", QVariantList{std::numeric_limits<qlonglong>::min(), -1, std::numeric_limits<int>::max()},
         0xFF00FFFF},
        {"plus grand double", QVariantList{std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                           std::numeric_limits<double>::denorm_min()},
         0xFF000000},
        {"booleen", QVariantList{true, 0, 0}, std::nullopt},
        {"texte", QVariantList{QStringLiteral("1"), 0, 0}, std::nullopt},
        {"liste de textes", QStringList{"1", "2", "3"}, std::nullopt},
        {"courte liste de textes", QStringList{"1", "2"}, 0xFF081226},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        plateforme::HorlogeVirtuelle horloge;
        SiteEssai site(horloge);
        QVariantMap reponse;
        // A loaded phase, so the colour alone decides whether the page becomes ready.
        reponse.insert("phase", "boutique");
        reponse.insert("haut", c.haut);
        site.reponse = reponse;
        // `executer` answers here without suspending, so the fields can be read straight after
        // this call, with no need to run the clock.
        site.relire();
        EXPECT_EQ(site.pagePrete, c.attendue.has_value());
        if (c.attendue) {
            EXPECT_EQ(site.couleurHaut, *c.attendue) << std::hex << site.couleurHaut;
        }
    }
}

// The two fields fall back differently. `theme` is light for the exact text "light" and dark
// otherwise; `choisi` has a third state, no value, for a text that is neither "light" nor "dark".
// Case and surrounding spaces count.
TEST(Theme, lectureDeThemeEtChoisi)
{
    struct Cas {
        QString theme;
        QString choisi;
        bool clair;
        std::optional<bool> choix;
    };
    const std::vector<Cas> cas = {
        {R"("light")", R"("light")", true, true},
        {R"("dark")", R"("dark")", false, false},
        {R"("Light")", R"("Dark")", false, std::nullopt},
        {R"("LIGHT")", R"("LIGHT")", false, std::nullopt},
        {R"(" light")", R"("light ")", false, std::nullopt},
        {"", "", false, std::nullopt},
        {"null", "null", false, std::nullopt},
        {"1", "true", false, std::nullopt},
        {R"(["light"])", R"("")", false, std::nullopt},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE((c.theme + " / " + c.choisi).toStdString());
        Banc banc;
        banc.sonder(Sonde{.theme = c.theme, .choisi = c.choisi});
        banc.tic();
        ASSERT_TRUE(banc.site->pagePrete);
        EXPECT_EQ(banc.site->themeClair, std::optional<bool>(c.clair));
        EXPECT_EQ(banc.site->themeChoisi, c.choix);
    }
}

// Answers of the wrong shape, failed calls and hostile nesting: nothing changes, nobody hears.
TEST(Sonde, reponsesInutilisables)
{
    // Opened and not closed, deep enough to exhaust the stack of a reader that recurses without a
    // limit.
    QString profond;
    for (int i = 0; i < 100000; ++i)
        profond += u'[';
    // Depth 1023 is still decoded, as the decoder's own test shows, but the result is a list, and
    // a probe needs an object.
    QString profondValide = QString(1023, u'[') + QString(1023, u']');
    // The colour rule would see a list of one item and keep the default. The nesting makes the
    // whole text unreadable instead, so the phase is lost with it.
    QString hautProfond = QString(2000, u'[') + "1" + QString(2000, u']');
    struct Cas {
        const char *nom;
        std::function<void(HoteFactice &)> hote;
    };
    // Captures the value by copy, since the returned function is stored in the table and runs
    // after the argument is gone.
    const auto repondre = [](QVariant v) { return [v](HoteFactice &h) { h.repondre("executer", v); }; };
    const std::vector<Cas> cas = {
        {"appel echoue", [](HoteFactice &h) { h.echouer("executer"); }},
        {"sans gestionnaire", [](HoteFactice &h) { h.retirer("executer"); }},
        {"rien", repondre(QVariant())},
        {"une table au lieu d'un texte", repondre(QVariantMap{{"phase", "compte"}})},
        {"un nombre au lieu d'un texte", repondre(42)},
        {"un booleen", repondre(true)},
        {"texte non JSON", repondre(QStringLiteral("{phase: compte"))},
        {"texte vide", repondre(QString())},
        {"liste JSON", repondre(QStringLiteral(R"([{"phase":"compte"}])"))},
        {"nombre JSON", repondre(QStringLiteral("5"))},
        {"texte JSON", repondre(QStringLiteral(R"("compte")"))},
        {"null JSON", repondre(QStringLiteral("null"))},
        {"deux valeurs", repondre(QStringLiteral(R"({"phase":"compte"},{"phase":"compte"})"))},
        {"imbrication sans fin", repondre(profond)},
        {"imbrication a la limite", repondre(profondValide)},
        {"couleur tres imbriquee", repondre(Sonde{.haut = hautProfond}.json())},
        {"cinq couches de JSON", repondre(couches(Sonde{}.json(), 5))},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Banc banc;
        c.hote(banc.hote);
        banc.tic();
        banc.tic();
        EXPECT_EQ(banc.etat(), Instantane{});
        EXPECT_EQ(banc.notifications, 0);
    }
}

// One pass of the decoder removes at most two layers, so four layers take two passes. With a
// fifth, what remains is still text and the answer is refused.
TEST(Sonde, jusquAQuatreCouchesDeJson)
{
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        Banc banc;
        banc.sonder(couches(Sonde{.phase = R"("boutique")"}.json(), n));
        banc.tic();
        EXPECT_TRUE(banc.site->pagePrete);
        EXPECT_EQ(banc.site->phase, PhaseSite::boutique);
    }
}

TEST(Decoder, deuxCouchesAuPlus)
{
    QVariantMap objet;
    objet.insert("a", 1);
    const QString objetJson = QStringLiteral(R"({"a":1})");
    struct Cas {
        const char *nom;
        QVariant entree;
        QVariant sortie;
    };
    // Decoding stops at the first layer that is not JSON and keeps what it has: `"{a"` in quotes
    // gives {a. Values that are not text pass through unchanged. A text must hold exactly one JSON
    // value, so `1,2` comes back as it was, though it would be a valid list between brackets.
    const std::vector<Cas> cas = {
        {"objet", objetJson, objet},
        {"texte JSON d'un objet", encoder(objetJson), objet},
        {"trois couches", encoder(encoder(objetJson)), objetJson},
        {"pas du JSON", QStringLiteral("pas du JSON"), QStringLiteral("pas du JSON")},
        {"texte vide", QString(), QString()},
        {"nombre", 5, 5},
        {"reel", 2.5, 2.5},
        {"nombre en texte", QStringLiteral("5"), qlonglong(5)},
        {"reel en texte", QStringLiteral(" 2.5 "), 2.5},
        {"texte JSON", QStringLiteral(R"("x")"), QStringLiteral("x")},
        {"texte JSON non JSON dedans", QStringLiteral(R"("{a")"), QStringLiteral("{a")},
        {"vrai", QStringLiteral("true"), true},
        {"null", QStringLiteral("null"), QVariant::fromValue(nullptr)},
        {"liste", QStringLiteral("[1,\"b\"]"), QVariantList{qlonglong(1), QStringLiteral("b")}},
        {"deux valeurs", QStringLiteral("1,2"), QStringLiteral("1,2")},
        {"crochets qui debordent", QStringLiteral("1],[2"), QStringLiteral("1],[2")},
        {"table", QVariant(objet), objet},
        {"rien", QVariant(), QVariant()},
        {"booleen", false, false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const QVariant sortie = Site::decoder(c.entree);
        EXPECT_EQ(sortie, c.sortie);
        // QVariant compares numbers by value across types, so an int 5 would pass for the expected
        // qlonglong 5. The type check tells them apart, for the outermost value.
        EXPECT_EQ(sortie.typeId(), c.sortie.typeId());
    }
}

TEST(Decoder, imbricationProfondeSansPlantage)
{
    const QString infini(200000, u'[');
    // Text that cannot be parsed is returned unchanged, however long or deep.
    EXPECT_EQ(Site::decoder(infini), QVariant(infini));
    const QString limite = QString(1023, u'[') + QString(1023, u']');
    QVariant v = Site::decoder(limite);
    int profondeur = 0;
    // Goes down one list per turn and stops at the innermost, which is empty: 1023 lists give 1022
    // steps.
    while (v.typeId() == QMetaType::QVariantList && !v.toList().isEmpty()) {
        v = v.toList().first();
        ++profondeur;
    }
    EXPECT_EQ(profondeur, 1022);
    // One level more than the accepted depth, and the text comes back undecoded.
    const QString audela = QString(1024, u'[') + QString(1024, u']');
    EXPECT_EQ(Site::decoder(audela), QVariant(audela));
}

TEST(Executer, reponsesDeLHote)
{
    QVariantMap objet;
    objet.insert("ok", true);
    struct Cas {
        const char *nom;
        std::function<void(HoteFactice &)> hote;
        QVariant valeur;
        const char *erreur; // "", "appel", "gestionnaire", "forme"
    };
    // The host must answer with text or nothing. A table, number or list it has already built is
    // refused as `ReponseInattendue`. A failed call gives an empty value, just like an empty
    // answer, so the caller cannot tell them apart; a missing handler does raise an error.
    const std::vector<Cas> cas = {
        {"texte JSON", [](HoteFactice &h) { h.repondre("executer", QStringLiteral(R"({"ok":true})")); }, objet, ""},
        {"texte JSON encode", [](HoteFactice &h) { h.repondre("executer", QStringLiteral(R"("{\"ok\":true}")")); },
         objet, ""},
        {"texte simple", [](HoteFactice &h) { h.repondre("executer", QStringLiteral("bonjour")); },
         QStringLiteral("bonjour"), ""},
        {"rien", [](HoteFactice &h) { h.repondre("executer", QVariant()); }, QVariant(), ""},
        {"null", [](HoteFactice &h) { h.repondre("executer", QVariant::fromValue(nullptr)); }, QVariant(), ""},
        {"appel echoue", [](HoteFactice &h) { h.echouer("executer"); }, QVariant(), ""},
        {"sans gestionnaire", [](HoteFactice &h) { h.retirer("executer"); }, QVariant(), "gestionnaire"},
        {"table", [objet](HoteFactice &h) { h.repondre("executer", objet); }, QVariant(), "forme"},
        {"nombre", [](HoteFactice &h) { h.repondre("executer", 1); }, QVariant(), "forme"},
        {"liste", [](HoteFactice &h) { h.repondre("executer", QVariantList{}); }, QVariant(), "forme"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Banc banc;
        c.hote(banc.hote);
        auto resultat = suivre(banc.site->executer(QStringLiteral("document.title")));
        // Runs the queued work so that the call can finish; the result is read only once `fini`
        // holds.
        banc.horloge.executerEnAttente();
        ASSERT_TRUE(resultat.fini());
        // Copied into a std::string so that the comparisons below look at the characters, not at
        // the pointers.
        const std::string erreur = c.erreur;
        if (erreur.empty()) {
            ASSERT_FALSE(resultat.enErreur());
            EXPECT_EQ(resultat.valeur(), c.valeur);
        } else if (erreur == "gestionnaire") {
            EXPECT_TRUE(resultat.erreurDe<ErreurSansGestionnaire>());
        } else {
            EXPECT_TRUE(resultat.erreurDe<korva::ReponseInattendue>());
        }
        // Without a handler there is no call to inspect. Otherwise the script must reach the host
        // unchanged and exactly once, which also shows that a failed call is not retried.
        if (c.hote && erreur != "gestionnaire") {
            const auto appels = banc.hote.appelsDe("executer");
            ASSERT_EQ(appels.size(), 1u);
            EXPECT_EQ(appels[0].argument, QVariant(QStringLiteral("document.title")));
        }
    }
}
