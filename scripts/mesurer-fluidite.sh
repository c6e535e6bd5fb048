#!/usr/bin/env bash
# How smoothly the opening moves while the web engine starts: the window's repaints on the X
# server (korva-repeints) during the first 3 s from the first frame, for the program and for a bare
# window that repaints at 60 frames a second and makes a web view after its first frame
# (korva-fenetre-web --animer). Each run from a fresh home; medians of N runs (7 by default):
# the longest pause once the picture started to change (its pixels, not only a repaint), the
# frames per second, and how long the first picture was held before that.
# Usage: scripts/mesurer-fluidite.sh [build folder]   (runs under Xvfb without a display)
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$racine/build}" && pwd)
bin=$build/bin
tours=${KORVA_TOURS:-7}

# shellcheck source=scripts/banc-mesure.sh
source "$racine/scripts/banc-mesure.sh"
exiger_binaires "$bin" korvalune korvaweb.so korva-fenetre-web korva-repeints korvalune-service-demo
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build"
fi

preparer_banc "$build" fluidite
demarrer_service "$bin"
mediane() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# mesurer NOM COMMANDE...: one run from a fresh home, its figures appended to $travail/NOM-*.
mesurer() {
  local nom=$1
  shift
  rm -rf "$HOME" && mkdir -p "$HOME"
  "$@" >/dev/null 2>&1 &
  local pid=$!
  if "$bin/korva-repeints" "$pid" 3 >"$travail/r"; then
    awk '$1 == "pause-max" { print $2 }' "$travail/r" >>"$travail/$nom-pause"
    awk '$1 == "images-par-seconde" { print $2 }' "$travail/r" >>"$travail/$nom-ips"
    awk '$1 == "image-tenue" { print $2 }' "$travail/r" >>"$travail/$nom-tenue"
  else
    echo "$nom: no window seen" >&2
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

: >"$travail/prog-pause"; : >"$travail/prog-ips"; : >"$travail/prog-tenue"
: >"$travail/nue-pause"; : >"$travail/nue-ips"; : >"$travail/nue-tenue"
for tour in $(seq 0 "$tours"); do
  # The first round warms the disk cache and is not counted.
  [ "$tour" -eq 0 ] && suffixe=-chauffe || suffixe=
  mesurer "prog$suffixe" "$bin/korvalune" "--adresse=$adresse"
  mesurer "nue$suffixe" "$bin/korva-fenetre-web" "$adresse" --donnees "$travail/web-nue" --animer
done
echo "medians of $tours runs, first 3 s from the first frame"
printf '%-44s %8s ms %6s frames/s   first picture held %s ms\n' "longest pause once moving, KorvaLune" \
  "$(mediane <"$travail/prog-pause")" "$(mediane <"$travail/prog-ips")" "$(mediane <"$travail/prog-tenue")"
printf '%-44s %8s ms %6s frames/s   first picture held %s ms\n' "longest pause, bare window making a view" \
  "$(mediane <"$travail/nue-pause")" "$(mediane <"$travail/nue-ips")" "$(mediane <"$travail/nue-tenue")"
