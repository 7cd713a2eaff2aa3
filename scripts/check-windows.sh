#!/usr/bin/env bash
# Compiles every source holding Windows code with the mingw-w64 cross compiler, so that the
# code behind _WIN32 cannot rot while the program is only run on Linux.
set -euo pipefail
cd "$(dirname "$0")/.."

# std::thread and std::mutex need the posix threading flavour of mingw-w64.
CXX=""
for candidate in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++; do
  command -v "$candidate" >/dev/null && { CXX=$candidate; break; }
done
[ -n "$CXX" ] || { echo "check-windows: x86_64-w64-mingw32-g++ is missing (scripts/setup.sh)" >&2; exit 1; }

# Only portable library headers are taken from the host, never its C library or system headers.
shim=$(mktemp -d /tmp/qova-mingw-XXXXXX)
trap 'rm -rf "$shim"' EXIT
for lib in spdlog fmt nlohmann CLI date httplib.h curl sqlite3.h sqlite3ext.h SQLiteCpp \
    pcre2.h archive.h archive_entry.h sndfile.h; do
  [ -e "/usr/include/$lib" ] && ln -s "/usr/include/$lib" "$shim/$lib"
done

mapfile -t sources < <(grep -rl --include='*.cpp' '_WIN32' src | sort)
[ ${#sources[@]} -gt 0 ] || { echo "check-windows: no Windows source found" >&2; exit 1; }

status=0
for source in "${sources[@]}"; do
  if ! "$CXX" -std=c++20 -fsyntax-only -Wall -Wextra -Wno-missing-field-initializers \
      -D_WIN32_WINNT=0x0A00 -DFMT_HEADER_ONLY -DSPDLOG_HEADER_ONLY -DQOVA_SHARE_DIR='"share"' \
      -Isrc -isystem "$shim" "$source"; then
    echo "check-windows: $source does not compile for Windows" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "check-windows: ${#sources[@]} sources compile for Windows"
exit $status
