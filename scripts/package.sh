#!/usr/bin/env bash
# Builds a release build and the Debian packages numora_<version>_amd64.deb (the drill
# program and the teacher's console) and numora-server_<version>_amd64.deb (numora-admin
# and the SQL files of the school's server).
#
#   package.sh [OUTPUT_DIR]      (default: build-package/ in the source folder)
#
# The packages are made by CPack from the build's own install rules (cmake/Packaging.cmake).
# The compiler and linker flags are Debian's (dpkg-buildflags, with every hardening option),
# and dpkg-shlibdeps finds the library dependencies.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-package}"

bash "$root/scripts/install-deps.sh"

cd "$root"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
# --as-needed keeps libraries that Qt's link interface names but the program never calls
# out of the dependencies.
ldflags="$(dpkg-buildflags --get LDFLAGS) -Wl,--as-needed"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUMORA_PACKAGING=ON \
  -DNUMORA_BUILD_TESTS=OFF -DNUMORA_BUILD_BENCH=OFF "${launcher[@]}" \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
  "-DCMAKE_MODULE_LINKER_FLAGS=$ldflags" >/dev/null
cmake --build "$out" --parallel "$(nproc)"
rm -f "$out"/numora_*.deb "$out"/numora-server_*.deb
(cd "$out" && cpack -G DEB >/dev/null)
ls "$out"/numora_*_amd64.deb "$out"/numora-server_*_amd64.deb
