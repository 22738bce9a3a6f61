#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
# The open kit where the registry store lacks a kit, as run.sh does.
build/bin/vesk-register-kit "$PWD/build/bin" || true
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300
