#!/usr/bin/env bash
# Makes docs/notification.png: the desktop notification of a ringing reminder, shown by a real
# notification server (dunst) on a private X server and session bus, beside the memo.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target qova-memo -j2
mkdir -p docs
export TZ=${TZ:-Europe/Paris} LANG=C.UTF-8 LC_ALL=C.UTF-8
source scripts/test-env.sh

home=$(mktemp -d /tmp/qova-notification-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$home"; qova_env_stop' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state
mkdir -p "$XDG_CONFIG_HOME/qova-memo" "$XDG_CONFIG_HOME/dunst"
printf '{"langue": "%s", "onboarding_fait": true, "alertes": {"son": false}}' "${1:-fr}" \
  >"$XDG_CONFIG_HOME/qova-memo/config.json"
cat >"$XDG_CONFIG_HOME/dunst/dunstrc" <<'CONF'
[global]
    font = DejaVu Sans 11
    origin = top-right
    offset = 20x20
    width = 360
    frame_width = 1
    frame_color = "#b8a24a"
    format = "<b>%s</b>\n%b"
    show_indicators = yes
    icon_position = left
    max_icon_size = 48
[urgency_normal]
    background = "#fff7c2"
    foreground = "#3a3320"
    timeout = 0
CONF
dunst >/dev/null 2>&1 &
./build/qova-memo run >/dev/null 2>&1 &
sleep 2
./build/qova-memo note "appeler Jean pour le devis" --dans 1s >/dev/null
for _ in $(seq 100); do
  id=$(xdotool search --onlyvisible --class Dunst 2>/dev/null | head -n1) && [ -n "$id" ] && break
  sleep 0.2
done
sleep 1
import -window "$id" docs/notification.png
echo "docs/notification.png"
