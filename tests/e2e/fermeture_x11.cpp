// Closing a window the way a window manager does: the test's X server runs none, and xdotool of
// Debian 12 can only destroy a window, which is a crash for the program rather than a close.
#include <QByteArray>

// Xlib defines Bool and Status as macros: it comes after every Qt header.
#include <X11/Xlib.h>

namespace e2e {

bool demanderFermeture(const QByteArray &affichage, unsigned long fenetre)
{
    Display *d = XOpenDisplay(affichage.constData());
    if (!d)
        return false;
    XEvent evenement{};
    evenement.xclient.type = ClientMessage;
    evenement.xclient.window = fenetre;
    evenement.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    evenement.xclient.format = 32;
    evenement.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    evenement.xclient.data.l[1] = CurrentTime;
    const bool envoye = XSendEvent(d, fenetre, False, NoEventMask, &evenement) != 0;
    XFlush(d);
    XCloseDisplay(d);
    return envoye;
}

} // namespace e2e
