#!/usr/bin/env bash
# Builds the Debian package (CPack) in build-deb/ with Debian's build flags, then checks it
# with lintian, which must report no error. The package lands in dist/.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# Only packaging needs these; the test command does not pay for them.
outils=()
for p in lintian dpkg-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || outils+=("$p")
done
if [ ${#outils[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${outils[@]}"
fi

export LANG=C.UTF-8 LC_ALL=C.UTF-8
# Debian's hardening and optimisation flags; no build type, so CMake adds none of its own.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -DNDEBUG"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=None -DQOVA_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build build-deb -j "${QOVA_JOBS:-$(nproc)}"
(cd build-deb && cpack -G DEB)

mkdir -p dist
rm -f dist/qova-memo_*.deb
cp build-deb/qova-memo_*.deb dist/
deb=$(ls dist/qova-memo_*.deb)
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

# Errors fail the script; warnings and informational tags are shown for the record.
lintian --fail-on error --display-info --allow-root "$deb"
echo "paquet : $deb"
