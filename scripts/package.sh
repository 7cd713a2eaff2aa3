#!/usr/bin/env bash
# Builds the Debian package (CPack) from the build tree, then checks it with lintian, which
# must report no error. The package lands in dist/.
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
# The ordinary build tree (the one the tests run): CPack strips what it packages.
cmake -S . -B build -G Ninja -DQOVA_SANITIZE=OFF >/dev/null
cmake --build build -j "${QOVA_JOBS:-2}" --target qova-memo qova-documentation
rm -f build/qova-memo_*.deb
(cd build && cpack -G DEB)

mkdir -p dist
rm -f dist/qova-memo_*.deb
cp build/qova-memo_*.deb dist/
deb=$(ls dist/qova-memo_*.deb)
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

# Errors fail the script; warnings and informational tags are shown for the record.
lintian --fail-on error --display-info --allow-root "$deb"
echo "paquet : $deb"
