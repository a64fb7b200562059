#!/usr/bin/env bash
# Regenerates the icon files from brand-mark.svg (Debian: librsvg2-bin, imagemagick).
# The 32x32 image comes first in icon.ico: the host build takes it as the window icon.
set -euo pipefail
cd "$(dirname "$0")"
rsvg-convert -w 32 -h 32 brand-mark.svg -o 32x32.png
rsvg-convert -w 128 -h 128 brand-mark.svg -o 128x128.png
rsvg-convert -w 256 -h 256 brand-mark.svg -o 128x128@2x.png
convert 32x32.png 128x128.png 128x128@2x.png -strip icon.ico
