#!/usr/bin/env bash
# Builds and runs KorvaLune against the bundled stand-in web service on a free loopback port.
# Set KORVA_ADRESSE to open another address instead.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
"$racine/scripts/installer-dependances.sh"
"$racine/scripts/construire.sh" "$racine/build"
bin="$racine/build/bin"
if [ -n "${KORVA_ADRESSE:-}" ]; then
  exec "$bin/korvalune" "--adresse=$KORVA_ADRESSE"
fi
if [ ! -x "$bin/korvalune-service-demo" ]; then
  exec "$bin/korvalune"
fi
donnees=${XDG_DATA_HOME:-$HOME/.local/share}/KorvaLune/service-demo
mkdir -p "$donnees"
port_fichier=$(mktemp)
"$bin/korvalune-service-demo" --port 0 --fichier-port "$port_fichier" --donnees "$donnees" &
service=$!
trap 'kill $service 2>/dev/null || true; rm -f "$port_fichier"' EXIT
for _ in $(seq 100); do [ -s "$port_fichier" ] && break; sleep 0.1; done
port=$(cat "$port_fichier")
"$bin/korvalune" "--adresse=http://127.0.0.1:$port/gestion"
