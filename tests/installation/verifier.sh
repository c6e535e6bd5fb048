#!/usr/bin/env bash
# Checks what an install puts on a machine: the program and its web engine component, the start
# link, the menu entry, the icon theme set, the metainfo, the copyright file, changelog and manual.
#   verifier.sh --construction <build folder>   installs the build into a scratch folder, checks it
#   verifier.sh --paquet <korvalune_*.deb>      checks the package's fields, then its files, then
#                                               runs lintian and hardening-check on it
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
  [[ $(champ Section) == misc ]] || echec "Section is '$(champ Section)'"
  [[ $(champ Version) =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || echec "Version is '$(champ Version)'"
  adresse='^.+ <.+@.+>$'
  [[ $(champ Maintainer) =~ $adresse ]] || echec "Maintainer is '$(champ Maintainer)'"
  dependances=$(champ Depends)
  nomme() { [[ ", $1," == *", $2"[\ ,]* ]]; } # nomme <relation field> <package>
  # The engine's helper process and the windowing plugins are found by no library scan.
  for paquet in libqt6webenginecore6-bin libqt6webenginewidgets6 libqt6widgets6 qt6-qpa-plugins qt6-translations-l10n; do
    nomme "$dependances" "$paquet" || echec "Depends lacks $paquet: $dependances"
  done
  doubles=$(tr ',' '\n' <<<"$dependances" | awk '{ print $1 }' | sort | uniq -d | tr '\n' ' ')
  [[ -z $doubles ]] || echec "Depends names more than once: $doubles"
  # Without the Wayland plugins the program opens on X11: recommended, not required.
  ! nomme "$dependances" qt6-wayland || echec "Depends requires qt6-wayland"
  nomme "$(champ Recommends)" qt6-wayland || echec "Recommends lacks qt6-wayland: $(champ Recommends)"
  # Nothing runs at install or removal: the web engine component is a private module that needs
  # no ldconfig, and the icon theme, the menu and the manual refresh their caches by their own
  # packages' triggers.
  controle=$(dpkg-deb --ctrl-tarfile "$source" | tar -t | sed -n 's|^\./||p' | grep . | sort | tr '\n' ' ')
  [[ $controle == "control md5sums " ]] || echec "control archive holds: $controle"
  version=$(champ Version)
  dpkg-deb -x "$source" "$racine"
  prefixe="$racine/usr"
else
  [[ -f $source/CMakeCache.txt ]] || { echo "no build folder at $source" >&2; exit 1; }
  DESTDIR="$racine" cmake --install "$source" --prefix /usr >/dev/null
  prefixe="$racine/usr"
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$source/CMakeCache.txt")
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

# Debian's documents: the copyright file with the licences of what the program bundles, the
# changelog of this version, the manual pages.
doc="$prefixe/share/doc/korvalune"
if [[ -f $doc/copyright ]]; then
  [[ $(head -1 "$doc/copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    echec "copyright is not in the machine-readable format"
  # The text face, the icon font and the coroutine templates inside the program.
  for licence in "Inter Project Authors" "License: OFL-1.1" "Material Symbols Rounded" "Google LLC" \
    "License: Apache-2.0" "QCoro" "License: MIT"; do
    grep -qF "$licence" "$doc/copyright" || echec "copyright lacks '$licence'"
  done
else
  echec "no copyright file at share/doc/korvalune/copyright"
fi
if [[ -f $doc/changelog.gz ]]; then
  entree_changelog=$(zcat "$doc/changelog.gz" | sed -n 1p)
  [[ $entree_changelog == "korvalune ($version) "* ]] || echec "changelog starts with '$entree_changelog', not version $version"
else
  echec "no changelog at share/doc/korvalune/changelog.gz"
fi
for page in man/man1/korvalune.1.gz man/fr/man1/korvalune.1.gz; do
  if [[ -f $prefixe/share/$page ]]; then
    zcat "$prefixe/share/$page" | grep -c '^\.TH KORVALUNE 1 ' >/dev/null || echec "$page is not the program's manual page"
  else
    echec "no manual page at share/$page"
  fi
done

# The spelling dictionaries, French and English at least, beside the program where the engine looks.
for langue in fr en-US; do
  [[ -s $prefixe/lib/korvalune/qtwebengine_dictionaries/$langue.bdic ]] || echec "no $langue spelling dictionary"
done

# Nothing else: no test, tool or stand-in service lands on the user's machine.
attendus=$(
  cd "$racine"
  find . \( -type f -o -type l \) | sort
)
autres=$(grep -vE '^\./usr/(bin/korvalune|lib/korvalune/(korvalune|korvaweb\.so|korvacups\.so|qtwebengine_dictionaries/[a-z]+(-[A-Z]+)?\.bdic)|share/applications/korvalune\.desktop|share/metainfo/com\.korvalune\.KorvaLune\.metainfo\.xml|share/doc/korvalune/(copyright|changelog\.gz)|share/man/(fr/)?man1/korvalune\.1\.gz|share/icons/hicolor/([0-9]+x[0-9]+/apps/korvalune\.png|scalable/apps/korvalune\.svg))$' <<<"$attendus" || true)
[[ -z $autres ]] || echec "unexpected files installed: $autres"

if [[ $mode == --paquet ]]; then
  # Debian's own checks: no error nor warning from lintian, and the hardening flags in both
  # binaries. Control-flow protection is not among Debian 12's flags. Fortify shows only where a
  # checked function gets a size known when compiling: the component calls just memmove, with
  # sizes known at run time, so its fortify is seen in the program alone.
  if command -v lintian >/dev/null; then
    sortie=$(lintian --fail-on error,warning "$source" 2>&1) ||
      echec "lintian: $(grep -v '^running with root privileges' <<<"$sortie")"
  else
    echec "lintian is not installed: run scripts/installer-dependances.sh"
  fi
  if command -v hardening-check >/dev/null; then
    sortie=$(hardening-check --quiet --nocfprotection "$programme" 2>&1) || echec "hardening-check: $sortie"
    sortie=$(hardening-check --quiet --nocfprotection --nofortify "$composant" 2>&1) || echec "hardening-check: $sortie"
  else
    echec "hardening-check is not installed: run scripts/installer-dependances.sh"
  fi
fi

if ((echecs)); then
  echo "$echecs check(s) failed" >&2
  exit 1
fi
echo "install checks passed ($mode $(basename "$source"))"
