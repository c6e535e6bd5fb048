// The probe under load: a page that answers late, one script at a time, or never, watched for ten
// minutes of virtual time. Every second: the scripts out at the host, what is alive on the heap,
// the clock's queue, and a bystander timer that must keep its beat.
#include "plateforme/canal.h"
#include "plateforme/horloge_virtuelle.h"
#include "plateforme/vie.h"
#include "src/site_windows.h"
#include "tests/support/impression.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <coroutine>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime has it; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer its allocator keeps the count: every byte malloc and new hand out.
long long tas() { return static_cast<long long>(__sanitizer_get_current_allocated_bytes()); }
// About a hundred small blocks: what one or two calls out hold.
constexpr long long ecartTasMax = 64 * 1024;
#else
// Blocks from operator new still alive, whoever asked for them: coroutine frames, delayed calls,
// timers and the channel's bookkeeping all come from here.
std::atomic<long long> blocsVivants{0};
long long tas() { return blocsVivants.load(); }
constexpr long long ecartTasMax = 100;
#endif

} // namespace

#if !defined(__SANITIZE_ADDRESS__)
void *operator new(std::size_t taille)
{
    void *p = std::malloc(taille ? taille : 1);
    if (!p)
        throw std::bad_alloc();
    blocsVivants.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void operator delete(void *p) noexcept
{
    if (!p)
        return;
    blocsVivants.fetch_sub(1, std::memory_order_relaxed);
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept { operator delete(p); }
#endif

namespace {

using korva::PhaseSite;
using plateforme::ms;
using plateforme::secondes;

enum class Rythme {
    parAppel,   // each script answers `duree` after it reached the page
    uneALaFois, // the page's thread runs one script at a time, each taking `duree`
    jamais,     // no script ever answers
};

// The host's side of "executer" for a slow page. A script's answer is the probe's JSON text for
// what the page shows when the script ends.
class PageLente {
public:
    PageLente(plateforme::Canal &canal, Rythme rythme, qint64 duree)
        : rythme(rythme), duree(duree), horloge(canal.horloge())
    {
        canal.definirGestionnaireHote(QStringLiteral("executer"),
                                      [this](QVariant script) { return executer(std::move(script)); });
        canal.definirGestionnaireHote(QStringLiteral("demarrer"),
                                      [](QVariant) -> QCoro::Task<QVariant> { co_return QVariant(); });
    }

    // Every script still out gets nothing, as when the host gives up on a stuck page.
    void abandonnerTout()
    {
        const auto tous = enAttente;
        for (const auto &a : tous)
            resoudre(a, QVariant());
    }

    Rythme rythme;
    qint64 duree;
    QString phase = QStringLiteral("compte");
    int recus = 0;   // scripts that reached the page
    int enCours = 0; // the host's call frames alive: scripts out, not yet answered
    int maxEnCours = 0;

private:
    struct Attente {
        std::optional<QVariant> valeur;
        std::coroutine_handle<> suite;
    };
    struct Attendre {
        std::shared_ptr<Attente> attente;
        bool await_ready() const noexcept { return attente->valeur.has_value(); }
        void await_suspend(std::coroutine_handle<> s) { attente->suite = s; }
        QVariant await_resume() const { return *attente->valeur; }
    };
    struct Compteur {
        explicit Compteur(PageLente &p) : page(p)
        {
            page.maxEnCours = std::max(page.maxEnCours, ++page.enCours);
        }
        ~Compteur() { --page.enCours; }
        PageLente &page;
    };

    QString reponse() const
    {
        QJsonObject o;
        o.insert(QStringLiteral("phase"), phase);
        o.insert(QStringLiteral("theme"), QStringLiteral("dark"));
        o.insert(QStringLiteral("choisi"), QJsonValue::Null);
        o.insert(QStringLiteral("haut"), QJsonArray{8, 18, 38});
        o.insert(QStringLiteral("bas"), QJsonArray{8, 18, 38});
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }

    void resoudre(const std::shared_ptr<Attente> &a, QVariant valeur)
    {
        if (a->valeur)
            return;
        a->valeur = std::move(valeur);
        std::erase(enAttente, a);
        // The reply reaches the channel on a later turn, never inside the page's own work.
        if (a->suite)
            horloge.differer(0, [s = a->suite] { s.resume(); });
    }

    void finirDans(const std::shared_ptr<Attente> &a, qint64 delai)
    {
        horloge.differer(delai, [this, temoin = vie.temoin(), faible = std::weak_ptr<Attente>(a)] {
            const auto attente = faible.lock();
            if (plateforme::vivant(temoin) && attente)
                resoudre(attente, reponse());
        });
    }

    QCoro::Task<QVariant> executer(QVariant)
    {
        Compteur compteur(*this);
        ++recus;
        auto attente = std::make_shared<Attente>();
        enAttente.push_back(attente);
        const qint64 maintenant = horloge.maintenant();
        switch (rythme) {
        case Rythme::parAppel:
            finirDans(attente, duree);
            break;
        case Rythme::uneALaFois:
            libreA = std::max(libreA, maintenant) + duree;
            finirDans(attente, libreA - maintenant);
            break;
        case Rythme::jamais:
            break;
        }
        Attendre attendre{attente};
        co_return co_await attendre;
    }

    plateforme::Horloge &horloge;
    std::deque<std::shared_ptr<Attente>> enAttente;
    qint64 libreA = 0;
    plateforme::Vie vie;
};

struct Banc {
    Banc(Rythme rythme, qint64 duree) : page(canal, rythme, duree)
    {
        site = std::make_unique<korva::SiteWindows>(canal);
        site->ajouterEcouteur([this] {
            if (site->phase == PhaseSite::boutique && !vuBoutique)
                vuBoutique = horloge.maintenant();
        });
        horloge.executerEnAttente();
    }

    ~Banc()
    {
        site->dispose();
        page.abandonnerTout();
        horloge.executerEnAttente();
    }

    // "etat" from the host, its reply not awaited.
    void signaler(const QString &evenement)
    {
        QVariantMap argument;
        argument.insert(QStringLiteral("evenement"), evenement);
        [](QCoro::Task<QVariant> appel) -> QCoro::Task<void> {
            try {
                co_await appel;
            } catch (...) {
            }
        }(canal.appelerProgramme(QStringLiteral("etat"), argument));
        horloge.executerEnAttente();
    }

    plateforme::HorlogeVirtuelle horloge;
    plateforme::Canal canal{QStringLiteral("korvalune/fenetre"), horloge};
    PageLente page;
    std::unique_ptr<korva::SiteWindows> site;
    std::optional<qint64> vuBoutique;
};

struct Cas {
    const char *nom;
    Rythme rythme;
    qint64 duree;
    int scriptsAttendus; // -1: not fixed
};

void PrintTo(const Cas &c, std::ostream *flux) { *flux << c.nom; }

class Charge : public ::testing::TestWithParam<Cas> {};

TEST_P(Charge, dixMinutesSansEntassementNiFuite)
{
    const Cas c = GetParam();
    Banc banc(c.rythme, c.duree);
    int battements = 0;
    bool battementManque = false;
    // Stands for the home's timers and animations: it must keep its beat whatever the page does.
    const auto temoin = banc.horloge.periodique(ms(100), [&battements] { ++battements; });
    banc.signaler(QStringLiteral("pret"));

    long long tasMin = LLONG_MAX;
    long long tasMax = 0;
    std::size_t fileMax = 0;
    const qint64 changement = secondes(300);
    for (int s = 1; s <= 600; ++s) {
        if (banc.horloge.maintenant() == changement)
            banc.page.phase = QStringLiteral("boutique"); // the page moves on halfway through
        banc.horloge.avancerMs(1000);
        battementManque = battementManque || battements != s * 10;
        fileMax = std::max(fileMax, banc.horloge.enAttente());
        if (s >= 60) { // after a minute the model has settled into its rhythm
            const long long t = tas();
            tasMin = std::min(tasMin, t);
            tasMax = std::max(tasMax, t);
        }
    }

    EXPECT_FALSE(battementManque);
    EXPECT_EQ(battements, 6000);
    // Probes out at once: the tick's bound of two (the first from "pret" counts among them).
    EXPECT_LE(banc.page.maxEnCours, 2);
    if (c.scriptsAttendus >= 0) {
        EXPECT_EQ(banc.page.recus, c.scriptsAttendus);
    }
    // Flat memory: over nine minutes the live blocks move only with the one or two calls out.
    RecordProperty("ecartTas", std::to_string(tasMax - tasMin));
    RecordProperty("scriptsRecus", std::to_string(banc.page.recus));
    EXPECT_LE(tasMax - tasMin, ecartTasMax) << "from " << tasMin << " to " << tasMax;
    EXPECT_LE(fileMax, 8u);
    // A page that answers, however slowly, is seen as it is, not minutes behind.
    if (c.rythme != Rythme::jamais) {
        ASSERT_TRUE(banc.vuBoutique.has_value());
        EXPECT_LE(*banc.vuBoutique - changement, secondes(8));
    }

    // The host gives up on the scripts out and the page answers again: the probe comes back
    // within two ticks.
    banc.page.abandonnerTout();
    banc.page.rythme = Rythme::parAppel;
    banc.page.duree = 0;
    banc.horloge.avancerMs(2400);
    EXPECT_TRUE(banc.site->pagePrete);
    EXPECT_EQ(banc.site->phase, PhaseSite::boutique);
    EXPECT_EQ(banc.page.enCours, 0);
}

INSTANTIATE_TEST_SUITE_P(
    PagesLentes, Charge,
    ::testing::Values(
        // Answers within the tick: one probe every tick, 500 in ten minutes, plus the one of "pret".
        Cas{"rapide", Rythme::parAppel, secondes(1), 501},
        Cas{"troisSecondes", Rythme::parAppel, secondes(3), -1},
        Cas{"uneALaFois", Rythme::uneALaFois, secondes(3), -1},
        // "pret"'s probe and one tick's, then nothing more goes out.
        Cas{"muette", Rythme::jamais, 0, 2}),
    [](const ::testing::TestParamInfo<Cas> &info) { return std::string(info.param.nom); });

// Probes lost in a stuck page do not hold the next ones back once a failure has voided them.
TEST(ChargeEchec, unEchecRelanceLaSondeMalgreLesSondesPerdues)
{
    Banc banc(Rythme::jamais, 0);
    banc.horloge.avancerMs(12'000);
    ASSERT_EQ(banc.page.enCours, 2);
    ASSERT_EQ(banc.page.recus, 2);

    banc.signaler(QStringLiteral("horsLigne"));
    banc.page.rythme = Rythme::parAppel; // the new page answers at once; the old two stay lost
    banc.page.duree = 0;
    banc.horloge.avancerMs(2400);
    EXPECT_EQ(banc.page.enCours, 2);
    EXPECT_GT(banc.page.recus, 2);
    EXPECT_TRUE(banc.site->pagePrete);
    EXPECT_FALSE(banc.site->enEchec);
    EXPECT_EQ(banc.site->phase, PhaseSite::compte);
}

} // namespace
