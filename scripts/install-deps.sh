#!/bin/sh
# Installs the Debian packages that building, running and testing need.
# Idempotent: when every package is present it only checks and returns.
set -eu

PACKAGES="build-essential cmake g++ clang libclang-rt-14-dev \
libgtest-dev libgmock-dev googletest libbenchmark-dev \
libx11-dev libxxf86vm-dev libxtst-dev libgl-dev libgl1-mesa-dri libglx-mesa0 \
libfreetype-dev fonts-wine xvfb xauth lua5.4 liblua5.4-dev"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  echo "Installing:$missing"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
