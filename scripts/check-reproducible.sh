#!/usr/bin/env bash
# Builds the packages once more from the same sources and compares them byte
# for byte with those in the folder given (as scripts/package.sh made them);
# with no folder, builds twice. Fails naming every package that differs.
set -euo pipefail
cd "$(dirname "$0")/.."
second=$(mktemp -d)
trap 'rm -rf "$second"' EXIT
if (($#)); then
  first=$1
else
  first=$second/first
  scripts/package.sh --no-setup --no-lintian --no-reproducibility-check --output "$first" >/dev/null
fi
scripts/package.sh --no-setup --no-lintian --no-reproducibility-check --output "$second/again" >/dev/null
differing=0
for deb in "$first"/*.deb; do
  if cmp -s "$deb" "$second/again/${deb##*/}"; then
    echo "reproducible: ${deb##*/}"
  else
    echo "check-reproducible.sh: ${deb##*/} differs between two builds of the same sources" >&2
    differing=1
  fi
done
exit "$differing"
