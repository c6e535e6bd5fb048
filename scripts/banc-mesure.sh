# shellcheck shell=bash disable=SC2034
# Shared by the measuring scripts (sourced, not run): their checks, a working folder and a home of
# their own, and the stand-in service. The variables it sets are read by the scripts that source it.

# exiger_binaires BIN NAME...: stops with a clear message when something was not built.
exiger_binaires() {
  local bin=$1 f
  shift
  for f in "$@"; do
    [ -e "$bin/$f" ] || { echo "missing $bin/$f: build first (scripts/construire.sh $(dirname "$bin"))" >&2; exit 1; }
  done
}

# preparer_banc BUILD NAME: $travail, a folder under the build folder (in /tmp, a run's folder was
# seen to vanish in the middle of the run), removed at exit with every process listed in $enfants;
# and a home of its own, so the user's settings and web profile stay untouched.
preparer_banc() {
  travail=$(mktemp -d "$1/$2.XXXXXX")
  enfants=()
  trap nettoyer_banc EXIT
  export HOME=$travail/home XDG_CONFIG_HOME=$travail/home/.config XDG_DATA_HOME=$travail/home/.local/share
  export XDG_CACHE_HOME=$travail/home/.cache XDG_RUNTIME_DIR=$travail/run
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}
nettoyer_banc() {
  # A background child killed before its exec runs this trap too: only the script itself cleans.
  [ "$BASHPID" = "$$" ] || return 0
  local p
  for p in "${enfants[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$travail"
}

# demarrer_service BIN [OPTION...]: the stand-in service on a free loopback port; sets $adresse.
demarrer_service() {
  local bin=$1
  shift
  "$bin/korvalune-service-demo" --port 0 --fichier-port "$travail/port" --donnees "$travail/demo" "$@" >/dev/null 2>&1 &
  enfants+=($!)
  for _ in $(seq 100); do [ -s "$travail/port" ] && break; sleep 0.1; done
  adresse="http://127.0.0.1:$(cat "$travail/port")/gestion"
}

# descendants PID: the process and every process below it.
descendants() {
  echo "$1"
  local e
  for e in $(pgrep -P "$1" || true); do descendants "$e"; done
}
