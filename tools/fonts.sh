#!/usr/bin/env bash
# Copies the application fonts and the symbol fallback faces out of the
# installed Debian font packages into ui/fonts/, with each package's licence.
# The copies are committed, so the build itself needs no font packages; run
# this again only to refresh them. Needs: fonts-dejavu-core, fonts-dejavu-extra,
# fonts-noto-core (apt-get install -y fonts-dejavu-core fonts-dejavu-extra fonts-noto-core).
set -euo pipefail
export LC_ALL=C.UTF-8  # the glyph check counts characters, not bytes
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/ui/fonts"
mkdir -p "$out"

dejavu=/usr/share/fonts/truetype/dejavu
noto=/usr/share/fonts/truetype/noto

# destination name | source file | Debian package
fonts=(
  "Quillon Future Narrow.ttf|$dejavu/DejaVuSansCondensed-Bold.ttf|fonts-dejavu-extra"
  "Quillon Future.ttf|$dejavu/DejaVuSans.ttf|fonts-dejavu-core"
  "DejaVuSans.ttf|$dejavu/DejaVuSans.ttf|fonts-dejavu-core"
  "NotoSansSymbols-Regular.ttf|$noto/NotoSansSymbols-Regular.ttf|fonts-noto-core"
  "NotoSansSymbols2-Regular.ttf|$noto/NotoSansSymbols2-Regular.ttf|fonts-noto-core"
)

missing=0
for entry in "${fonts[@]}"; do
  IFS='|' read -r name src pkg <<<"$entry"
  if [ ! -f "$src" ]; then
    echo "fonts.sh: $src is missing; install the Debian package $pkg" >&2
    missing=1
  fi
done
[ "$missing" -eq 0 ] || exit 1

for entry in "${fonts[@]}"; do
  IFS='|' read -r name src pkg <<<"$entry"
  cp "$src" "$out/$name"
  echo "ui/fonts/$name  <-  $src ($pkg)"
done

# The licence text of each package, as Debian ships it.
for pkg in fonts-dejavu-core fonts-dejavu-extra fonts-noto-core; do
  cp "/usr/share/doc/$pkg/copyright" "$out/LICENSE-$pkg.txt"
done

# Check that each face holds the characters the interface relies on it for.
check() {  # file, characters
  local file="$1" chars="$2" ranges c want r lo hi found
  ranges=$(fc-query --format='%{charset}' "$file")
  for ((i = 0; i < ${#chars}; i++)); do
    c="${chars:i:1}"
    want=$(printf '%d' "'$c")
    found=0
    for r in $ranges; do
      lo=$((16#${r%-*})); hi=$((16#${r#*-}))
      if [ "$want" -ge "$lo" ] && [ "$want" -le "$hi" ]; then found=1; break; fi
    done
    if [ "$found" -eq 0 ]; then
      printf 'fonts.sh: %s lacks %s (U+%04X)\n' "$(basename "$file")" "$c" "$want" >&2
      return 1
    fi
  done
}
if command -v fc-query >/dev/null 2>&1; then
  letters="AZaz09ăâîșțĂÂÎȘȚ"
  check "$out/Quillon Future Narrow.ttf" "$letters⚙↻→●…—·"
  check "$out/Quillon Future.ttf" "$letters"
  check "$out/DejaVuSans.ttf" "⚙↻→●…—·"
  check "$out/NotoSansSymbols-Regular.ttf" "⛨"
  check "$out/NotoSansSymbols2-Regular.ttf" "⏱✕"
  echo "glyph coverage checked"
fi
