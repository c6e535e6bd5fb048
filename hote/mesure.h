#pragma once

#include <QByteArray>
#include <QString>

namespace hote {

// Start-up figures for scripts/mesurer-demarrage.sh, printed only when KORVA_MESURE=1:
// one line "<what> <milliseconds since the process started>" on standard output.
bool mesureActive();
double millisecondesDepuisDepart();
void noterMesure(const char *quoi);

} // namespace hote
