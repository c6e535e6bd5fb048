/*
 * Sends the page's notifications to the desktop over D-Bus and brings clicks back to the page. A
 * notification first costs a token from the bucket, then the bus is opened and its signals
 * subscribed to if that is still to do, and the Notify call goes out without waiting. Its reply
 * brings the number under which the click and the tag are filed; the signal handlers look clicks
 * and tags up by that number.
 */
#include "hote/notifications.h"

#include "plateforme/trace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace hote {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString chemin = QStringLiteral("/org/freedesktop/Notifications");
// The page writes these texts: a notification stays a notification, not a page of text.
constexpr qsizetype titreMaximum = 200;
constexpr qsizetype messageMaximum = 1000;
// Clicks and tags kept at most; a desktop that never says a notification closed does not fill memory.
constexpr std::size_t clicsGardes = 50;
constexpr std::size_t etiquettesGardees = 50;

QString borne(const QString &texte, qsizetype longueur)
{
    if (texte.size() <= longueur)
        return texte;
    // The last unit kept is the first half of a surrogate pair: with 200, a pair at 199 and 200
    // goes whole, leaving 199 units and the ellipsis.
    if (texte.at(longueur - 1).isHighSurrogate())
        --longueur;
    return texte.left(longueur) + QStringLiteral("…");
}

} // namespace

SeauJetons::SeauJetons(plateforme::Horloge &horloge, int capacite, qint64 periodeUs)
    : horloge(horloge), capacite(capacite), periodeUs(periodeUs), jetons(capacite), depuis(horloge.maintenant())
{
}

bool SeauJetons::prendre()
{
    const qint64 maintenant = horloge.maintenant();
    // Only whole periods count, and `depuis` moves by just those, so the remainder is kept: with 2
    // s periods, an empty bucket and `depuis` at 0 s, a call at 5 s adds 2 tokens and sets
    // `depuis` to 4 s.
    const qint64 venus = (maintenant - depuis) / periodeUs;
    if (venus > 0) {
        jetons = int(std::min<qint64>(capacite, jetons + venus));
        // A full bucket starts counting afresh: its next token is a whole period away.
        depuis = jetons == capacite ? maintenant : depuis + venus * periodeUs;
    }
    if (jetons == 0)
        return false;
    // The period starts at this take: otherwise a first take 1.9 s after construction would get
    // its token back 0.1 s later.
    if (jetons == capacite)
        depuis = maintenant;
    --jetons;
    return true;
}

NotificationsBureau::NotificationsBureau(std::function<void()> ramener, plateforme::Horloge &horloge,
                                         const QString &adresseBus, QObject *parent)
    : QObject(parent), ramener(std::move(ramener)), seau(horloge, rafale, intervalleUs), adresseBus(adresseBus)
{
}

NotificationsBureau::~NotificationsBureau()
{
    // Our handle goes first: Qt keeps a named connection open while a handle to it remains. The
    // session bus has no name here and is left open.
    bus.reset();
    if (!connexion.isEmpty())
        QDBusConnection::disconnectFromBus(connexion);
}

QDBusConnection &NotificationsBureau::leBus()
{
    if (!bus) {
        if (adresseBus.isEmpty()) {
            bus = std::make_unique<QDBusConnection>(QDBusConnection::sessionBus());
        } else {
            connexion = QStringLiteral("korva-notifications-%1").arg(quintptr(this));
            bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(adresseBus, connexion));
        }
    }
    return *bus;
}

