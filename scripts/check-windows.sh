#!/usr/bin/env bash
# Compiles every source holding Windows code with the mingw-w64 cross compiler, so that the
# code behind _WIN32 cannot rot while the program is only run on Linux.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/mingw.sh

mapfile -t sources < <(grep -rl --include='*.cpp' '_WIN32' src | sort)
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
