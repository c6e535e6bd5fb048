#pragma once

#include <QString>

namespace plateforme {

// For the end-to-end tests, printed only when KORVA_TRACE=1: one line per event they wait for
// (a change of screen, a dialog's buttons). Never anything the user typed, nor the page's words.
bool traceActive();
void tracer(const QString &ligne);

} // namespace plateforme
