#!/usr/bin/env bash
# Writes cmake/code-fenetre.ld: the functions of our own code that the window runs from exec
# through the first paint and 12 s of idle, started with `run` and with no argument (callgrind,
# private Xvfb, 100 reminders, as bench/demarrage.cpp starts it). The links of the desktop module
# and of the program place them together at the head of .text (cmake/Folders.cmake): the kernel
# maps 64 kB around every page fault in a cached file, so code the window never runs, kept apart,
# is never brought in. Regenerate after a change to what the window runs; a stale list only costs
# resident memory (a name that no longer exists matches nothing).
#   scripts/write-window-code-order.sh [path/to/release/qova-memo]
set -euo pipefail
QOVA=$(realpath "${1:-build-bench/qova-memo}")
SORTIE=$(realpath "$(dirname "$0")/../cmake/code-fenetre.ld")
source "$(dirname "$0")/ecran-prive.sh"

ecran_prive
maison_de_cent_rappels

# Profiles one start of the window, `qova-memo ARGS...`, into $travail/callgrind.out.ARGS.*
profiler() {
  local profil=$travail/callgrind.out.${1:-}
  valgrind --tool=callgrind --trace-children=no --compress-strings=no --demangle=no \
    --callgrind-out-file="$profil" "$QOVA" "$@" >"$travail/memo.log" 2>&1 &
  prog=$!
  xdotool search --sync --onlyvisible --name '.' >/dev/null
  # Then the idle ticks.
  attendre_premiere_peinture "$prog"
  sleep 12
  callgrind_control -d "$prog" >/dev/null 2>&1
  kill "$prog"
  wait "$prog" || true
  prog=
}
# A desktop launcher starts the program with no argument, the benchmarks with `run`.
profiler run
profiler

# Every function that has a cost in our two objects, as the names of its sections under
# -ffunction-sections: .text.NAME, and .text.unlikely.NAME for a function the compiler judged
# cold or run once (it also holds NAME's split-off cold part, NAME.cold). A complete
# constructor or destructor (C1, D1; C1I... for a template constructor) is an alias of the base
# one (C2, D2), whose section it is.
# Static constructors are in .text.startup, which the default script already groups.
fonctions=$(awk '
  /^ob=/ { notre = ($0 ~ /\/qova-memo$/ || $0 ~ /\/qova-memo-bureau\.so$/) }
  /^fn=/ && notre {
    nom = substr($0, 4); sub(/'"'"'[0-9]+$/, "", nom); sub(/\.cold$/, "", nom)
    if (nom ~ /^0x/ || nom ~ /^_GLOBAL__sub_I_/ || nom ~ /[^A-Za-z0-9_.$]/) next
    base = nom; gsub(/C1E/, "C2E", base); gsub(/C1I/, "C2I", base); gsub(/D1E/, "D2E", base)
    print ".text." nom; print ".text.unlikely." nom
    if (base != nom) { print ".text." base; print ".text.unlikely." base }
  }' "$travail"/callgrind.out.* | LC_ALL=C sort -u)
[ -n "$fonctions" ] || { echo "write-window-code-order: no function of ours in the profile" >&2; exit 1; }

{
  echo "/* Written by scripts/write-window-code-order.sh: what the window runs, first in .text. */"
  sed 's/.*/*(&)/' <<<"$fonctions"
} >"$SORTIE"
echo "write-window-code-order: $(wc -l <<<"$fonctions") sections in $SORTIE"
