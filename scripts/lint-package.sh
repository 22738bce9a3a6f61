#!/usr/bin/env bash
# Has lintian check the packages a .changes file names (the source package
# and the binary ones): no error, no warning, and no hardening tag even at
# the level of information. Private programs in /usr/lib/vesk are meant
# (executable-in-usr-lib).
set -euo pipefail
changes=$1
report=$(lintian --info --display-info --fail-on none "$changes")
[ -z "$report" ] || echo "$report"
if grep -E '^[EW]: |^I: [^ ]+: hardening-' <<<"$report" >/dev/null; then
  echo "lint-package.sh: lintian found faults in $changes" >&2
  exit 1
fi
