#!/usr/bin/env bash
# The logic and widget tests (no web engine) built with AddressSanitizer and UBSan, then run.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
"$racine/scripts/installer-dependances.sh"
"$racine/scripts/construire.sh" "$racine/build-san" -DKORVA_SANITIZERS=ON -DKORVA_MOTEUR=OFF -DCMAKE_BUILD_TYPE=Debug
# Qt and fontconfig keep process-lifetime caches that LeakSanitizer would report.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$racine/build-san"
ctest --output-on-failure -j2 -L unitaire
