// The web view component: the only code that links Qt WebEngine. The host loads it after the
// window's first frame, so the program's start never waits for the engine.

#include "hote/langues.h"
#include "hote/orthographe.h"
#include "hote/schemas.h"
#include "hote/vue_web.h"
#include "hote/web/garde.h"
#include "hote/web/menus.h"
#include "hote/web/papier.h"
#include "hote/web/portee.h"
#include "hote/web/surgissante.h"
#include "hote/web/permissions.h"
#include "plateforme/vie.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QQuickWindow>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

using hote::IssueChargement;

IssueChargement issueDe(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        return IssueChargement::reussi;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        return IssueChargement::arrete;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        break;
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return IssueChargement::arrete; // not an end; never asked
    }
    // Decided from the status and its domain, never from the error text.
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::HttpStatusCodeDomain: {
        // The server answered. 404, 408, 429 and 5xx say it is not serving its page now (a
        // deployment, a proxy, a service that is down): worth a retry. Any other 4xx is a page of
        // its own, for the program's probe to read.
        const int statut = info.errorCode();
        const bool indisponible = statut < 400 || statut >= 500 || statut == 404 || statut == 408 || statut == 429;
        return indisponible ? IssueChargement::indisponible : IssueChargement::pageDuService;
    }
    case QWebEngineLoadingInfo::InternalErrorDomain:
        // net::ERR_ABORTED: refused in acceptNavigationRequest, turned into a download, or stopped.
        return info.errorCode() == -3 ? IssueChargement::arrete : IssueChargement::indisponible;
    default:
        return IssueChargement::indisponible;
    }
}

// The engine reads its own language (navigator.language, number and date formats) from its
// command line when it starts, for every page renderer it launches; left alone it would take the
// toolkit's, which the program keeps in English. A language the user set there stays.
void choisirLangueMoteur(const QString &langue)
{
    const QByteArray options = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!options.contains("--lang="))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (options + " --lang=" + langue.toLatin1()).trimmed());
}

// On Linux the engine keeps the page out of the accessibility tree unless told otherwise; told, it
// builds the page's tree only once a screen reader (or another assistive tool) listens, so no one
// else pays for it. A choice the user made in the environment stays.
void ouvrirPageAuxLecteursDEcran()
{
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
}

// One dialog a page waits on, from inside the engine's call: the answer and the loop that waits.
struct Attente {
    quint64 numero = 0;
    std::optional<hote::ReponseDialogue> reponse;
    QEventLoop *boucle = nullptr;

    void finir(const hote::ReponseDialogue &r)
    {
        if (!reponse)
            reponse = r;
        if (boucle)
            boucle->quit();
    }
};

class VueMoteur;

class PageKorva : public QWebEnginePage {
public:
    PageKorva(QWebEngineProfile *profil, const QUrl &origine, hote::SuiviVue &suivi, VueMoteur *proprietaire,
              QObject *parent);
    QUrl origine;
    // None once the page is let go.
    VueMoteur *proprietaire;
    // The dialog under way, if any.
    std::shared_ptr<Attente> attente;
    // Let go while its dialog was up: it deletes itself once the engine's call has returned.
    bool lachee = false;
    // A load the host started: the page's leave question gets "leave" without asking anyone.
    bool navigationHote = false;
    // Shown in a window of its own (a pop-up): its dialogs go over that window.
    bool surgissante = false;
    // The document in place, by a number no other gets: each main-frame load brings a new one.
    quint64 document = 0;

protected:
    // Page console messages may hold what the user typed: never echoed.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

    bool acceptNavigationRequest(const QUrl &adresse, NavigationType, bool cadrePrincipal) override
    {
        // A page let go may outlive the host: it goes nowhere any more.
        if (!proprietaire)
            return false;
        return portee::accepterNavigation(adresse, cadrePrincipal, origine, suivi);
    }

    // The engine waits for these to return; the host's dialog answers them meanwhile. The origin
    // named on the card is the engine's, never the page's say.
    void javaScriptAlert(const QUrl &origineCadre, const QString &texte) override
    {
        demander({hote::GenreDialogue::alerte, texte, QString(), origineCadre, document});
    }

