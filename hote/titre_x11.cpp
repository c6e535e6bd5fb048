// The title bar's colour on X11: the theme variant hint the window manager reads. Built on the
// desktops that run X11 or Wayland; a Wayland session has no such hint (the compositor's bar, or
// ours, which the window colours itself).

#include "hote/titre_natif.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

// Xlib defines Bool and Status as macros: it comes after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace hote {

void colorerTitreNatif(QWidget *fenetre, QRgb, bool clair)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *affichage = x11 ? x11->display() : nullptr;
    if (!affichage)
        return; // another platform plugin (Wayland, offscreen): nothing to set
    const QByteArray variante = clair ? "light" : "dark";
    // The QWindow's id: also right while Qt is making the native window again.
    QWindow *native = fenetre->windowHandle();
    const WId id = native ? native->winId() : fenetre->winId();
    XChangeProperty(affichage, Window(id), XInternAtom(affichage, "_GTK_THEME_VARIANT", False),
                    XInternAtom(affichage, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(variante.constData()), int(variante.size()));
    XFlush(affichage);
}

} // namespace hote
