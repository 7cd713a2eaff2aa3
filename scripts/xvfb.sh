# Sourced by the scripts that need a private X server; the tests and benchmarks start theirs
# through tests/support/xvfb.h, with the same arguments. Xvfb picks a free display and writes
# its number on a descriptor, so runs side by side never take each other's display.

# xvfb_demarrer FOLDER SIZE [Xvfb options...]: starts the server (its log in FOLDER/xvfb.log),
# sets XVFB_PID and exports DISPLAY; returns 1 when no display came.
xvfb_demarrer() {
  local dossier=$1 taille=$2 numero
  shift 2
  Xvfb -displayfd 3 -screen 0 "${taille}x24" -nolisten tcp "$@" 3>"$dossier/display" \
    >"$dossier/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 150); do
    [ -s "$dossier/display" ] && break
    sleep 0.1
  done
  numero=$(head -n1 "$dossier/display")
  [ -n "$numero" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$numero"
}
