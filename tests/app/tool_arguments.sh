#!/usr/bin/env bash
# Which number arguments longrun and seastats take (exit 0) and which they refuse with
# their usage (exit 2), at the edges of every range they state.
# Usage: tool_arguments.sh LONGRUN SEASTATS
set -u
longrun=$1
seastats=$2

failures=0
# expect CODE TOOL ARGS...: the tool, run with ARGS, exits with CODE.
expect() {
  local code=$1 tool=$2
  shift 2
  "$tool" "$@" >/dev/null 2>&1
  local got=$?
  if [ "$got" != "$code" ]; then
    echo "FAIL: $(basename "$tool") $* exited $got, expected $code"
    failures=$((failures + 1))
  fi
}
# Cheap runs: one frame, no animation step, one sample.
at() { expect "$1" "$longrun" --frames 1 --at "$2" "${@:3}"; }
sea() { expect "$1" "$seastats" --steps 0 --samples 1 "${@:2}"; }

# Durations: the six units or plain seconds, from 0 up to a thousand years of 365 days.
for d in 0 90 90s 45m 5h 3d 2w 1y 2.5d 1000y 365000d; do at 0 "$d"; done
for d in -1 -5m 1001y 365001d nan inf 5x 5ms 5S s ""; do at 2 "$d"; done
at 0 60 --uptime 90
at 0 60 --uptime 60
at 2 60 --uptime 30   # up for less time than the saver ran
at 2 60 --uptime 5x
# Frames a second: above 0, at most 1000.
for f in 0.5 1 100 1000; do at 0 1 --fps "$f"; done
for f in 0 -0 -1 1000.5 1001 nan inf 100x ""; do at 2 1 --fps "$f"; done
# Frames: 1 to a million, whole numbers only.
for n in 1 2; do at 0 1 --frames "$n"; done
for n in 0 -1 1000001 1.5 1e3 abc ""; do at 2 1 --frames "$n"; done
# Settings: any 32-bit integer.
for o in --quality --speed --wind; do
  for v in 0 -2147483648 2147483647; do at 0 1 "$o" "$v"; done
  for v in 2147483648 -2147483649 9223372036854775808 1.0 0x10 ""; do at 2 1 "$o" "$v"; done
done
expect 2 "$longrun"                        # no --at
expect 2 "$longrun" --frames 1 --at        # a value missing
expect 2 "$longrun" --at 1 --frames 1 --bogus 1
expect 0 "$longrun" --at 1 --frames 1 --no-counter
expect 0 "$longrun" --help

# Settings: any 32-bit integer; steps 0 to 10^8; milliseconds 0 to 2^32 - 1; samples
# 1 to 4096.
for o in --quality --wind; do
  for v in 0 -2147483648 2147483647; do sea 0 "$o" "$v"; done
  for v in 2147483648 -2147483649 1.0 abc ""; do sea 2 "$o" "$v"; done
done
for v in -1 100000001 1.5 ""; do sea 2 --steps "$v"; done
for v in 0 4294967295; do sea 0 --ms "$v"; done
for v in -1 4294967296 1.5 ""; do sea 2 --ms "$v"; done
for v in 1 4096; do sea 0 --samples "$v"; done
for v in 0 4097 -1 1.5 ""; do sea 2 --samples "$v"; done
# The extent: a finite float, not negative. 3.4028236e38 rounds past the largest float;
# 1e-40 lies below the smallest normal float, an underflow the float reader reports.
for e in 0 168.42 1e-30 3.40282e38; do sea 0 --extent "$e"; done
for e in -1 -1e-30 inf nan 3.4028236e38 1e39 1e-40 5x ""; do sea 2 --extent "$e"; done
# Points: two finite floats and a comma between them.
for p in 1,2 -1.5,0 0,3e38; do sea 0 --point "$p"; done
for p in 1 1, ,1 1,2,3 a,b "1;2" 1,inf nan,1 1,1e39 1,1e-40; do sea 2 --point "$p"; done
sea 0 --point 1,2 --point 3,4 --scroll
sea 2 --nope 3
expect 0 "$seastats" --help

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
