#!/usr/bin/env bash
# Installs the Debian packages the project needs; apt-get update only when something is missing.
# With --fuzz, also clang and its runtime (libFuzzer and the sanitizers), which only
# ./scripts/fuzz uses.
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config
      # Qt: the headers, moc and rcc; Qt's Gui module looks for the OpenGL headers.
      qt6-base-dev qt6-base-dev-tools libgl-dev
      # Firebird: the client library and its headers; the server core is the
      # embedded engine's provider (the program runs no server).
      firebird-dev libfbclient2 firebird3.0-server-core
      # gbak and gfix: the engine's own backup (the benchmarks' reference) and validation.
      firebird3.0-utils
      libgtest-dev libzip-dev
      # The receipt's signature (CMS) and the test receipts signed with the openssl tool.
      libssl-dev openssl
      # The report font, and pdftotext for the report tests.
      fonts-dejavu-core poppler-utils
      # The printed barcode decoded back, and the reference pattern, in the tests.
      zbar-tools zint
      # Archives made by an independent zip implementation, in the backup and index tests.
      zip unzip
      # Rebuilds of unchanged sources in several work trees come from the cache.
      ccache
      # Qt's own dialogs in Brazilian Portuguese (also a dependency of the package).
      qt6-translations-l10n
      # ./scripts/package: the package's library dependencies, and the checks of
      # the desktop entry and the AppStream metainfo it installs.
      dpkg-dev desktop-file-utils appstream)
if [ "${1:-}" = "--fuzz" ]; then
  PKGS+=(clang libclang-rt-dev)
fi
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
