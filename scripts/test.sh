#!/usr/bin/env bash
# Installs what is missing, checks the formatting of every tracked C++ file, then builds and
# runs every test headless: the unit and window tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, short fuzz runs, then the unit, window and end-to-end tests of
# the regular build (whose CTest summary closes the output).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
bash "$root/scripts/install-deps.sh"

echo "== Formatting =="
# A misformatted change fails here, before any build.
(
  cd "$root"
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h'
  else
    find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
  fi | xargs -0 --no-run-if-empty clang-format --dry-run -Werror
)
export QT_QPA_PLATFORM=offscreen

echo "== Sanitizer build: unit and window tests =="
bash "$root/scripts/build.sh" "$root/build-asan" -DNUMORA_SANITIZE=ON -DNUMORA_BUILD_BENCH=OFF -DNUMORA_E2E=OFF
(
  cd "$root/build-asan"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  ctest --output-on-failure --parallel "$jobs" --timeout 900 -L 'unit|ui'
)

echo "== Fuzz targets: short runs =="
cmake -S "$root/fuzz" -B "$root/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DFUZZ_TIME="${NUMORA_FUZZ_SECONDS:-30}" >/dev/null
cmake --build "$root/build-fuzz" --parallel "$jobs"
(cd "$root/build-fuzz" && ctest --output-on-failure --parallel "$jobs")

echo "== Regular build: unit, window and end-to-end tests =="
bash "$root/scripts/build.sh" "$root/build"
cd "$root/build"
ctest --output-on-failure --parallel "$jobs" --timeout 900
