#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the program and the tests need, when any
# of them is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config python3
  libgtest-dev libbenchmark-dev libjpeg62-turbo-dev
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libpulse-dev pulseaudio pulseaudio-utils
  fonts-arphic-ukai fonts-arphic-uming fonts-wqy-zenhei
  xvfb xdotool imagemagick x11-utils libxcb1-dev openbox
  clang libclang-rt-14-dev clang-format
  dpkg-dev lintian desktop-file-utils appstream file
  libqt6sql6-psql libpq-dev postgresql
)

# A test names its own packages (or local .deb files) to look for instead.
if [ -n "${NUMORA_DEPS_PACKAGES:-}" ]; then read -ra packages <<< "$NUMORA_DEPS_PACKAGES"; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# On a freshly started desktop the automatic updates often hold the package manager for
# minutes: wait for them (apt-get keeps quiet about it with -qq, so say so here).
apt_get() {
  local locks
  locks="$("${sudo_cmd[@]}" lslocks -n -o PATH 2>/dev/null || true)"
  if grep -qxE '/var/lib/(dpkg/lock(-frontend)?|apt/lists/lock|apt/archives/lock)' <<< "$locks"; then
    echo "The package manager is busy (automatic updates?): waiting for it, at most 10 minutes ..."
  fi
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=600 "$@"
}

# Package lists are needed only for what comes from the archive, not for local .deb files.
for p in "${missing[@]}"; do
  if [[ "$p" != *.deb ]]; then
    apt_get update -qq
    break
  fi
done
apt_get install -y -qq --no-install-recommends "${missing[@]}"
