#!/usr/bin/env bash
# Installs every Debian package Varko needs to build, test and run.
# Idempotent: when everything is present it only asks dpkg and exits quietly.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang clang-format lld ccache pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libmotif-dev libglw1-mesa-dev libglu1-mesa-dev libgl-dev libgl1-mesa-dri
  libx11-dev libxt-dev libxmu-dev libxext-dev libxft-dev libxpm-dev libxtst-dev
  libmagickcore-6.q16-dev libtiff-dev libfreetype-dev zlib1g-dev
  fonts-liberation xfonts-base xfonts-75dpi
  gzip ncompress libjpeg-turbo-progs
  libtinyobjloader-dev libassimp-dev
  xvfb xauth xdotool x11-utils x11-apps imagemagick valgrind
)

# One dpkg-query for all of them (one per package took seconds on a busy
# machine). It prints a line per package and architecture it knows, in its
# own order, and nothing for a name it does not know: a package counts as
# present only when a line says it is installed for this machine's
# architecture (or for all).
native=$(dpkg --print-architecture 2>/dev/null || true)
declare -A present=()
while read -r status arch name; do
  if [ "$status" = installed ] && { [ "$arch" = "$native" ] || [ "$arch" = all ]; }; then
    present[$name]=1
  fi
done < <(dpkg-query -W -f='${db:Status-Status} ${Architecture} ${Package}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${present[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
