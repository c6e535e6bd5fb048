/*
 * Runs a small HTTP server on the loopback address that serves a log-in page, a shop page and an
 * account API, and can be told to go silent, slow or failing. The constructor registers the
 * routes, demarrer takes the port and starts the listening thread, and arreter wakes held
 * requests, stops the server and joins that thread. Outside the test switches, a request is noted,
 * counted and held by retenir as the faults say before its handler runs. The faults, the stop flag
 * and the counters are shared between threads under one mutex, with a condition variable to
 * announce changes.
 */
#include "service-demo/service.h"

#include "service-demo/file_taches.h"
#include "service-demo/http.h"

#include <QFile>
#include <QJsonObject>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>

namespace demo {

namespace {

using httplib::Request;
using httplib::Response;
using Horloge = std::chrono::steady_clock;

const char *const adresseEcoute = "127.0.0.1";
const char *const typeHtml = "text/html; charset=utf-8";
// 65536 bytes; the server library answers a larger body with 413 before a handler sees it.
constexpr size_t tailleCorpsMax = 64 * 1024;
// One day, 86400000 ms, which fits in an int, so a delay checked against it can be cast without
// overflow.
constexpr int lenteurMaxMs = 24 * 60 * 60 * 1000;

const QString texteJsonInvalide = QStringLiteral("Requête illisible : un objet JSON est attendu.");
const QString texteOrigine = QStringLiteral("Requête refusée : elle ne vient pas de cette page.");
const QString texteSessionAbsente = QStringLiteral("Session expirée. Reconnectez-vous.");
const QString texteErreurInterne = QStringLiteral("Erreur interne du service. Réessayez.");

const char *const pageMaintenance = R"(<!doctype html>
<html lang="fr"><head><meta charset="utf-8"><title>KorvaLune · Maintenance</title></head>
<body><p>Le service est en maintenance. Réessayez dans un instant.</p></body></html>
)";

// The paths that muetCompte silences. Log-out is not among them and still gets its answer.
bool estRequeteCompte(const std::string &chemin)
{
    return chemin == "/api/signup" || chemin == "/api/login";
}

// Bound without listening: the port is ours, and the kernel refuses every connection to it.
int reserverPort(int port)
{
    // Close-on-exec keeps a child program from inheriting the socket and holding the port after it
    // is closed here.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int oui = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    // Port 0 asks the kernel for a free one; portLocal then finds out which.
    adresse.sin_port = htons(static_cast<uint16_t>(port));
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Asks the socket for the port it really has, which differs from the requested one when that was
// 0. Gives 0 on failure.
int portLocal(int fd)
{
    sockaddr_in adresse{};
    socklen_t longueur = sizeof adresse;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&adresse), &longueur) != 0)
        return 0;
    return ntohs(adresse.sin_port);
}

} // namespace

// Holds the state behind Service. The routes and the logger capture its address, so it must stay
// in place and outlive the listening thread. Its mutexes are not recursive: a method holding
// verrou must not call another one that takes it, such as optionsPage or etatFautes.
struct Service::Interne {
    struct DerniereRequete {
        std::string chemin;
        std::string corps;
        std::string typeContenu;
    };
    // What a test's own script in the page sent, and the languages its requests carried.
    struct Rapport {
        std::string corps;
        std::string langues;
    };

    // options is declared before comptes and fautes, so it is filled first and their initialisers
    // can read it; o has been moved from by then. fautes starts as a copy and changes later, while
    // options.fautes keeps the starting values.
    explicit Interne(OptionsService o)
        : options(std::move(o)),
          comptes(Comptes::Reglages{options.dossierDonnees, options.iterations, {}}),
          fautes(options.fautes)
    {
    }

