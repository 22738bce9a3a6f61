#!/usr/bin/env bash
# Builds the Debian packages from the source package in debian/ (debhelper)
# with dpkg-buildpackage: build/vesk_VERSION_amd64.deb, its debug symbols
# build/vesk-dbgsym_VERSION_amd64.deb and the source package beside them.
# Then lintian checks them all, and a second build from the same sources must
# give the same bytes (scripts/check-reproducible.sh).
#   --no-setup                  do not install missing Debian packages
#   --no-lintian                skip lintian's check
#   --no-reproducibility-check  build once only
#   --output DIR                where the packages go (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
setup=yes lintian=yes reproducibility=yes output=build
while (($#)); do
  case "$1" in
    --no-setup) setup=no ;;
    --no-lintian) lintian=no ;;
    --no-reproducibility-check) reproducibility=no ;;
    --output) output=$2; shift ;;
    *) echo "package.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[ "$setup" = no ] || scripts/setup.sh
mkdir -p "$output"
output=$(cd "$output" && pwd)
version=$(dpkg-parsechangelog -S Version)
work=$output/package
rm -rf "$work" "$output"/vesk_* "$output"/vesk-dbgsym_*
mkdir -p "$work/vesk-$version"

# The sources as the working tree has them (tracked and new files, not what
# git ignores, so no build folder), built away from the tree itself:
# dpkg-buildpackage writes into the folder above the sources.
git ls-files -z --cached --others --exclude-standard \
  | tar --null --files-from=- --ignore-failed-read -cf - \
  | tar -xf - -C "$work/vesk-$version"

# Every date in the packages is the last commit's.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
(cd "$work/vesk-$version" && dpkg-buildpackage -us -uc -j"$(nproc)" >"$work/build.log" 2>&1) || {
  tail -n 60 "$work/build.log" >&2
  echo "package.sh: the package build failed; its log: $work/build.log" >&2
  exit 1
}
rm -rf "$work/vesk-$version"
mv "$work"/vesk_* "$work"/vesk-dbgsym_* "$output"/
echo "$output/vesk_${version}_amd64.deb"

[ "$lintian" = no ] || scripts/lint-package.sh "$output/vesk_${version}_amd64.changes"
[ "$reproducibility" = no ] || scripts/check-reproducible.sh "$output"