    bool javaScriptConfirm(const QUrl &origineCadre, const QString &texte) override
    {
        // Qt 6.4 asks the page's leave question (beforeunload) through here, with its own text.
        static const QString questionDepart = QCoreApplication::translate(
            "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
        if (texte == questionDepart) {
            if (navigationHote)
                return true;
            return demander({hote::GenreDialogue::depart, QString(), QString(), origineCadre, document}).accepte;
        }
        return demander({hote::GenreDialogue::confirmation, texte, QString(), origineCadre, document}).accepte;
    }

    bool javaScriptPrompt(const QUrl &origineCadre, const QString &texte, const QString &defaut,
                          QString *resultat) override
    {
        const hote::ReponseDialogue reponse =
            demander({hote::GenreDialogue::saisie, texte, defaut, origineCadre, document});
        if (reponse.accepte && resultat)
            *resultat = reponse.valeur;
        return reponse.accepte;
    }

    // Its window closes whatever the page has up.
    bool eventFilter(QObject *, QEvent *evenement) override;

private:
    hote::ReponseDialogue demander(const hote::DemandeDialogue &demande);

    hote::SuiviVue &suivi;
};

class VueMoteur final : public hote::VueWeb {
public:
    VueMoteur(const hote::ParametresVue &parametres, hote::SuiviVue &suivi, QWidget *parent)
        : suivi(suivi), depart(parametres.adresse)
    {
        // The page reaches the screen as the engine's own software frames, painted like any
        // widget: no GL for it, where each first use costs the GUI thread (the driver compiles
        // its shaders on a machine without a GPU) and the window would change its way of
        // drawing under the opening. Read when the engine starts, with the first profile.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Nor is the GL driver loaded on the GUI thread during the engine's start, only for Qt to
        // ask it whether GL may be used from other threads.
        if (!qEnvironmentVariableIsSet("QT_OPENGL_NO_SANITY_CHECK"))
            qputenv("QT_OPENGL_NO_SANITY_CHECK", "1");
        // The page in the desktop's languages: the engine starts with the first profile.
        const QStringList langues = hote::languesDuBureau();
        choisirLangueMoteur(langues.constFirst());
        ouvrirPageAuxLecteursDEcran();
        // A named profile lives on disk; Qt 6's default one is off the record.
        profil = std::make_shared<QWebEngineProfile>(QStringLiteral("korvalune"));
        profil->setHttpAcceptLanguage(langues.join(QLatin1Char(',')));
        profil->setPersistentStoragePath(parametres.dossierDonnees + QStringLiteral("/web"));
        profil->setCachePath(parametres.dossierCache + QStringLiteral("/web"));
        profil->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        // The page's fields are checked in the desktop's languages, where a dictionary was built;
        // set once the storage is in place, which starts the profile's settings afresh.
        if (const QStringList orthographe = hote::languesOrthographe(langues, hote::dictionnairesDisponibles());
            !orthographe.isEmpty()) {
            profil->setSpellCheckLanguages(orthographe);
            profil->setSpellCheckEnabled(true);
        }
        if (!parametres.agent.isEmpty())
            profil->setHttpUserAgent(parametres.agent);
        garde.poserService(depart);
        profil->setUrlRequestInterceptor(&garde);
        // Windows open only from the user's clicks; the engine blocks the page's own.
        profil->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        // Paper without the screen's backgrounds. Read when a page is made (a later change reaches
        // no print in this engine), so a page's own print rules print without them too.
        profil->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, false);
        QObject::connect(profil.get(), &QWebEngineProfile::downloadRequested, profil.get(),
                         [this](QWebEngineDownloadRequest *demande) { telecharger(demande); });
        portee::garderLiensDeScript(profil.get());
        notifications = std::make_unique<web::Notifications>(profil.get(), suivi);
        vue = new QWebEngineView(parent);
        guetteur.guetter(vue);
        menus.brancher(vue);
        surgissantes.surNouvelleVue = [this](QWebEngineView *v) { menus.brancher(v); };
        QObject::connect(vue, &QWebEngineView::printFinished, vue, [this](bool reussi) { impressionFinie(reussi); });
        nouvellePage();
    }

