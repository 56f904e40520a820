# Where the two halves of a spanned picture meet, and at the desk's outer edges, no
# column may stand out from its neighbours as a line. Sourced by check_two_monitors.sh
# after lib.sh; uses OUT, w and h (one monitor's size; two side by side in the shots).
#
# The measure, per band of rows (open sea below the horizon, sky above it), taken in
# strips of 4 rows:
# - strips in which anything bright (the yacht, the moon) stands within 3 columns of the
#   seam are left out; a band with fewer than 4 strips left is "covered" and not judged;
# - at the seam, on the mean grey level (0..255) m(c) of each column over the band: a
#   line is a column darker (or brighter) than both its neighbours, by the smaller of the
#   two differences; a step between two halves lit a little differently is no line;
# - at an outer edge, which has one neighbour: the share of strips in which the column
#   differs from the next by more than 2 levels while that one and the one after it agree
#   to within 1, over the strips with nothing bright within 4 columns of that edge (the
#   yacht's mast can stand on the last column); an edge with fewer than 4 such strips,
#   or clear in fewer than a quarter of the band's strips (the yacht across it, whose dim
#   outline is all the clear strips show), is not judged: a fault runs down the whole
#   band and shows in the shots where the yacht is elsewhere.
# Each is held against the same measure over the ordinary columns of the band. A water
# grid that stops short of an edge leaves that column dark in the sea rows, some 20
# levels where ordinary columns' lines stay below one.

# seam_horizon SHOT: the first row of open sea: sky rows are bluer than green by several
# levels, the sea's are not (looked at in strips of 4 rows).
seam_horizon() {
    convert "$OUT/$1.png" -scale "1x$((h / 4))!" -depth 8 txt:- 2>/dev/null |
        awk -F'[,:() ]+' 'NR > 1 { sea[$2 + 0] = ($5 - $4 <= 3) }
            END { for (r = 0; r + 3 in sea; r++) if (sea[r] && sea[r + 1] && sea[r + 2] && sea[r + 3]) { print r * 4; exit }
                  print "none" }'
}

# seam_bands SHOT: "name first-row rows" of each band worth looking at: the sea from a
# third of the way down from the horizon, the sky down to some rows above it.
seam_bands() {
    local horizon sea sky
    horizon=$(seam_horizon "$1")
    [ "$horizon" = none ] && horizon=$h
    sea=$((horizon + (h - horizon) / 3))
    [ $((h - sea)) -ge 32 ] && echo "sea $sea $((h - sea))"
    sky=$((horizon - h / 10 - h / 25))
    [ "$sky" -ge 32 ] && echo "sky $((h / 25)) $sky"
    true
}

