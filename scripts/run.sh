#!/usr/bin/env bash
# Sets everything up, builds the program and starts the memo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target qova-memo
exec build/qova-memo run "$@"
