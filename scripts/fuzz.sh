#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for N seconds (default 30), two at
# a time, each on a working copy of its seed corpus (build-fuzz/corpus/<target>, kept between runs):
#   scripts/fuzz.sh [seconds] [target ...]
# Targets: adresse reglages sonde compte etat formulaire. FUZZ_JOBS sets how many run at once.
# A failing input is kept as build-fuzz/<target>-crash-… (or leak-, timeout-…); replay it with
#   build-fuzz/fuzz_<target> <file>
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
secondes=${1:-30}
shift || true
if ! command -v clang++-14 >/dev/null || ! ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  "$racine/scripts/installer-dependances.sh"
fi
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/korvalune-ccache}
construction="$racine/build-fuzz"
cmake -S "$racine/fuzz" -B "$construction" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$construction" -j2
cibles=("$@")
[ ${#cibles[@]} -gt 0 ] || cibles=(adresse reglages sonde compte etat formulaire)
# Leaks are checked too: Qt keeps nothing these targets would see as lost.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=64:malloc_context_size=10}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen
travaux=${FUZZ_JOBS:-2}

lancer() {
  local cible=$1
  local corpus="$construction/corpus/$cible"
  mkdir -p "$corpus"
  cp -n "$racine/fuzz/corpus/$cible/"* "$corpus/" 2>/dev/null || true
  local issue=0
  # Longer inputs add nothing to an argument list, a form or an event, and slow every run.
  local longueur=4096
  case $cible in
    adresse) longueur=512 ;;
    formulaire) longueur=1024 ;;
    etat) longueur=2048 ;;
  esac
  "$construction/fuzz_$cible" -max_total_time="$secondes" -max_len=$longueur -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$construction/$cible-" "$corpus" >"$construction/$cible.log" 2>&1 || issue=$?
  echo "$issue" >"$construction/$cible.issue"
}

for cible in "${cibles[@]}"; do
  rm -f "$construction/$cible.issue"
  while [ "$(jobs -rp | wc -l)" -ge "$travaux" ]; do
    wait -n || true
  done
  lancer "$cible" &
done
wait

total=0
echec=0
for cible in "${cibles[@]}"; do
  journal="$construction/$cible.log"
  if [ "$(cat "$construction/$cible.issue" 2>/dev/null)" = 0 ]; then
    runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$journal" | grep -oE '[0-9]+$' || echo 0)
    total=$((total + runs))
    echo "fuzz_$cible: $runs executions, no crash, leak or sanitizer report"
  else
    tail -n 40 "$journal"
    echo "fuzz_$cible: FAILED (see $journal; the input is kept under build-fuzz/)"
    echec=1
  fi
done
echo "fuzzing: $total executions in all"
exit "$echec"
