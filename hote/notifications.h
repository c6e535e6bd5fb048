#pragma once

#include "plateforme/horloge.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QDBusConnection;

namespace hote {

// A bucket of `capacite` tokens, one more every `periodeUs` on the clock: bursts up to the
// capacity, then one per period.
class SeauJetons {
public:
    SeauJetons(plateforme::Horloge &horloge, int capacite, qint64 periodeUs);
    // Takes a token if one is left.
    bool prendre();

private:
    plateforme::Horloge &horloge;
    int capacite;
    qint64 periodeUs;
    int jetons;
    qint64 depuis; // when the last token counted in `jetons` came
};

// The page's notifications on the desktop's notification service (org.freedesktop.Notifications on
// the session bus, or on the bus at `adresseBus`), under the program's name and icon. Clicking one
// brings the window to the front and tells the page. Without a bus or a service, notifications
// are dropped. A page reaches the desktop at most once every 2 s after a burst of 5; the rest is
// dropped. A notification with the tag of an earlier one takes its place on the desktop.
class NotificationsBureau : public QObject {
    Q_OBJECT
public:
    static constexpr int rafale = 5;
    static constexpr qint64 intervalleUs = 2'000'000;

    NotificationsBureau(std::function<void()> ramener, plateforme::Horloge &horloge, const QString &adresseBus = {},
                        QObject *parent = nullptr);
    ~NotificationsBureau() override;

    // False when it was dropped.
    bool montrer(const QString &titre, const QString &message, const QString &etiquette, std::function<void()> clic);
    int ecartees() const { return nombreEcartees; }

private Q_SLOTS:
    void actionInvoquee(uint numero, const QString &action);
    void fermee(uint numero, uint raison);

private:
    struct Contenu {
        QString titre;
        QString message;
        std::function<void()> clic;
    };
    // The desktop's number of the notification a tag names, and what waits for it.
    struct Etiquette {
        uint numero = 0;
        bool enAttente = false;          // its Notify is out, its number not yet known
        std::optional<Contenu> suivante; // the latest one of that tag sent meanwhile
    };
    void envoyer(Contenu contenu, const QString &etiquette);
    // Made at the first notification: the program's start never waits for the bus.
    QDBusConnection &leBus();

    std::function<void()> ramener;
    SeauJetons seau;
    QString adresseBus;
    QString connexion; // our own connection to the bus at `adresseBus`, if any
    std::unique_ptr<QDBusConnection> bus;
    std::map<uint, std::function<void()>> clics;
    std::map<QString, Etiquette> etiquettes;
    bool abonne = false;
    int nombreEcartees = 0;
};

} // namespace hote
