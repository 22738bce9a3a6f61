#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, tests and packages
# with, when any of them is missing: the source package's build dependencies
# (debian/control) and what running and testing need besides. Runs as root
# or through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(
  build-essential dpkg-dev git python3 strace
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-ipafont-gothic qt6-translations-l10n
  timgm6mb-soundfont qt6-image-formats-plugins
  desktop-file-utils shared-mime-info xdg-utils appstream
  xvfb x11vnc x11-utils
  xsystem35
  # What the open SDL2 engine needs to run, for the debugger's tests and bench
  # over its build in /work/shared/tools/engine-sdl2 (Debian has no package of it)
  libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libportmidi0 libcjson1 zlib1g
  lintian
)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=no
apt_get() {
  if [ "$updated" = no ]; then
    $sudo apt-get update -qq
    updated=yes
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -y -qq --no-install-recommends "$@"
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  apt_get install "${missing[@]}"
fi
if ! dpkg-checkbuilddeps >/dev/null 2>&1; then
  echo "Installing the build dependencies of debian/control"
  apt_get build-dep ./
fi
