#!/usr/bin/env bash
# Makes the release files of this version in dist/ (or $VELMARIS_DIST):
#   Velmaris-<version>-setup.exe   the setup program (NSIS), with its uninstaller
#   Velmaris-<version>.zip         32-bit/ and 64-bit/Velmaris.scr and LEGGIMI.txt
#   SHA256SUMS                     checksums of both, for "sha256sum -c SHA256SUMS"
# Builds the two Windows configurations first when they are not up to date. The
# version is the project version of the build (project() in CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
DIST=${VELMARIS_DIST:-$ROOT/dist}

require makensis zip sha256sum

mkdir -p "$BUILD"
build_win32 >"$BUILD/package-build.log" 2>&1 || { cat "$BUILD/package-build.log"; exit 1; }
build_win64 >>"$BUILD/package-build.log" 2>&1 || { cat "$BUILD/package-build.log"; exit 1; }

version_of() {  # the version text the build gave the resources of ARCH
  sed -n 's/^#define VELMARIS_VERSION_TEXT "\(.*\)"$/\1/p' "$BUILD/$1/app/generated/velmaris_version.h"
}
VERSION=$(version_of win32)
if [ -z "$VERSION" ] || [ "$VERSION" != "$(version_of win64)" ]; then
  echo "package: the 32- and 64-bit builds disagree on the version ('$VERSION', '$(version_of win64)'): rebuild both" >&2
  exit 1
fi
scr32=$BUILD/win32/app/Velmaris.scr
scr64=$BUILD/win64/app/Velmaris.scr

mkdir -p "$DIST"
setup=Velmaris-$VERSION-setup.exe
archive=Velmaris-$VERSION.zip
rm -f "$DIST/$setup" "$DIST/$archive" "$DIST/SHA256SUMS"

makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$VERSION" -DSCR32="$scr32" -DSCR64="$scr64" \
  -DSETTINGS_KEY="$VELMARIS_KEY_PATH" \
  -DOUTFILE="$DIST/$setup" installer/velmaris.nsi

# The archive for installing by hand. LEGGIMI.txt goes with Windows line ends and a
# byte-order mark, so that Notepad shows its accents as UTF-8 from XP on.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/32-bit" "$stage/64-bit"
cp "$scr32" "$stage/32-bit/Velmaris.scr"
cp "$scr64" "$stage/64-bit/Velmaris.scr"
{ printf '\357\273\277'; sed -e "s/@VERSION@/$VERSION/g" -e 's/$/\r/' installer/LEGGIMI.txt; } >"$stage/LEGGIMI.txt"
# Same contents, same archive: every entry gets the time of the last commit.
stamp=$(git log -1 --format=%ct 2>/dev/null || date +%s)
find "$stage" -exec touch -h -d "@$stamp" {} +
(cd "$stage" && TZ=UTC zip -q -X -r "$DIST/$archive" LEGGIMI.txt 32-bit 64-bit)

(cd "$DIST" && sha256sum "$setup" "$archive" >SHA256SUMS)
echo "package: $DIST/$setup"
echo "package: $DIST/$archive"
echo "package: $DIST/SHA256SUMS"