    // Waits as long as the faults say; false when the service stops meanwhile.
    bool retenir(const std::string &chemin)
    {
        // The delay counts from arrival, and the deadline is worked out again after each wake-up,
        // so a change also reaches requests already held. With lentMs at 5000, lowering it to 3000
        // after 2000 ms leaves 1000 ms to wait; lowering it to 1000 releases the request at once.
        // Time spent muted counts too.
        const auto arrivee = Horloge::now();
        std::unique_lock verrouille(verrou);
        bool compte = false;
        while (!arret) {
            const bool muet = fautes.muet || (fautes.muetCompte && estRequeteCompte(chemin));
            const auto echeance = arrivee + std::chrono::milliseconds(fautes.lentMs);
            if (!muet && Horloge::now() >= echeance)
                break;
            // The loop may turn several times for one request; the flag keeps it from being
            // counted twice. A request that passes straight through is not counted.
            if (!compte) {
                ++retenues;
                compte = true;
            }
            // A muted request has no deadline: it sleeps until changerFautes or arreter notifies.
            if (muet)
                reveil.wait(verrouille);
            else
                reveil.wait_until(verrouille, echeance);
        }
        if (compte)
            --retenues;
        // Read while the lock is still held. A request arriving after the stop skips the loop and
        // gets false at once.
        return !arret;
    }

    OptionsPage optionsPage() const
    {
        // Returns a copy, so the page is built without holding the lock.
        std::lock_guard garde(verrou);
        return fautes.page;
    }

    // The error status /gestion answers now, or 0; the time runs from the first request for it.
    int statutMaintenance()
    {
        // A status set through the faults wins over the planned maintenance; it neither starts the
        // maintenance clock nor adds to maintenanceServies.
        std::lock_guard garde(verrou);
        if (fautes.statut != 0)
            return fautes.statut;
        if (options.maintenance.statut == 0)
            return 0;
        const auto maintenant = Horloge::now();
        if (!debutMaintenance)
            debutMaintenance = maintenant;
        // With dureeMs at 3000, the request that starts the clock and one 2999 ms later get the
        // error status; one at 3000 ms gets the normal page.
        if (maintenant - *debutMaintenance >= std::chrono::milliseconds(options.maintenance.dureeMs))
            return 0;
        ++maintenanceServies;
        return options.maintenance.statut;
    }

    // Keeps the language header of the latest /gestion request, so a test can compare it with the
    // one its report carried.
    void noterPage(const Request &req)
    {
        if (!options.modeTest)
            return;
        std::lock_guard garde(verrouDerniere);
        languesPage = req.get_header_value("Accept-Language");
    }

    void noter(const Request &req)
    {
        // rfind with position 0 tests the prefix alone. Page loads and the /_test/ calls therefore
        // do not overwrite the API request a test wants to look at.
        if (!options.modeTest || req.path.rfind("/api/", 0) != 0)
            return;
        std::lock_guard garde(verrouDerniere);
        derniere = DerniereRequete{req.path, req.body, req.get_header_value("Content-Type")};
    }

    // Counts the answers being made, held ones included: a test knows when a released request is done.
    struct EnCours {
        explicit EnCours(Interne &i) : interne(i)
        {
            std::lock_guard garde(interne.verrou);
            ++interne.enCours;
        }
        // Runs on each way out of the handler, an exception included, so the count cannot stay too
        // high.
        ~EnCours()
        {
            std::lock_guard garde(interne.verrou);
            --interne.enCours;
        }
        // A copy would lower the count a second time when destroyed.
        EnCours(const EnCours &) = delete;
        EnCours &operator=(const EnCours &) = delete;
        Interne &interne;
    };

    // Every answer but the test switches goes through the faults.
    httplib::Server::Handler retenu(httplib::Server::Handler traitement)
    {
        // Noting comes before holding, so a test can read a request that is still waiting for its
        // answer.
        return [this, traitement = std::move(traitement)](const Request &req, Response &res) {
            noter(req);
            EnCours compte(*this);
            // The service is stopping: the real handler is skipped, and closing the connection
            // keeps the client from reusing it.
            if (!retenir(req.path)) {
                res.status = 503;
                res.set_header("Connection", "close");
                return;
            }
            traitement(req, res);
        };
    }

