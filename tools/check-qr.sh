#!/bin/sh
# check-qr.sh PICTURE ADDRESS: passes when PICTURE is 128 x 128 pixels and its QR code reads
# exactly ADDRESS. Needs zbarimg (zbar-tools) and ImageMagick.
set -eu
size=$(identify -format %wx%h "$1")
[ "$size" = 128x128 ] || { echo "$1 is $size, not 128x128"; exit 1; }
got=$(zbarimg --raw -q -Sdisable -Sqrcode.enable "$1" 2>/dev/null) || { echo "no QR code found in $1"; exit 1; }
[ "$got" = "$2" ] || { echo "the QR code reads \"$got\", not \"$2\""; exit 1; }
echo "the QR code reads \"$got\""
