#!/usr/bin/env bash
# Installs the Debian packages that building, testing and playing need, and
# only those that are missing. Sourced by ./test and ./play.
set -u
TW_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libcurl4-openssl-dev nlohmann-json3-dev libboost-dev libssl-dev
  libsqlite3-dev libfontconfig-dev libgtest-dev libbenchmark-dev
  fonts-dejavu-core fonts-noto-core openssl
)

tw_missing_packages() {
  local p missing=()
  for p in "${TW_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  printf '%s\n' "${missing[@]}"
}

tw_install_deps() {
  local missing
  missing=$(tw_missing_packages)
  [ -z "$missing" ] && return 0
  echo "Installing missing packages:" $missing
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
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq || { echo "error: apt-get update failed" >&2; return 1; }
  # shellcheck disable=SC2086
  $sudo apt-get install -y -qq --no-install-recommends $missing || {
    echo "error: could not install: $missing" >&2; return 1; }
}
