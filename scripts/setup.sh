#!/usr/bin/env bash
# Installs every Debian package the project builds, runs or tests with.
# Idempotent: packages already present are skipped without touching apt.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build ccache pkg-config git clang-format
  tcl8.6-dev tk8.6-dev tk8.6
  libsqlite3-dev libsqlitecpp-dev sqlite3
  nlohmann-json3-dev libpcre2-dev libhowardhinnant-date-dev tzdata
  libfmt-dev libspdlog-dev libcli11-dev
  libcurl4-openssl-dev libssl-dev libarchive-dev uuid-dev libsndfile1-dev
  libsecret-1-dev libsecret-tools gnome-keyring dbus dbus-x11 libglib2.0-dev
  libcanberra-dev sound-theme-freedesktop python3-dbus python3-gi faketime libfaketime dunst
  libx11-dev libfontconfig-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libcpp-httplib-dev
  xvfb openbox xdotool x11-utils imagemagick xauth strace
  fonts-dejavu-core fonts-noto-color-emoji fonts-tlwg-purisa fonts-comic-neue
  xdg-utils hyperfine jq python3 openssl
  g++-mingw-w64-x86-64 wine64
  libglib2.0-bin
  # dictation: the recorder, PortAudio (loaded at run time), and for the tests a spoken
  # sentence (espeak-ng, sox) and an offline recogniser run as the user's command
  alsa-utils libportaudio2 espeak-ng sox pocketsphinx pocketsphinx-en-us
  # the desktop files are checked; the completion test loads bash-completion
  desktop-file-utils appstream bash-completion
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# npm fetches the speech libraries Debian lacks (scripts/fetch-vosk.sh); any npm will do.
command -v npm >/dev/null || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

bash "$(dirname "$0")/fetch-vosk.sh"
