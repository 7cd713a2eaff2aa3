# Sourced by the start and memory measurement scripts: a work folder removed at exit with the
# program ($prog) and the X server it started, a private Xvfb with no window manager, and a
# fresh HOME holding 100 reminders, as bench/demarrage.cpp prepares them. Needs $QOVA.
# Started as root, `"${en_utilisateur[@]}" program` runs a program as `nobody`, as a desktop
# user runs it (Xlib refuses every compose cache to root); QOVA_BENCH_ROOT=1 keeps root.
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
export TZ=Europe/Paris LANG=C.UTF-8 LC_ALL=C.UTF-8
travail=$(mktemp -d)
en_utilisateur=()
if [ "$(id -u)" = 0 ] && [ -z "${QOVA_BENCH_ROOT:-}" ]; then
  en_utilisateur=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  chmod 711 "$travail"
fi
xvfb=
prog=
fin() {
  [ -n "$prog" ] && kill "$prog" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$travail"
}
trap fin EXIT

# Starts the X server and points DISPLAY at it.
ecran_prive() {
  xvfb_demarrer "$travail" 1920x1080 -noreset || exit 1
  xvfb=$XVFB_PID
}

# A HOME of its own (no session bus, no cache yet) with 100 reminders, half of them timed.
maison_de_cent_rappels() {
  export HOME=$travail/home XDG_CONFIG_HOME=$travail/home/config XDG_DATA_HOME=$travail/home/data \
    XDG_STATE_HOME=$travail/home/state XDG_RUNTIME_DIR=$travail/run
  unset XDG_CACHE_HOME DBUS_SESSION_BUS_ADDRESS
  mkdir -p "$XDG_CONFIG_HOME/qova-memo" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  echo '{"langue": "fr", "onboarding_fait": true}' >"$XDG_CONFIG_HOME/qova-memo/config.json"
  [ ${#en_utilisateur[@]} -eq 0 ] || chown -R 65534:65534 "$HOME" "$XDG_RUNTIME_DIR"
  for i in $(seq 0 99); do
    if ((i % 2 == 0)); then
      "${en_utilisateur[@]}" "$QOVA" note "rappel numéro $i" --dans "$((60 + i))m" >/dev/null
    else
      "${en_utilisateur[@]}" "$QOVA" note "rappel numéro $i" >/dev/null
    fi
  done
}

# Starts `$@` once until its window shows, then ends it: the next start finds what a user's
# second start does (Xlib's compose cache among them).
premier_demarrage() {
  "${en_utilisateur[@]}" "$@" >/dev/null 2>&1 &
  prog=$!
  timeout 30 xdotool search --sync --onlyvisible --name '.' >/dev/null
  sleep 2
  kill "$prog"
  wait "$prog" || true
  prog=
}

# Returns when the program PID has painted its first window: it has stopped using the processor.
attendre_premiere_peinture() {
  local avant=-1 maintenant
  while :; do
    sleep 2
    maintenant=$(awk '{print $14 + $15}' "/proc/$1/stat")
    [ "$maintenant" = "$avant" ] && break
    avant=$maintenant
  done
}
