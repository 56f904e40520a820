#!/usr/bin/env python3
"""Writes the binary X fixtures from their text twins and the JPEG fixtures.

Run from this folder: python3 make_fixtures.py (needs ImageMagick's convert for JPEG).

The text-to-binary converter knows no templates: inside data it turns each run of
integers into one TOKEN_INTEGER_LIST and each run of decimals into one TOKEN_FLOAT_LIST
and drops the separators, which is what binary writers do. So the text must write
floats with a decimal point and integers without.
"""
import re
import struct
import subprocess

TOKEN_RE = re.compile(r'\s+|//[^\n]*|#[^\n]*|<[0-9A-Fa-f-]+>|"[^"]*"|[{}\[\];,]|[-A-Za-z0-9_.]+')
KEYWORDS = {"template": 31, "word": 40, "dword": 41, "float": 42, "double": 43, "char": 44,
            "uchar": 45, "sword": 46, "sdword": 47, "void": 48, "string": 49, "unicode": 50,
            "cstring": 51, "array": 52}
PUNCT = {"{": 10, "}": 11, "[": 14, "]": 15, ",": 19, ";": 20}


def tok(i):
    return struct.pack("<H", i)


def to_binary(text):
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
                out.extend(tok(7) + struct.pack("<I", len(run)) + b"".join(struct.pack("<f", v) for v in run))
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
            out.extend(tok(5) + bytes(16))
        elif w in PUNCT:
            out.extend(tok(PUNCT[w]))
        else:
            out.extend(tok(1) + struct.pack("<I", len(w)) + w.encode())
    flush()
    return bytes(out)


def convert_x(src, dst):
    text = open(src).read()
    # Simple state machine for templates: after the keyword, name, then a braced block.
    out = bytearray(b"xof 0303bin 0032")
    parts = re.split(r"(template\s+\w+\s*\{[^}]*\})", text[16:])
    for p in parts:
        if p.startswith("template"):
            name = re.match(r"template\s+(\w+)", p).group(1)
            out.extend(tok(31) + tok(1) + struct.pack("<I", len(name)) + name.encode())
            inner = p[p.index("{"):]
            words = [m.group(0) for m in TOKEN_RE.finditer(inner)]
            for w in words:
                if w.isspace() or w.startswith("//"):
                    continue
                if w.startswith("<"):
                    out.extend(tok(5) + bytes(16))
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
            out.extend(to_binary("xof 0303txt 0032" + p)[16:])
    open(dst, "wb").write(bytes(out))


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
    write_ppm("/tmp/quad_baseline.ppm", 40, 24, quadrants(40, 24))
    subprocess.check_call(["convert", "/tmp/quad_baseline.ppm", "-quality", "95", "-interlace", "none",
                           "-sampling-factor", "1x1", "baseline.jpg"])
    write_ppm("/tmp/quad_progressive.ppm", 48, 32, quadrants(48, 32))
    subprocess.check_call(["convert", "/tmp/quad_progressive.ppm", "-quality", "95", "-interlace", "Plane",
                           "-sampling-factor", "2x2", "progressive.jpg"])
