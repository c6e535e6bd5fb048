// The display on the desktops that run Wayland or X11: native Wayland when the session offers it,
// X11 otherwise.

#include "hote/affichage_linux.h"
#include "hote/affichage_natif.h"
#include "hote/plateforme_affichage.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>

#include <cstddef>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace hote {

namespace {

bool greffonPresent(const char *nom)
{
    const QString chemin = QStringLiteral("/platforms/") + QLatin1String(nom);
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + chemin);
}

} // namespace

// A bare connection: the display's own handshake (XOpenDisplay took up to 80 ms here) is not needed.
bool socketRepond(const QByteArray &chemin)
{
    sockaddr_un adresse{};
    if (chemin.isEmpty() || size_t(chemin.size()) >= sizeof adresse.sun_path)
        return false;
    adresse.sun_family = AF_UNIX;
    std::memcpy(adresse.sun_path, chemin.constData(), size_t(chemin.size()));
    if (adresse.sun_path[0] == '@')
        adresse.sun_path[0] = '\0';
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&adresse),
                              socklen_t(offsetof(sockaddr_un, sun_path) + size_t(chemin.size())))
        == 0;
    ::close(s);
    return ok;
}

QStringList affichagesJoignables()
{
    QStringList plateformes;
    if ((greffonPresent("libqwayland-egl.so") || greffonPresent("libqwayland-generic.so")) && waylandJoignable())
        plateformes << QStringLiteral("wayland");
    // Also behind Wayland: the toolkit falls back to it if its Wayland start fails.
    if (greffonPresent("libqxcb.so") && x11Joignable())
        plateformes << QStringLiteral("xcb");
    return plateformes;
}

bool titresDessinesParLeSysteme()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    static const bool decorations = compositeurDecore();
    return decorations;
}

} // namespace hote