    // Shared by sign-up and log-in, which differ in the Comptes method passed in. The origin is
    // checked before the body is parsed, so a refused request gets 403 even when its JSON is bad.
    void traiterCompte(const Request &req, Response &res,
                       ReponseCompte (Comptes::*operation)(const QJsonObject &))
    {
        if (!origineAdmise(req)) {
            repondreCompte(res, 403, false, QString(), texteOrigine);
            return;
        }
        const std::optional<QJsonObject> corps = lireObjet(req.body);
        if (!corps) {
            repondreCompte(res, 400, false, QString(), texteJsonInvalide);
            return;
        }
        const ReponseCompte r = (comptes.*operation)(*corps);
        // A session cookie goes out when the operation gave a token; otherwise the browser's
        // cookie is left alone.
        if (!r.jeton.isEmpty())
            res.set_header("Set-Cookie", cookieSession(r.jeton));
        if (r.statut == 429)
            res.set_header("Retry-After", std::to_string(r.attenteSecondes));
        repondreCompte(res, r.statut, r.ok, r.nom, r.erreur);
    }

    QJsonObject etatFautes() const
    {
        std::lock_guard garde(verrou);
        QJsonObject o;
        o.insert(QLatin1String("muet"), fautes.muet);
        o.insert(QLatin1String("muetCompte"), fautes.muetCompte);
        o.insert(QLatin1String("lent"), fautes.lentMs);
        o.insert(QLatin1String("statut"), fautes.statut);
        o.insert(QLatin1String("anime"), fautes.page.anime);
        o.insert(QLatin1String("renduDiffere"), fautes.page.renduDiffere);
        o.insert(QLatin1String("retenues"), retenues);
        o.insert(QLatin1String("enCours"), enCours);
        // Before the first maintenance answer the whole duration is left. After it, elapsed time
        // is taken off and the result stops at 0: with 5000 ms planned, 1200 ms later gives 3800
        // and 7000 ms later gives 0.
        qint64 restante = options.maintenance.statut == 0 ? 0 : options.maintenance.dureeMs;
        if (debutMaintenance) {
            const auto ecoule = std::chrono::duration_cast<std::chrono::milliseconds>(Horloge::now() - *debutMaintenance);
            restante = std::max<qint64>(0, restante - ecoule.count());
        }
        o.insert(QLatin1String("maintenanceRestante"), restante);
        o.insert(QLatin1String("maintenanceServies"), maintenanceServies);
        return o;
    }

    void changerFautes(const Fautes &f)
    {
        {
            std::lock_guard garde(verrou);
            fautes = f;
        }
        // Held requests must all look again, as the change may free some and not others. Notifying
        // after the lock is released lets them take it without waiting for this thread.
        reveil.notify_all();
    }

    void fauteDemandee(const Request &req, Response &res)
    {
        const std::optional<QJsonObject> corps = lireObjet(req.body);
        if (!corps) {
            repondreCompte(res, 400, false, QString(), texteJsonInvalide);
            return;
        }
        // Changes are made on a copy of the current faults, so a member left out keeps its value:
        // {"lent":500} changes the delay alone. One bad member rejects the whole request and
        // leaves the faults as they were.
        Fautes f;
        {
            std::lock_guard garde(verrou);
            f = fautes;
        }
        bool valide = true;
        auto booleen = [&](const char *membre, bool &cible) {
            const QJsonValue v = corps->value(QLatin1String(membre));
            // An absent member is undefined and is skipped; null, a number or a string is present
            // with the wrong type and makes the request invalid.
            if (v.isBool())
                cible = v.toBool();
            else if (!v.isUndefined())
                valide = false;
        };
        booleen("muet", f.muet);
        booleen("muetCompte", f.muetCompte);
        booleen("anime", f.page.anime);
        booleen("renduDiffere", f.page.renduDiffere);
        const QJsonValue lent = corps->value(QLatin1String("lent"));
        // The range is checked before the cast; a fraction is dropped, so 1500.9 becomes 1500.
        if (lent.isDouble() && lent.toDouble() >= 0 && lent.toDouble() <= lenteurMaxMs)
            f.lentMs = static_cast<int>(lent.toDouble());
        else if (!lent.isUndefined())
            valide = false;
        const QJsonValue statut = corps->value(QLatin1String("statut"));
        // A value that is not a number becomes -1, outside both accepted ranges. 0 switches the
        // error off, 400 to 599 are taken, and the comparison with the cast value refuses 404.5.
        const double s = statut.toDouble(-1);
        if (statut.isDouble() && (s == 0 || (s >= 400 && s <= 599)) && s == static_cast<int>(s))
            f.statut = static_cast<int>(s);
        else if (!statut.isUndefined())
            valide = false;
        if (!valide) {
            repondreCompte(res, 400, false, QString(), texteJsonInvalide);
            return;
        }
        changerFautes(f);
        // Reads the state again after the change, so the counters in the answer are current.
        repondreJson(res, 200, etatFautes());
    }

