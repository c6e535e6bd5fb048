// Wayland: whether a compositor answers, and whether it draws title bars.

#include "hote/affichage_linux.h"

#include <QByteArray>

#include <cstring>

#include <wayland-client.h>

namespace hote {

bool waylandJoignable()
{
    const QByteArray nom = qgetenv("WAYLAND_DISPLAY");
    if (nom.isEmpty())
        return false;
    return socketRepond(nom.startsWith('/') ? nom : qgetenv("XDG_RUNTIME_DIR") + '/' + nom);
}

// Read on a connection of our own closed at once.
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

} // namespace hote
