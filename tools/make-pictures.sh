#!/bin/sh
# make-pictures.sh: draws the application's logo, its icon and the maker's logo into
# Assets/AppLogo/. Run it by hand after changing the design and commit the pictures; the build
# only reads them. Needs ImageMagick and the DejaVu fonts (Debian: imagemagick, fonts-dejavu-core).
# The donation QR code is not made here: the build makes it from the donation address.
set -eu
cd "$(dirname "$0")/../Assets/AppLogo"

green='rgb(60,179,113)'   # the licensed list's medium sea green
red='rgb(235,64,52)'
face='rgb(30,30,32)'      # the bands' colour
rim='rgb(96,96,104)'      # sets the logo off the window's dark grey
light='rgb(241,241,241)'  # the windows' text colour

# Application logo: 512 x 512, transparent outside the rounded square.
convert -size 512x512 xc:none \
  -fill "$face" -stroke "$rim" -strokewidth 12 -draw 'roundrectangle 14,14 497,497 100,100' \
  -stroke none -fill "$green" -draw 'polygon 120,138 208,138 256,300 304,138 392,138 300,402 212,402' \
  -fill "$red" -draw 'circle 392,394 392,434' \
  -strip PNG32:VantorelLogo.png

# The icon, every size drawn down from the logo.
convert VantorelLogo.png -define icon:auto-resize=256,128,64,48,32,24,16 vantorel.ico

# The maker's logo for "the Vantorel project": 1000 x 600, transparent, a level meter over the
# word mark.
convert -size 1000x600 xc:none -fill "$green" \
  -draw 'roundrectangle 200,180 260,300 30,30' -draw 'roundrectangle 290,100 350,300 30,30' \
  -draw 'roundrectangle 380,20 440,300 30,30' -draw 'roundrectangle 470,80 530,300 30,30' \
  -draw 'roundrectangle 560,140 620,300 30,30' -draw 'roundrectangle 650,60 710,300 30,30' \
  -fill "$red" -draw 'roundrectangle 740,200 800,300 30,30' \
  -font DejaVu-Sans-Bold -fill "$light" -pointsize 150 -gravity north -annotate +0+320 'VANTOREL' \
  -fill "$green" -pointsize 72 -kerning 24 -annotate +0+500 'PROJECT' \
  -strip PNG32:MakerLogo.png
