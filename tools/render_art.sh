#!/usr/bin/env bash
# Renders the SVG sources in tools/art/ to the PNG files the game loads.
# The PNG files are committed, so the build needs no drawing tools; run this
# after changing a picture. With --regenerate it first rewrites the SVG files
# from tools/art/make_art.py.
# Needs: rsvg-convert (apt-get install -y librsvg2-bin); python3 for --regenerate.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
art="$root/tools/art"
command -v rsvg-convert >/dev/null || {
  echo "render_art.sh: rsvg-convert is missing (apt-get install -y librsvg2-bin)" >&2; exit 1; }

if [ "${1:-}" = "--regenerate" ]; then
  python3 "$art/make_art.py"
fi

rts="assets/quillon/quillon_medieval-rts/PNG/Default size"
particles="assets/quillon/quillon_particle-pack/PNG (Transparent)"

# source (in tools/art/) | picture the game loads (from the repository root)
targets=(
  "structure_town_hall|$rts/Structure/medievalStructure_02.png"
  "structure_lumber_mill|$rts/Structure/medievalStructure_03.png"
  "structure_quarry|$rts/Structure/medievalStructure_08.png"
  "structure_warehouse|$rts/Structure/medievalStructure_19.png"
  "structure_gold_mine|$rts/Structure/medievalStructure_05.png"
  "structure_barracks|$rts/Structure/medievalStructure_01.png"
  "structure_walls|$rts/Structure/medievalStructure_06.png"
  "environment_round_tree|$rts/Environment/medievalEnvironment_01.png"
  "environment_pine_tree|$rts/Environment/medievalEnvironment_02.png"
  "environment_bush|$rts/Environment/medievalEnvironment_03.png"
  "environment_oak_tree|$rts/Environment/medievalEnvironment_04.png"
  "environment_rocks|$rts/Environment/medievalEnvironment_08.png"
  "environment_boulder|$rts/Environment/medievalEnvironment_10.png"
  "environment_flower_bush|$rts/Environment/medievalEnvironment_11.png"
  "tile_grass|$rts/Tile/medievalTile_57.png"
  "unit_worker_logger|$rts/Unit/medievalUnit_03.png"
  "unit_worker_carrier|$rts/Unit/medievalUnit_13.png"
  "unit_worker_miner|$rts/Unit/medievalUnit_19.png"
  "particle_circle|$particles/circle_05.png"
  "particle_smoke|$particles/smoke_05.png"
  "particle_dirt|$particles/dirt_02.png"
  "particle_star|$particles/star_05.png"
  "map_fire|modules/map/art/fire.png"
  "map_smoke|modules/map/art/smoke.png"
  "troop_spearman|modules/battle/art/units/unit_01.png"
  "troop_cavalry|modules/battle/art/units/unit_09.png"
  "troop_archer|modules/battle/art/units/unit_17.png"
  "fx_flash|modules/battle/art/fx/flash.png"
  "fx_dust|modules/battle/art/fx/dust.png"
  "fx_arrow|modules/battle/art/fx/arrow.png"
  "icon|assets/icon.png"
)
# The interface icons, one picture each in assets/icons/.
for name in wood stone gold troops city map alliance events shop lock timer help; do
  targets+=("icon_$name|assets/icons/$name.png")
done

for entry in "${targets[@]}"; do
  IFS='|' read -r src dst <<<"$entry"
  mkdir -p "$root/$(dirname "$dst")"
  # Each SVG sets its own pixel size; the PNG is rendered at exactly that size.
  rsvg-convert --format=png -o "$root/$dst" "$art/$src.svg"
  echo "$dst"
done
cp "$art/icon.svg" "$root/assets/icon.svg"

# The desktop's icon theme gets the icon at the sizes launchers ask for most.
for size in 16 32 48 64 128 256 512; do
  dst="dist/icons/hicolor/${size}x${size}/apps/org.tarnwick.Tarnwick.png"
  mkdir -p "$root/$(dirname "$dst")"
  rsvg-convert --format=png -w "$size" -h "$size" -o "$root/$dst" "$art/icon.svg"
  echo "$dst"
done