    ~VueMoteur() override
    {
        // Pages first: the pop-ups' with their windows, then the page with the view, its parent
        // (their scripts get their last, empty answers there), then the profile. A page inside
        // its dialog goes later.
        for (const QPointer<PageKorva> &p : pagesSurgissantes)
            if (p)
                retenirSiDialogue(p, false);
        surgissantes.fermerTout();
        if (page && !retenirSiDialogue(page, false))
            retenirPourPdf(page);
        // Downloads under way are cancelled with the profile: the host is told nothing more.
        QObject::disconnect(profil.get(), nullptr, nullptr, nullptr);
        // A page still inside its dialog may keep the profile past this view and its guard.
        profil->setUrlRequestInterceptor(nullptr);
        for (const auto &demande : telechargements)
            if (demande)
                QObject::disconnect(demande, nullptr, nullptr, nullptr);
        if (vue)
            QObject::disconnect(vue, nullptr, nullptr, nullptr);
        finImpression = nullptr;
        delete vue.data();
        notifications.reset();
        // A page still inside its dialog keeps the profile until it goes.
        profil.reset();
    }

    QWidget *widget() override { return vue; }

    void charger(const QUrl &adresse) override
    {
        depart = adresse;
        garde.poserService(adresse);
        adresseSure = QUrl();
        page->origine = adresse;
        page->navigationHote = true;
        page->load(adresse);
    }

    void recharger() override
    {
        page->navigationHote = true;
        page->load(adresseCourante());
    }

    void rechargerSansCache() override
    {
        page->navigationHote = true;
        page->triggerAction(QWebEnginePage::ReloadAndBypassCache);
    }

    void arreter() override { page->triggerAction(QWebEnginePage::Stop); }

    void relancer() override
    {
        const QUrl adresse = adresseCourante();
        nouvellePage();
        page->load(adresse);
    }

    void executer(quint64 numero, const QString &script) override
    {
        hote::SuiviVue *s = &suivi;
        garde.scriptCommence();
        // The program's scripts run in a world of their own: they share the page's document,
        // storage, origin and cookies, but the page's scripts never see them (nor the access
        // code an account request carries) and cannot change the builtins they call. A page
        // let go inside its dialog answers its scripts when it goes, maybe after the host.
        page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                            [this, s, numero, temoin = vie.temoin()](const QVariant &valeur) {
                                if (!plateforme::vivant(temoin))
                                    return;
                                garde.scriptTermine();
                                s->resultatScript(numero, valeur);
                            });
    }

    void zoomer(double facteur) override
    {
        zoom = facteur;
        page->setZoomFactor(zoom);
    }

    void imprimer(QPrinter *imprimante, std::function<void(bool)> fin) override
    {
        surPapier(std::move(fin), [this, imprimante] { vue->print(imprimante); });
    }

    void imprimerPdf(const QString &chemin, const QPageLayout &mise, std::function<void(bool)> fin) override
    {
        surPapier(std::move(fin), [this, chemin, mise] {
            pdfEnCours = page;
            // The document comes back here and is written by us, only while the host is there.
            page->printToPdf(
                [this, chemin, imprimee = pdfEnCours, temoin = vie.temoin()](const QByteArray &pdf) {
                    // A page let go while it was laid out was kept for this answer only.
                    if (!plateforme::vivant(temoin) || pdfEnCours != imprimee) {
                        if (imprimee && !imprimee->parent())
                            imprimee->deleteLater();
                        return;
                    }
                    pdfEnCours = nullptr;
                    impressionFinie(web::ecrirePdf(chemin, pdf));
                },
                mise);
        });
    }

    // Puts the page in its paper look, then `imprimer`; `fin` once the engine is done.
    void surPapier(std::function<void(bool)> fin, std::function<void()> imprimer)
    {
        if (finImpression) {
            fin(false);
            return;
        }
        finImpression = std::move(fin);
        auto parti = std::make_shared<bool>(false);
        const auto lancer = [this, imprimer = std::move(imprimer), parti, temoin = vie.temoin()](const QVariant &avant) {
            if (!plateforme::vivant(temoin) || *parti || !vue || !page || !finImpression)
                return;
            *parti = true;
            themeAvantImpression = avant.typeId() == QMetaType::QString ? avant.toString() : QString();
            imprimer();
        };
        page->runJavaScript(web::scriptPapier(), QWebEngineScript::ApplicationWorld, lancer);
        QTimer::singleShot(web::delaiPapierMs, vue, [lancer] { lancer(QVariant()); });
    }

    void repondreDialogue(quint64 numero, const hote::ReponseDialogue &reponse) override
    {
        const auto it = attentes.find(numero);
        if (it == attentes.end())
            return;
        const std::shared_ptr<Attente> attente = it->second.lock();
        attentes.erase(it);
        if (attente)
            attente->finir(reponse);
    }

    void poursuivreTelechargement(quint32 numero, bool poursuivre) override
    {
        for (const QPointer<QWebEngineDownloadRequest> &demande : telechargements) {
            if (!demande || demande->id() != numero || demande->isFinished())
                continue;
            retenus.erase(numero);
            if (!poursuivre)
                demande->cancel();
            else if (demande->isPaused())
                demande->resume();
        }
    }

    void executerMenu(hote::ActionMenu action) override { menus.executer(action); }
    void remplacerMot(const QString &mot) override { menus.remplacerMot(mot); }
    void rechercher(const QString &texte, bool arriere, std::function<void(int, int)> resultat) override
    {
        if (texte.isEmpty()) {
            arreterRecherche();
            if (resultat)
                resultat(0, 0);
            return;
        }
        // The engine answers a request that a newer one replaced with nothing found: only the
        // last request's answer is passed on.
        const quint64 numero = ++derniereRecherche;
        rechercheTrouvee = true; // until the engine says otherwise
        page->findText(texte, arriere ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags(),
                       [this, numero, resultat = std::move(resultat),
                        temoin = vie.temoin()](const QWebEngineFindTextResult &trouve) {
                           if (!plateforme::vivant(temoin) || numero != derniereRecherche)
                               return;
                           rechercheTrouvee = trouve.numberOfMatches() > 0;
                           if (resultat)
                               resultat(trouve.activeMatch(), trouve.numberOfMatches());
                       });
    }

    void arreterRecherche() override
    {
        ++derniereRecherche;
        page->findText(QString());
        // The engine ends its search with the match it showed selected in the page, where the
        // user never selected it.
        if (std::exchange(rechercheTrouvee, false))
            page->runJavaScript(QStringLiteral("window.getSelection().removeAllRanges()"),
                                QWebEngineScript::ApplicationWorld);
    }

    // --- For the pages' dialogs.

    void dialogueOuvert(const std::shared_ptr<Attente> &attente, const hote::DemandeDialogue &demande, QWidget *fenetre)
    {
        attente->numero = prochainDialogue++;
        attentes.emplace(attente->numero, attente);
        suivi.dialogueOuvert(attente->numero, demande, fenetre);
    }

    // The loop ended without an answer (the program is quitting): the host takes its card down.
    void dialogueAbandonne(const Attente &attente)
    {
        if (attentes.erase(attente.numero) > 0)
            suivi.dialogueFerme(attente.numero);
    }

    quint64 nouveauDocument() { return prochainDocument++; }

    // A pop-up's window closes under the page's dialog: the dialog ends as refused and the page,
    // out of the window, goes once the engine's call has returned. It asks nothing more.
    void lacherSurgissante(PageKorva *p)
    {
        std::erase(pagesSurgissantes, p);
        retenirSiDialogue(p, true);
    }

