#!/usr/bin/env python3
"""Draw the program icon and write it as RGBA PNG files.

    make_icon.py [OUTPUT_DIR]     (default: ../app/resources next to this script)
    make_icon.py --hicolor DIR    (the desktop icon theme's sizes)

The first form writes icon32.png (32 x 32) and icon64.png (64 x 64) for the
program's resources; the second writes DIR/NxN/apps/numora.png for every size
the desktop menu asks for (16 to 256), laid out as the hicolor theme wants it.
The picture: a blue rounded square with a big yellow plus sign, a white
equals sign and a small star.

Shapes are signed distance functions in a 0..1 unit square, scaled to the
target size; each pixel is blended by its coverage, so both sizes get clean
anti-aliased edges.  The PNG encoder below writes the chunks directly with
zlib (no timestamps, so output is byte-identical on every run).
"""

import math
import os
import shutil
import struct
import subprocess
import sys
import zlib

SIZES = (32, 64)
HICOLOR_SIZES = (16, 32, 48, 64, 128, 256)


def round_rect(cx, cy, hw, hh, r):
    def f(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r

    return f


def capsule(ax, ay, bx, by, half):
    dx, dy = bx - ax, by - ay
    L = dx * dx + dy * dy

    def f(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / L))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - half

    return f


def star(cx, cy, r, rounding):
    pts = []
    for i in range(10):
        a = math.radians(-90 + 36 * i)
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))

    def f(x, y):
        best, inside = float("inf"), False
        for i in range(10):
            (ax, ay), (bx, by) = pts[i], pts[i - 1]
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
            if (ay > y) != (by > y) and x < dx * (y - ay) / dy + ax:
                inside = not inside
        return (-best if inside else best) - rounding

    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


TOP, BOTTOM = (0x4F, 0xB3, 0xF6), (0x25, 0x63, 0xEB)
YELLOW, YELLOW_DARK = (0xFF, 0xD2, 0x3F), (0xF2, 0x9E, 0x0C)
WHITE = (255, 255, 255)
SHADOW = (0x1A, 0x3F, 0x9A)


def layers():
    """(sdf, colour(x, y), opacity) in unit coordinates, back to front."""
    tile = round_rect(0.5, 0.5, 0.47, 0.47, 0.2)
    plus = union(capsule(0.35, 0.18, 0.35, 0.56, 0.085), capsule(0.16, 0.37, 0.54, 0.37, 0.085))
    equals = union(capsule(0.56, 0.66, 0.82, 0.66, 0.065), capsule(0.56, 0.82, 0.82, 0.82, 0.065))
    twinkle = star(0.77, 0.27, 0.13, 0.015)

    def shifted(f, dx=0.02, dy=0.03):
        return lambda x, y: f(x - dx, y - dy)

    return [
        (tile, lambda x, y: mix(TOP, BOTTOM, (x + 2 * y) / 3.0), 1.0),
        (shifted(plus), lambda x, y: SHADOW, 0.35),
        (shifted(equals), lambda x, y: SHADOW, 0.35),
        (plus, lambda x, y: mix(YELLOW, YELLOW_DARK, (y - 0.2) / 0.45), 1.0),
        (equals, lambda x, y: WHITE, 1.0),
        (twinkle, lambda x, y: WHITE, 0.95),
    ]


def render(size):
    """Return the rows of straight (not premultiplied) RGBA bytes for one icon size."""
    px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]  # premultiplied RGBA, 0..1
    for sdf, colour, opacity in layers():
        for y in range(size):
            for x in range(size):
                ux, uy = (x + 0.5) / size, (y + 0.5) / size
                d = sdf(ux, uy) * size  # distance in pixels
                if d >= 0.5:
                    continue
                a = opacity * (1.0 if d <= -0.5 else 0.5 - d)
                c = colour(ux, uy)
                p = px[y * size + x]
                for i in range(3):
                    p[i] = c[i] / 255.0 * a + p[i] * (1.0 - a)
                p[3] = a + p[3] * (1.0 - a)
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            r, g, b, a = px[y * size + x]
            if a <= 0.0:
                row += b"\0\0\0\0"
                continue
            row += bytes(min(255, int(v / a * 255 + 0.5)) for v in (r, g, b))
            row.append(min(255, int(a * 255 + 0.5)))
        rows.append(bytes(row))
    return rows


def png_bytes(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    raw = b"".join(b"\0" + row for row in rows)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def check_png(data, size, rows):
    """Parse the file back: signature, chunk CRCs, header and pixel data."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, kinds, idat = 8, [], b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert crc == zlib.crc32(kind + body) & 0xFFFFFFFF, kind
        kinds.append(kind)
        if kind == b"IHDR":
            assert struct.unpack(">IIBBBBB", body) == (size, size, 8, 6, 0, 0, 0)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    assert kinds[0] == b"IHDR" and kinds[-1] == b"IEND" and b"IDAT" in kinds
    assert zlib.decompress(idat) == b"".join(b"\0" + row for row in rows)
    # transparent corners, opaque middle
    assert rows[0][3] == 0 and rows[-1][-1] == 0
    mid = rows[size // 2]
    assert mid[(size // 2) * 4 + 3] == 255


def targets(argv):
    """(size, path) of every file to write, from the command line."""
    here = os.path.dirname(os.path.abspath(__file__))
    if len(argv) > 1 and argv[1] == "--hicolor":
        if len(argv) != 3:
            sys.exit("usage: make_icon.py --hicolor DIR")
        return [(size, os.path.join(argv[2], "%dx%d" % (size, size), "apps", "numora.png"))
                for size in HICOLOR_SIZES]
    out_dir = argv[1] if len(argv) > 1 else os.path.normpath(os.path.join(here, "..", "app", "resources"))
    return [(size, os.path.join(out_dir, "icon%d.png" % size)) for size in SIZES]


def main(argv):
    identify = shutil.which("identify")
    for size, path in targets(argv):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        rows = render(size)
        data = png_bytes(size, rows)
        check_png(data, size, rows)
        with open(path, "wb") as f:
            f.write(data)
        if identify:
            info = subprocess.run([identify, "-format", "%m %w %h", path],
                                  capture_output=True, text=True, check=True).stdout.split()
            assert info == ["PNG", str(size), str(size)], info
        print("%s  %dx%d RGBA PNG, %d bytes" % (path, size, size, len(data)))


if __name__ == "__main__":
    main(sys.argv)
