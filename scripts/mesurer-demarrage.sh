#!/usr/bin/env bash
# Start-up figures of KorvaLune against yardsticks built beside it, 11 runs each (after one warm-up),
# medians reported:
#   - exec → first native frame: the program, and a bare Qt Widgets window (korva-fenetre-nue);
#   - exec → "pret" on a local page (the stand-in service's /gestion): the program, and a bare window
#     that makes a web view after its first frame (korva-fenetre-web);
#   - memory (PSS, /proc/*/smaps_rollup) of all the program's processes with the shop shown, and of
#     the bare web window showing the same shop;
#   - the program's start-up steps: first frame, engine component loaded (on a worker thread),
#     engine started and view made, first load asked, "pret".
# Usage: scripts/mesurer-demarrage.sh [build folder]   (default: build; runs under Xvfb without a display)
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$racine/build}" && pwd)
bin=$build/bin
tours=${KORVA_TOURS:-11}

# shellcheck source=scripts/banc-mesure.sh
source "$racine/scripts/banc-mesure.sh"
exiger_binaires "$bin" korvalune korvaweb.so korva-fenetre-nue korva-fenetre-web korvalune-service-demo
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build"
fi

preparer_banc "$build" mesure
profil=$XDG_DATA_HOME/KorvaLune/KorvaLune # the program's data folder (its web profile is under web/)
demarrer_service "$bin"

# lancer JOURNAL ATTENDU DELAI COMMANDE...: starts the command with the measuring lines on, the
# clock starting just before exec, and waits until the line ATTENDU is printed (or DELAI seconds).
lancer() {
  local journal=$1 attendu=$2 delai=$3 t0
  shift 3
  # Emptied here, not by the child's redirection: the last run's lines must not answer for this one.
  : >"$journal"
  t0=$(date +%s%N)
  KORVA_MESURE=1 KORVA_MESURE_T0=$t0 "$@" >>"$journal" 2>/dev/null &
  pid=$!
  for _ in $(seq $((delai * 20))); do
    grep -q "^$attendu " "$journal" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
arreter() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
valeur() { awk -v q="$2" '$1 == q { print $2; exit }' "$1"; }
mediane() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# PSS in kB of a process and every process below it.
pss() {
  local total=0 p
  for p in $(descendants "$1"); do
    total=$((total + $(awk '/^Pss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

# The program's start-up steps, as its measuring lines name them.
etapes="premiere-image composant vue-web chargement-demande pret"
for etape in $etapes; do : >"$travail/etape-$etape"; done
: >"$travail/prog-image"; : >"$travail/prog-pret"; : >"$travail/nue-image"; : >"$travail/web-image"; : >"$travail/web-pret"
for tour in $(seq 0 "$tours"); do
  if lancer "$travail/j" pret 30 "$bin/korvalune" "--adresse=$adresse"; then
    if [ "$tour" -gt 0 ]; then
      valeur "$travail/j" premiere-image >>"$travail/prog-image"
      valeur "$travail/j" pret >>"$travail/prog-pret"
      for etape in $etapes; do valeur "$travail/j" "$etape" >>"$travail/etape-$etape"; done
    fi
  else
    echo "run $tour: the program did not report \"pret\"" >&2
  fi
  arreter
  if lancer "$travail/j" premiere-image 20 "$bin/korva-fenetre-nue"; then
    [ "$tour" -gt 0 ] && valeur "$travail/j" premiere-image >>"$travail/nue-image"
  fi
  arreter
  if lancer "$travail/j" pret 30 "$bin/korva-fenetre-web" "$adresse" --donnees "$travail/web-nue"; then
    if [ "$tour" -gt 0 ]; then
      valeur "$travail/j" premiere-image >>"$travail/web-image"
      valeur "$travail/j" pret >>"$travail/web-pret"
    fi
  fi
  arreter
done

# The shop shown. The bare web window signs a shop up in the program's own profile and shows it
# (its PSS is taken then); the program, started on that profile, opens straight on the shop.
pss_web=n/a
if lancer "$travail/j" boutique 40 "$bin/korva-fenetre-web" "$adresse" --donnees "$profil" --inscrire "Mesure" --quitter-apres 8; then
  sleep 5
  pss_web=$(pss "$pid")
fi
wait "$pid" 2>/dev/null || true
pss_prog=n/a
if lancer "$travail/j" site-affiche 60 "$bin/korvalune" "--adresse=$adresse"; then
  sleep 5
  pss_prog=$(pss "$pid")
else
  echo "the program did not show the shop" >&2
fi
arreter

mib() { [ "$1" = n/a ] && echo n/a || awk -v k="$1" 'BEGIN { printf "%.0f MiB", k / 1024 }'; }
img_prog=$(mediane <"$travail/prog-image"); img_nue=$(mediane <"$travail/nue-image")
pret_prog=$(mediane <"$travail/prog-pret"); pret_web=$(mediane <"$travail/web-pret")
echo "medians of $tours runs (ms from exec)"
printf '%-44s %8s ms\n' "first native frame, KorvaLune" "$img_prog"
printf '%-44s %8s ms\n' "first native frame, bare Qt Widgets window" "$img_nue"
printf '%-44s %8s ms\n' "first native frame, bare window + web view" "$(mediane <"$travail/web-image")"
printf '%-44s %8s ms\n' "\"pret\" on a local page, KorvaLune" "$pret_prog"
printf '%-44s %8s ms\n' "\"pret\", bare window making the view late" "$pret_web"
awk -v a="$img_prog" -v b="$img_nue" -v c="$pret_prog" -v d="$pret_web" 'BEGIN {
  if (b > 0) printf "first frame ratio %.2f (goal <= 1.3)\n", a / b
  if (d > 0) printf "\"pret\" ratio %.2f (goal <= 1.1)\n", c / d }'
printf 'steps of KorvaLune (medians, ms from exec):'
for etape in $etapes; do printf ' %s %s' "$etape" "$(mediane <"$travail/etape-$etape")"; done
echo
echo "PSS with the shop shown: KorvaLune $(mib "$pss_prog"), bare window + web view $(mib "$pss_web")"
