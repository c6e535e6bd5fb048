#!/usr/bin/env bash
# Installs the Debian package on this machine the way a newcomer does, checks that the menu entry
# and the icons are in place and that the installed program opens its window, then removes the
# package again (unless it was installed before). Changes the system: run by hand, as root.
#   tests/installation/essayer-paquet.sh build/korvalune_*.deb
set -euo pipefail
paquet=$(realpath "${1:?usage: $0 <korvalune_*.deb>}")
[[ $(id -u) -eq 0 ]] || { echo "run as root: it installs the package" >&2; exit 2; }
if dpkg-query -W -f='${Status}' korvalune 2>/dev/null | grep -q 'install ok installed'; then
  deja_installe=1
else
  deja_installe=0
fi

travail=$(mktemp -d)
nettoyer() {
  ((deja_installe)) || DEBIAN_FRONTEND=noninteractive apt-get purge -y korvalune >/dev/null 2>&1 || true
  rm -rf "$travail"
}
trap nettoyer EXIT

DEBIAN_FRONTEND=noninteractive apt-get install -y "$paquet" >"$travail/apt.log" 2>&1 || {
  cat "$travail/apt.log" >&2
  exit 1
}
echo "installed: $(dpkg-query -W -f='${Package} ${Version}' korvalune)"

echecs=0
echec() { echo "FAILED: $*" >&2; echecs=$((echecs + 1)); }
[[ -f /usr/share/applications/korvalune.desktop ]] || echec "no menu entry in /usr/share/applications"
for cote in 16 24 32 48 64 128 256 512; do
  [[ -f /usr/share/icons/hicolor/${cote}x${cote}/apps/korvalune.png ]] || echec "no ${cote}x${cote} icon"
done
# The icon theme's cache, rebuilt by the hicolor trigger, must know the new icon.
cache=/usr/share/icons/hicolor/icon-theme.cache
[[ ! -f $cache ]] || grep -q korvalune "$cache" || echec "the hicolor icon cache does not list korvalune"
commande=$(sed -n 's/^Exec=//p' /usr/share/applications/korvalune.desktop | cut -d' ' -f1)
command -v "$commande" >/dev/null || echec "the menu entry's command '$commande' is not on PATH"

# The installed program, started as the menu would, under a scratch display and home.
export HOME="$travail/maison" XDG_RUNTIME_DIR="$travail/execution" QTWEBENGINE_DISABLE_SANDBOX=1
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
cat >"$travail/fenetre.sh" <<'FIN'
#!/usr/bin/env bash
"$@" &
pid=$!
for _ in $(seq 300); do
  for w in $(xdotool search --name KorvaLune 2>/dev/null); do
    if xwininfo -id "$w" | grep -q IsViewable && xprop -id "$w" WM_CLASS | grep -q '"KorvaLune"'; then
      echo "window $w: $(xprop -id "$w" WM_CLASS) $(xprop -id "$w" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')"
      kill "$pid"
      exit 0
    fi
  done
  kill -0 "$pid" 2>/dev/null || { echo "the program ended before showing its window" >&2; exit 1; }
  sleep 0.1
done
echo "no KorvaLune window after 30 s" >&2
kill "$pid"
exit 1
FIN
chmod +x "$travail/fenetre.sh"
timeout 90 xvfb-run -a -s "-screen 0 1280x800x24" "$travail/fenetre.sh" "$commande" 2>"$travail/programme.log" \
  || { echec "the installed program did not show its window"; tail -20 "$travail/programme.log" >&2; }

if ((echecs)); then
  echo "$echecs check(s) failed" >&2
  exit 1
fi
echo "package installs, its menu entry and icons are in place, the installed program opens its window"
