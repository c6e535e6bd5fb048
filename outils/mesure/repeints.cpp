// Watches a program's window repaints on the X server (XDamage) during its opening, for
// scripts/mesurer-fluidite.sh:
//
//   korva-repeints PID [SECONDES]
//
// Waits for the viewable top-level window named "KorvaLune" of process PID, then records when its
// picture changes for SECONDES (3 by default) from its first frame. Prints, in milliseconds:
//   images N                 frames seen in that time
//   images-par-seconde F
//   pause-max P              the longest time without a frame once the picture started to change
//                            (a first picture held still reads as the window appearing)
// Exit status 1 when the window never came.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

double maintenantMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long pidDe(Display *d, Window w)
{
    Atom type = None;
    int format = 0;
    unsigned long n = 0, reste = 0;
    unsigned char *valeur = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format, &n,
                           &reste, &valeur) == Success && valeur && n == 1 && format == 32)
        pid = long(*reinterpret_cast<unsigned long *>(valeur));
    if (valeur)
        XFree(valeur);
    return pid;
}

// No window manager runs under the measuring X server: top-level windows are the root's children.
Window chercher(Display *d, long pid)
{
    Window racine = 0, parent = 0, *enfants = nullptr;
    unsigned int n = 0;
    Window trouvee = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &racine, &parent, &enfants, &n))
        return 0;
    for (unsigned int i = 0; i < n && !trouvee; ++i) {
        XWindowAttributes a{};
        char *nom = nullptr;
        if (XGetWindowAttributes(d, enfants[i], &a) && a.map_state == IsViewable && pidDe(d, enfants[i]) == pid
            && XFetchName(d, enfants[i], &nom) && nom && std::strcmp(nom, "KorvaLune") == 0)
            trouvee = enfants[i];
        if (nom)
            XFree(nom);
    }
    if (enfants)
        XFree(enfants);
    return trouvee;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PID [SECONDES]\n", argv[0]);
        return 2;
    }
    const long pid = std::strtol(argv[1], nullptr, 10);
    const double dureeMs = (argc > 2 ? std::atof(argv[2]) : 3.0) * 1e3;
    Display *d = XOpenDisplay(nullptr);
    // Windows come and go while we look (the engine's, the program's own remade one): ignored.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    int evenementDamage = 0, erreurDamage = 0;
    if (!d || !XDamageQueryExtension(d, &evenementDamage, &erreurDamage)) {
        std::fprintf(stderr, "no X display with the DAMAGE extension\n");
        return 1;
    }
    Window fenetre = 0;
    const double limite = maintenantMs() + 60'000;
    while (!(fenetre = chercher(d, pid)) && maintenantMs() < limite)
        poll(nullptr, 0, 2);
    if (!fenetre)
        return 1;
    XDamageCreate(d, fenetre, XDamageReportRawRectangles);
    XFlush(d);

    // Rectangles of one flush come within a millisecond of each other: one frame.
    std::vector<double> images;
    double fin = -1;
    for (;;) {
        const double t = maintenantMs();
        if (fin > 0 && t >= fin)
            break;
        pollfd pf{ConnectionNumber(d), POLLIN, 0};
        poll(&pf, 1, 5);
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != evenementDamage + XDamageNotify)
                continue;
            const double quand = maintenantMs();
            if (images.empty() || quand - images.back() > 1.0)
                images.push_back(quand);
            if (fin < 0)
                fin = images.front() + dureeMs;
        }
    }
    double pause = 0;
    for (size_t i = 2; i < images.size(); ++i)
        pause = std::max(pause, images[i] - images[i - 1]);
    if (images.size() >= 2)
        pause = std::max(pause, fin - images.back()); // a stall up to the end counts as well
    std::printf("images %zu\nimages-par-seconde %.1f\npause-max %.1f\n", images.size(),
                double(images.size()) * 1e3 / dureeMs, pause);
    XCloseDisplay(d);
    return 0;
}
