#!/usr/bin/env bash
# Sets up, builds and starts the editor from the delivered folder, with that
# folder as the working folder so the three programs share one settings file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh programs
# The open kit, for every kit the registry store lacks (nothing that is
# there is changed).
build/bin/vesk-register-kit "$PWD/build/bin" || true
cd build/bin
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  exec ./VESK
fi

# No display: run the editor on a virtual X display and serve that over VNC,
# bound to the loopback interface only (the editor starts programs, so it must
# not be reachable from other machines).
port=${VESK_VNC_PORT:-5900}
display=:$((port - 5900 + 90))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" "${vnc:-}" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  xdpyinfo -display "$display" >/dev/null 2>&1 && break
  sleep 0.1
done
x11vnc -display "$display" -localhost -rfbport "$port" -forever -shared -nopw -quiet >/dev/null 2>&1 &
vnc=$!
echo "No display found. The editor is served over VNC instead:"
echo "  connect a VNC viewer to 127.0.0.1:${port} (loopback only; tunnel it with ssh -L to reach it from elsewhere)"
DISPLAY="$display" ./VESK
