// The web view component: the only code that links Qt WebEngine. The host loads it after the
// window's first frame, so the program's start never waits for the engine.

#include "hote/langues.h"
#include "hote/vue_web.h"
#include "hote/web/portee.h"
#include "hote/web/surgissante.h"
#include "hote/web/permissions.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <memory>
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

class PageKorva : public QWebEnginePage {
public:
    PageKorva(QWebEngineProfile *profil, const QUrl &origine, hote::SuiviVue &suivi, QObject *parent)
        : QWebEnginePage(profil, parent), origine(origine), suivi(suivi)
    {
    }
    QUrl origine;

protected:
    // Page console messages may hold what the user typed: never echoed.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

    bool acceptNavigationRequest(const QUrl &adresse, NavigationType, bool cadrePrincipal) override
    {
        return portee::accepterNavigation(adresse, cadrePrincipal, origine, suivi);
    }

private:
    hote::SuiviVue &suivi;
};

class VueMoteur final : public hote::VueWeb {
public:
    VueMoteur(const hote::ParametresVue &parametres, hote::SuiviVue &suivi, QWidget *parent)
        : suivi(suivi), depart(parametres.adresse)
    {
        // The page in the desktop's languages: the engine starts with the first profile.
        const QStringList langues = hote::languesDuBureau();
        choisirLangueMoteur(langues.constFirst());
        // A named profile lives on disk; Qt 6's default one is off the record.
        profil = new QWebEngineProfile(QStringLiteral("korvalune"));
        profil->setHttpAcceptLanguage(langues.join(QLatin1Char(',')));
        profil->setPersistentStoragePath(parametres.dossierDonnees + QStringLiteral("/web"));
        profil->setCachePath(parametres.dossierCache + QStringLiteral("/web"));
        profil->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        if (!parametres.agent.isEmpty())
            profil->setHttpUserAgent(parametres.agent);
        // Windows open only from the user's clicks; the engine blocks the page's own.
        profil->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        QObject::connect(profil, &QWebEngineProfile::downloadRequested, profil,
                         [this](QWebEngineDownloadRequest *demande) { telecharger(demande); });
        notifications = std::make_unique<web::Notifications>(profil, suivi);
        vue = new QWebEngineView(parent);
        guetteur.guetter(vue);
        QObject::connect(vue, &QWebEngineView::printFinished, vue, [this](bool reussi) { impressionFinie(reussi); });
        nouvellePage();
    }

    ~VueMoteur() override
    {
        // Pages first (they are the view's children; their scripts get their last, empty answers
        // here), then the profile.
        surgissantes.fermerTout();
        if (page)
            QObject::disconnect(page, nullptr, nullptr, nullptr);
        // Downloads under way are cancelled with the profile: the host is told nothing more.
        QObject::disconnect(profil, nullptr, nullptr, nullptr);
        for (const auto &demande : telechargements)
            if (demande)
                QObject::disconnect(demande, nullptr, nullptr, nullptr);
        if (vue)
            QObject::disconnect(vue, nullptr, nullptr, nullptr);
        finImpression = nullptr;
        delete vue.data();
        delete page.data();
        notifications.reset();
        delete profil;
    }

    QWidget *widget() override { return vue; }

    void charger(const QUrl &adresse) override
    {
        depart = adresse;
        page->origine = adresse;
        page->load(adresse);
    }

    void recharger() override { page->load(adresseCourante()); }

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
        // The program's scripts run in a world of their own: they share the page's document,
        // storage, origin and cookies, but the page's scripts never see them (nor the access
        // code an account request carries) and cannot change the builtins they call.
        page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [s, numero](const QVariant &valeur) { s->resultatScript(numero, valeur); });
    }

    void zoomer(double facteur) override
    {
        zoom = facteur;
        page->setZoomFactor(zoom);
    }

    void imprimer(QPrinter *imprimante, std::function<void(bool)> fin) override
    {
        if (finImpression) {
            fin(false);
            return;
        }
        finImpression = std::move(fin);
        vue->print(imprimante);
    }

private:
    QUrl adresseCourante() const
    {
        const QUrl actuelle = page ? page->url() : QUrl();
        return hote::memeOrigine(actuelle, depart) ? actuelle : depart;
    }

    void telecharger(QWebEngineDownloadRequest *demande)
    {
        const quint32 numero = demande->id();
        if (!portee::telechargementAdmis(*demande, depart)) {
            demande->cancel();
            return;
        }
        const QString chemin = suivi.telechargementDemande(numero, demande->suggestedFileName());
        if (chemin.isEmpty()) {
            demande->cancel();
            return;
        }
        const QFileInfo cible(chemin);
        demande->setDownloadDirectory(cible.absolutePath());
        demande->setDownloadFileName(cible.fileName());
        hote::SuiviVue *s = &suivi;
        QObject::connect(demande, &QWebEngineDownloadRequest::receivedBytesChanged, demande,
                         [s, demande, numero] { s->telechargementAvance(numero, demande->receivedBytes(), demande->totalBytes()); });
        QObject::connect(demande, &QWebEngineDownloadRequest::isFinishedChanged, demande, [s, demande, numero] {
            if (!demande->isFinished())
                return;
            const bool reussi = demande->state() == QWebEngineDownloadRequest::DownloadCompleted;
            s->telechargementTermine(numero, reussi,
                                     QDir(demande->downloadDirectory()).absoluteFilePath(demande->downloadFileName()));
        });
        telechargements.erase(std::remove(telechargements.begin(), telechargements.end(), nullptr), telechargements.end());
        telechargements.push_back(demande);
        demande->accept();
    }

    void impressionFinie(bool reussi)
    {
        if (auto fin = std::exchange(finImpression, nullptr))
            fin(reussi);
    }

    void nouvellePage()
    {
        QPointer<PageKorva> ancienne = page;
        page = new PageKorva(profil, depart, suivi, vue);
        hote::SuiviVue *s = &suivi;
        QObject::connect(page, &QWebEnginePage::loadingChanged, page, [this, s](const QWebEngineLoadingInfo &info) {
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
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
            QObject::disconnect(ancienne, nullptr, nullptr, nullptr);
            delete ancienne.data();
        }
    }

    hote::SuiviVue &suivi;
    QUrl depart;
    portee::GuetteurGestes guetteur{suivi};
    portee::Surgissantes surgissantes{suivi, guetteur,
                                      [this](QObject *parent) -> QWebEnginePage * {
                                          auto *page = new PageKorva(profil, depart, suivi, parent);
                                          // A pop-up's requests are answered by the same rules.
                                          web::brancherPermissions(page, suivi);
                                          return page;
                                      }};
    double zoom = 1.0;
    std::function<void(bool)> finImpression;
    std::vector<QPointer<QWebEngineDownloadRequest>> telechargements;
    QWebEngineProfile *profil = nullptr;
    std::unique_ptr<web::Notifications> notifications;
    QPointer<QWebEngineView> vue;
    QPointer<PageKorva> page;
};

} // namespace

extern "C" Q_DECL_EXPORT int korva_version_vue() { return hote::versionInterfaceVue; }

extern "C" Q_DECL_EXPORT hote::VueWeb *korva_creer_vue(const hote::ParametresVue &parametres, hote::SuiviVue &suivi,
                                                       QWidget *parent)
{
    return new VueMoteur(parametres, suivi, parent);
}
