#!/usr/bin/env bash
# Draws the icon's PNG sizes for the hicolor theme from ui/lunaletta.svg (needs rsvg-convert, from
# the Debian package librsvg2-bin). The PNGs are kept in the repository; run this after changing
# the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" ui/lunaletta.svg -o "desktop/icons/lunaletta-$size.png"
done
