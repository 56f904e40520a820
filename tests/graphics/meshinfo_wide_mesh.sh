#!/usr/bin/env bash
# meshinfo on an X mesh of 70,000 vertices, more than 16-bit indices address: refused
# without --32bit, with a message that names the option; loaded with it.
# Usage: meshinfo_wide_mesh.sh MESHINFO
set -u
meshinfo=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mesh=$dir/wide.x

# Vertex i sits at (i div 3, 1 if i mod 3 = 1, 1 if i mod 3 = 2): faces (3k, 3k+1, 3k+2)
# are right triangles, and one more face takes the last vertex, 69999, so every vertex
# is used: 23,333 + 1 faces. Bounds (0, 0, 0) .. (23333, 1, 1).
awk 'BEGIN {
  n = 70000; faces = int(n / 3) + 1
  print "xof 0303txt 0032"
  print "Mesh Wide {"
  print n ";"
  for (i = 0; i < n; i++) {
    printf "%d;%d;%d;%s\n", int(i / 3), (i % 3 == 1), (i % 3 == 2), (i < n - 1 ? "," : ";")
  }
  print faces ";"
  for (k = 0; k < faces - 1; k++) printf "3;%d,%d,%d;,\n", 3 * k, 3 * k + 1, 3 * k + 2
  printf "3;%d,%d,%d;;\n", n - 3, n - 2, n - 1
  print "}"
}' >"$mesh"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$("$meshinfo" "$mesh" 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "without --32bit: exit code $status, not 1"
grep -q 'D3DXERR_INVALIDMESH (0x88760B55)' <<<"$out" || fail "without --32bit: no result code by name: $out"
grep -q -- 'with --32bit' <<<"$out" || fail "without --32bit: the message does not name the option: $out"

out=$("$meshinfo" --32bit "$mesh" 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "with --32bit: exit code $status: $out"
grep -q '32-bit indices' <<<"$out" || fail "with --32bit: not loaded with 32-bit indices: $out"
grep -Eq '^loaded +70000 vertices, 23334 faces' <<<"$out" || fail "with --32bit: wrong counts: $out"
grep -q 'bounds     (0, 0, 0) .. (23333, 1, 1)' <<<"$out" || fail "with --32bit: wrong bounds: $out"

[ "$failures" -eq 0 ] && echo "meshinfo wide mesh: 2 runs as expected"
exit $((failures > 0))
