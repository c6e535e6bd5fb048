/*
 * Prints and flushes trace lines to standard output only when KORVA_TRACE is 1, a setting read
 * once per process.
 */
#include "plateforme/trace.h"

#include <cstdio>

namespace plateforme {

bool traceActive()
{
    static const bool active = qEnvironmentVariable("KORVA_TRACE") == QLatin1String("1");
    return active;
}

void tracer(const QString &ligne)
{
    if (!traceActive())
        return;
    std::fputs(qPrintable(ligne + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace plateforme
