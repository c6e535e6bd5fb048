#include "hote/plateforme_affichage.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QStringList>

#include <cstddef>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#ifdef KORVA_WAYLAND
#include <wayland-client.h>
#endif

namespace hote {

namespace {

bool greffonPresent(const char *nom)
{
    const QString chemin = QStringLiteral("/platforms/") + QLatin1String(nom);
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + chemin);
}

#ifdef KORVA_WAYLAND
// Whether the compositor offers to draw title bars, read on a connection of our own closed at once.
bool compositeurDecore()
{
    wl_display *affichage = wl_display_connect(nullptr);
    if (!affichage)
        return true;
    bool decorations = false;
    wl_registry *registre = wl_display_get_registry(affichage);
    static const wl_registry_listener ecoute = {
        [](void *donnees, wl_registry *, uint32_t, const char *interface, uint32_t) {
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
                *static_cast<bool *>(donnees) = true;
        },
        [](void *, wl_registry *, uint32_t) {},
    };
    wl_registry_add_listener(registre, &ecoute, &decorations);
    wl_display_roundtrip(affichage);
    wl_registry_destroy(registre);
    wl_display_disconnect(affichage);
    return decorations;
}
#endif

// Whether a local socket answers, by its path (a leading '@' names an abstract one). A bare
// connection: the display's own handshake (XOpenDisplay took up to 80 ms here) is not needed.
bool socketRepond(const QByteArray &chemin)
{
#ifdef Q_OS_UNIX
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
#else
    Q_UNUSED(chemin);
    return true;
#endif
}

bool waylandJoignable()
{
    const QByteArray nom = qgetenv("WAYLAND_DISPLAY");
    if (nom.isEmpty())
        return false;
    return socketRepond(nom.startsWith('/') ? nom : qgetenv("XDG_RUNTIME_DIR") + '/' + nom);
}

bool x11Joignable()
{
    const QByteArray affichage = qgetenv("DISPLAY");
    if (affichage.isEmpty())
        return false;
    // ":N" or ":N.S" is this machine's server N; another host is left for the toolkit to reach.
    if (!affichage.startsWith(':'))
        return true;
    const QByteArray numero = affichage.mid(1).split('.').value(0);
    return socketRepond("@/tmp/.X11-unix/X" + numero) || socketRepond("/tmp/.X11-unix/X" + numero);
}

bool plateformeNommee(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

} // namespace

ChoixAffichage choisirAffichage(int argc, char **argv)
{
    ChoixAffichage choix;
    if (plateformeNommee(argc, argv)) {
        choix.impose = true;
        return choix;
    }
    QStringList plateformes;
    if ((greffonPresent("libqwayland-egl.so") || greffonPresent("libqwayland-generic.so")) && waylandJoignable())
        plateformes << QStringLiteral("wayland");
    // Also behind Wayland: the toolkit falls back to it if its Wayland start fails.
    if (greffonPresent("libqxcb.so") && x11Joignable())
        plateformes << QStringLiteral("xcb");
    choix.plateformes = plateformes.join(QLatin1Char(';'));
    return choix;
}

bool preparerAffichage(int argc, char **argv)
{
    const ChoixAffichage choix = choisirAffichage(argc, argv);
    if (choix.impose)
        return true;
    if (choix.plateformes.isEmpty()) {
        std::fputs("KorvaLune ne peut pas s’ouvrir : aucun affichage n’est disponible (ni Wayland ni X11).\n"
                   "Lancez KorvaLune depuis une session de bureau.\n",
                   stderr);
        return false;
    }
    qputenv("QT_QPA_PLATFORM", choix.plateformes.toUtf8());
    return true;
}

bool titresDessinesParLeSysteme()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
#ifdef KORVA_WAYLAND
    static const bool decorations = compositeurDecore();
    return decorations;
#else
    return true;
#endif
}

} // namespace hote
