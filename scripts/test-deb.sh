#!/usr/bin/env bash
# Installs the package of scripts/package.sh on a clean Debian 12: a chroot made by debootstrap
# from the Debian mirror this machine's apt uses, where apt pulls the package's dependencies.
# There, as an ordinary user: `qova-memo --help`, `note`, `liste`, then `run` under a private
# X server, checking that the window shows its French texts in the handwriting font; the
# screen is left in dist/test-deb-ecran.png to look at.
# Slow (minutes; the first run also downloads the base system): not part of the test command.
#   sudo scripts/test-deb.sh [qova-memo_X_amd64.deb]
# QOVA_MIROIR_DEBIAN names another mirror; the base system is kept, untouched, in
# /var/cache/qova-memo-test-deb (QOVA_CACHE_CHROOT) and unpacked afresh for every run.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "test-deb.sh : il faut être root (chroot)" >&2; exit 1; }
deb=$(realpath "${1:-$(ls dist/qova-memo_*.deb | head -n 1)}")

if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

# The first Debian archive (not its security archive) named in apt's sources.
miroir_apt() {
  # Either file may be missing: only what is found counts.
  { grep -hoE '^(URIs:|deb) +[^ ]+' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
    2>/dev/null || true; } | awk '{print $2}' | grep -E '/debian/?$' | head -n 1
}
miroir=${QOVA_MIROIR_DEBIAN:-$(miroir_apt)}
[ -n "$miroir" ] || { echo "aucun miroir Debian dans les sources d'apt" >&2; exit 1; }

cache=${QOVA_CACHE_CHROOT:-/var/cache/qova-memo-test-deb}
base=$cache/bookworm-minbase.tar
if [ ! -f "$base" ]; then
  mkdir -p "$cache"
  neuf=$(mktemp -d /var/tmp/qova-debootstrap.XXXXXX)
  debootstrap --variant=minbase bookworm "$neuf" "$miroir"
  tar -C "$neuf" -cf "$base.partiel" .
  mv "$base.partiel" "$base"
  rm -rf "$neuf"
fi

racine=$(mktemp -d /var/tmp/qova-test-deb.XXXXXX)
montages=()
nettoyer() {
  local i
  for ((i = ${#montages[@]} - 1; i >= 0; i--)); do umount -l "${montages[i]}" || true; done
  rm -rf --one-file-system "$racine"
}
trap nettoyer EXIT
tar -C "$racine" -xf "$base"
chmod 755 "$racine"  # the system's root (a temporary folder, private until now)
mount -t proc proc "$racine/proc" && montages+=("$racine/proc")
mount --bind /dev "$racine/dev" && montages+=("$racine/dev")
mount -t devpts devpts "$racine/dev/pts" -o newinstance && montages+=("$racine/dev/pts")
cp /etc/resolv.conf "$racine/etc/resolv.conf"
cp "$deb" "$racine/root/"

cat >"$racine/root/essai.sh" <<'ESSAI'
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=Europe/Paris
deb=$1
apt-get update -qq
echo "== apt-get install $deb"
apt-get install -y -qq --no-install-recommends "$deb" >/root/apt.log
grep -E '^(Setting up|Paramétrage)' /root/apt.log | wc -l | xargs echo "paquets installés :"
dpkg -s qova-memo | grep -E '^(Status|Version|Depends):'

useradd -m essai
en_essai() { runuser -u essai -- env HOME=/home/essai "$@"; }
echo "== qova-memo --help"
en_essai qova-memo --help | head -n 4
echo "== qova-memo note appeler Jean dans 10 min"
en_essai qova-memo note appeler Jean dans 10 min
echo "== qova-memo liste"
en_essai qova-memo liste | tee /root/liste.txt
grep -q ' appeler Jean$' /root/liste.txt

# The X server and screenshot tool come after the package, so they can hide none of its
# missing dependencies.
apt-get install -y -qq --no-install-recommends xvfb x11-apps >/dev/null
echo "== qova-memo run (Xvfb)"
en_essai bash -s <<'RUN'
set -u
mkdir -p ~/.config/qova-memo
echo '{"langue": "fr", "onboarding_fait": true}' >~/.config/qova-memo/config.json
Xvfb :42 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -S /tmp/.X11-unix/X42 ] && break; sleep 0.2; done
QOVA_INSPECTION=$HOME/widgets.tsv DISPLAY=:42 qova-memo run >$HOME/sortie.txt 2>&1 &
app=$!
for _ in $(seq 300); do grep -qE 'Rien de prévu|appeler Jean' ~/widgets.tsv 2>/dev/null && break; sleep 0.2; done
sleep 1
xwd -root -display :42 -silent -out ~/ecran.xwd
kill -TERM $app; wait $app
kill -TERM $xvfb; wait $xvfb 2>/dev/null
exit 0
RUN
ligne=$(grep -E $'\t(Rien de prévu|appeler Jean)\t' /home/essai/widgets.tsv | head -n 1 || true)
echo "widget : $ligne"
famille=$(printf '%s' "$ligne" | cut -f 9)
echo "police : $famille"
[ "$famille" = "Patrick Hand" ] || { cat /home/essai/sortie.txt; exit 1; }
ESSAI

chroot "$racine" /bin/bash /root/essai.sh "/root/$(basename "$deb")"
mkdir -p dist
convert "xwd:$racine/home/essai/ecran.xwd" -trim dist/test-deb-ecran.png
echo "test-deb : réussi (écran : dist/test-deb-ecran.png)"
