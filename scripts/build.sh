#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as first argument); further
# arguments go to CMake's configure step. NUMORA_BUILD_TARGET names the one target to build
# (with what it needs) instead of all.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
launcher=()
# ccache, when present, lets rebuilds and other checkouts reuse earlier compiles.
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths inside the checkout count relative to it, so a clone elsewhere hits the same cache.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)" ${NUMORA_BUILD_TARGET:+--target "$NUMORA_BUILD_TARGET"}
