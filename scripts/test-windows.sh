#!/usr/bin/env bash
# Builds the Windows layer (folders, start at login, file operations, Credential Manager, the
# single-instance mutex, child processes, libraries loaded at run time) and its tests of
# tests/windows/ with mingw-w64 and Google Test, and runs them under Wine in a private prefix
# kept in build-windows/.
set -euo pipefail
cd "$(dirname "$0")/.."

WINE=/usr/lib/wine/wine64
[ -x "$WINE" ] || DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends wine64
source scripts/mingw.sh

out=build-windows
mkdir -p "$out/obj"
GTEST=/usr/src/googletest/googletest
launcher=$(command -v ccache || true)

sources=(src/platform/system/base.cpp src/platform/system/environnement_windows.cpp
  src/platform/files/fichiers.cpp src/platform/files/fichiers_windows.cpp
  src/platform/system/journal.cpp src/platform/system/avertissement.cpp
  src/platform/secrets/secrets.cpp src/platform/secrets/trousseau_windows.cpp
  src/platform/processes/processus_windows.cpp src/platform/processes/fils.cpp
  src/platform/system/systeme_windows.cpp src/platform/system/windows.cpp
  src/platform/system/plateforme_windows.cpp src/platform/processes/verrou_systeme_windows.cpp
  src/app/verrou_instance.cpp src/platform/processes/bibliotheque_windows.cpp
  src/platform/processes/commande_windows.cpp src/core/texte.cpp src/core/caracteres.cpp
  src/core/fichier_atomique.cpp src/core/fichier_systeme_windows.cpp
  tests/windows/*.cpp "$GTEST/src/gtest-all.cc")

objet_de() { echo "$out/obj/$(echo "$1" | tr '/' '_').o"; }
compile() {
  $launcher "$MINGW_CXX" "${MINGW_FLAGS[@]}" -O1 -g0 -I"$GTEST/include" -I"$GTEST" \
    -Itests/windows -c "$1" -o "$(objet_de "$1")"
}
export -f compile objet_de
export out launcher MINGW_CXX GTEST MINGW_FLAGS_TEXT="${MINGW_FLAGS[*]}"
printf '%s\n' "${sources[@]}" |
  xargs -P "${JOBS:-2}" -I{} bash -c 'MINGW_FLAGS=($MINGW_FLAGS_TEXT); compile "$@"' _ {}
objets=()
for source in "${sources[@]}"; do objets+=("$(objet_de "$source")"); done
"$MINGW_CXX" -static -o "$out/tests_windows.exe" "${objets[@]}" -ladvapi32
echo "test-windows: built $out/tests_windows.exe"

export WINEPREFIX=$PWD/$out/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
"$WINE" "$out/tests_windows.exe" "$@"
