#!/usr/bin/env python3
"""Writes the binary and compressed X fixtures from their text twins and the JPEG fixtures.

Run from this folder: python3 make_fixtures.py (needs ImageMagick's convert for JPEG).

The text-to-binary converter knows no templates: inside data it turns each run of
integers into one TOKEN_INTEGER_LIST and each run of decimals into one TOKEN_FLOAT_LIST
and drops the separators, which is what binary writers do. So the text must write
floats with a decimal point and integers without.

The compressor is our own MSZIP writer: 32 KB chunks of raw deflate, each with the
data before it as its dictionary.
"""
import re
import struct
import subprocess
import zlib

TOKEN_RE = re.compile(r'\s+|//[^\n]*|#[^\n]*|<[0-9A-Fa-f-]+>|"[^"]*"|[{}\[\];,]|[-A-Za-z0-9_.]+')
KEYWORDS = {"template": 31, "word": 40, "dword": 41, "float": 42, "double": 43, "char": 44,
            "uchar": 45, "sword": 46, "sdword": 47, "void": 48, "string": 49, "unicode": 50,
            "cstring": 51, "array": 52}
PUNCT = {"{": 10, "}": 11, "[": 14, "]": 15, ",": 19, ";": 20}


def tok(i):
    return struct.pack("<H", i)


def guid_bytes(text):
    """<xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx> in the GUID's memory layout."""
    h = bytes.fromhex(text.strip("<>").replace("-", ""))
    return h[3::-1] + h[5:3:-1] + h[7:5:-1] + h[8:]


def to_binary(text, double=False):
    """Data objects only; convert_x handles the template blocks."""
    assert text.startswith("xof 0303txt 0032")
    out = bytearray(b"xof 0303bin 0032")
    body = text[16:]
    words = [m.group(0) for m in TOKEN_RE.finditer(body)]
    words = [w for w in words if not w.isspace() and not w.startswith("//") and not w.startswith("#")]
    run_kind, run = None, []

    def flush():
        nonlocal run_kind, run
        if run:
            if run_kind == "i":
                out.extend(tok(6) + struct.pack("<I", len(run)) + b"".join(struct.pack("<I", v & 0xFFFFFFFF) for v in run))
            else:
                out.extend(tok(7) + struct.pack("<I", len(run)) +
                           b"".join(struct.pack("<d" if double else "<f", v) for v in run))
        run_kind, run = None, []

    for w in words:
        if re.fullmatch(r"-?\d+", w):
            if run_kind == "f":
                flush()
            run_kind = "i"
            run.append(int(w))
            continue
        if re.fullmatch(r"-?\d*\.\d+", w):
            if run_kind == "i":
                flush()
            run_kind = "f"
            run.append(float(w))
            continue
        if w in (";", ","):
            continue
        flush()
        if w.startswith('"'):
            s = w[1:-1].encode()
            out.extend(tok(2) + struct.pack("<I", len(s)) + s + tok(20))
        elif w.startswith("<"):
            out.extend(tok(5) + guid_bytes(w))
        elif w in PUNCT:
            out.extend(tok(PUNCT[w]))
        else:
            out.extend(tok(1) + struct.pack("<I", len(w)) + w.encode())
    flush()
    return bytes(out)


def convert_x(src, dst, double=False):
    text = open(src).read()
    # Simple state machine for templates: after the keyword, name, then a braced block.
    out = bytearray(b"xof 0303bin 0064" if double else b"xof 0303bin 0032")
    parts = re.split(r"(template\s+\w+\s*\{[^}]*\})", text[16:])
    for p in parts:
        if p.startswith("template"):
            name = re.match(r"template\s+(\w+)", p).group(1)
            out.extend(tok(31) + tok(1) + struct.pack("<I", len(name)) + name.encode())
            inner = p[p.index("{"):]
            words = [m.group(0) for m in TOKEN_RE.finditer(inner)]
            for w in words:
                if w.isspace() or w.startswith("//") or w.startswith("#"):
                    continue
                if w.startswith("<"):
                    out.extend(tok(5) + guid_bytes(w))
                elif w in PUNCT:
                    out.extend(tok(PUNCT[w]))
                elif w == "...":
                    out.extend(tok(18) * 3)
                elif w.lower() in KEYWORDS:
                    out.extend(tok(KEYWORDS[w.lower()]))
                elif re.fullmatch(r"\d+", w):
                    out.extend(tok(3) + struct.pack("<I", int(w)))
                else:
                    out.extend(tok(1) + struct.pack("<I", len(w)) + w.encode())
        else:
            out.extend(to_binary("xof 0303txt 0032" + p, double)[16:])
    open(dst, "wb").write(bytes(out))


