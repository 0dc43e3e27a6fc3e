#!/usr/bin/env bash
# Renders the README's screenshots, one for each tab (city, map, alliance,
# events, shop) at 1080x1920: the game runs headless against a local server
# with a new world, and the pictures go to docs/screenshot-TAB.png. Not run by
# ./test; run it after a change that shows.
#
#   tools/screenshots.sh [BUILD_DIR]
#
# BUILD_DIR holds the built game and server (default: build/release, which
# ./play makes, else build/test). With pngquant and optipng (Debian packages
# of those names) the pictures are made several times smaller; without them
# they are written as the game saves them.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-}
if [ -z "$build" ]; then
  for b in build/release build/test; do
    [ -x "$b/tarnwick" ] && [ -x "$b/server/tarnwick-server" ] && { build=$b; break; }
  done
fi
if [ -z "$build" ] || [ ! -x "$build/tarnwick" ] || [ ! -x "$build/server/tarnwick-server" ]; then
  echo "error: no built game and server (run ./play once, or name a build folder)" >&2
  exit 1
fi

work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A fixed seed, so that the map looks the same from one run to the next.
"$build/server/tarnwick-server" --listen 127.0.0.1:0 --db "$work/world.db" --seed 7 \
  --time-scale 60 --week-seconds 600 >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
address=""
for _ in $(seq 1 100); do
  address=$(head -n 1 "$work/server.out" 2>/dev/null || true)
  [ -n "$address" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$address" ]; then
  echo "error: the server did not start:" >&2
  cat "$work/server.err" >&2
  exit 1
fi

# Three alliances of other lords, so that the alliance tab lists some.
api=$address/api
n=0
for alliance in "Iron Wolves:IRW:#c0392b:shield" "River Guard:RVG:#2980b9:tower" \
  "Golden Oaks:GLO:#f1c40f:crown"; do
  IFS=: read -r name tag colour emblem <<<"$alliance"
  n=$((n + 1))
  login=$(curl -sf -X POST "$api/auth/guest" -H 'Content-Type: application/json' \
    -d "{\"deviceId\":\"screenshot-lord-000$n\",\"name\":\"Lord of $name\"}")
  token=$(sed -n 's/.*"token":"\([^"]*\)".*/\1/p' <<<"$login")
  curl -sf -X POST "$api/alliances" -H 'Content-Type: application/json' \
    -H "Authorization: Bearer $token" \
    -d "{\"name\":\"$name\",\"tag\":\"$tag\",\"bannerColor\":\"$colour\",\"emblem\":\"$emblem\"}" \
    >/dev/null
done

# A player past the name prompt, then each tab a few seconds after its tap
# (the tab bar's centres, in the canvas's units).
mkdir -p "$work/data" docs
echo '{"done":true}' >"$work/data/onboarded.json"
script=$work/tabs.txt
at=4
for tab in city:108 map:324 alliance:540 events:756 shop:972; do
  name=${tab%%:*} x=${tab##*:}
  echo "at $at tap $x 1845" >>"$script"
  echo "at $((at + 4)) screenshot $work/screenshot-$name.png" >>"$script"
  at=$((at + 5))
done
echo "at $at quit" >>"$script"

"$build/tarnwick" --headless --size 1080x1920 --data-dir "$work/data" \
  --server "$address/api" --script "$script"

for png in "$work"/screenshot-*.png; do
  out=docs/$(basename "$png")
  if command -v pngquant >/dev/null; then
    pngquant --force --skip-if-larger --quality 70-95 --strip --output "$png.q" "$png" &&
      mv "$png.q" "$png" || true
  fi
  command -v optipng >/dev/null && optipng -quiet -o2 "$png"
  cp "$png" "$out"
  echo "$out: $(stat -c %s "$out") bytes"
done
