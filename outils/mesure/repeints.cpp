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
//                            (a first picture held still reads as the window appearing: repaints
//                            that leave its pixels as they were do not start the count)
//   image-tenue T            how long that first picture was held
// Exit status 1 when the window never came.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <algorithm>
#include <cstdint>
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

// What the window shows: a fingerprint of its pixels, and whether they are all one colour (a
// window not painted yet, or only filled). Only read until the picture first moves: a few frames.
struct Apercu {
    unsigned long long empreinte = 0;
    bool uni = true;
};

Apercu apercu(Display *d, Window w)
{
    Apercu r;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a) || a.width <= 0 || a.height <= 0)
        return r;
    XImage *image = XGetImage(d, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image)
        return r;
    // Depth 24 and 32 windows hold a pixel in a 32-bit word: read directly, its unused byte left out.
    const bool mot = image->bits_per_pixel == 32;
    const auto pixel = [image, mot](int x, int y) -> std::uint32_t {
        if (!mot)
            return std::uint32_t(XGetPixel(image, x, y));
        std::uint32_t p = 0;
        std::memcpy(&p, image->data + long(y) * image->bytes_per_line + 4L * x, sizeof p);
        return p & 0xFFFFFFu;
    };
    const std::uint32_t premier = pixel(0, 0);
    r.empreinte = 1469598103934665603ULL; // FNV-1a
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::uint32_t p = pixel(x, y);
            r.uni = r.uni && p == premier;
            r.empreinte = (r.empreinte ^ p) * 1099511628211ULL;
        }
    XDestroyImage(image);
    return r;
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

    // Frames are dated by the server (milliseconds), not when we read them: reading the window's
    // pixels below delays the events behind. Rectangles of one flush share their date: one frame.
    std::vector<double> images;
    double finLocale = -1, fin = -1;
    // The window's first picture (a window of one colour changing is the window appearing), then
    // the first frame whose pixels differ from the one before: the picture starts to move.
    size_t premiere = 0, debut = 0;
    bool peinte = false;
    Apercu dernier;
    for (;;) {
        if (finLocale > 0 && maintenantMs() >= finLocale)
            break;
        pollfd pf{ConnectionNumber(d), POLLIN, 0};
        poll(&pf, 1, 5);
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != evenementDamage + XDamageNotify)
                continue;
            const double quand = double(reinterpret_cast<XDamageNotifyEvent &>(e).timestamp);
            if (images.empty()) {
                fin = quand + dureeMs;
                finLocale = maintenantMs() + dureeMs;
            }
            if (quand >= fin || (!images.empty() && quand - images.back() <= 1.0))
                continue;
            images.push_back(quand);
            if (debut == 0) {
                const Apercu a = apercu(d, fenetre);
                if (images.size() == 1) {
                    peinte = !a.uni;
                } else if (a.empreinte != dernier.empreinte) {
                    if (peinte)
                        debut = images.size() - 1;
                    else
                        premiere = images.size() - 1;
                    peinte = true;
                }
                dernier = a;
            }
        }
    }
    double pause = 0;
    if (debut > 0) {
        for (size_t i = debut + 1; i < images.size(); ++i)
            pause = std::max(pause, images[i] - images[i - 1]);
        pause = std::max(pause, fin - images.back()); // a stall up to the end counts as well
    }
    std::printf("images %zu\nimages-par-seconde %.1f\npause-max %.1f\n", images.size(),
                double(images.size()) * 1e3 / dureeMs, pause);
    if (debut > 0)
        std::printf("image-tenue %.1f\n", images[debut] - images[premiere]);
    XCloseDisplay(d);
    return 0;
}
