#!/usr/bin/env bash
# Fetches the Vosk speech library the program ships (Debian has none): the npm package `vosk`
# carries upstream's prebuilt libvosk for x86-64 Linux and Windows. One pinned version, its
# tarball checked against the integrity value pinned here before anything is unpacked; the
# libraries land in .cache/deps/vosk-<version>/ (the build copies them beside the program).
# Idempotent: a complete earlier fetch is kept.
set -euo pipefail

VERSION=0.3.39
INTEGRITE="sha512-/pWD6KLLxV/0Pu/ZfovNWadFC6q01hyvzY5DTEQY5r/6QlQMg60FaY1bjK0qcWN42roNOOnRrBxtAOqk7/OGkw=="

racine="$(cd "$(dirname "$0")/.." && pwd)"
cible="${QOVA_DEPS:-$racine/.cache/deps}/vosk-$VERSION"
[ -f "$cible/.complet" ] && exit 0

travail="$(mktemp -d)"
trap 'rm -rf "$travail"' EXIT
(cd "$travail" && npm pack --silent "vosk@$VERSION" >/dev/null)
archive="$travail/vosk-$VERSION.tgz"
recue="sha512-$(openssl dgst -sha512 -binary "$archive" | base64 -w0)"
if [ "$recue" != "$INTEGRITE" ]; then
  echo "vosk $VERSION : empreinte inattendue ($recue)" >&2
  exit 1
fi
tar -xzf "$archive" -C "$travail" package/package.json \
  package/lib/linux-x86_64/libvosk.so package/lib/win-x86_64
rm -rf "$cible"
mkdir -p "$cible"
cp "$travail/package/lib/linux-x86_64/libvosk.so" "$travail"/package/lib/win-x86_64/*.dll \
  "$travail/package/package.json" "$cible/"
touch "$cible/.complet"
