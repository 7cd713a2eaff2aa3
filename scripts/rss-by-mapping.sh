#!/usr/bin/env bash
# Resident memory of the running window, mapping by mapping: 100 reminders as bench/demarrage.cpp
# stores them, a private Xvfb, no session bus, as an ordinary user when started as root, after a
# first start; after 10 s prints VmRSS, RssAnon, RssFile and the resident kB of every mapping
# holding at least 100 kB.
#   scripts/rss-by-mapping.sh [path/to/qova-memo]
set -euo pipefail
QOVA=$(realpath "${1:-build-bench/qova-memo}")
source "$(dirname "$0")/ecran-prive.sh"
ecran_prive
maison_de_cent_rappels
premier_demarrage "$QOVA" run

"${en_utilisateur[@]}" "$QOVA" run >/dev/null 2>&1 &
prog=$!
sleep 10
grep -E 'VmRSS|RssAnon|RssFile' "/proc/$prog/status"
awk '/^[0-9a-f]+-[0-9a-f]+ /{nom=$6} /^Rss:/{rss[nom]+=$2}
     END{for (n in rss) if (rss[n] >= 100) printf "%6d kB %s\n", rss[n], n}' "/proc/$prog/smaps" |
  sort -rn
