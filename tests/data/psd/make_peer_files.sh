#!/bin/sh
# Writes layered PSD/PSB files with ImageMagick into the folder given as $1:
# RGB, CMYK and grey, 8 and 16 bits, layer offsets (one partly off the canvas),
# names (one not ASCII), RLE and ZIP merged data, PSB.
set -eu
out=$1
im=/usr/bin/convert-im6.q16
[ -x "$im" ] || im=convert
mk() {
  name=$1
  shift
  "$im" -size 40x30 xc:"#336699" \
    \( -size 20x10 gradient:red-yellow -set label "Red layer" -repage +3+4 \) \
    \( -seed 1 -size 10x12 plasma:fractal -set label "Plasma" -repage +10+5 \) \
    \( -size 8x8 xc:green -set label "Ébène" -repage -2+20 \) \
    "$@" "$out/$name"
}
mk rgb8.psd -depth 8
mk rgb16.psd -depth 16
mk gray8.psd -colorspace gray -depth 8
mk gray16.psd -colorspace gray -depth 16
mk cmyk8.psd -colorspace cmyk -depth 8
mk cmyk16.psd -colorspace cmyk -depth 16
mk rgb8.psb -depth 8
mk rgb16.psb -depth 16
mk screen8.psd -compose Screen -depth 8
mk zip8.psd -compress zip -depth 8
