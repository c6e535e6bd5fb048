#!/usr/bin/env bash
# Runs every test: installs what is missing, builds, then runs the whole suite (end-to-end tests
# under Xvfb with the real web engine included).
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
"$racine/scripts/installer-dependances.sh"
"$racine/scripts/construire.sh" "$racine/build"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
cd "$racine/build"
if ! xvfb-run -a -s "-screen 0 1280x800x24" ctest --output-on-failure -j2 "$@"; then
    # A long log is cut in its middle where it is shown: the failures once more, at its end.
    grep -h -A6 -E ':[0-9]+: Failure$' Testing/Temporary/LastTest*.log | tail -n 150 || true
    exit 1
fi
