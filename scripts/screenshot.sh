#!/usr/bin/env bash
# Makes docs/screenshot.png (the note window with a ringing reminder, an upcoming one and a
# note), docs/assistant.png and docs/parametres-*.png (each settings tab), on a private X server.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target capture-fenetre capture-parametres -j2
mkdir -p docs
export TZ=${TZ:-Europe/Paris} LANG=C.UTF-8
source scripts/test-env.sh
./build/capture-fenetre "$PWD/docs/screenshot.png" "${1:-fr}"
./build/capture-parametres "$PWD/docs" "${1:-fr}"
echo "docs/screenshot.png docs/assistant.png docs/parametres-*.png"
