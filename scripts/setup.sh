#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds and tests with, when any
# of them is missing. Runs as root or through sudo.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config python3 strace
  qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev
  fonts-ipafont-gothic qt6-translations-l10n
  libfluidsynth-dev timgm6mb-soundfont libsdl2-dev libsndfile1-dev
  libzip-dev qt6-image-formats-plugins
  desktop-file-utils shared-mime-info xdg-utils
  xvfb x11vnc x11-utils
  xsystem35
  dpkg-dev lintian
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
