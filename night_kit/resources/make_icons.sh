#!/usr/bin/env bash
# Draws the window icons utc_time.ico (a clock face) and 500_rule.ico (a star), red on black, as
# Windows icon files of 16, 24, 32, 48, 64 and 256 pixels. Needs ImageMagick's convert.
set -euo pipefail
cd "$(dirname "$0")"
C=${CONVERT:-/usr/bin/convert}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
STAR="128,22 153,92 228,92 166,136 190,214 128,168 66,214 90,136 28,92 103,92"
"$C" -size 256x256 xc:black -fill none -stroke '#ff0000' -strokewidth 14 -draw "circle 128,128 128,18" \
    -strokewidth 5 -stroke '#ff4d4d' -draw "circle 128,128 128,40" \
    -stroke '#ff0000' -strokewidth 14 -draw "line 128,128 128,62" \
    -strokewidth 10 -stroke '#ff4d4d' -draw "line 128,128 178,104" \
    -fill '#ff0000' -stroke none -draw "circle 128,128 128,138" -depth 8 "PNG32:$tmp/utc_time.png"
"$C" -size 256x256 xc:black -fill none -stroke '#ff0000' -strokewidth 14 \
    -draw "stroke-linejoin round polygon $STAR" \
    -stroke '#ff4d4d' -strokewidth 4 -draw "polygon $STAR" -depth 8 "PNG32:$tmp/500_rule.png"
for name in utc_time 500_rule; do
    sizes=()
    for s in 16 24 32 48 64; do
        "$C" "$tmp/$name.png" -resize ${s}x${s} -depth 8 "PNG32:$tmp/$name-$s.png"
        sizes+=("$tmp/$name-$s.png")
    done
    "$C" "${sizes[@]}" "$tmp/$name.png" -depth 8 "$name.ico"
done
