#!/usr/bin/env bash
# Puts every picture the game ships on one sheet, build/contact_sheet.png (not
# committed), to judge them side by side: alone over grass and parchment, the
# buildings in each plot state at the city's scale, a corner of the city, the
# replay's tinted armies with their effects and a camp of the world map.
# Needs: python3 and rsvg-convert (apt-get install -y librsvg2-bin).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/contact_sheet.png}"
mkdir -p "$(dirname "$out")"
svg="${out%.png}.svg"
python3 "$root/tools/art/contact_sheet.py" "$root" "$svg"
rsvg-convert --format=png -o "$out" "$svg"
echo "$out"
