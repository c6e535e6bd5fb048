#include "hote/titre.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cmath>

#if defined(KORVA_X11)
#include <QtGui/qguiapplication_platform.h>
// Xlib defines Bool and Status as macros: it comes after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#elif defined(Q_OS_WIN)
#include <dwmapi.h>
#include <windows.h>
#endif

namespace hote {

namespace {

double lineaire(int canal)
{
    const double c = canal / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double luminanceRelative(QRgb couleur)
{
    return 0.2126 * lineaire(qRed(couleur)) + 0.7152 * lineaire(qGreen(couleur)) + 0.0722 * lineaire(qBlue(couleur));
}

// The same bound the program uses for the system bars' icons.
bool titreClair(QRgb couleur) { return luminanceRelative(couleur) > 0.45; }

void colorerTitre(QWidget *fenetre, QRgb couleur)
{
    if (!fenetre)
        return;
    fenetre = fenetre->window();
#if defined(KORVA_X11)
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *affichage = x11 ? x11->display() : nullptr;
    if (!affichage)
        return; // another platform plugin (Wayland, offscreen): nothing to set
    const QByteArray variante = titreClair(couleur) ? "light" : "dark";
    // The QWindow's id: also right while Qt is making the native window again.
    QWindow *native = fenetre->windowHandle();
    const WId id = native ? native->winId() : fenetre->winId();
    XChangeProperty(affichage, Window(id), XInternAtom(affichage, "_GTK_THEME_VARIANT", False),
                    XInternAtom(affichage, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(variante.constData()), int(variante.size()));
    XFlush(affichage);
#elif defined(Q_OS_WIN)
    const HWND fenetreNative = reinterpret_cast<HWND>(fenetre->winId());
    const COLORREF legende = RGB(qRed(couleur), qGreen(couleur), qBlue(couleur));
    const BOOL sombre = titreClair(couleur) ? FALSE : TRUE;
    // 20: DWMWA_USE_IMMERSIVE_DARK_MODE, 35: DWMWA_CAPTION_COLOR (Windows 11); older systems
    // refuse them, which leaves the default title bar.
    DwmSetWindowAttribute(fenetreNative, 20, &sombre, sizeof sombre);
    DwmSetWindowAttribute(fenetreNative, 35, &legende, sizeof legende);
#else
    Q_UNUSED(couleur);
#endif
}

} // namespace hote
