#!/usr/bin/env bash
# Counts the instructions of `qova-memo run` (callgrind) from exec to the first window mapped,
# then to the list's first paint, on a private Xvfb with no window manager and a fresh HOME
# holding 100 reminders, as bench/demarrage.cpp starts it. Instruction counts do not depend on
# the machine's load. Writes callgrind.out.NAME.1 (to the map) and .2 (map to first paint).
#   scripts/profile-start.sh [path/to/qova-memo] [NAME]
set -euo pipefail
QOVA=$(realpath "${1:-build-bench/qova-memo}")
NOM=${2:-start}
export TZ=Europe/Paris LANG=C.UTF-8 LC_ALL=C.UTF-8
travail=$(mktemp -d)
xvfb=
memo=
fin() {
  [ -n "$memo" ] && kill "$memo" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$travail"
}
trap fin EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$travail/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$travail/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$travail/display")"
export HOME=$travail/home XDG_CONFIG_HOME=$travail/home/config XDG_DATA_HOME=$travail/home/data \
  XDG_STATE_HOME=$travail/home/state
unset XDG_CACHE_HOME DBUS_SESSION_BUS_ADDRESS
mkdir -p "$XDG_CONFIG_HOME/qova-memo"
echo '{"langue": "fr", "onboarding_fait": true}' >"$XDG_CONFIG_HOME/qova-memo/config.json"
for i in $(seq 0 99); do
  if ((i % 2 == 0)); then
    "$QOVA" note "rappel numéro $i" --dans "$((60 + i))m" >/dev/null
  else
    "$QOVA" note "rappel numéro $i" >/dev/null
  fi
done
# A first start leaves what a user's second start finds (caches written at the first).
if [ -n "${SECOND_START:-}" ]; then
  "$QOVA" run >/dev/null 2>&1 &
  memo=$!
  xdotool search --sync --onlyvisible --name '.' >/dev/null
  sleep 2
  kill "$memo"
  wait "$memo" || true
  memo=
fi

sortie=$PWD/callgrind.out.$NOM
valgrind --tool=callgrind --trace-children=no --callgrind-out-file="$sortie" "$QOVA" run \
  >"$travail/memo.log" 2>&1 &
memo=$!
xdotool search --sync --onlyvisible --name '.' >/dev/null
callgrind_control -d "$memo" >/dev/null
# The first paint is done when the program stops using the processor.
avant=-1
while :; do
  sleep 2
  maintenant=$(awk '{print $14 + $15}' "/proc/$memo/stat")
  [ "$maintenant" = "$avant" ] && break
  avant=$maintenant
done
callgrind_control -d "$memo" >/dev/null
kill "$memo"
wait "$memo" || true
memo=
for f in "$sortie".1 "$sortie".2; do
  printf '%s: %s instructions\n' "$f" "$(grep -m1 '^summary:' "$f" | cut -d' ' -f2)"
done
