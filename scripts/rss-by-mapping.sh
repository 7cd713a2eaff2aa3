#!/usr/bin/env bash
# Resident memory of the running window, mapping by mapping: 100 reminders as bench/demarrage.cpp
# stores them, a private Xvfb, no session bus; after 10 s prints VmRSS, RssAnon, RssFile and the
# resident kB of every mapping holding at least 100 kB.
#   scripts/rss-by-mapping.sh [path/to/qova-memo]
set -euo pipefail
QOVA=$(realpath "${1:-build-bench/qova-memo}")
travail=$(mktemp -d)
xvfb=
prog=
fin() {
  [ -n "$prog" ] && kill "$prog" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$travail"
}
trap fin EXIT
export HOME=$travail XDG_DATA_HOME=$travail/data XDG_CONFIG_HOME=$travail/config \
  XDG_STATE_HOME=$travail/state XDG_CACHE_HOME=$travail/cache XDG_RUNTIME_DIR=$travail/run \
  TZ=Europe/Paris LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p "$travail/config/qova-memo" "$travail/run"
chmod 700 "$travail/run"
echo '{"langue": "fr", "onboarding_fait": true}' >"$travail/config/qova-memo/config.json"
for i in $(seq 0 99); do
  if ((i % 2 == 0)); then
    "$QOVA" note "rappel numéro $i" --dans $((60 + i))m >/dev/null
  else
    "$QOVA" note "rappel numéro $i" >/dev/null
  fi
done
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$travail/ecran" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$travail/ecran" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$travail/ecran")
"$QOVA" >/dev/null 2>&1 &
prog=$!
sleep 10
grep -E 'VmRSS|RssAnon|RssFile' "/proc/$prog/status"
awk '/^[0-9a-f]+-[0-9a-f]+ /{nom=$6} /^Rss:/{rss[nom]+=$2}
     END{for (n in rss) if (rss[n] >= 100) printf "%6d kB %s\n", rss[n], n}' "/proc/$prog/smaps" |
  sort -rn
