#!/usr/bin/env bash
# Builds the Debian package from the tree as it stands: build/package/tidewell-host_VERSION_ARCH.deb.
# The version and date come from cmake/Release.cmake, written into the changelog of a staged
# copy of the source; the tree itself is left alone. lintian then checks the result and fails
# the build on any error. Usage: build-package.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-4}

read -r version date < <(cmake -P cmake/Release.cmake)
maintainer=$(sed -n 's/^Maintainer: //p' debian/control)
out=build/package
stage=$out/tidewell-host-$version
rm -rf "$out"
mkdir -p "$stage"

# Tracked and new files, not what git ignores (build trees) nor files deleted in the work tree.
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null --files-from=- -cf - | tar -xf - -C "$stage"

cat >"$stage/debian/changelog" <<CHANGES
tidewell-host ($version) unstable; urgency=medium

  * Release $version.

 -- $maintainer  $(LC_ALL=C date -u -R -d "$date 12:00")
CHANGES

(cd "$stage" && dpkg-buildpackage --build=binary --no-sign -j"$jobs")
changes=$(ls "$out"/tidewell-host_"$version"_*.changes)
echo "Built: $(ls "$out"/tidewell-host_"$version"_*.deb)"
lintian --fail-on error --info --display-level '>=warning' "$changes"
