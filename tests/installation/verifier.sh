#!/usr/bin/env bash
# Checks what an install puts on a machine: the program and its web engine component, the start
# link, the menu entry, the icon theme set and the metainfo.
#   verifier.sh --construction <build folder>   installs the build into a scratch folder, checks it
#   verifier.sh --paquet <korvalune_*.deb>      checks the package's fields, then its files
set -euo pipefail

mode=${1:-}
source=${2:-}
if [[ -z $source || ($mode != --construction && $mode != --paquet) ]]; then
  echo "usage: $0 --construction <build folder> | --paquet <file.deb>" >&2
  exit 2
fi

echecs=0
echec() { echo "FAILED: $*" >&2; echecs=$((echecs + 1)); }
verifier() { # verifier <description> <command...>
  local description=$1
  shift
  "$@" >/dev/null 2>&1 || echec "$description"
}

travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
racine="$travail/racine"

if [[ $mode == --paquet ]]; then
  [[ -f $source ]] || { echo "no package at $source" >&2; exit 1; }
  champ() { dpkg-deb -f "$source" "$1"; }
  [[ $(champ Package) == korvalune ]] || echec "Package is '$(champ Package)'"
  [[ $(champ Section) == office ]] || echec "Section is '$(champ Section)'"
  [[ $(champ Version) =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || echec "Version is '$(champ Version)'"
  adresse='^.+ <.+@.+>$'
  [[ $(champ Maintainer) =~ $adresse ]] || echec "Maintainer is '$(champ Maintainer)'"
  dependances=$(champ Depends)
  # The engine's helper process and the windowing plugins are found by no library scan.
  for paquet in libqt6webenginecore6-bin libqt6webenginewidgets6 libqt6widgets6 qt6-qpa-plugins qt6-wayland; do
    [[ ", $dependances," == *", $paquet"[\ ,]* ]] || echec "Depends lacks $paquet: $dependances"
  done
  dpkg-deb -x "$source" "$racine"
  prefixe="$racine/usr"
else
  [[ -f $source/CMakeCache.txt ]] || { echo "no build folder at $source" >&2; exit 1; }
  DESTDIR="$racine" cmake --install "$source" --prefix /usr >/dev/null
  prefixe="$racine/usr"
fi

# The program, its component beside it, and the link that starts it.
programme="$prefixe/lib/korvalune/korvalune"
composant="$prefixe/lib/korvalune/korvaweb.so"
verifier "program is an executable" test -x "$programme"
verifier "program is an ELF file" bash -c "head -c 4 '$programme' | grep -q ELF"
[[ $(readlink "$prefixe/bin/korvalune") == ../lib/korvalune/korvalune ]] || echec "bin/korvalune does not link to ../lib/korvalune/korvalune"
verifier "bin/korvalune resolves to the program" test "$prefixe/bin/korvalune" -ef "$programme"
if [[ $mode == --paquet ]] || grep -q '^KORVA_MOTEUR:BOOL=ON' "$source/CMakeCache.txt"; then
  verifier "component installed beside the program" test -f "$composant"
  for symbole in korva_version_vue korva_creer_vue; do
    grep -qw "$symbole" <<<"$(nm -D --defined-only "$composant" 2>/dev/null)" || echec "component does not export $symbole"
  done
  sans=$(ldd "$programme" "$composant" 2>&1 | grep 'not found' || true)
  [[ -z $sans ]] || echec "missing libraries: $sans"
fi
dynamique=$(readelf -d "$programme")
! grep -qE 'RPATH|RUNPATH' <<<"$dynamique" || echec "program keeps its build folder's RPATH"

# The menu entry.
entree="$prefixe/share/applications/korvalune.desktop"
if [[ -f $entree ]]; then
  cle() { sed -n "s/^$1=//p" "$entree"; }
  [[ $(cle Type) == Application ]] || echec "desktop Type is '$(cle Type)'"
  [[ $(cle Name) == KorvaLune ]] || echec "desktop Name is '$(cle Name)'"
  [[ $(cle Comment) == "Le logiciel de gestion de boutique" ]] || echec "desktop Comment is '$(cle Comment)'"
  [[ ";$(cle Categories)" == *";Office;"* ]] || echec "desktop Categories '$(cle Categories)' lack Office"
  [[ $(cle Icon) == korvalune ]] || echec "desktop Icon is '$(cle Icon)'"
  [[ $(cle Exec) == korvalune* ]] || echec "desktop Exec is '$(cle Exec)'"
  [[ -e "$prefixe/bin/$(cle Exec | cut -d' ' -f1)" ]] || echec "desktop Exec names nothing in bin/"
  # The class the window manager sees: Qt gives the application's name.
  [[ $(cle StartupWMClass) == KorvaLune ]] || echec "desktop StartupWMClass is '$(cle StartupWMClass)'"
  if command -v desktop-file-validate >/dev/null; then
    sortie=$(desktop-file-validate "$entree" 2>&1) || echec "desktop-file-validate: $sortie"
  fi
else
  echec "no menu entry at share/applications/korvalune.desktop"
fi

# The icon theme set: real PNG files of the size their folder says.
taille_png() { # width and height from the IHDR chunk
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'
}
for cote in 16 24 32 48 64 128 256 512; do
  icone="$prefixe/share/icons/hicolor/${cote}x${cote}/apps/korvalune.png"
  if [[ ! -f $icone ]]; then
    echec "no icon at ${cote}x${cote}"
    continue
  fi
  [[ $(head -c 8 "$icone" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || echec "${cote}x${cote} icon is not a PNG"
  [[ $(taille_png "$icone") == "${cote}x${cote}" ]] || echec "${cote}x${cote} icon measures $(taille_png "$icone")"
done
svg="$prefixe/share/icons/hicolor/scalable/apps/korvalune.svg"
if [[ -f $svg ]]; then
  grep -q '<svg' "$svg" || echec "scalable icon is not an SVG"
  ! grep -q '<image' "$svg" || echec "scalable icon holds a bitmap"
  [[ $(grep -c '<path' "$svg") -ge 5 ]] || echec "scalable icon has almost no drawing"
else
  echec "no scalable icon"
fi

metainfo="$prefixe/share/metainfo/com.korvalune.KorvaLune.metainfo.xml"
if [[ -f $metainfo ]]; then
  grep -q '<launchable type="desktop-id">korvalune.desktop</launchable>' "$metainfo" || echec "metainfo does not launch korvalune.desktop"
  if command -v appstreamcli >/dev/null; then
    sortie=$(appstreamcli validate --no-net "$metainfo" 2>&1) || echec "appstreamcli: $sortie"
  fi
else
  echec "no metainfo"
fi

# Nothing else: no test, tool or stand-in service lands on the user's machine.
attendus=$(
  cd "$racine"
  find . \( -type f -o -type l \) | sort
)
autres=$(grep -vE '^\./usr/(bin/korvalune|lib/korvalune/(korvalune|korvaweb\.so)|share/applications/korvalune\.desktop|share/metainfo/com\.korvalune\.KorvaLune\.metainfo\.xml|share/icons/hicolor/([0-9]+x[0-9]+/apps/korvalune\.png|scalable/apps/korvalune\.svg))$' <<<"$attendus" || true)
[[ -z $autres ]] || echec "unexpected files installed: $autres"

if ((echecs)); then
  echo "$echecs check(s) failed" >&2
  exit 1
fi
echo "install checks passed ($mode $(basename "$source"))"
