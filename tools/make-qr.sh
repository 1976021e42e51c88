#!/bin/sh
# make-qr.sh ADDRESS OUT.png: the QR code of ADDRESS as a picture of exactly 128 x 128 pixels.
# The build runs it with the donation address, so the picture always encodes the address that
# the Donate window opens. The quiet zone of four modules is part of the picture (the window
# around it is dark), and the code fills the rest. Needs qrencode and ImageMagick.
set -eu
[ $# -eq 2 ] || { echo "usage: make-qr.sh ADDRESS OUT.png" >&2; exit 2; }
address=$1 out=$2
raw="$out.raw.png"
trap 'rm -f "$raw"' EXIT
# One pixel per module: the picture's width is the number of modules with the quiet zone.
qrencode -l M -s 1 -m 4 -o "$raw" -- "$address"
modules=$(identify -format %w "$raw")
if [ "$modules" -gt 128 ]; then
  echo "make-qr.sh: \"$address\" is too long for a QR code of 128 x 128 pixels" >&2
  exit 1
fi
# Nearest neighbour keeps every module sharp and black or white.
convert "$raw" -filter point -resize 128x128! -strip PNG24:"$out"