    // For the long runs that measure the program: when each request came and how it was answered.
    void ouvrirJournal()
    {
        // Appends to an existing log and closes it on exec. If it cannot be opened, no logger is
        // set and the service runs without one.
        journal.reset(std::fopen(QFile::encodeName(options.journal).constData(), "ae"));
        if (!journal)
            return;
        serveur.set_logger([this](const Request &req, const Response &res) {
            timespec t{};
            ::clock_gettime(CLOCK_REALTIME, &t);
            // Answers finish on several threads; the lock keeps their lines whole. The time is
            // taken before it, so neighbouring lines can be slightly out of order.
            std::lock_guard garde(verrouJournal);
            std::fprintf(journal.get(), "%lld.%06ld %s %s %d\n", static_cast<long long>(t.tv_sec), t.tv_nsec / 1000,
                         req.method.c_str(), req.target.c_str(), res.status);
            // Written out line by line, so the log can be followed during a run and loses little
            // if the process dies.
            std::fflush(journal.get());
        });
    }

    // Called once, from the constructor, before the server listens. The library tries routes in
    // the order they were registered, so the catch-all ones must stay last.
    void router()
    {
        // The server takes ownership of the queue made here and deletes it when listening ends.
        serveur.new_task_queue = [] { return new FileTaches(256); };
        serveur.set_payload_max_length(tailleCorpsMax);
        serveur.set_default_headers({{"Cache-Control", "no-store"},
                                     {"X-Content-Type-Options", "nosniff"},
                                     {"Referrer-Policy", "no-referrer"}});
        // Nothing about the failure reaches the answer: it could quote a request's content.
        if (!options.journal.isEmpty())
            ouvrirJournal();
        serveur.set_exception_handler([](const Request &, Response &res, std::exception_ptr) {
            repondreCompte(res, 500, false, QString(), texteErreurInterne);
        });

        // These routes are not wrapped in retenu: a muted service must still accept the request
        // that unmutes it. Outside test mode they are not registered, and their addresses get the
        // ordinary 404.
        if (options.modeTest) {
            serveur.Post("/_test/faute", [this](const Request &req, Response &res) { fauteDemandee(req, res); });
            serveur.Get("/_test/faute", [this](const Request &, Response &res) { repondreJson(res, 200, etatFautes()); });
            serveur.Get("/_test/derniere-requete", [this](const Request &, Response &res) {
                std::lock_guard garde(verrouDerniere);
                if (!derniere) {
                    repondreCompte(res, 404, false, QString(), QStringLiteral("Aucune requête reçue."));
                    return;
                }
                // The text form replaces bytes that are not valid UTF-8; the Base64 form keeps
                // them exactly, so a test can check what was really sent.
                const QByteArray corps = QByteArray::fromStdString(derniere->corps);
                QJsonObject o;
                o.insert(QLatin1String("chemin"), QString::fromStdString(derniere->chemin));
                o.insert(QLatin1String("typeContenu"), QString::fromStdString(derniere->typeContenu));
                o.insert(QLatin1String("corps"), QString::fromUtf8(corps));
                o.insert(QLatin1String("corpsBase64"), QString::fromLatin1(corps.toBase64()));
                repondreJson(res, 200, o);
            });
            serveur.Post("/_test/rapport", [this](const Request &req, Response &res) {
                {
                    std::lock_guard garde(verrouDerniere);
                    rapport = Rapport{req.body, req.get_header_value("Accept-Language")};
                }
                repondreJson(res, 200, QJsonObject());
            });
            serveur.Get("/_test/rapport", [this](const Request &, Response &res) {
                std::lock_guard garde(verrouDerniere);
                if (!rapport) {
                    repondreCompte(res, 404, false, QString(), QStringLiteral("Aucun rapport reçu."));
                    return;
                }
                QJsonObject o;
                o.insert(QLatin1String("corps"), QString::fromUtf8(QByteArray::fromStdString(rapport->corps)));
                o.insert(QLatin1String("langues"), QString::fromStdString(rapport->langues));
                o.insert(QLatin1String("languesPage"), QString::fromStdString(languesPage));
                repondreJson(res, 200, o);
            });
        }

        serveur.Get("/", retenu([](const Request &, Response &res) { res.set_redirect("/gestion"); }));
        serveur.Get("/gestion", retenu([this](const Request &req, Response &res) {
            noterPage(req);
            // Maintenance is looked at before the session, so signed-in and signed-out visitors
            // both get the error page.
            if (const int statut = statutMaintenance()) {
                res.status = statut;
                res.set_content(pageMaintenance, typeHtml);
                return;
            }
            const QByteArray jeton = jetonDe(req);
            if (const auto nom = comptes.boutiqueDeSession(jeton)) {
                res.set_content(pageBoutique(*nom, optionsPage()), typeHtml);
                return;
            }
            // The browser sent a token that no longer opens a session; its cookie is cleared along
            // with the log-in page.
            if (!jeton.isEmpty())
                res.set_header("Set-Cookie", cookieEfface());
            res.set_content(pageConnexion(optionsPage()), typeHtml);
        }));
        // The library reads the path as a regular expression, so the dot is escaped to match a
        // real dot.
        serveur.Get("/api/export\\.csv", retenu([this](const Request &req, Response &res) {
            if (!comptes.boutiqueDeSession(jetonDe(req))) {
                repondreCompte(res, 401, false, QString(), texteSessionAbsente);
                return;
            }
            res.set_header("Content-Disposition", "attachment; filename=\"ventes-korvalune.csv\"");
            res.set_content(exportVentes(), "text/csv; charset=utf-8");
        }));
        serveur.Post("/api/signup", retenu([this](const Request &req, Response &res) {
            traiterCompte(req, res, &Comptes::inscrire);
        }));
        serveur.Post("/api/login", retenu([this](const Request &req, Response &res) {
            traiterCompte(req, res, &Comptes::connecter);
        }));
        serveur.Post("/api/logout", retenu([this](const Request &req, Response &res) {
            if (!origineAdmise(req)) {
                repondreCompte(res, 403, false, QString(), texteOrigine);
                return;
            }
            // The answer is the same whether or not a session was open, so logging out twice does
            // no harm.
            comptes.deconnecter(jetonDe(req));
            res.set_header("Set-Cookie", cookieEfface());
            repondreCompte(res, 200, true, QString(), QString());
        }));

        // Unknown addresses also go through the faults: a mute server answers nothing at all.
        const auto introuvable = retenu([](const Request &, Response &res) {
            res.status = 404;
            res.set_content("Page introuvable.\n", "text/plain; charset=utf-8");
        });
        serveur.Get(".*", introuvable);
        serveur.Post(".*", introuvable);
        serveur.Put(".*", introuvable);
        serveur.Patch(".*", introuvable);
        serveur.Delete(".*", introuvable);
        serveur.Options(".*", introuvable);
    }

