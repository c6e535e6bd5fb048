#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for N seconds (default 30):
#   scripts/fuzz.sh [seconds] [target ...]
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
secondes=${1:-30}
shift || true
"$racine/scripts/installer-dependances.sh"
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/korvalune-ccache}
# Paths relative to the checkout, so a fresh clone elsewhere reuses the cache.
export CCACHE_BASEDIR=$racine CCACHE_NOHASHDIR=true
cmake -S "$racine/fuzz" -B "$racine/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$racine/build-fuzz" -j2
cibles=("$@")
[ ${#cibles[@]} -gt 0 ] || cibles=(adresse reglages sonde compte etat formulaire)
export ASAN_OPTIONS=detect_leaks=0
export QT_QPA_PLATFORM=offscreen
total=0
for cible in "${cibles[@]}"; do
  corpus="$racine/build-fuzz/corpus/$cible"
  mkdir -p "$corpus"
  cp -n "$racine/fuzz/corpus/$cible/"* "$corpus/" 2>/dev/null || true
  journal="$racine/build-fuzz/$cible.log"
  if ! "$racine/build-fuzz/fuzz_$cible" -max_total_time="$secondes" -print_final_stats=1 \
       -artifact_prefix="$racine/build-fuzz/$cible-" "$corpus" >"$journal" 2>&1; then
    tail -n 40 "$journal"
    echo "fuzz_$cible: FAILED (input kept under build-fuzz/)"
    exit 1
  fi
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$journal" | grep -oE '[0-9]+$' || echo 0)
  total=$((total + runs))
  echo "fuzz_$cible: $runs executions, no crash"
done
echo "fuzzing: $total executions in all"
