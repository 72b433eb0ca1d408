#!/usr/bin/env bash
# Installs what is missing, configures and builds into build/: every target, or
# only the targets named as arguments (./scripts/build.sh kdvl kdvl-cli).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
# ccache speeds rebuilds in several work trees; optional.
command -v ccache >/dev/null && GEN+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build "${GEN[@]}" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
fi
# Warnings are errors in every build of the scripts (and so in CI).
cmake -S . -B build -DKDVL_WERROR=ON >/dev/null
ALVOS=()
for alvo in "$@"; do ALVOS+=(--target "$alvo"); done
cmake --build build --parallel "$(nproc)" "${ALVOS[@]}"
