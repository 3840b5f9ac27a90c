#!/usr/bin/env bash
# Installs what is missing, builds the program (its run folder and modules, not the tests
# and benchmarks) and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
NUMORA_BUILD_TARGET=Train bash "$root/scripts/build.sh" "$root/build"
exec "$root/build/Train/Train" "$@"
