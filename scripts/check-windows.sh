#!/usr/bin/env bash
# Compiles every source holding Windows code with the mingw-w64 cross compiler, so that it
# cannot rot while the program is only run on Linux: the files of Windows (*_windows.cpp, which
# the build picks for Windows) and the platform's files that test _WIN32 within.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/mingw.sh

mapfile -t sources < <({ find src -name '*_windows.cpp'
  grep -rlw --include='*.cpp' --exclude='*_linux.cpp' '_WIN32' src; } | sort -u)
[ ${#sources[@]} -gt 0 ] || { echo "check-windows: no Windows source found" >&2; exit 1; }

status=0
for source in "${sources[@]}"; do
  if ! "$MINGW_CXX" -fsyntax-only "${MINGW_FLAGS[@]}" "$source"; then
    echo "check-windows: $source does not compile for Windows" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "check-windows: ${#sources[@]} sources compile for Windows"
exit $status
