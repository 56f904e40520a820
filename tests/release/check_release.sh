#!/bin/bash
# The release files of scripts/package.sh, as a distributor and a publisher check them:
#
#   - reproducible: the same source, copied to another folder and packaged again a day
#     later (faketime), in another time zone, locale and umask and with another number
#     of jobs, gives every file of dist/ byte for byte; the .scr files inside the zip
#     are compared one by one, so that a difference is named where it is;
#   - the manifest carries the version of project();
#   - signed: with a throwaway code-signing certificate (openssl), package.sh under
#     "bash -x" signs both .scr and the setup program so that osslsigncode verifies them
#     against that certificate, a byte changed after signing fails verification, the
#     password shows in no output, trace or command line, and packaging the same commit
#     again a day later gives the same signed bytes; a missing or wrong password stops
#     it without leaving release files.
# The uninstaller's signature is checked where it can be had, once installed under
# Wine (tests/e2e/check_setup.sh reads the signed release from OUT/signed).
#
#   tests/release/check_release.sh BUILD_DIR DIST_DIR OUT
#
# DIST_DIR holds what package.sh made from BUILD_DIR unsigned; BUILD_DIR/package.log,
# when present, is its output. Ends with "N passed, M failed".
set -u
BUILD=$(realpath "$1") DIST=$(realpath "$2") OUT=$3
here=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$here/../.." && pwd)
source "$ROOT/scripts/require.sh"
require git faketime openssl osslsigncode unzip cmp sha256sum tar makensis
rm -rf "$OUT"
mkdir -p "$OUT"
OUT=$(realpath "$OUT")
JOBS=${JOBS:-$(nproc)}

source "$ROOT/tests/lib/checks.sh"

