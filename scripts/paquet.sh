#!/usr/bin/env bash
# Builds the Debian package and checks it, lintian included: scripts/paquet.sh [build folder]
# Install it with: sudo apt install ./build/korvalune_*.deb
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
dossier=${1:-$racine/build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/korvalune-ccache}
# As scripts/construire.sh does: paths relative to the checkout, so the cache serves both.
export CCACHE_BASEDIR=$racine CCACHE_NOHASHDIR=true
"$racine/scripts/installer-dependances.sh"
cmake -S "$racine" -B "$dossier" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what the package holds: the program, its web engine component and the icons.
cmake --build "$dossier" -j2 --target korvalune korvaweb korvacups korvalune-icones-dessinees
cd "$dossier"
rm -f korvalune_*.deb
cpack -G DEB >/dev/null
paquet=$(ls korvalune_*.deb)
"$racine/tests/installation/verifier.sh" --paquet "$dossier/$paquet"
echo "$dossier/$paquet"
echo "Install it with: sudo apt install $dossier/$paquet"
