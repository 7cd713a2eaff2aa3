# Sourced by the test scripts: starts a private X server (with a small window manager) and a
# private D-Bus session holding an unlocked gnome-keyring, and stops them on exit.
# Nothing of the user's own desktop, bus or keyring is touched.

QOVA_ENV_DIR=$(mktemp -d /tmp/qova-env-XXXXXX)
qova_env_stop() {
  [ -n "${QOVA_WM_PID:-}" ] && kill "$QOVA_WM_PID" 2>/dev/null
  [ -n "${QOVA_KEYRING_PID:-}" ] && kill "$QOVA_KEYRING_PID" 2>/dev/null
  [ -n "${QOVA_DBUS_PID:-}" ] && kill "$QOVA_DBUS_PID" 2>/dev/null
  [ -n "${QOVA_XVFB_PID:-}" ] && kill "$QOVA_XVFB_PID" 2>/dev/null
  rm -rf "$QOVA_ENV_DIR"
}
trap qova_env_stop EXIT

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
xvfb_demarrer "$QOVA_ENV_DIR" 1280x1024 || exit 1
QOVA_XVFB_PID=$XVFB_PID
# The window tests refuse any other display: they drive its real pointer and keyboard.
export QOVA_ECRAN_PRIVE="$DISPLAY"

eval "$(dbus-launch --sh-syntax)"
QOVA_DBUS_PID=$DBUS_SESSION_BUS_PID
export DBUS_SESSION_BUS_ADDRESS

# The keyring keeps its files in a private HOME, unlocked with a throw-away password.
mkdir -p "$QOVA_ENV_DIR/keyring-home"
eval "$(printf 'qova-test\n' | HOME="$QOVA_ENV_DIR/keyring-home" \
  gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
QOVA_KEYRING_PID=${GNOME_KEYRING_PID:-}
export QOVA_TEST_KEYRING=1
