#!/usr/bin/env bash
# A shop day, compressed into [hours] (2 by default): the real program on an X desktop of its own
# (Xvfb, openbox, a session bus) against the stand-in service, whose page moves between heavy
# views every few seconds, asks a dialog now and then, downloads and notifies, while the user
# zooms, resizes and minimises the window. Every 20 minutes of the day the service goes away for
# a minute then answers 503 for a minute; once an hour of the day the page's renderer is killed
# (a run of 1.5 hours or more keeps its renderer through its last hour, when growth is read);
# once in the day the whole program is stopped and continued (a laptop's sleep). Each process of
# the program is sampled (PSS, private and anonymous memory, threads, open files, X resources)
# every minute (every 10 s for a run under an hour), with the screen shown and each fault's
# recovery time.
# Writes journee.csv, journee-fautes.csv, journee.png and the program's trace under
# $KORVA_ARTEFACTS/journee (build/artefacts/journee by default); prints one verdict line, and
# exits non-zero when a goal fails. With --wayland the program runs on a headless weston of its own
# instead, with nobody at it: no gestures, so the page asks no dialog, print or download there.
# Usage: scripts/journee.sh [hours] [build folder] [--wayland] [journee.py options, e.g. --geste 5]
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
heures=${1:-2}
build=$(cd "${2:-$racine/build}" && pwd)
shift $(($# < 2 ? $# : 2))
bin=$build/bin
# shellcheck source=scripts/banc-mesure.sh
source "$racine/scripts/banc-mesure.sh"
exiger_binaires "$bin" korvalune korvaweb.so korvalune-service-demo
wayland=false
for option in "$@"; do [ "$option" = --wayland ] && wayland=true; done
outils=(dbus-daemon gnuplot)
if $wayland; then outils+=(weston weston-debug); else outils+=(xdotool xrestop xwininfo openbox); fi
for outil in "${outils[@]}"; do
  command -v "$outil" >/dev/null || { echo "missing $outil: run scripts/installer-dependances.sh" >&2; exit 1; }
done
if ! $wayland && [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$heures" "$build" "$@"
fi

sortie=${KORVA_ARTEFACTS:-$build/artefacts}/journee
$wayland && sortie+=-wayland
rm -rf "$sortie"
mkdir -p "$sortie"
preparer_banc "$build" journee
mkdir -p "$HOME/Downloads"

if $wayland; then
  # --debug lets the day read the compositor's scene: the program's windows.
  weston --backend=headless-backend.so --use-pixman --socket=weston-journee --width=1280 --height=800 \
    --idle-time=0 --debug >/dev/null 2>"$sortie/weston.log" &
  enfants+=($!)
  for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/weston-journee" ] && break; sleep 0.1; done
  export WAYLAND_DISPLAY=weston-journee
  unset DISPLAY
else
  openbox --sm-disable >/dev/null 2>&1 &
  enfants+=($!)
fi
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
enfants+=("${bus##*$'\n'}")
sleep 1

statut=0
# A crash of the program leaves its core in the working folder, read for a backtrace below.
ulimit -c unlimited 2>/dev/null || true
(cd "$travail" && python3 "$racine/scripts/journee.py" --heures "$heures" --bin "$bin" --travail "$travail" \
  --sortie "$sortie" --script "$racine/scripts/journee-page.js" "$@") || statut=$?
for coeur in "$travail"/core*; do
  [ -e "$coeur" ] || continue
  if command -v gdb >/dev/null; then
    gdb -batch -ex bt -ex 'thread apply all bt 12' "$bin/korvalune" "$coeur" >"$sortie/journee-plantage.txt" 2>&1 || true
    echo "the program crashed: backtrace in $sortie/journee-plantage.txt"
  fi
done
echo "results in $sortie (journee.csv, journee-fautes.csv, journee.png)"
exit "$statut"
