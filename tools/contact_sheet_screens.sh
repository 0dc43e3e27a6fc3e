#!/usr/bin/env bash
# Renders every screen and state of the game headless — each tab, the sheet
# of each building, the tutorial's steps, the dialogs, the map's panels, the
# replay, the failures — into one folder of PNGs (not committed), to look at
# every change: by default English and Romanian at 1080x1920 and 1080x2340,
# the largest text size and the pseudo-language at 1080x1920. Any other
# arguments go to tw_screen_sheet (--size WxH, --lang CODE, --text-size SIZE,
# each as often as wanted).
#   tools/contact_sheet_screens.sh [DIR] [--size 1080x2340] [--lang pseudo] …
# Builds into build/screens (Release, with the tests) unless TW_BUILD_DIR
# names another build tree. The pictures of tools/contact_sheet.sh are the
# art on its own; these are the game as a player sees it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build/contact_sheet_screens"
if [[ $# -gt 0 && "$1" != --* ]]; then
  out="$1"
  shift
fi
build="${TW_BUILD_DIR:-$root/build/screens}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "${TW_JOBS:-4}" --target tw_screen_sheet >/dev/null
rm -rf "$out"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/tests/tw_screen_sheet" "$out" "$@"
