#!/usr/bin/env bash
# The window over 100 reminders drawn by two builds in turn on one private screen and one HOME
# (as bench/demarrage.cpp stores them): how many Tk windows each has, by class, and how many
# pixels of the screen differ between their captures, with the differing pixels' bounding box.
#   scripts/compare-window.sh path/to/old/qova-memo path/to/new/qova-memo [out-dir]
# Captures go to out-dir (default: a temporary folder, removed at exit). Needs ImageMagick.
set -euo pipefail
ANCIEN=$(realpath "$1")
NOUVEAU=$(realpath "$2")
QOVA=$ANCIEN
source "$(dirname "$0")/ecran-prive.sh"
sortie=${3:-$travail}
mkdir -p "$sortie"
ecran_prive
maison_de_cent_rappels

export QOVA_INSPECTION=$travail/inspection
for nom in ancien nouveau; do
  programme=$ANCIEN
  [ "$nom" = nouveau ] && programme=$NOUVEAU
  "$programme" >/dev/null 2>&1 &
  prog=$!
  sleep 4
  import -window root "$sortie/$nom.png"
  echo "$nom: $(grep -c -v -E '^(focus(	|$)|[^	]*#)' "$QOVA_INSPECTION") windows"
  cut -f2 "$QOVA_INSPECTION" | grep -v -E '^(|command|cascade|separator)$' | sort | uniq -c |
    sort -rn | sed 's/^/  /'
  kill "$prog"
  wait "$prog" || true
  prog=
done
# The reminders' times are read from the clock: both captures must fall in the same minute.
echo "pixels differing: $(compare -metric AE "$sortie/ancien.png" "$sortie/nouveau.png" null: 2>&1 || true)"
echo "within: $(convert "$sortie/ancien.png" "$sortie/nouveau.png" -compose difference -composite \
  -threshold 0 -format '%@' info:)"