private:
    // The page's dialog, if any, ends as refused and the host takes it down.
    void fermerDialogue(PageKorva *p, bool hoteLa)
    {
        const std::shared_ptr<Attente> attente = p ? p->attente : nullptr;
        if (!attente)
            return;
        if (attentes.erase(attente->numero) > 0 && hoteLa)
            suivi.dialogueFerme(attente->numero);
        attente->finir({});
    }

    // Deleting a page while the engine is inside its dialog call would pull that call's objects
    // from under it: such a page ends its dialog now and goes once the call has returned (true).
    bool retenirSiDialogue(PageKorva *p, bool hoteLa)
    {
        QObject::disconnect(p, nullptr, nullptr, nullptr);
        p->proprietaire = nullptr;
        if (!p->attente)
            return false;
        p->lachee = true;
        p->setParent(nullptr); // out of the view, which may go first
        QObject::connect(p, &QObject::destroyed, [garde = profil] {});
        fermerDialogue(p, hoteLa);
        return true;
    }

    // Deleting a page while the engine lays it out for paper brings the engine down: such a page
    // leaves the view and goes when its PDF comes back (true), keeping the profile until then.
    bool retenirPourPdf(QWebEnginePage *p)
    {
        if (!pdfEnCours || pdfEnCours.data() != p)
            return false;
        p->setParent(nullptr);
        QObject::connect(p, &QObject::destroyed, [garde = profil] {});
        return true;
    }

    QUrl adresseCourante() const
    {
        const QUrl actuelle = page ? page->url() : QUrl();
        return hote::memeOrigine(actuelle, depart) ? actuelle : depart;
    }

    void telecharger(QWebEngineDownloadRequest *demande)
    {
        const quint32 numero = demande->id();
        // The page is read on our side, never through the download's own link to its page: that
        // link can outlive a page the host let go, and following it brought the program down.
        if (!portee::telechargementAdmis(page ? page->url() : QUrl(), demande->url(), depart)) {
            demande->cancel();
            return;
        }
        const hote::AccordTelechargement accord =
            suivi.telechargementDemande(numero, demande->suggestedFileName(), demande->totalBytes());
        if (accord.chemin.isEmpty()) {
            demande->cancel();
            return;
        }
        const QFileInfo cible(accord.chemin);
        demande->setDownloadDirectory(cible.absolutePath());
        demande->setDownloadFileName(cible.fileName());
        hote::SuiviVue *s = &suivi;
        QObject::connect(demande, &QWebEngineDownloadRequest::receivedBytesChanged, demande, [this, s, demande, numero] {
            // The engine may not pause a download it has only just been told to save.
            if (retenus.count(numero) && !demande->isPaused())
                demande->pause();
            s->telechargementAvance(numero, demande->receivedBytes(), demande->totalBytes());
        });
        QObject::connect(demande, &QWebEngineDownloadRequest::isFinishedChanged, demande, [this, s, demande, numero] {
            if (!demande->isFinished())
                return;
            retenus.erase(numero);
            const bool reussi = demande->state() == QWebEngineDownloadRequest::DownloadCompleted;
            s->telechargementTermine(numero, reussi,
                                     QDir(demande->downloadDirectory()).absoluteFilePath(demande->downloadFileName()));
        });
        telechargements.erase(std::remove(telechargements.begin(), telechargements.end(), nullptr), telechargements.end());
        telechargements.push_back(demande);
        demande->accept();
        if (accord.retenu) {
            // Held until the user answers: the few bytes already in stay in its partial file.
            retenus.insert(numero);
            demande->pause();
        }
    }

    void impressionFinie(bool reussi)
    {
        if (const QString avant = std::exchange(themeAvantImpression, QString()); !avant.isEmpty() && page)
            page->runJavaScript(web::scriptEcran(avant), QWebEngineScript::ApplicationWorld);
        if (auto fin = std::exchange(finImpression, nullptr))
            fin(reussi);
    }

    void nouvellePage()
    {
        QPointer<PageKorva> ancienne = page;
        // A page let go while it is laid out for paper: the print is off, and the page goes once the
        // engine is done with it.
        const bool pdfLache = pdfEnCours && pdfEnCours.data() == static_cast<QWebEnginePage *>(ancienne.data());
        if (pdfLache) {
            pdfEnCours = nullptr;
            impressionFinie(false);
        }
        page = new PageKorva(profil.get(), depart, suivi, this, vue);
        hote::SuiviVue *s = &suivi;
        QObject::connect(page, &QWebEnginePage::urlChanged, page, [this](const QUrl &adresse) {
            if (hote::adresseDuService(adresse, depart))
                adresseSure = adresse;
        });
        QObject::connect(page, &QWebEnginePage::loadingChanged, page, [this, s](const QWebEngineLoadingInfo &info) {
            if (hote::documentSansPage(info.url())) {
                // The engine loads about:blank in the main frame without asking: the host hears
                // nothing of it, and the shop's page comes back.
                if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus && page && adresseSure.isValid()) {
                    page->navigationHote = true;
                    page->load(adresseSure);
                }
                return;
            }
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                garde.nouveauDocument();
                s->chargementCommence(info.url());
                return;
            }
            // A new document starts at the engine's zoom: the user's own is put back.
            if (page && page->zoomFactor() != zoom)
                page->setZoomFactor(zoom);
            s->chargementTermine(issueDe(info));
        });
        QObject::connect(page, &QWebEnginePage::printRequested, page, [s] { s->impressionDemandee(); });
        QObject::connect(page, &QWebEnginePage::renderProcessTerminated, page,
                         [s](QWebEnginePage::RenderProcessTerminationStatus, int) { s->renduInterrompu(); });
        QObject::connect(page, &QWebEnginePage::certificateError, page, [](const QWebEngineCertificateError &erreur) {
            auto refus = erreur;
            refus.rejectCertificate();
        });
        QObject::connect(page, &QWebEnginePage::newWindowRequested, page,
                         [this](QWebEngineNewWindowRequest &demande) { surgissantes.demander(demande, depart); });
        web::brancherPermissions(page, suivi);
        vue->setPage(page);
        page->setZoomFactor(zoom);
        if (ancienne) {
            // The view did not make this page, so it does not delete it: deleting it is what
            // releases a renderer stuck in a request.
            if (!retenirSiDialogue(ancienne, true) && !(pdfLache && retenirPourPdf(ancienne)))
                delete ancienne.data();
        }
    }

    hote::SuiviVue &suivi;
    QUrl depart;
    web::GardeRequetes garde;
    QUrl adresseSure; // the main frame's last address on the service's origin
    portee::GuetteurGestes guetteur{suivi};
    portee::Surgissantes surgissantes{suivi, guetteur,
                                      [this](QObject *parent) -> QWebEnginePage * {
                                          auto *p = new PageKorva(profil.get(), depart, suivi, this, parent);
                                          p->surgissante = true;
                                          // A pop-up's requests are answered by the same rules.
                                          web::brancherPermissions(p, suivi);
                                          std::erase(pagesSurgissantes, nullptr);
                                          pagesSurgissantes.push_back(p);
                                          return p;
                                      }};
    std::vector<QPointer<PageKorva>> pagesSurgissantes;
    web::MenusPages menus{suivi, [this] { return depart; }};
    double zoom = 1.0;
    quint64 derniereRecherche = 0;
    bool rechercheTrouvee = false; // the search may have shown a match, which the engine leaves selected
    std::function<void(bool)> finImpression;
    QPointer<QWebEnginePage> pdfEnCours; // the page laying itself out into a PDF
    QString themeAvantImpression; // what the print changed in the page, to put back
    std::vector<QPointer<QWebEngineDownloadRequest>> telechargements;
    std::set<quint32> retenus; // downloads held until the host says
    std::shared_ptr<QWebEngineProfile> profil;
    std::unique_ptr<web::Notifications> notifications;
    std::map<quint64, std::weak_ptr<Attente>> attentes;
    quint64 prochainDialogue = 1;
    quint64 prochainDocument = 1;
    plateforme::Vie vie;
    QPointer<QWebEngineView> vue;
    QPointer<PageKorva> page;
};

