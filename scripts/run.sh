#!/usr/bin/env bash
# Sets up, builds and starts the editor from the delivered folder, with that
# folder as the working folder so the three programs share one settings file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh VESK
cd build/bin
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  port=${VESK_VNC_PORT:-5900}
  echo "No display found. The editor is served over VNC instead:"
  echo "  connect a VNC viewer to localhost:${port}"
  exec env QT_QPA_PLATFORM="vnc:size=1024x768:addr=127.0.0.1:port=${port}" ./VESK
fi
exec ./VESK
