#!/usr/bin/env bash
# CPU used at rest: the program on its account screen, untouched, against the stand-in service.
# Once the screen is up and has settled (the page behind it goes to rest after its load), the CPU
# time of the program and of every engine process below it is read over a window (60 s by default)
# and reported as a share of one core. The same is read for a bare window resting the same page,
# with and without the program's probe: the engine's own floor.
# Usage: scripts/mesurer-repos.sh [build folder] [seconds]   (runs under Xvfb without a display)
# KORVA_OPTIONS_SERVICE passes options to the stand-in service, e.g. "--anime" for a page that
# animates for ever behind the screen.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$racine/build}" && pwd)
duree=${2:-60}
bin=$build/bin
# shellcheck source=scripts/banc-mesure.sh
source "$racine/scripts/banc-mesure.sh"
exiger_binaires "$bin" korvalune korvaweb.so korvalune-service-demo korva-fenetre-web
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build" "$duree"
fi

preparer_banc "$build" repos
# shellcheck disable=SC2086
demarrer_service "$bin" ${KORVA_OPTIONS_SERVICE:-}

# Nanoseconds on a CPU of every thread of a process and of every process below it.
cpu_ns() {
  local p t total=0
  for p in $(descendants "$1"); do
    for t in /proc/"$p"/task/*/schedstat; do
      [ -r "$t" ] && total=$((total + $(cut -d' ' -f1 "$t" 2>/dev/null || echo 0)))
    done
  done
  echo "$total"
}
# mesurer LABEL TRACE PID: once the page behind has gone to rest, the share of one core that
# the process tree takes over the window.
mesurer() {
  local label=$1 trace=$2 pid=$3 avant apres
  for _ in $(seq 600); do grep -q "^vue-repos " "$trace" && break; sleep 0.1; done
  grep -q "^vue-repos " "$trace" || { echo "$label: the page never went to rest" >&2; return 1; }
  sleep 2
  avant=$(cpu_ns "$pid")
  sleep "$duree"
  apres=$(cpu_ns "$pid")
  awk -v l="$label" -v d=$((apres - avant)) -v s="$duree" 'BEGIN { printf "  %-58s %6.3f %% of one core\n", l, 100 * d / 1e9 / s }'
}

echo "at rest for $duree s, each with its engine processes (goal for KorvaLune <= 0.1 %):"
KORVA_TRACE=1 KORVA_MESURE=1 "$bin/korvalune" "--adresse=$adresse" >"$travail/trace" 2>/dev/null &
programme=$!
enfants+=("$programme")
for _ in $(seq 600); do grep -qx "ecran compte" "$travail/trace" && break; sleep 0.1; done
grep -qx "ecran compte" "$travail/trace" || { echo "the account screen never came" >&2; exit 1; }
mesurer "KorvaLune on its account screen" "$travail/trace" "$programme"
kill "$programme"; wait "$programme" 2>/dev/null || true

# The engine's own floor: a bare window whose view rests the same way, with and without the
# program's probe every 1200 ms.
for sonde in "" --sonder; do
  KORVA_MESURE=1 "$bin/korva-fenetre-web" "$adresse" --donnees "$travail/nue$sonde" --repos $sonde >"$travail/nue" 2>/dev/null &
  nue=$!
  enfants+=("$nue")
  mesurer "bare window, page resting${sonde:+, probed every 1200 ms}" "$travail/nue" "$nue"
  kill "$nue"; wait "$nue" 2>/dev/null || true
done
