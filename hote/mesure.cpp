#include "hote/mesure.h"

#include <QFile>
#include <QtGlobal>

#include <cstdio>
#include <ctime>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace hote {

namespace {

#ifdef Q_OS_UNIX
double maintenantMs(clockid_t horloge)
{
    timespec t{};
    clock_gettime(horloge, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
#endif

} // namespace

bool mesureActive()
{
    static const bool active = qEnvironmentVariable("KORVA_MESURE") == QLatin1String("1");
    return active;
}

double millisecondesDepuisDepart()
{
#ifndef Q_OS_UNIX
    return -1;
#else
    // The measuring script gives the instant it exec'd us (ns since the epoch): finer than the
    // kernel's start time, which counts in clock ticks.
    bool ok = false;
    const qint64 debutNs = qEnvironmentVariable("KORVA_MESURE_T0").toLongLong(&ok);
    if (ok && debutNs > 0)
        return maintenantMs(CLOCK_REALTIME) - double(debutNs) / 1e6;
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray texte = stat.readAll();
    // Field 22 counts from boot; the fields after the command name's closing bracket start at 3.
    const QList<QByteArray> champs = texte.mid(texte.lastIndexOf(')') + 2).split(' ');
    if (champs.size() < 20)
        return -1;
    const double departMs = champs.at(19).toDouble() * 1e3 / double(sysconf(_SC_CLK_TCK));
    return maintenantMs(CLOCK_BOOTTIME) - departMs;
#endif
}

void noterMesure(const char *quoi)
{
    if (!mesureActive())
        return;
    std::printf("%s %.1f\n", quoi, millisecondesDepuisDepart());
    std::fflush(stdout);
}

} // namespace hote
