#include "hote/arret.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace hote {

#ifdef Q_OS_UNIX
namespace {

int tube[2] = {-1, -1};

// Only what is safe in a signal handler: one byte down a pipe, read by the event loop.
void surSignal(int)
{
    const char octet = 1;
    [[maybe_unused]] const ssize_t ecrit = ::write(tube[1], &octet, 1);
}

} // namespace

void arreterProprementSurSignal()
{
    if (tube[0] >= 0 || ::pipe2(tube, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *lecteur = new QSocketNotifier(tube[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(lecteur, &QSocketNotifier::activated, lecteur, [] {
        char octets[16];
        while (::read(tube[0], octets, sizeof octets) > 0) {
        }
        // The windows are asked to close first, as at the end of a session; a stop the system
        // asked for is not theirs to refuse, and it ends every loop, a page dialog's included.
        QCoreApplication::quit();
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = surSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}
#else
void arreterProprementSurSignal() {}
#endif

} // namespace hote
