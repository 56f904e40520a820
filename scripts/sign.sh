#!/usr/bin/env bash
# Gives Windows programs an Authenticode signature (SHA-256), in place:
#
#   scripts/sign.sh FILE...     signs each FILE
#   scripts/sign.sh --check     only checks that signing is set up
#
# From the environment:
#   VELMARIS_SIGN_PKCS12         the PKCS#12 file with the key and the code-signing certificate
#   VELMARIS_SIGN_PASSWORD_FILE  a file holding its password (the first line)
#   SOURCE_DATE_EPOCH            the signing time; the same file, key and time give the same bytes
#
# The password stays in its file: osslsigncode reads it from there, so it never shows
# on a command line, in a log or in a shell trace. scripts/package.sh calls this for
# the release files, and makensis for the uninstaller before packing it.
set -euo pipefail
source "$(dirname "$0")/require.sh"

pkcs12=${VELMARIS_SIGN_PKCS12:-}
password_file=${VELMARIS_SIGN_PASSWORD_FILE:-}
fail() { echo "sign: $*" >&2; exit 1; }
[ -n "$pkcs12" ] || fail "VELMARIS_SIGN_PKCS12 must name the PKCS#12 file to sign with"
[ -n "$password_file" ] || fail "VELMARIS_SIGN_PASSWORD_FILE must name a file holding the password of $pkcs12"
[ -f "$pkcs12" ] && [ -r "$pkcs12" ] || fail "cannot read the PKCS#12 file $pkcs12"
[ -f "$password_file" ] && [ -r "$password_file" ] || fail "cannot read the password file $password_file"
case ${SOURCE_DATE_EPOCH:-} in
  '' | *[!0-9]*) fail "SOURCE_DATE_EPOCH must hold the signing time (seconds since 1970)" ;;
esac
require osslsigncode
[ "${1:-}" = --check ] && exit 0

for file in "$@"; do
  [ -f "$file" ] || fail "no file $file"
  # osslsigncode writes a new file (it never overwrites one): a folder of its own beside FILE.
  work=$(mktemp -d "$(dirname "$file")/.signing.XXXXXX")
  if ! osslsigncode sign -pkcs12 "$pkcs12" -readpass "$password_file" -h sha256 -n Velmaris \
      -time "$SOURCE_DATE_EPOCH" -in "$file" -out "$work/signed" >"$work/log" 2>&1; then
    cat "$work/log" >&2
    rm -rf "$work"
    fail "could not sign $file (a wrong password, or not a code-signing key?)"
  fi
  chmod --reference="$file" "$work/signed"
  mv -f "$work/signed" "$file"
  rm -rf "$work"
done
