// What an X server shows of a process: its windows as the server holds them, whoever placed them.
// Read with Xlib, in a file of its own: its macros clash with Qt's headers.
#include "tests/e2e/banc.h"

#include <QByteArray>
#include <QSet>

#include <functional>

// Xlib defines Bool and Status as macros: it comes after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace e2e {

namespace {

// _NET_WM_PID, or 0 when the window has none.
qint64 pidDe(Display *d, Window w, Atom atomePid)
{
    Atom type = None;
    int format = 0;
    unsigned long nombre = 0, reste = 0;
    unsigned char *donnees = nullptr;
    qint64 pid = 0;
    if (XGetWindowProperty(d, w, atomePid, 0, 1, False, XA_CARDINAL, &type, &format, &nombre, &reste, &donnees)
            == Success
        && donnees && format == 32 && nombre == 1)
        pid = qint64(*reinterpret_cast<unsigned long *>(donnees));
    if (donnees)
        XFree(donnees);
    return pid;
}

QString titreDe(Display *d, Window w)
{
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long nombre = 0, reste = 0;
    unsigned char *donnees = nullptr;
    QString titre;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False, utf8, &type, &format, &nombre,
                           &reste, &donnees)
            == Success
        && donnees && format == 8)
        titre = QString::fromUtf8(reinterpret_cast<const char *>(donnees), int(nombre));
    if (donnees)
        XFree(donnees);
    if (titre.isEmpty()) {
        char *nom = nullptr;
        if (XFetchName(d, w, &nom) && nom)
            titre = QString::fromLocal8Bit(nom);
        if (nom)
            XFree(nom);
    }
    return titre;
}

int ignorerErreur(Display *, XErrorEvent *) { return 0; } // a window gone during the walk

} // namespace

QList<FenetreX> fenetresVisibles(const QList<qint64> &pids)
{
    QList<FenetreX> trouvees;
    Display *d = XOpenDisplay(affichage().toLocal8Bit().constData());
    if (!d)
        return trouvees;
    const auto ancien = XSetErrorHandler(ignorerErreur);
    const Atom atomePid = XInternAtom(d, "_NET_WM_PID", False);
    const QSet<qint64> nos(pids.cbegin(), pids.cend());
    const Window racine = DefaultRootWindow(d);
    // Depth first; below a window of ours the rest is that window's own inside.
    std::function<void(Window)> parcourir = [&](Window w) {
        Window r = 0, parent = 0, *enfants = nullptr;
        unsigned int nombre = 0;
        if (!XQueryTree(d, w, &r, &parent, &enfants, &nombre))
            return;
        for (unsigned int i = 0; i < nombre; ++i) {
            const Window enfant = enfants[i];
            XWindowAttributes attributs{};
            if (!XGetWindowAttributes(d, enfant, &attributs) || attributs.map_state != IsViewable)
                continue;
            if (nos.contains(pidDe(d, enfant, atomePid))) {
                int x = 0, y = 0;
                Window ignoree = 0;
                XTranslateCoordinates(d, enfant, racine, 0, 0, &x, &y, &ignoree);
                trouvees << FenetreX{quint64(enfant), titreDe(d, enfant), QRect(x, y, attributs.width, attributs.height)};
            } else {
                parcourir(enfant);
            }
        }
        if (enfants)
            XFree(enfants);
    };
    parcourir(racine);
    XSync(d, False);
    XSetErrorHandler(ancien);
    XCloseDisplay(d);
    return trouvees;
}

} // namespace e2e
