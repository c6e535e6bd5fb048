#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <sys/types.h>

namespace essai {

// A D-Bus bus of the test's own (dbus-daemon), gone with this object: nothing reaches the desktop
// of whoever runs the tests.
class BusPrive {
public:
    BusPrive()
    {
        FILE *sortie = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (!sortie)
            return;
        char ligneAdresse[512] = {};
        char lignePid[32] = {};
        const bool lu = fgets(ligneAdresse, sizeof ligneAdresse, sortie) && fgets(lignePid, sizeof lignePid, sortie);
        pclose(sortie);
        if (lu) {
            adresse = QString::fromUtf8(QByteArray(ligneAdresse).trimmed());
            pid = pid_t(QByteArray(lignePid).trimmed().toLong());
        }
    }
    ~BusPrive()
    {
        if (pid > 0)
            kill(pid, SIGTERM);
    }
    BusPrive(const BusPrive &) = delete;
    BusPrive &operator=(const BusPrive &) = delete;

    QString adresse;
    pid_t pid = 0;
};

// Stands in for the desktop's notification service, on the session bus or the bus at `adresse`.
// Like a real one, it answers a notification that replaces another with that one's number.
class ServiceNotifications : public QDBusVirtualObject {
public:
    struct Recue {
        QString application, icone, titre, message;
        QStringList actions;
        uint remplace = 0; // the number it replaces, 0 for none
        uint numero = 0;   // the number it was given
    };
    QList<Recue> recues;

    explicit ServiceNotifications(const QString &adresse = {})
        : nomConnexion(QStringLiteral("essai-notifications")),
          bus(adresse.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, nomConnexion)
                                : QDBusConnection::connectToBus(adresse, nomConnexion))
    {
    }
    ~ServiceNotifications() override
    {
        bus.unregisterObject(chemin);
        bus.unregisterService(nom);
        QDBusConnection::disconnectFromBus(nomConnexion);
    }
    bool inscrire() { return bus.registerService(nom) && bus.registerVirtualObject(chemin, this); }
    // The user clicks notification `numero`.
    void cliquer(uint numero)
    {
        QDBusMessage signal = QDBusMessage::createSignal(chemin, nom, QStringLiteral("ActionInvoked"));
        signal << numero << QStringLiteral("default");
        bus.send(signal);
    }
    QStringList titres() const
    {
        QStringList t;
        for (const Recue &r : recues)
            t << r.titre;
        return t;
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connexion) override
    {
        if (message.member() != QLatin1String("Notify") || message.arguments().size() != 8)
            return false;
        const QVariantList a = message.arguments();
        const uint remplace = a[1].toUInt();
        const uint numero = remplace != 0 ? remplace : ++dernierNumero;
        recues << Recue{a[0].toString(), a[2].toString(), a[3].toString(), a[4].toString(), a[5].toStringList(),
                        remplace, numero};
        connexion.send(message.createReply(QVariant::fromValue(numero)));
        return true;
    }

private:
    const QString nom = QStringLiteral("org.freedesktop.Notifications");
    const QString chemin = QStringLiteral("/org/freedesktop/Notifications");
    QString nomConnexion;
    QDBusConnection bus;
    uint dernierNumero = 0;
};

} // namespace essai
