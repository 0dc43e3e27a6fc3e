#!/usr/bin/env bash
# Installs the Debian packages of the groups named (runtime, build, test; see
# tools/debian-packages.txt), only those that are missing. Sourced by ./play
# and ./test:   tw_install_deps runtime build
set -u
TW_PACKAGE_LIST="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/debian-packages.txt"

# The package names of the groups given, one a line.
tw_packages() {
  local want=" $* " group="" line word
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%%#*}
    if [[ $line =~ ^[[:space:]]*\[([a-z]+)\][[:space:]]*$ ]]; then
      group=${BASH_REMATCH[1]}
      continue
    fi
    [[ $want == *" $group "* ]] || continue
    for word in $line; do printf '%s\n' "$word"; done
  done <"$TW_PACKAGE_LIST"
}

tw_missing_packages() {
  local p
  for p in $(tw_packages "$@"); do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || printf '%s\n' "$p"
  done
}

tw_install_deps() {
  local missing
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "note: not a Debian system; install the packages of $TW_PACKAGE_LIST" >&2
    echo "      (groups: $*) or their equivalents, as the README lists them" >&2
    return 0
  fi
  missing=$(tw_missing_packages "$@" | tr '\n' ' ')
  missing=${missing% }
  [ -z "$missing" ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "error: these packages are missing and neither root nor sudo is available:" >&2
      echo "  $missing" >&2
      echo "install them with your package manager, then run this again." >&2
      return 1
    fi
  fi
  echo "==> Installing $(wc -w <<<"$missing") missing packages: $missing"
  # apt's own lines show the progress; only a log (no terminal) gets them shorter.
  local quiet=()
  [ -t 1 ] || quiet=(-q)
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get "${quiet[@]}" update || { echo "error: apt-get update failed" >&2; return 1; }
  # shellcheck disable=SC2086
  $sudo apt-get "${quiet[@]}" install -y --no-install-recommends $missing || {
    echo "error: could not install: $missing" >&2; return 1; }
}
