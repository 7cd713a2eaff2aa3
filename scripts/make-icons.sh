#!/usr/bin/env bash
# Draws the application icon (a small yellow note with a folded corner, a top band and two
# lines of handwriting) with ImageMagick primitives, into share/icons at every size the
# desktop, the tray and the Windows executable use. The generated files are committed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=share/icons
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Master drawing at 512 px; the colours are the note window's own.
convert -size 512x512 xc:none \
  -fill '#B9A84A' -draw "roundrectangle 60,68 468,476 36,36" \
  -fill '#FFE97A' -draw "path 'M 80,44 L 448,44 Q 468,44 468,64 L 468,356 L 348,456 L 80,456 Q 60,456 60,436 L 60,64 Q 60,44 80,44 Z'" \
  -fill '#F7DC5C' -draw "path 'M 80,44 L 448,44 Q 468,44 468,64 L 468,118 L 60,118 L 60,64 Q 60,44 80,44 Z'" \
  -fill '#EAD766' -draw "path 'M 468,356 L 368,356 Q 348,356 348,376 L 348,456 Z'" \
  -stroke '#6B5A1E' -strokewidth 22 -fill none -draw "stroke-linecap round stroke-linejoin round polyline 122,206 180,192 240,202 300,190 400,198" \
  -draw "stroke-linecap round stroke-linejoin round polyline 122,286 170,274 230,284 290,272 330,278" \
  -stroke none -fill '#B3261E' -draw "circle 264,82 264,104" \
  "$tmp/master.png"

for taille in 16 24 32 48 64 128 256 512; do
  convert "$tmp/master.png" -filter Lanczos -resize ${taille}x${taille} -strip "PNG32:$out/qova-memo-$taille.png"
done
cp "$out/qova-memo-256.png" "$out/qova-voro.png"
convert "$out"/qova-memo-{16,24,32,48,64,128,256}.png "$out/qova-voro.ico"
ls -1 "$out"
