#!/usr/bin/env bash
# CPU used at rest: the program on its account screen, untouched, against the stand-in service.
# Once the screen is up and has settled (the page behind it goes to rest after its load), the CPU
# time of the program and of every engine process below it is read over a window (60 s by default)
# and reported as a share of one core, with the part each process took.
# Usage: scripts/mesurer-repos.sh [build folder] [seconds]   (runs under Xvfb without a display)
# KORVA_OPTIONS_SERVICE passes options to the stand-in service, e.g. "--anime" for a page that
# animates for ever behind the screen.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$racine/build}" && pwd)
duree=${2:-60}
bin=$build/bin
for f in korvalune korvaweb.so korvalune-service-demo; do
  [ -e "$bin/$f" ] || { echo "missing $bin/$f: build first (scripts/construire.sh $build)" >&2; exit 1; }
done
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build" "$duree"
fi

travail=$(mktemp -d "${TMPDIR:-/tmp}/korva-repos.XXXXXX")
enfants=()
nettoyer() {
  for p in "${enfants[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$travail"
}
trap nettoyer EXIT
export HOME=$travail/home XDG_CONFIG_HOME=$travail/home/.config XDG_DATA_HOME=$travail/home/.local/share
export XDG_CACHE_HOME=$travail/home/.cache XDG_RUNTIME_DIR=$travail/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# shellcheck disable=SC2086
"$bin/korvalune-service-demo" --port 0 --fichier-port "$travail/port" --donnees "$travail/demo" ${KORVA_OPTIONS_SERVICE:-} >/dev/null 2>&1 &
enfants+=($!)
for _ in $(seq 100); do [ -s "$travail/port" ] && break; sleep 0.1; done
adresse="http://127.0.0.1:$(cat "$travail/port")/gestion"

KORVA_TRACE=1 KORVA_MESURE=1 "$bin/korvalune" "--adresse=$adresse" >"$travail/trace" 2>/dev/null &
programme=$!
enfants+=("$programme")
for _ in $(seq 600); do grep -qx "ecran compte" "$travail/trace" && break; sleep 0.1; done
grep -qx "ecran compte" "$travail/trace" || { echo "the account screen never came" >&2; exit 1; }
# The page behind rests 10 s after its load; the measure starts once it does.
for _ in $(seq 600); do grep -q "^vue-repos " "$travail/trace" && break; sleep 0.1; done
grep -q "^vue-repos " "$travail/trace" || { echo "the page behind the screen never went to rest" >&2; exit 1; }
sleep 2

descendants() {
  echo "$1"
  local e
  for e in $(pgrep -P "$1" || true); do descendants "$e"; done
}
# utime + stime in clock ticks, per process: "pid ticks name".
lire() {
  local p
  for p in $(descendants "$programme"); do
    [ -r "/proc/$p/stat" ] || continue
    awk -v p="$p" '{ sub(/^[^)]*\) /, ""); print p, $12 + $13 }' "/proc/$p/stat" 2>/dev/null \
      | while read -r pid ticks; do echo "$pid $ticks $(tr '\0' ' ' <"/proc/$pid/cmdline" | awk '{ print $1 }' | xargs basename 2>/dev/null) $(grep -ao -- '--type=[a-z-]*' "/proc/$pid/cmdline" 2>/dev/null | head -1)"; done
  done
}
lire >"$travail/avant"
sleep "$duree"
lire >"$travail/apres"
hz=$(getconf CLK_TCK)
awk -v hz="$hz" -v s="$duree" '
  NR == FNR { avant[$1] = $2; next }
  { d = $2 - ($1 in avant ? avant[$1] : 0); total += d
    printf "  %-7s %-24s %6.2f %% of a core\n", $1, $3 " " $4, 100 * d / hz / s }
  END { printf "at rest on the account screen for %d s: %.2f %% of one core in all (goal <= 0.1 %%)\n", s, 100 * total / hz / s }
' "$travail/avant" "$travail/apres"
