/*
 * Passes the engine's permission requests and notifications to the host and brings its answers
 * back. Permissions go through a translation to the host's own terms, and the answer is set on the
 * page for the same origin and feature. Notifications are kept in montrees, because the engine
 * hands over their ownership while the host may report a click much later. Answers and clicks go
 * through a QPointer, so they do nothing once their page or notification is gone.
 */
#include "hote/web/permissions.h"

#include <QPointer>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNotification>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <algorithm>
#include <optional>

namespace web {

namespace {

// A page keeps at most this many notifications on the desktop; older ones are forgotten.
constexpr std::size_t notificationsGardees = 20;

// Gives nullopt for a feature the host has no term for, which the caller refuses without asking.
// Both kinds of desktop capture become one permission, while camera with microphone keeps its own,
// so that it is asked as a single question.
std::optional<hote::Permission> permissionDe(QWebEnginePage::Feature demande)
{
    switch (demande) {
    case QWebEnginePage::Notifications:
        return hote::Permission::notifications;
    case QWebEnginePage::Geolocation:
        return hote::Permission::position;
    case QWebEnginePage::MediaAudioCapture:
        return hote::Permission::micro;
    case QWebEnginePage::MediaVideoCapture:
        return hote::Permission::camera;
    case QWebEnginePage::MediaAudioVideoCapture:
        return hote::Permission::cameraEtMicro;
    case QWebEnginePage::MouseLock:
        return hote::Permission::souris;
    case QWebEnginePage::DesktopVideoCapture:
    case QWebEnginePage::DesktopAudioVideoCapture:
        return hote::Permission::ecran;
    }
    return std::nullopt;
}

} // namespace

void brancherPermissions(QWebEnginePage *page, hote::SuiviVue &suivi)
{
    // Off already in this engine; said here so that a later default cannot open them.
    QWebEngineSettings *reglages = page->settings();
    reglages->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    reglages->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    reglages->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    QObject::connect(page, &QWebEnginePage::fullScreenRequested, page,
                     [](QWebEngineFullScreenRequest demande) { demande.reject(); });

    // The lambda below keeps this pointer for as long as the page lives, so the host must outlive
    // the page.
    hote::SuiviVue *s = &suivi;
    QObject::connect(page, &QWebEnginePage::featurePermissionRequested, page,
                     [page, s](const QUrl &origine, QWebEnginePage::Feature demande) {
                         const std::optional<hote::Permission> permission = permissionDe(demande);
                         if (!permission) {
                             page->setFeaturePermission(origine, demande, QWebEnginePage::PermissionDeniedByUser);
                             return;
                         }
                         // The host may answer after the page has closed, hence the guarded
                         // pointer and the copies of the origin and feature.
                         s->permissionDemandee(origine, *permission,
                                               [page = QPointer<QWebEnginePage>(page), origine, demande](bool accordee) {
                                                   if (page)
                                                       page->setFeaturePermission(
                                                           origine, demande,
                                                           accordee ? QWebEnginePage::PermissionGrantedByUser
                                                                    : QWebEnginePage::PermissionDeniedByUser);
                                               });
                     });
}

// The presenter set here captures this, and the destructor uses the profile again: both the
// profile and the host must outlive this object.
Notifications::Notifications(QWebEngineProfile *profil, hote::SuiviVue &suivi) : profil(profil), suivi(suivi)
{
    profil->setNotificationPresenter(
        [this](std::unique_ptr<QWebEngineNotification> notification) { montrer(std::move(notification)); });
}

Notifications::~Notifications()
{
    // The presenter goes first, so that no new notification reaches an object being destroyed. The
    // disconnection then keeps a closed signal from searching montrees while it is torn down.
    profil->setNotificationPresenter(nullptr);
    for (const auto &notification : montrees)
        QObject::disconnect(notification.get(), nullptr, nullptr, nullptr);
}

void Notifications::montrer(std::unique_ptr<QWebEngineNotification> notification)
{
    QPointer<QWebEngineNotification> cible = notification.get();
    // The notification is found by its address, not by an index, which would shift as others
    // leave. One already dropped from the list is simply not found.
    QObject::connect(notification.get(), &QWebEngineNotification::closed, notification.get(), [this, cible] {
        auto fermee = std::find_if(montrees.begin(), montrees.end(), [&](const auto &n) { return n.get() == cible; });
        if (fermee != montrees.end()) {
            // Not inside its own signal: it is deleted on a later turn.
            fermee->release()->deleteLater();
            montrees.erase(fermee);
        }
    });
    // Read now, because the pointer is empty once the notification has moved into montrees.
    const QString titre = notification->title();
    const QString message = notification->message();
    const QString etiquette = notification->tag();
    // The engine replaced the one of the same tag: the page no longer hears of its click.
    if (!etiquette.isEmpty())
        for (auto it = montrees.begin(); it != montrees.end();) {
            // Matching compares tag and origin, so two untagged notifications of one site would
            // replace each other without the test for an empty tag above.
            if ((*it)->matches(notification.get())) {
                QObject::disconnect(it->get(), nullptr, nullptr, nullptr);
                it->release()->deleteLater();
                // erase already gives the next element; advancing again would skip one.
                it = montrees.erase(it);
            } else {
                ++it;
            }
        }
    montrees.push_back(std::move(notification));
    // Each call adds one entry, so removing one is enough: with 20 kept, the next makes 21 and the
    // oldest is deleted. Replaced ones were taken out before and do not count.
    if (montrees.size() > notificationsGardees)
        montrees.erase(montrees.begin());
    suivi.notificationDemandee(titre, message, etiquette, [cible] {
        if (cible)
            cible->click();
    });
}

} // namespace web
