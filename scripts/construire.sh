#!/usr/bin/env bash
# Configures and builds one configuration: scripts/construire.sh [build folder] [extra cmake options]
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
dossier=${1:-$racine/build}
shift || true
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/korvalune-ccache}
# Paths relative to the checkout, so a fresh clone elsewhere reuses the cache.
export CCACHE_BASEDIR=$racine CCACHE_NOHASHDIR=true
cmake -S "$racine" -B "$dossier" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dossier" -j2