def mszip(data):
    """A whole X file (header included) in its compressed encoding."""
    header = data[:16].replace(b"txt ", b"tzip", 1).replace(b"bin ", b"bzip", 1)
    body = data[16:]
    out = bytearray(header + struct.pack("<I", len(data)))
    done = 0
    while done < len(body):
        chunk = body[done:done + 32768]
        if done:
            c = zlib.compressobj(9, zlib.DEFLATED, -15, zdict=body[max(0, done - 32768):done])
        else:
            c = zlib.compressobj(9, zlib.DEFLATED, -15)
        packed = c.compress(chunk) + c.flush()
        out.extend(struct.pack("<HH", len(chunk), len(packed) + 2) + b"CK" + packed)
        done += len(chunk)
    return bytes(out)


def grid_text(n):
    """An n x n grid of quads in the xy plane, 1 unit apart, long enough for several chunks."""
    lines = ["xof 0303txt 0032", "// %d x %d quads" % (n, n), "Mesh Grid {", "%d;" % ((n + 1) * (n + 1))]
    pts = ["%d.0;%d.0;0.0;" % (x, y) for y in range(n + 1) for x in range(n + 1)]
    lines.append(",\n".join(pts) + ";")
    lines.append("%d;" % (n * n))
    faces = []
    for y in range(n):
        for x in range(n):
            a = y * (n + 1) + x
            faces.append("4;%d,%d,%d,%d;" % (a, a + n + 1, a + n + 2, a + 1))
    lines.append(",\n".join(faces) + ";")
    lines.append("}")
    return "\n".join(lines) + "\n"


# Each feature fixture in every encoding: text and binary, 32- and 64-bit floats, and
# compressed.
FEATURES = ["skinned", "references", "frames", "extras", "own_templates", "later_template"]


def write_variants(name):
    base = "x/" + name
    text = open(base + ".x", "rb").read()
    convert_x(base + ".x", base + "_bin.x")
    convert_x(base + ".x", base + "_bin64.x", double=True)
    open(base + "_txt64.x", "wb").write(text.replace(b"txt 0032", b"txt 0064", 1))
    open(base + "_tzip.x", "wb").write(mszip(text))
    open(base + "_bzip.x", "wb").write(mszip(open(base + "_bin.x", "rb").read()))


def write_ppm(path, width, height, pixel):
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (width, height))
        for y in range(height):
            for x in range(width):
                f.write(bytes(pixel(x, y)))


def quadrants(width, height):
    # Four flat colours: JPEG keeps flat areas close to exact, so the tests can check
    # colours away from the borders as well as the decoded pixels themselves.
    def pixel(x, y):
        if y < height // 2:
            return (230, 20, 20) if x < width // 2 else (20, 200, 40)
        return (30, 40, 220) if x < width // 2 else (240, 240, 240)
    return pixel


if __name__ == "__main__":
    convert_x("cube.x", "cube_bin.x")
    convert_x("templates.x", "templates_bin.x")
    for feature in FEATURES:
        write_variants(feature)
    open("x/grid.x", "w").write(grid_text(40))
    write_variants("grid")
    write_ppm("/tmp/quad_baseline.ppm", 40, 24, quadrants(40, 24))
    subprocess.check_call(["convert", "/tmp/quad_baseline.ppm", "-quality", "95", "-interlace", "none",
                           "-sampling-factor", "1x1", "baseline.jpg"])
    write_ppm("/tmp/quad_progressive.ppm", 48, 32, quadrants(48, 32))
    subprocess.check_call(["convert", "/tmp/quad_progressive.ppm", "-quality", "95", "-interlace", "Plane",
                           "-sampling-factor", "2x2", "progressive.jpg"])