bool NotificationsBureau::montrer(const QString &titre, const QString &message, const QString &etiquette,
                                  std::function<void()> clic)
{
    // Only an empty bucket gives false; a token is spent even when there is no bus.
    if (!seau.prendre()) {
        plateforme::tracer(QStringLiteral("notification ecartee %1").arg(++nombreEcartees));
        return false;
    }
    if (!leBus().isConnected())
        return true;
    if (!abonne) {
        // From any sender: only the numbers this program was given are acted on.
        leBus().connect(QString(), chemin, service, QStringLiteral("ActionInvoked"), this,
                        SLOT(actionInvoquee(uint, QString)));
        leBus().connect(QString(), chemin, service, QStringLiteral("NotificationClosed"), this, SLOT(fermee(uint, uint)));
        abonne = true;
    }
    Contenu contenu{titre, message, std::move(clic)};
    if (!etiquette.isEmpty()) {
        auto trouvee = etiquettes.find(etiquette);
        if (trouvee != etiquettes.end() && trouvee->second.enAttente) {
            // Its number is not known yet: the latest of the tag goes once it is.
            trouvee->second.suivante = std::move(contenu);
            return true;
        }
    }
    envoyer(std::move(contenu), etiquette);
    return true;
}

void NotificationsBureau::envoyer(Contenu contenu, const QString &etiquette)
{
    uint remplace = 0;
    if (!etiquette.isEmpty()) {
        // Room is made only for a new tag, by dropping the first in name order that awaits no
        // reply; a waiting one stays because its reply must still find it.
        if (!etiquettes.count(etiquette) && etiquettes.size() >= etiquettesGardees) {
            for (auto it = etiquettes.begin(); it != etiquettes.end(); ++it)
                if (!it->second.enAttente) {
                    etiquettes.erase(it);
                    break;
                }
        }
        Etiquette &e = etiquettes[etiquette];
        remplace = e.numero;
        e.enAttente = true;
    }
    // The body is cut before it is escaped, so an escaped character is never split.
    QDBusMessage appel = QDBusMessage::createMethodCall(service, chemin, service, QStringLiteral("Notify"));
    QVariantMap indications;
    indications.insert(QStringLiteral("desktop-entry"), QStringLiteral("korvalune"));
    // Some services read markup in the body: the page's text stays text.
    appel << QStringLiteral("KorvaLune") << remplace << QStringLiteral("korvalune") << borne(contenu.titre, titreMaximum)
          << borne(contenu.message, messageMaximum).toHtmlEscaped()
          << QStringList{QStringLiteral("default"), QStringLiteral("Ouvrir")} << indications << int(-1);
    auto *attente = new QDBusPendingCallWatcher(leBus().asyncCall(appel), this);
    connect(attente, &QDBusPendingCallWatcher::finished, this,
            [this, clic = std::move(contenu.clic), etiquette](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reponse = *w;
                std::optional<Contenu> suivante;
                if (!etiquette.isEmpty()) {
                    if (auto trouvee = etiquettes.find(etiquette); trouvee != etiquettes.end()) {
                        trouvee->second.enAttente = false;
                        if (!reponse.isError())
                            trouvee->second.numero = reponse.value();
                        // Taken out before envoyer marks the tag as waiting again. With A out,
                        // then B and C sent under its tag, only C is left here, and it replaces A
                        // by the number just stored.
                        suivante = std::exchange(trouvee->second.suivante, std::nullopt);
                    }
                }
                if (!reponse.isError()) {
                    // A number already held gets the newer click; past the limit, the lowest
                    // numbers go first.
                    clics[reponse.value()] = clic;
                    while (clics.size() > clicsGardes)
                        clics.erase(clics.begin());
                }
                if (suivante)
                    envoyer(std::move(*suivante), etiquette);
            });
}

void NotificationsBureau::actionInvoquee(uint numero, const QString &action)
{
    if (action != QLatin1String("default"))
        return;
    const auto trouve = clics.find(numero);
    if (trouve == clics.end())
        return;
    // Copied, and the object watched, because ramener is the caller's code: it could lead to this
    // entry being erased or this object destroyed.
    const std::function<void()> clic = trouve->second;
    QPointer<NotificationsBureau> vivant = this;
    ramener();
    if (vivant && clic)
        clic();
}

void NotificationsBureau::fermee(uint numero, uint)
{
    clics.erase(numero);
    // Gone from the desktop: the next of its tag is a new one.
    for (auto &[nom, e] : etiquettes)
        if (e.numero == numero)
            e.numero = 0;
}

} // namespace hote
