#!/usr/bin/env bash
# Makes the release files of this version in dist/ (or $VELMARIS_DIST):
#   Velmaris-<version>-setup.exe   the setup program (NSIS), with its uninstaller
#   Velmaris-<version>.zip         32-bit/ and 64-bit/Velmaris.scr and LEGGIMI.txt
#   SHA256SUMS                     checksums of both, for "sha256sum -c SHA256SUMS"
# Builds the saver of the two Windows configurations first when it is not up to date
# (only the saver: the tests are not part of a release). The version is the project
# version of the build (project() in CMakeLists.txt).
#
# Reproducible: the same commit gives the same bytes in every file, whatever the
# folder, the clock, the time zone, the user, the locale, the umask or the number of
# cores. Every time stamp (the PE headers, the file times in the zip and in the setup
# program, the signing time) is SOURCE_DATE_EPOCH, by default the time of the last
# commit.
#
# Signed when given a certificate: with VELMARIS_SIGN_PKCS12 (a PKCS#12 file with the
# key and the code-signing certificate) and VELMARIS_SIGN_PASSWORD_FILE (a file holding
# its password) both .scr, the uninstaller and the setup program get an Authenticode
# signature (scripts/sign.sh). The password is read by osslsigncode from its file; it
# is never put on a command line or into a variable here.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
DIST=${VELMARIS_DIST:-$ROOT/dist}
# The tools' output must not depend on who runs them, where or how.
export LC_ALL=C TZ=UTC
umask 022

require cmake ninja makensis zip sha256sum

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=
  if [ -z "$SOURCE_DATE_EPOCH" ]; then
    echo "package: not a git checkout: set SOURCE_DATE_EPOCH to the release's time (seconds since 1970)" >&2
    exit 1
  fi
fi
case $SOURCE_DATE_EPOCH in
  '' | *[!0-9]*) echo "package: SOURCE_DATE_EPOCH must be seconds since 1970, not '$SOURCE_DATE_EPOCH'" >&2; exit 1 ;;
esac
export SOURCE_DATE_EPOCH

signing=
if [ -n "${VELMARIS_SIGN_PKCS12:-}" ] || [ -n "${VELMARIS_SIGN_PASSWORD_FILE:-}" ]; then
  bash scripts/sign.sh --check || exit 1
  signing=yes
else
  echo "package: no certificate (VELMARIS_SIGN_PKCS12 and VELMARIS_SIGN_PASSWORD_FILE unset): the release files are not signed"
fi

# build_saver ARCH: configures BUILD/ARCH from the preset ARCH of CMakePresets.json, gives
# it this release's time stamp and builds the saver alone.
build_saver() {
  local dir=$BUILD/$1
  cmake -S "$ROOT" --preset "$1" -B "$dir" -DVELMARIS_SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" &&
    cmake --build "$dir" --target Velmaris -j "$JOBS"
}
mkdir -p "$BUILD"
log=$BUILD/package-build.log
{ build_saver win32 && build_saver win64; } >"$log" 2>&1 ||
  { cat "$log"; exit 1; }

version_of() {  # the version text the build gave the resources of ARCH
  sed -n 's/^#define VELMARIS_VERSION_TEXT "\(.*\)"$/\1/p' "$BUILD/$1/app/generated/velmaris_version.h"
}
VERSION=$(version_of win32)
if [ -z "$VERSION" ] || [ "$VERSION" != "$(version_of win64)" ]; then
  echo "package: the 32- and 64-bit builds disagree on the version ('$VERSION', '$(version_of win64)'): rebuild both" >&2
  exit 1
fi

mkdir -p "$DIST"
setup=Velmaris-$VERSION-setup.exe
archive=Velmaris-$VERSION.zip
rm -f "$DIST/$setup" "$DIST/$archive" "$DIST/SHA256SUMS"

# The release's files are staged first: the setup program installs exactly the .scr
# files of the zip. LEGGIMI.txt goes with Windows line ends and a byte-order mark, so
# that Notepad shows its accents as UTF-8 from XP on.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/32-bit" "$stage/64-bit"
cp "$BUILD/win32/app/Velmaris.scr" "$stage/32-bit/Velmaris.scr"
cp "$BUILD/win64/app/Velmaris.scr" "$stage/64-bit/Velmaris.scr"
{ printf '\357\273\277'; sed -e "s/@VERSION@/$VERSION/g" -e 's/$/\r/' installer/LEGGIMI.txt; } >"$stage/LEGGIMI.txt"
if [ -n "$signing" ]; then
  bash scripts/sign.sh "$stage/32-bit/Velmaris.scr" "$stage/64-bit/Velmaris.scr"
fi
# Both archives keep each file's time and the zip its mode: make them the release's.
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# With a certificate, makensis has scripts/sign.sh sign the uninstaller before it is
# packed into the setup program.
nsis_sign=()
if [ -n "$signing" ]; then
  export VELMARIS_SIGNER=$ROOT/scripts/sign.sh
  nsis_sign=(-DSIGN_UNINSTALLER)
fi
makensis -V2 -INPUTCHARSET UTF8 "${nsis_sign[@]}" -DVERSION="$VERSION" -DSCR32="$stage/32-bit/Velmaris.scr" \
  -DSCR64="$stage/64-bit/Velmaris.scr" -DSETTINGS_KEY="$VELMARIS_KEY_PATH" -DOUTFILE="$DIST/$setup" installer/velmaris.nsi
if [ -n "$signing" ]; then
  bash scripts/sign.sh "$DIST/$setup"
fi

# The entries in a fixed order, each named (no directory walk); -X leaves out the
# owner and the extra time fields, TZ=UTC makes the DOS times the same everywhere.
(cd "$stage" && zip -q -X "$DIST/$archive" LEGGIMI.txt 32-bit/ 32-bit/Velmaris.scr 64-bit/ 64-bit/Velmaris.scr)

(cd "$DIST" && sha256sum "$setup" "$archive" >SHA256SUMS)
echo "package: $DIST/$setup"
echo "package: $DIST/$archive"
echo "package: $DIST/SHA256SUMS"
