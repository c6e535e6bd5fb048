#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need. Safe to run again.
set -euo pipefail

paquets=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6opengl6-dev libqt6printsupport6
  qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginecore6-bin qt6-translations-l10n
  hunspell-fr hunspell-en-us
  qcoro-qt6-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libgl-dev libx11-dev libxdamage-dev libwayland-dev qt6-wayland
  weston at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick xfwm4 openbox
  gnuplot-nox xrestop libfaketime gdb
  lintian devscripts
  clang-14 libclang-rt-14-dev
  fonts-dejavu-core fonts-inter woff2
  libcups2-dev cups printer-driver-cups-pdf poppler-utils
  locales
)
# The machine may bring its own Node.js; Debian's would conflict with it.
command -v npm >/dev/null 2>&1 || paquets+=(nodejs npm)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
done
if ((${#manquants[@]})); then
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${manquants[@]}"
fi

# The end-to-end suite runs the program on a French desktop and on an English one.
for langue in fr_FR en_US; do
  locale -a | grep -qix "$langue\.utf-\?8" ||
    "${sudo_cmd[@]}" localedef -i "$langue" -c -f UTF-8 -A /usr/share/locale/locale.alias "$langue.UTF-8"
done

# The rounded icon set comes from the npm registry; it is bundled into the binary at build time.
racine=$(cd "$(dirname "$0")/.." && pwd)
icones="$racine/.dependances/npm/node_modules/@material-symbols/font-400/material-symbols-rounded.woff2"
if [ ! -f "$icones" ]; then
  mkdir -p "$racine/.dependances/npm"
  npm install --silent --no-audit --no-fund --no-save --prefix "$racine/.dependances/npm" @material-symbols/font-400@0.47.5 >/dev/null
fi