    OptionsService options;
    Comptes comptes;
    httplib::Server serveur;

    mutable std::mutex verrou; // faults, stop flag, held count
    std::condition_variable reveil;
    Fautes fautes;
    bool arret = false;
    int retenues = 0;
    int enCours = 0;
    std::optional<Horloge::time_point> debutMaintenance;
    int maintenanceServies = 0;

    std::mutex verrouDerniere; // the last request, the report and the page's languages
    std::optional<DerniereRequete> derniere;
    std::optional<Rapport> rapport;
    std::string languesPage;

    // unique_ptr does not call its deleter on null, so fclose is not reached when there is no log.
    struct FermerFichier {
        void operator()(std::FILE *f) const { std::fclose(f); }
    };
    std::mutex verrouJournal;
    std::unique_ptr<std::FILE, FermerFichier> journal;

    std::thread ecoute;
    // Starts true so that arreter returns at once on a service that was not started.
    std::atomic<bool> ecouteFinie{true};
    std::atomic<bool> panne{false};
    std::atomic<int> port{0};
};

Service::Service(OptionsService options) : d(std::make_unique<Interne>(std::move(options)))
{
    d->router();
}

// The listening thread uses Interne, and destroying a thread that is still joinable ends the
// program, so it is joined before d goes.
Service::~Service()
{
    arreter();
}

