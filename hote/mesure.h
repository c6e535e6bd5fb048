#pragma once

#include <QByteArray>
#include <QString>

namespace hote {

// Start-up figures for scripts/mesurer-demarrage.sh, printed only when KORVA_MESURE=1:
// one line "<what> <milliseconds since the process started>" on standard output.
bool mesureActive();
double millisecondesDepuisDepart();
void noterMesure(const char *quoi);

// For the end-to-end tests, printed only when KORVA_TRACE=1: one line per event they wait for.
// Never anything the user typed, nor the page's words.
bool traceActive();
void tracer(const QString &ligne);

} // namespace hote
