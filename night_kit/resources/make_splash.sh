#!/usr/bin/env bash
# Draws splash.png, the start-up picture of the night-kit programs: red on black only, so that no
# pixel has green or blue above 42. Needs ImageMagick and the DejaVu fonts; the PNG is committed,
# this script only remakes it.
set -euo pipefail
out=${1:-"$(dirname "$0")/splash.png"}
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert

stars=()
# A fixed scatter of faint stars (no randomness: the picture is the same on every run).
for xy in 38,52 71,301 96,140 122,388 150,34 177,226 203,366 231,91 262,300 288,20 311,178 \
          339,395 362,84 384,262 401,150 57,212 141,274 248,410 330,40 404,352 20,380 190,150; do
    x=${xy%,*}; y=${xy#*,}
    stars+=(-draw "circle $x,$y $((x + 1)),$y")
done

"$convert" -size 420x420 xc:black \
    -fill '#5a0f0f' -stroke none "${stars[@]}" \
    -fill none -stroke '#ff2a2a' -strokewidth 3 -draw "circle 210,170 210,60" \
    -stroke '#7a1515' -strokewidth 1 -draw "circle 210,170 210,48" \
    -stroke '#ff2a2a' -strokewidth 2 \
    -draw "arc 130,90 290,250 200,290" -draw "arc 150,110 270,230 205,285" \
    -draw "arc 170,130 250,210 210,280" \
    -fill '#ff2a2a' -stroke none -draw "circle 210,170 216,170" \
    -draw "polygon 210,84 214,96 227,96 217,104 221,117 210,109 199,117 203,104 193,96 206,96" \
    -font DejaVu-Sans-Bold -pointsize 44 -gravity north -annotate +0+300 'velmora' \
    -fill '#a01a1a' -font DejaVu-Sans -pointsize 17 -annotate +0+360 'night kit  ·  red light only' \
    -type TrueColor -define png:color-type=2 -strip "$out"