# seam_columns SHOT FIRST ROWS: the figures of one band of SHOT.png, on one line:
#   seam A B lines P99 MAX edges L R shares P99 MAX
# A and B the line figures of the left monitor's last column and the right one's first,
# then the 99th percentile and the largest size of it over the ordinary columns; L and R
# the edge shares of the desk's outer columns, then the same over the ordinary columns.
seam_columns() {
    convert "$OUT/$1.png" -crop "$((2 * w))x$3+0+$2" +repage -colorspace Gray \
        -scale "$((2 * w))x$(($3 / 4))!" -depth 8 gray:- 2>/dev/null | od -An -v -tu1 -w$((2 * w)) |
        awk -v n=$((2 * w)) -v seam="$w" '
            function size(x) { return x < 0 ? -x : x }
            # Per strip: the column sums, and whether each column stands out from the next
            # one, looking right, and the last one looking left.
            NF == n {
                # The yacht or the moon across the seam is no line: such strips are left
                # out, and the fault, which runs down the whole band, shows in the others.
                # The tip of a sail in the sky can be as dim as 85 grey levels over a sky of 20.
                for (c = seam - 2; c <= seam + 3; c++) if ($c > 60) next
                for (c = 1; c <= n; c++) m[c - 1] += $c
                for (c = 1; c <= n - 2; c++) if (size($c - $(c + 1)) > 2 && size($(c + 1) - $(c + 2)) <= 1) right[c - 1]++
                # Likewise at each outer edge: the mast of the yacht can stand on its last
                # column, lit from the side as dim as 95 grey levels over a sky of 20.
                bright = 0
                for (c = 1; c <= 4; c++) if ($c > 60) bright = 1
                if (!bright) { leftStrips++; if (size($1 - $2) > 2 && size($2 - $3) <= 1) firstOut++ }
                bright = 0
                for (c = n - 3; c <= n; c++) if ($c > 60) bright = 1
                if (!bright) { rightStrips++; if (size($n - $(n - 1)) > 2 && size($(n - 1) - $(n - 2)) <= 1) lastOut++ }
                strips++
            }
            function line(c,   a, b) {
                a = m[c] - m[c - 1]; b = m[c] - m[c + 1]
                if (a * b <= 0) return 0
                return a > 0 ? (a < b ? a : b) : (a > b ? a : b)
            }
            function share(c) { return 100 * right[c] / strips }
            function judged(clear) { return clear >= 4 && 4 * clear >= strips }
            # Sizes in steps of 0.01 (up to 100) for the percentiles.
            function count(kind, x) { x = size(x); if (x > top[kind]) top[kind] = x; x = int(x * 100); bins[kind, x > 10000 ? 10000 : x]++ }
            function p99(kind,   b, seen) { for (b = 0; seen < k * 0.99; b++) seen += bins[kind, b]; return (b - 1) / 100 }
            END {
                if (strips < 4) { print "covered"; exit }
                for (c = 0; c < n; c++) m[c] /= strips
                k = 0
                for (c = 3; c < n - 3; c++)
                    if (c < seam - 3 || c > seam + 2) { k++; count("line", line(c)); count("share", share(c)) }
                printf "seam %.2f %.2f lines %.2f %.2f edges %.0f %.0f shares %.0f %.0f\n",
                    line(seam - 1), line(seam), p99("line"), top["line"],
                    judged(leftStrips) ? 100 * firstOut / leftStrips : 0, judged(rightStrips) ? 100 * lastOut / rightStrips : 0,
                    p99("share"), top["share"]
            }'
}

# seam_lines FIGURES: the columns of one band's figures that stand out: a seam column
# beyond four times the ordinary columns' 99th percentile and beyond one level; an outer
# column standing out in at least a quarter of the strips, and in four times the share
# of the ordinary columns' 99th percentile.
seam_lines() {
    echo "$1" | awk '$1 == "seam" {
        lines = 4 * $5; if (lines < 1) lines = 1
        shares = 4 * $11; if (shares < 25) shares = 25
        if ($2 > lines || -$2 > lines) out = out " seam-left"
        if ($3 > lines || -$3 > lines) out = out " seam-right"
        if ($8 >= shares) out = out " outer-left"
        if ($9 >= shares) out = out " outer-right"
        print substr(out, 2) }'
}

# seam_shots NAME: 8 screenshots NAME-seam-K.png of the running saver, a second apart
# besides the time a shot takes (the camera moves on between them).
seam_shots() {
    local k
    for k in $(seq 8); do shot "$1-seam-$k"; sleep 1; done
}

# check_seam NAME LABEL: one check over the shots of seam_shots NAME that none shows a
# line at the seam or the outer edges, in the sea or the sky; the figures of every shot
# go to the log. Looked at after the saver has ended, which keeps its run short.
check_seam() {
    local name=$1 k band first rows figures lines verdict=
    echo "seam and edge figures, $2 (seam: line of the left and right column, ordinary columns' 99th percentile and largest, in grey levels; edges: share of strips in per cent, left and right, ordinary 99th percentile and largest):"
    for k in $(seq 8); do
        while read -r band first rows; do
            figures=$(seam_columns "$name-seam-$k" "$first" "$rows")
            echo "  $name shot $k $band rows $first+$rows: $figures"
            lines=$(seam_lines "$figures")
            [[ $figures == seam* || $figures == covered ]] || lines=unreadable
            [ -n "$lines" ] && verdict+="shot $k $band: $lines; "
        done < <(seam_bands "$name-seam-$k")
    done
    check "$2: no line at the seam or the outer edges in 8 shots, sea and sky" "$([ -z "$verdict" ]; echo $?)" "$verdict"
}
