#include "hote/plateforme_affichage.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QStringList>

#include <cstdio>
#include <cstring>

#ifdef KORVA_WAYLAND
#include <wayland-client.h>
#endif
// Xlib defines Bool and Status as macros: it comes after every Qt header.
#ifdef KORVA_X11
#include <X11/Xlib.h>
#endif

namespace hote {

namespace {

bool greffonPresent(const char *nom)
{
    const QString chemin = QStringLiteral("/platforms/") + QLatin1String(nom);
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + chemin);
}

#ifdef KORVA_WAYLAND
// What the compositor offers, read on a connection of our own that is closed at once.
struct OffreWayland {
    bool joignable = false;
    bool decorations = false;
};

OffreWayland lireWayland()
{
    OffreWayland offre;
    wl_display *affichage = wl_display_connect(nullptr);
    if (!affichage)
        return offre;
    offre.joignable = true;
    wl_registry *registre = wl_display_get_registry(affichage);
    static const wl_registry_listener ecoute = {
        [](void *donnees, wl_registry *, uint32_t, const char *interface, uint32_t) {
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
                static_cast<OffreWayland *>(donnees)->decorations = true;
        },
        [](void *, wl_registry *, uint32_t) {},
    };
    wl_registry_add_listener(registre, &ecoute, &offre);
    wl_display_roundtrip(affichage);
    wl_registry_destroy(registre);
    wl_display_disconnect(affichage);
    return offre;
}
#endif

bool x11Joignable()
{
#ifdef KORVA_X11
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    Display *affichage = XOpenDisplay(nullptr);
    if (!affichage)
        return false;
    XCloseDisplay(affichage);
    return true;
#else
    return false;
#endif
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
#ifdef KORVA_WAYLAND
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && (greffonPresent("libqwayland-egl.so") || greffonPresent("libqwayland-generic.so")) && lireWayland().joignable)
        plateformes << QStringLiteral("wayland");
#endif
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
    static const bool decorations = lireWayland().decorations;
    return decorations;
#else
    return true;
#endif
}

} // namespace hote
