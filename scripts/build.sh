#!/usr/bin/env bash
# Configures and builds into build/; the programs land in build/bin/.
# Arguments name the targets to build (default: everything).
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's build flags with all hardening on, as the package is built
# (debian/rules), so that the tests run what users run. CMake reads no
# CPPFLAGS, so the preprocessor's (fortify) go with the compiler's.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=None \
      -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
      -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build --parallel "$(nproc)" "${targets[@]}"
