#!/usr/bin/env bash
# Installs the Debian packages the project needs; apt-get update only when something is missing.
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config git
      qt6-base-dev qt6-base-dev-tools libqt6sql6 libgl-dev
      firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
      libgtest-dev libgmock-dev googletest
      libzip-dev libssl-dev libcurl4-openssl-dev libzint-dev
      fonts-dejavu-core poppler-utils zbar-tools zint)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