// Gives the port, or 0 on failure. A second call gives the port already in use. The stop flag is
// not cleared again, so a stopped service cannot be restarted.
int Service::demarrer()
{
    {
        std::lock_guard garde(d->verrou);
        if (d->arret)
            return 0;
    }
    if (d->ecoute.joinable())
        return d->port;

    if (d->options.refuserPendantMs > 0) {
        const int fd = reserverPort(d->options.port);
        if (fd < 0)
            return 0;
        d->port = portLocal(fd);
        // Set before the thread starts: set afterwards, it could overwrite the thread's own true
        // and leave arreter looping forever.
        d->ecouteFinie = false;
        d->ecoute = std::thread([this, fd] {
            bool arret = false;
            {
                std::unique_lock verrouille(d->verrou);
                // The result is the predicate's: true for a stop, false when the time ran out. A
                // fault change also wakes this wait, but it goes back to sleep.
                arret = d->reveil.wait_for(verrouille, std::chrono::milliseconds(d->options.refuserPendantMs),
                                           [this] { return d->arret; });
            }
            ::close(fd);
            // The reserved socket is closed first so the server can bind the same port. demarrer
            // has already returned by now, so a failed bind shows through enPanne.
            if (!arret) {
                if (d->serveur.bind_to_port(adresseEcoute, d->port))
                    d->serveur.listen_after_bind();
                else
                    d->panne = true;
            }
            d->ecouteFinie = true;
        });
        return d->port;
    }

    // Both branches give the bound port or a negative number: 0 lets the library pick one, while a
    // fixed port comes back as itself, or as -1 when it is taken.
    const int port = d->options.port == 0
                         ? d->serveur.bind_to_any_port(adresseEcoute)
                         : (d->serveur.bind_to_port(adresseEcoute, d->options.port) ? d->options.port : -1);
    if (port <= 0)
        return 0;
    d->port = port;
    d->ecouteFinie = false;
    d->ecoute = std::thread([this] {
        // Blocks until the server stops. An unsuccessful end counts as a breakdown unless arreter
        // asked for the stop.
        const bool fini = d->serveur.listen_after_bind();
        {
            std::lock_guard garde(d->verrou);
            if (!fini && !d->arret)
                d->panne = true;
        }
        d->ecouteFinie = true;
    });
    return port;
}

void Service::arreter()
{
    {
        // Changed under the lock, so a request between testing the flag and going to sleep cannot
        // miss the wake-up. Held requests must be released before the stop, which would otherwise
        // wait for their handlers.
        std::lock_guard garde(d->verrou);
        d->arret = true;
    }
    d->reveil.notify_all();
    // The server only takes a stop once it runs; the listening thread may not have got there yet.
    bool arrete = false;
    // Polls until the thread reports its end, calling stop once the server runs. With a refusal
    // period still going, the notification above ends it and the server does not start.
    while (!d->ecouteFinie) {
        if (!arrete && d->serveur.is_running()) {
            d->serveur.stop();
            arrete = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (d->ecoute.joinable())
        d->ecoute.join();
}

int Service::port() const
{
    return d->port;
}

// Tells of failures on the listening thread; a port that demarrer could not take is reported by
// its 0 instead.
bool Service::enPanne() const
{
    return d->panne;
}

Fautes Service::fautes() const
{
    std::lock_guard garde(d->verrou);
    return d->fautes;
}

// Takes the same path as the test route, so held requests are woken here too, with or without test
// mode.
void Service::changerFautes(const Fautes &fautes)
{
    d->changerFautes(fautes);
}

// Counts requests waiting now, both muted and delayed.
int Service::requetesRetenues() const
{
    std::lock_guard garde(d->verrou);
    return d->retenues;
}

} // namespace demo
