#include "hote/notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace hote {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString chemin = QStringLiteral("/org/freedesktop/Notifications");
// The page writes these texts: a notification stays a notification, not a page of text.
constexpr qsizetype titreMaximum = 200;
constexpr qsizetype messageMaximum = 1000;
// Clicks waited for at most; a desktop that never says a notification closed does not fill memory.
constexpr std::size_t clicsGardes = 50;

QString borne(const QString &texte, qsizetype longueur)
{
    if (texte.size() <= longueur)
        return texte;
    if (texte.at(longueur - 1).isHighSurrogate())
        --longueur;
    return texte.left(longueur) + QStringLiteral("…");
}

} // namespace

NotificationsBureau::NotificationsBureau(std::function<void()> ramener, QObject *parent)
    : QObject(parent), ramener(std::move(ramener))
{
}

void NotificationsBureau::montrer(const QString &titre, const QString &message, std::function<void()> clic)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    if (!abonne) {
        // From any sender: only the numbers this program was given are acted on.
        bus.connect(QString(), chemin, service, QStringLiteral("ActionInvoked"), this,
                    SLOT(actionInvoquee(uint, QString)));
        bus.connect(QString(), chemin, service, QStringLiteral("NotificationClosed"), this, SLOT(fermee(uint, uint)));
        abonne = true;
    }
    QDBusMessage appel = QDBusMessage::createMethodCall(service, chemin, service, QStringLiteral("Notify"));
    QVariantMap indications;
    indications.insert(QStringLiteral("desktop-entry"), QStringLiteral("korvalune"));
    // Some services read markup in the body: the page's text stays text.
    appel << QStringLiteral("KorvaLune") << uint(0) << QStringLiteral("korvalune") << borne(titre, titreMaximum)
          << borne(message, messageMaximum).toHtmlEscaped()
          << QStringList{QStringLiteral("default"), QStringLiteral("Ouvrir")} << indications << int(-1);
    auto *attente = new QDBusPendingCallWatcher(bus.asyncCall(appel), this);
    connect(attente, &QDBusPendingCallWatcher::finished, this, [this, clic = std::move(clic)](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reponse = *w;
        if (reponse.isError())
            return;
        clics[reponse.value()] = clic;
        while (clics.size() > clicsGardes)
            clics.erase(clics.begin());
    });
}

void NotificationsBureau::actionInvoquee(uint numero, const QString &action)
{
    if (action != QLatin1String("default"))
        return;
    const auto trouve = clics.find(numero);
    if (trouve == clics.end())
        return;
    const std::function<void()> clic = trouve->second;
    QPointer<NotificationsBureau> vivant = this;
    ramener();
    if (vivant && clic)
        clic();
}

void NotificationsBureau::fermee(uint numero, uint) { clics.erase(numero); }

} // namespace hote
