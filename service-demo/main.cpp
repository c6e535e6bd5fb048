// The stand-in of the KorvaLune web service, for the run script and the end-to-end tests.
#include "service-demo/options.h"
#include "service-demo/service.h"

#include <QSaveFile>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <ctime>

#include <pthread.h>

namespace {

bool ecrirePort(const QString &chemin, int port)
{
    // Renamed into place, so a script waiting for the file never reads half a number.
    QSaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly))
        return false;
    fichier.write(QByteArray::number(port) + '\n');
    return fichier.commit();
}

} // namespace

int main(int argc, char **argv)
{
    // Blocked before any thread starts, so only the wait below ever receives them.
    sigset_t signaux;
    sigemptyset(&signaux);
    sigaddset(&signaux, SIGINT);
    sigaddset(&signaux, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signaux, nullptr);
    // Writing to a connection the client has closed would otherwise end the process; ignored, the
    // write just fails with an error.
    std::signal(SIGPIPE, SIG_IGN);

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The variant holds either the options or an error message. A bad command line exits with 2, a
    // failure at run time with 1.
    const auto lu = demo::lireOptions(arguments);
    if (const QString *erreur = std::get_if<QString>(&lu)) {
        std::fprintf(stderr, "korvalune-service-demo : %s\n%s", qPrintable(*erreur),
                     qPrintable(demo::texteAide()));
        return 2;
    }
    const demo::OptionsLigne options = std::get<demo::OptionsLigne>(lu);
    if (options.aide) {
        std::fputs(qPrintable(demo::texteAide()), stdout);
        return 0;
    }

    demo::Service service(options.service);
    const int port = service.demarrer();
    if (port == 0) {
        std::fprintf(stderr, "korvalune-service-demo : impossible d'écouter sur 127.0.0.1:%d\n",
                     options.service.port);
        return 1;
    }
    // Done after demarrer(), because with --port 0 the number is known only then.
    if (!options.fichierPort.isEmpty() && !ecrirePort(options.fichierPort, port)) {
        std::fprintf(stderr, "korvalune-service-demo : impossible d'écrire %s\n",
                     qPrintable(options.fichierPort));
        return 1;
    }
    std::printf("korvalune-service-demo : http://127.0.0.1:%d/gestion\n", port);
    // Output to a pipe is held back in a buffer, so a script reading this line could wait for it
    // until the process ends.
    std::fflush(stdout);

    // 200 ms per wait: on a timeout sigtimedwait() returns -1, no signal matches, and the loop
    // looks at enPanne() about five times a second.
    const timespec attente{0, 200 * 1000 * 1000};
    for (;;) {
        const int recu = sigtimedwait(&signaux, nullptr, &attente);
        if (recu == SIGINT || recu == SIGTERM)
            break;
        if (service.enPanne()) {
            std::fprintf(stderr, "korvalune-service-demo : le port %d a été pris entre-temps\n", port);
            return 1;
        }
    }
    // Reached by SIGINT or SIGTERM alone, so an ordinary stop exits with 0.
    service.arreter();
    return 0;
}
