#!/usr/bin/env bash
# Builds the Debian package from a copy of the checkout and checks it with lintian:
# scripts/package.sh. The package and lintian's report are left in build-package/. Fails on a
# lintian error, or on a warning that debian/lunaletta.lintian-overrides does not explain.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
out="$root/build-package"
version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
source="$out/lunaletta-$version"
rm -rf "$out"
mkdir -p "$source"
# The files of the checkout, tracked or new, without what git ignores (the build folders).
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 sh -c 'for file; do [ -e "$file" ] && printf "%s\0" "$file"; done; true' sh |
    tar --null -T - -cf -) | tar -xf - -C "$source"
(cd "$source" && dpkg-buildpackage -us -uc -b -j"$(nproc)") >"$out/build.log" 2>&1 || {
    tail -n 40 "$out/build.log"
    echo "package: dpkg-buildpackage failed; build-package/build.log has the rest"
    exit 1
}
ls "$out"/*.deb
# Errors and warnings fail; the overridden tags are listed for the record.
lintian --info --show-overrides --fail-on none "$out"/lunaletta_*.changes >"$out/lintian.txt"
status=0
grep -q '^[EW]:' "$out/lintian.txt" && status=1
cat "$out/lintian.txt"
echo "lintian: $(grep -c '^E:' "$out/lintian.txt" || true) errors, $(grep -c '^W:' "$out/lintian.txt" || true) warnings, $(grep -c '^O:' "$out/lintian.txt" || true) overridden"
exit $status
