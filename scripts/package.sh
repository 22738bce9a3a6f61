#!/usr/bin/env bash
# Builds the Debian package build/vesk_VERSION_amd64.deb from the install
# rules (packaging/) and has lintian check it.
#   --no-build    package what build/ holds, without set-up and build
#   --no-lintian  skip lintian's check
#   --build DIR   the build folder to package (default build/)
#   --output DIR  where the package and its staging folder go (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=yes lintian=yes tree=build output=build
while (($#)); do
  case "$1" in
    --no-build) build=no ;;
    --no-lintian) lintian=no ;;
    --build) tree=$2; shift ;;
    --output) output=$2; shift ;;
    *) echo "package.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
if [ "$build" = yes ]; then
  scripts/setup.sh
  scripts/build.sh programs desktop-files
fi
mkdir -p "$output"
output=$(cd "$output" && pwd)
work=$output/package
root=$work/root
rm -rf "$work" "$output"/vesk_*_amd64.deb
mkdir -p "$root/DEBIAN" "$work/debian"
DESTDIR=$root cmake --install "$tree" --prefix /usr >/dev/null

# Debian's modes: shared objects are not executable, everything is
# world-readable.
find "$root/usr/lib/vesk" -type f \( -name '*.so' -o -name '*.spi' \) -exec chmod 0644 {} +
find "$root" -path "$root/DEBIAN" -prune -o -type d -exec chmod 0755 {} +

elves=()
while IFS= read -r -d '' f; do
  head -c4 "$f" | grep -q $'^\x7fELF' && elves+=("$f")
done < <(find "$root/usr/lib/vesk" -type f -print0)
# Stripped as Debian strips: no debugging symbols, no compiler notes.
for f in "${elves[@]}"; do
  case "$f" in
    *.so | *.spi) strip --remove-section=.comment --remove-section=.note --strip-unneeded "$f" ;;
    *) strip --remove-section=.comment --remove-section=.note "$f" ;;
  esac
done

# The libraries' packages, as dpkg-shlibdeps finds them for every ELF file.
printf 'Source: vesk\n\nPackage: vesk\nArchitecture: amd64\n' >"$work/debian/control"
if ! found=$(cd "$work" && dpkg-shlibdeps -O -l"$root/usr/lib/vesk" "${elves[@]}" 2>"$work/shlibdeps.log"); then
  cat "$work/shlibdeps.log" >&2
  exit 1
fi
shlibs=$(sed -n 's/^shlibs:Depends=//p' <<<"$found")

size=$(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/\${shlibs:Depends}/$shlibs/" "$tree/packaging/control" >"$root/DEBIAN/control"
sed -i "/^Architecture:/a Installed-Size: $size" "$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

version=$(sed -n 's/^Version: //p' "$root/DEBIAN/control")
deb=$output/vesk_${version}_amd64.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
if [ "$lintian" = yes ]; then
  # Errors fail the build; warnings are shown.
  lintian --fail-on error "$deb"
fi
