#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>

namespace hote {

// The page's notifications on the desktop's notification service (org.freedesktop.Notifications on
// the session bus), under the program's name and icon. Clicking one brings the window to the front
// and tells the page. Without a session bus or a service, notifications are dropped.
class NotificationsBureau : public QObject {
    Q_OBJECT
public:
    explicit NotificationsBureau(std::function<void()> ramener, QObject *parent = nullptr);

    void montrer(const QString &titre, const QString &message, std::function<void()> clic);

private Q_SLOTS:
    void actionInvoquee(uint numero, const QString &action);
    void fermee(uint numero, uint raison);

private:
    std::function<void()> ramener;
    std::map<uint, std::function<void()>> clics;
    bool abonne = false;
};

} // namespace hote
