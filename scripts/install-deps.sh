#!/bin/sh
# Installs the Debian packages that building, running and testing need.
# Idempotent: when every package is present it only checks and returns.
set -eu

PACKAGES="locales build-essential cmake g++ clang libclang-rt-14-dev \
libgtest-dev libgmock-dev googletest libbenchmark-dev \
libx11-dev libxxf86vm-dev libxtst-dev libgl-dev libgl1-mesa-dri libglx-mesa0 \
libfreetype-dev libfontconfig-dev fonts-wine xvfb xauth lua5.4 liblua5.4-dev python3"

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

# The game selects the "pl_PL" locale for its text conversions; make it (and its UTF-8 form) available.
if ! locale -a 2>/dev/null | grep -qx "pl_PL"; then
  localedef -i pl_PL -f ISO-8859-2 pl_PL 2>/dev/null || echo "warning: could not make the pl_PL locale"
fi
if ! locale -a 2>/dev/null | grep -qix "pl_PL.utf8"; then
  localedef -i pl_PL -f UTF-8 pl_PL.UTF-8 2>/dev/null || echo "warning: could not make the pl_PL.UTF-8 locale"
fi
