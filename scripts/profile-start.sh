#!/usr/bin/env bash
# Counts the instructions of `qova-memo run` (callgrind) from exec to the first window mapped,
# then to the list's first paint, on a private Xvfb with no window manager and a fresh HOME
# holding 100 reminders, as bench/demarrage.cpp starts it. Instruction counts do not depend on
# the machine's load. Writes callgrind.out.NAME.1 (to the map) and .2 (map to first paint).
#   scripts/profile-start.sh [path/to/qova-memo] [NAME]
set -euo pipefail
QOVA=$(realpath "${1:-build-bench/qova-memo}")
NOM=${2:-start}
source "$(dirname "$0")/ecran-prive.sh"

ecran_prive
maison_de_cent_rappels
# A first start leaves what a user's second start finds (caches written at the first).
if [ -n "${SECOND_START:-}" ]; then
  "$QOVA" run >/dev/null 2>&1 &
  prog=$!
  xdotool search --sync --onlyvisible --name '.' >/dev/null
  sleep 2
  kill "$prog"
  wait "$prog" || true
  prog=
fi

sortie=$PWD/callgrind.out.$NOM
valgrind --tool=callgrind --trace-children=no --callgrind-out-file="$sortie" "$QOVA" run \
  >"$travail/memo.log" 2>&1 &
prog=$!
xdotool search --sync --onlyvisible --name '.' >/dev/null
callgrind_control -d "$prog" >/dev/null
attendre_premiere_peinture "$prog"
callgrind_control -d "$prog" >/dev/null
kill "$prog"
wait "$prog" || true
prog=
for f in "$sortie".1 "$sortie".2; do
  printf '%s: %s instructions\n' "$f" "$(grep -m1 '^summary:' "$f" | cut -d' ' -f2)"
done