PageKorva::PageKorva(QWebEngineProfile *profil, const QUrl &origine, hote::SuiviVue &suivi, VueMoteur *proprietaire,
                     QObject *parent)
    : QWebEnginePage(profil, parent), origine(origine), proprietaire(proprietaire), suivi(suivi)
{
    document = proprietaire->nouveauDocument();
    QObject::connect(this, &QWebEnginePage::loadFinished, this, [this] { navigationHote = false; });
    // What the user silenced of one document is not held against the next.
    QObject::connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus && this->proprietaire)
            document = this->proprietaire->nouveauDocument();
    });
}

bool PageKorva::eventFilter(QObject *, QEvent *evenement)
{
    if (evenement->type() == QEvent::Close && attente && proprietaire)
        proprietaire->lacherSurgissante(this);
    return false;
}

hote::ReponseDialogue PageKorva::demander(const hote::DemandeDialogue &demande)
{
    // The engine asks one dialog at a time per page; anything else is refused, never stacked.
    if (!proprietaire || attente)
        return {};
    const auto enCours = std::make_shared<Attente>();
    attente = enCours;
    QPointer<QWidget> fenetre;
    if (QWebEngineView *vue = surgissante ? QWebEngineView::forPage(this) : nullptr) {
        fenetre = vue->window();
        fenetre->installEventFilter(this);
    }
    proprietaire->dialogueOuvert(enCours, demande, fenetre);
    if (!enCours->reponse) {
        QEventLoop boucle;
        enCours->boucle = &boucle;
        boucle.exec();
        enCours->boucle = nullptr;
    }
    attente.reset();
    if (fenetre)
        fenetre->removeEventFilter(this);
    // This page is alive (a page is never deleted inside its dialog); its owner may not be.
    if (!enCours->reponse && proprietaire)
        proprietaire->dialogueAbandonne(*enCours);
    if (lachee)
        deleteLater();
    return enCours->reponse.value_or(hote::ReponseDialogue{});
}

} // namespace

extern "C" Q_DECL_EXPORT int korva_version_vue() { return hote::versionInterfaceVue; }

extern "C" Q_DECL_EXPORT hote::VueWeb *korva_creer_vue(const hote::ParametresVue &parametres, hote::SuiviVue &suivi,
                                                       QWidget *parent)
{
    return new VueMoteur(parametres, suivi, parent);
}
