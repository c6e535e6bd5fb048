#!/usr/bin/env bash
# Paints one whole opening frame at 1920×1080 and 3840×2160 beside a plain fill (Google Benchmark).
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
"$racine/scripts/installer-dependances.sh"
"$racine/scripts/construire.sh" "$racine/build-mesure" -DCMAKE_BUILD_TYPE=Release
QT_QPA_PLATFORM=offscreen "$racine/build-mesure/bin/bench_dessin" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true "$@"
