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
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
