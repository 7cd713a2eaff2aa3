# Sourced by the Windows scripts: picks the mingw-w64 compiler into MINGW_CXX and makes
# MINGW_SHIM, a folder of the portable library headers taken from the host (never its C
# library or system headers), removed when the calling script exits.

# std::thread and std::mutex need the posix threading flavour of mingw-w64.
MINGW_CXX=""
for candidate in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++; do
  command -v "$candidate" >/dev/null && { MINGW_CXX=$candidate; break; }
done
[ -n "$MINGW_CXX" ] || { echo "x86_64-w64-mingw32-g++ is missing (scripts/setup.sh)" >&2; exit 1; }

MINGW_SHIM=$(mktemp -d /tmp/qova-mingw-XXXXXX)
trap 'rm -rf "$MINGW_SHIM"' EXIT
for lib in spdlog fmt nlohmann CLI date httplib.h curl sqlite3.h sqlite3ext.h SQLiteCpp \
    pcre2.h archive.h archive_entry.h sndfile.h; do
  [ -e "/usr/include/$lib" ] && ln -s "/usr/include/$lib" "$MINGW_SHIM/$lib"
done
MINGW_FLAGS=(-std=c++20 -Wall -Wextra -Wno-missing-field-initializers -D_WIN32_WINNT=0x0A00
  -DFMT_HEADER_ONLY -DSPDLOG_HEADER_ONLY -DQOVA_SHARE_DIR='"share"' -Isrc -isystem "$MINGW_SHIM")