version=$(sed -n 's/^project(Velmaris VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
setup=Velmaris-$version-setup.exe
archive=Velmaris-$version.zip
release_files="SHA256SUMS $archive $setup"
listing() { (cd "$1" && ls -A | LC_ALL=C sort | tr '\n' ' '); }
# differences A B: "" when the files are the same, else their sizes and first differing bytes
differences() {
    cmp -s "$1" "$2" && return
    echo "$(stat -c %s "$1") and $(stat -c %s "$2") bytes; differing at: $(cmp -l "$1" "$2" 2>/dev/null | head -n 4 | awk '{ printf "%d ", $1 - 1 }')"
}
# same_release A B WHAT: every file of dist folder A is byte for byte the one in B
same_release() {
    local a=$1 b=$2 what=$3 f d
    check "$what: the same files" "$([ "$(listing "$a")" = "$(listing "$b")" ]; echo $?)" "$(listing "$a")/ $(listing "$b")"
    mkdir -p "$a.zip" "$b.zip"
    unzip -q -o "$a/$archive" -d "$a.zip" && unzip -q -o "$b/$archive" -d "$b.zip"
    for f in 32-bit/Velmaris.scr 64-bit/Velmaris.scr LEGGIMI.txt; do
        d=$(differences "$a.zip/$f" "$b.zip/$f")
        check "$what: $f in the zip" "$([ -z "$d" ]; echo $?)" "$d"
    done
    for f in $release_files; do
        d=$(differences "$a/$f" "$b/$f")
        check "$what: $f" "$([ -z "$d" ]; echo $?)" "$d"
    done
}

for f in $release_files; do
    [ -f "$DIST/$f" ] || { echo "check_release: $DIST/$f is missing: run scripts/package.sh first"; echo "0 passed, 1 failed"; exit 1; }
done

# --- The same source elsewhere, another day -------------------------------------------
# A clone shares the commit (package.sh takes its time from there); the working tree's
# files go on top, so that what is tested is what is built here.
copy=$OUT/elsewhere/velmaris-source
git clone -q --shared --no-checkout "$ROOT" "$copy" && git -C "$copy" checkout -q --detach "$(git -C "$ROOT" rev-parse HEAD)"
(cd "$ROOT" && git ls-files -z --cached --others --exclude-standard | xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
    tar --null -T - -cf -) | tar -C "$copy" -xf -
other_jobs=$((JOBS + 1))
start=$SECONDS
# NO_FAKE_STAT: the files are the same; only the clock is a day ahead.
(cd "$copy" && umask 077 && env TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8 JOBS=$other_jobs \
    VELMARIS_BUILD="$OUT/elsewhere/build" VELMARIS_DIST="$OUT/elsewhere/dist" NO_FAKE_STAT=1 \
    faketime -f '+1d' bash scripts/package.sh </dev/null >"$OUT/elsewhere.log" 2>&1)
rc=$?
echo "the second release took $((SECONDS - start)) s"
check "elsewhere: package.sh a day later, umask 077, TZ=Pacific/Kiritimati, $other_jobs jobs" "$rc" "$(tail -n 3 "$OUT/elsewhere.log" | tr '\n' ' ')"
mkdir -p "$OUT/here"
cp "$DIST"/* "$OUT/here/"
[ "$rc" -eq 0 ] && same_release "$OUT/here" "$OUT/elsewhere/dist" "reproducible"

# --- The manifest's version --------------------------------------------------------------
for arch in win32 win64; do
    check "$arch: the manifest names version $version.0 (project())" \
        "$(grep -aqF "name=\"OrrintalSoftware.Velmaris\" version=\"$version.0\"" "$OUT/here.zip/${arch#win}-bit/Velmaris.scr"; echo $?)"
done
if [ -f "$BUILD/package.log" ]; then
    check "unsigned: package.sh says so in one line" "$([ "$(grep -c 'not signed' "$BUILD/package.log")" = 1 ]; echo $?)"
fi

# --- Signed ----------------------------------------------------------------------------
keys=$OUT/keys
mkdir -p "$keys"
chmod 700 "$keys"
password="pw-$(openssl rand -hex 12)"
(umask 077 && printf '%s\n' "$password" >"$keys/password")
# Valid from long before the commit (the signing time) to long after.
faketime '2020-01-01 00:00:00' openssl req -x509 -newkey rsa:2048 -nodes -days 7300 -subj '/CN=Velmaris test signer' \
    -addext 'keyUsage=critical,digitalSignature' -addext 'extendedKeyUsage=codeSigning' \
    -keyout "$keys/key.pem" -out "$keys/cert.pem" >"$keys/openssl.log" 2>&1 &&
    openssl pkcs12 -export -inkey "$keys/key.pem" -in "$keys/cert.pem" -out "$keys/signer.p12" \
        -passout "file:$keys/password" >>"$keys/openssl.log" 2>&1
check "a throwaway code-signing certificate" "$?" "$(tail -n 2 "$keys/openssl.log" | tr '\n' ' ')"
cp "$keys/cert.pem" "$OUT/signer.pem"
leaf=sha256:$(openssl x509 -in "$keys/cert.pem" -outform DER | sha256sum | cut -c1-64)

# Every command line of the signing tools, as they were started.
shims=$OUT/shims
mkdir -p "$shims"
for tool in osslsigncode makensis; do
    printf '#!/bin/sh\nprintf "%%s\\n" "%s $*" >>"%s/command-lines"\nexec %s "$@"\n' "$tool" "$shims" "$(command -v "$tool")" >"$shims/$tool"
    chmod +x "$shims/$tool"
done
signed_release() {  # signed_release DIST LOG [COMMAND PREFIX...]
    local dist=$1 log=$2; shift 2
    (cd "$ROOT" && env PATH="$shims:$PATH" VELMARIS_BUILD="$BUILD" VELMARIS_DIST="$dist" VELMARIS_SIGN_PKCS12="$keys/signer.p12" \
        VELMARIS_SIGN_PASSWORD_FILE="$keys/password" "$@" scripts/package.sh </dev/null >"$log" 2>&1)
}
# SHELLOPTS passes the trace on to every script package.sh starts (scripts/sign.sh too).
signed_release "$OUT/signed" "$OUT/signed.log" env SHELLOPTS=xtrace bash -x
rc=$?
check "signed: package.sh with a certificate, traced with bash -x" "$rc" "$(tail -n 3 "$OUT/signed.log" | tr '\n' ' ')"
check "signed: the password is in no output or trace" "$(! grep -qF "$password" "$OUT/signed.log"; echo $?)"
check "signed: nor on any command line of makensis or osslsigncode" \
    "$([ -s "$shims/command-lines" ] && ! grep -qF "$password" "$shims/command-lines"; echo $?)"
signings=$(grep -c '^osslsigncode sign ' "$shims/command-lines")
check "signed: osslsigncode signed four files (both .scr, the uninstaller, the setup program)" "$([ "$signings" = 4 ]; echo $?)" "$signings"
check "signed: it does not say the files are unsigned" "$(! grep -q 'not signed' "$OUT/signed.log"; echo $?)"
verify() { osslsigncode verify -CAfile "$keys/cert.pem" -require-leaf-hash "$leaf" -in "$1" >"$OUT/verify.log" 2>&1; }
if [ "$rc" -eq 0 ]; then
    mkdir -p "$OUT/signed.zip"
    unzip -q -o "$OUT/signed/$archive" -d "$OUT/signed.zip"
    for f in "signed.zip/32-bit/Velmaris.scr" "signed.zip/64-bit/Velmaris.scr" "signed/$setup"; do
        verify "$OUT/$f"
        check "signed: ${f#signed*/} carries a valid signature by the certificate" "$?" "$(grep -iE 'fail|error|mismatch' "$OUT/verify.log" | head -n 2 | tr '\n' ' ')"
    done
    (cd "$OUT/signed" && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1)
    check "signed: SHA256SUMS matches the signed files" "$?"
    # A byte of code changed after signing: the file no longer matches its signature.
    cp "$OUT/signed.zip/32-bit/Velmaris.scr" "$OUT/changed.scr"
    printf '\220' | dd of="$OUT/changed.scr" bs=1 seek=4100 conv=notrunc status=none
    verify "$OUT/changed.scr"
    check "signed: a byte changed after signing fails verification" "$([ $? -ne 0 ]; echo $?)"
    # Signing adds the signature and nothing else.
    osslsigncode remove-signature -in "$OUT/signed.zip/64-bit/Velmaris.scr" -out "$OUT/unsigned-again.scr" >/dev/null 2>&1
    d=$(differences "$OUT/unsigned-again.scr" "$OUT/here.zip/64-bit/Velmaris.scr")
    check "signed: without its signature the 64-bit .scr is the unsigned release's" "$([ -z "$d" ]; echo $?)" "$d"

    # The same commit, key and signing time a day later: the same bytes.
    signed_release "$OUT/signed-again" "$OUT/signed-again.log" env NO_FAKE_STAT=1 TZ=America/Adak faketime -f '+1d' bash
    check "signed again a day later" "$?" "$(tail -n 3 "$OUT/signed-again.log" | tr '\n' ' ')"
    [ -d "$OUT/signed-again" ] && same_release "$OUT/signed" "$OUT/signed-again" "signed reproducible"
fi

# Without the password, or with a wrong one: no release, and why.
printf 'not-the-password\n' >"$keys/wrong"
while IFS='|' read -r what password_file expected; do
    rm -rf "$OUT/refused"
    (cd "$ROOT" && env PATH="$shims:$PATH" VELMARIS_BUILD="$BUILD" VELMARIS_DIST="$OUT/refused" VELMARIS_SIGN_PKCS12="$keys/signer.p12" \
        VELMARIS_SIGN_PASSWORD_FILE="$password_file" bash scripts/package.sh </dev/null >"$OUT/refused.log" 2>&1)
    rc=$?
    check "refused ($what): fails, says why, leaves no release file" \
        "$([ "$rc" -ne 0 ] && grep -q "$expected" "$OUT/refused.log" && [ -z "$(ls -A "$OUT/refused" 2>/dev/null)" ]; echo $?)" \
        "exit $rc: $(tail -n 1 "$OUT/refused.log")"
done <<EOF
no password file||VELMARIS_SIGN_PASSWORD_FILE must name
unreadable password file|$keys/missing|cannot read the password file
wrong password|$keys/wrong|could not sign
EOF

summary
