#!/usr/bin/env python3
"""Draw the welcome picture shown on the start screen.

    make_welcome.py [OUTPUT_JPEG]     (default: ../app/resources/welcome.jpg)

The picture is 500 x 401 pixels: a sky with a smiling sun, clouds and little
stars, balloons spelling 2 + 3 = 5, green hills with flowers, a pencil and a
stack of toy blocks showing the other arithmetic signs.  No fonts are used;
digits and signs are thick round-capped strokes.

Every shape is described by a signed distance function (negative inside,
positive outside, in pixels).  Painting a shape visits only its bounding box
and blends each pixel by its coverage, clamp(0.5 - distance), which gives
smooth anti-aliased edges without supersampling.  The result is written as a
binary PPM and turned into a baseline JPEG by ImageMagick (or cjpeg).
Everything is deterministic: no randomness, no time stamps.
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 500, 401
QUALITY = 90


# --------------------------------------------------------------------------
# Canvas


class Canvas:
    def __init__(self, width, height):
        self.w = width
        self.h = height
        self.px = [[0.0, 0.0, 0.0] for _ in range(width * height)]

    def fill(self, colour_at):
        for y in range(self.h):
            for x in range(self.w):
                self.px[y * self.w + x] = list(colour_at(x + 0.5, y + 0.5))

    def paint(self, sdf, colour, bbox, alpha=1.0):
        """Blend colour over every pixel covered by the shape sdf.

        colour is an (r, g, b) tuple or a function (x, y) -> (r, g, b), alpha
        a number or a function (x, y) -> opacity; bbox = (x0, y0, x1, y1)
        bounds the shape in pixel coordinates.
        """
        x0 = max(0, int(math.floor(bbox[0])) - 1)
        y0 = max(0, int(math.floor(bbox[1])) - 1)
        x1 = min(self.w, int(math.ceil(bbox[2])) + 1)
        y1 = min(self.h, int(math.ceil(bbox[3])) + 1)
        flat = not callable(colour)
        fixed_alpha = not callable(alpha)
        for y in range(y0, y1):
            cy = y + 0.5
            row = y * self.w
            for x in range(x0, x1):
                cx = x + 0.5
                d = sdf(cx, cy)
                if d >= 0.5:
                    continue
                a = alpha if fixed_alpha else alpha(cx, cy)
                cov = a if d <= -0.5 else a * (0.5 - d)
                c = colour if flat else colour(cx, cy)
                p = self.px[row + x]
                p[0] += (c[0] - p[0]) * cov
                p[1] += (c[1] - p[1]) * cov
                p[2] += (c[2] - p[2]) * cov

    def ppm_bytes(self):
        out = bytearray(b"P6\n%d %d\n255\n" % (self.w, self.h))
        for p in self.px:
            for v in p:
                out.append(min(255, max(0, int(v + 0.5))))
        return bytes(out)


# --------------------------------------------------------------------------
# Signed distance functions (all return a closure f(x, y) -> distance)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    # Good approximation of the true distance near the outline.
    def f(x, y):
        px, py = (x - cx) / rx, (y - cy) / ry
        k0 = math.hypot(px, py)
        if k0 == 0.0:
            return -min(rx, ry)
        k1 = math.hypot(px / rx, py / ry)
        return k0 * (k0 - 1.0) / k1

    return f


def round_rect(cx, cy, hw, hh, r):
    """Rectangle centred on (cx, cy), half sizes hw x hh, corner radius r."""

    def f(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r

    return f


def seg_dist(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    L = dx * dx + dy * dy
    t = 0.0 if L == 0.0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / L))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def strokes(polylines, width):
    """Round-capped, round-joined strokes along a list of point lists."""
    segs = []
    for line in polylines:
        for a, b in zip(line, line[1:]):
            segs.append((a[0], a[1], b[0], b[1]))
        if len(line) == 1:
            segs.append((line[0][0], line[0][1], line[0][0], line[0][1]))
    half = width / 2.0

    def f(x, y):
        return min(seg_dist(x, y, *s) for s in segs) - half

    return f


def polygon(points):
    """Exact signed distance to a simple polygon."""
    n = len(points)

    def f(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[i - 1]
            best = min(best, seg_dist(x, y, ax, ay, bx, by))
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
        return -best if inside else best

    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def inflate(f, r):
    return lambda x, y: f(x, y) - r


def points_bbox(points, pad=0.0):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)


def arc(cx, cy, r, a0, a1, steps=24, ry=None):
    """Points along an arc; angles in degrees, 0 = right, 90 = down."""
    ry = r if ry is None else ry
    pts = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        pts.append((cx + r * math.cos(a), cy + ry * math.sin(a)))
    return pts


def rotate_pts(points, cx, cy, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in points]


# --------------------------------------------------------------------------
# Digits and signs as strokes in a unit box (x right, y down, 0..1)

GLYPHS = {
    "2": [arc(0.5, 0.28, 0.3, 200, 360, 16) + arc(0.5, 0.28, 0.3, 0, 40, 6) + [(0.16, 1.0), (0.86, 1.0)]],
    "3": [
        arc(0.48, 0.25, 0.27, 205, 450, 22),
        arc(0.48, 0.72, 0.3, 270, 515, 22),
    ],
    "5": [[(0.82, 0.0), (0.26, 0.0), (0.22, 0.44)] + arc(0.5, 0.68, 0.32, 222, 495, 26)],
    "+": [[(0.5, 0.12), (0.5, 0.88)], [(0.12, 0.5), (0.88, 0.5)]],
    "-": [[(0.14, 0.5), (0.86, 0.5)]],
    "x": [[(0.2, 0.2), (0.8, 0.8)], [(0.8, 0.2), (0.2, 0.8)]],
    "/": [[(0.14, 0.5), (0.86, 0.5)], [(0.5, 0.17)], [(0.5, 0.83)]],
    "=": [[(0.14, 0.33), (0.86, 0.33)], [(0.14, 0.67), (0.86, 0.67)]],
}


def glyph(ch, cx, cy, w, h, width, dot_scale=1.0):
    """A glyph centred on (cx, cy) in a w x h box; returns (sdf, bbox)."""
    lines = [[(cx + (px - 0.5) * w, cy + (py - 0.5) * h) for px, py in line] for line in GLYPHS[ch]]
    f = strokes(lines, width)
    if ch == "/":
        # the dots of the division sign are a little fatter than the bar
        dots = [circle(*line[0], width * 0.5 * dot_scale) for line in lines if len(line) == 1]
        f = union(strokes(lines[:1], width), *dots)
    pts = [p for line in lines for p in line]
    return f, points_bbox(pts, width)


# --------------------------------------------------------------------------
# Colours


def hex_rgb(s):
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


WHITE = (255, 255, 255)
SKY_TOP = hex_rgb("4FB3F6")
SKY_LOW = hex_rgb("D9F2FF")
INK = hex_rgb("5A3A1E")


# --------------------------------------------------------------------------
# Scene parts


def draw_sky(cv):
    def sky(x, y):
        return mix(SKY_TOP, SKY_LOW, (y / 260.0) ** 1.2)

    cv.fill(sky)


def draw_star(cv, cx, cy, r, colour, alpha=1.0, turn=0.0):
    pts = []
    for i in range(10):
        a = math.radians(-90 + turn + 36 * i)
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    cv.paint(inflate(polygon(pts), r * 0.12), colour, points_bbox(pts, r * 0.2), alpha)


def draw_sun(cv, cx, cy, r):
    # soft glow fading out smoothly
    g = r * 2.1

    def glow(x, y):
        t = 1.0 - math.hypot(x - cx, y - cy) / g
        return 0.55 * t * t if t > 0 else 0.0

    cv.paint(circle(cx, cy, g), hex_rgb("FFF6C2"), (cx - g, cy - g, cx + g, cy + g), glow)
    # rays: rounded wedges between the glow and the face
    for i in range(12):
        a = math.radians(i * 30 + 15)
        inner, outer = r * 1.12, r * (1.55 if i % 2 == 0 else 1.4)
        ax, ay = cx + inner * math.cos(a), cy + inner * math.sin(a)
        bx, by = cx + outer * math.cos(a), cy + outer * math.sin(a)
        cv.paint(strokes([[(ax, ay), (bx, by)]], 7), hex_rgb("FFC21A"), points_bbox([(ax, ay), (bx, by)], 5))

    body_in, body_out = hex_rgb("FFE45C"), hex_rgb("FFB81F")

    def body(x, y):
        d = math.hypot(x - cx + r * 0.3, y - cy + r * 0.3) / (r * 1.5)
        return mix(body_in, body_out, d)

    cv.paint(circle(cx, cy, r), body, (cx - r, cy - r, cx + r, cy + r))
    # happy closed eyes, rosy cheeks and a wide smile
    for ex in (cx - r * 0.36, cx + r * 0.36):
        eye = arc(ex, cy - r * 0.08, r * 0.16, 200, 340, 10)
        cv.paint(strokes([eye], 3.6), INK, points_bbox(eye, 4))
        cheek_x = ex + (-1 if ex < cx else 1) * r * 0.12
        cv.paint(ellipse(cheek_x, cy + r * 0.22, r * 0.16, r * 0.11), hex_rgb("FF8A80"),
                 (cheek_x - r * 0.2, cy + r * 0.08, cheek_x + r * 0.2, cy + r * 0.36), 0.55)
    smile = arc(cx, cy + r * 0.1, r * 0.42, 25, 155, 18)
    cv.paint(strokes([smile], 3.8), INK, points_bbox(smile, 4))


def draw_cloud(cv, cx, cy, s):
    puffs = [(-0.9, 0.15, 0.42), (-0.4, -0.2, 0.55), (0.25, -0.3, 0.62), (0.8, 0.05, 0.45), (0.0, 0.2, 0.5)]
    parts = [circle(cx + dx * s, cy + dy * s, r * s) for dx, dy, r in puffs]
    parts.append(round_rect(cx - 0.05 * s, cy + 0.3 * s, 1.2 * s, 0.28 * s, 0.28 * s))
    shape = union(*parts)
    box = (cx - 1.4 * s, cy - 1.0 * s, cx + 1.4 * s, cy + 0.6 * s)
    shade = hex_rgb("DCEBFA")

    def colour(x, y):
        return mix(WHITE, shade, (y - (cy - 0.2 * s)) / (0.8 * s))

    # faint shadow below, then the cloud itself
    cv.paint(lambda x, y: shape(x - 2, y - 4), hex_rgb("9FCFF2"), (box[0], box[1], box[2] + 3, box[3] + 5), 0.35)
    cv.paint(shape, colour, box)


def draw_balloon(cv, cx, cy, rx, ry, colour, ch, string_to):
    dark = mix(colour, (0, 0, 0), 0.25)
    light = mix(colour, WHITE, 0.35)
    # string first, so the balloon covers its top end
    sx, sy = cx, cy + ry + 6
    ex, ey = string_to
    pts = []
    for i in range(21):
        t = i / 20
        wob = 5 * math.sin(t * math.pi * 2.2) * (1 - t * 0.3)
        pts.append((sx + (ex - sx) * t + wob, sy + (ey - sy) * t))
    cv.paint(strokes([pts], 1.6), hex_rgb("7A6A5A"), points_bbox(pts, 2))
    # knot
    knot = [(cx, cy + ry - 2), (cx - 6, cy + ry + 8), (cx + 6, cy + ry + 8)]
    cv.paint(inflate(polygon(knot), 1.2), dark, points_bbox(knot, 3))

    def body(x, y):
        d = math.hypot(x - (cx - rx * 0.35), y - (cy - ry * 0.4)) / (ry * 1.7)
        return mix(light, dark, d)

    cv.paint(ellipse(cx, cy, rx, ry), body, (cx - rx, cy - ry, cx + rx, cy + ry))
    # shine
    cv.paint(ellipse(cx - rx * 0.48, cy - ry * 0.5, rx * 0.16, ry * 0.24), WHITE,
             (cx - rx, cy - ry, cx, cy), 0.6)
    f, box = glyph(ch, cx + 1, cy - 1, rx * 0.8, ry * 0.9, 6.5, 1.25)
    cv.paint(f, WHITE, box)


def hill(cv, cx, cy, r, top, bottom):
    def colour(x, y):
        return mix(top, bottom, (y - (cy - r)) / 160.0)

    cv.paint(circle(cx, cy, r), colour, (cx - r, cy - r, cx + r, cy + r))


def draw_flower(cv, cx, cy, r, petal):
    stem = [(cx, cy), (cx + 1, cy + r * 2.6)]
    cv.paint(strokes([stem], 2.2), hex_rgb("3E8E3A"), points_bbox(stem, 2))
    for i in range(5):
        a = math.radians(i * 72 - 90)
        px, py = cx + r * 0.75 * math.cos(a), cy + r * 0.75 * math.sin(a)
        cv.paint(circle(px, py, r * 0.55), petal, (px - r, py - r, px + r, py + r))
    cv.paint(circle(cx, cy, r * 0.45), hex_rgb("FFD23F"), (cx - r, cy - r, cx + r, cy + r))


def draw_pencil(cv, x0, y0, length, thick, deg):
    """A pencil lying at an angle; (x0, y0) is the eraser end."""
    h = thick / 2.0
    eraser, ferrule, body_len, wood_len = thick * 0.9, thick * 0.7, length - thick * 3.3, thick * 1.7
    xs = [x0, x0 + eraser, x0 + eraser + ferrule, x0 + eraser + ferrule + body_len]

    def part(pts, colour, rounding=0.0):
        pts = rotate_pts(pts, x0, y0, deg)
        cv.paint(inflate(polygon(pts), rounding), colour, points_bbox(pts, rounding + 2))

    # shadow on the grass
    shadow = rotate_pts([(x0, y0 - h), (xs[3] + wood_len, y0), (x0, y0 + h)], x0, y0, deg)
    shadow = [(x + 3, y + 6) for x, y in shadow]
    cv.paint(inflate(polygon(shadow), 3), hex_rgb("2F7A33"), points_bbox(shadow, 6), 0.35)

    part([(x0 + 2, y0 - h + 2), (xs[1], y0 - h + 2), (xs[1], y0 + h - 2), (x0 + 2, y0 + h - 2)],
         hex_rgb("FF8FAB"), 2)
    part([(xs[1], y0 - h), (xs[2], y0 - h), (xs[2], y0 + h), (xs[1], y0 + h)], hex_rgb("C9CED6"), 0.5)
    part([(xs[2], y0 - h), (xs[3], y0 - h), (xs[3], y0 + h), (xs[2], y0 + h)], hex_rgb("FFC233"), 0.5)
    part([(xs[2], y0 - h), (xs[3], y0 - h), (xs[3], y0 - h / 3), (xs[2], y0 - h / 3)], hex_rgb("FFD866"))
    part([(xs[2], y0 + h / 3), (xs[3], y0 + h / 3), (xs[3], y0 + h), (xs[2], y0 + h)], hex_rgb("F2A81D"))
    part([(xs[3], y0 - h), (xs[3] + wood_len, y0), (xs[3], y0 + h)], hex_rgb("F6D7A7"), 0.5)
    lead = wood_len * 0.38
    part([(xs[3] + wood_len - lead, y0 - h * lead / wood_len), (xs[3] + wood_len, y0),
          (xs[3] + wood_len - lead, y0 + h * lead / wood_len)], hex_rgb("4A4A58"), 0.5)
    # ferrule grooves
    for k in (0.35, 0.65):
        gx = xs[1] + ferrule * k
        pts = rotate_pts([(gx, y0 - h + 1), (gx, y0 + h - 1)], x0, y0, deg)
        cv.paint(strokes([pts], 1.2), hex_rgb("9AA1AC"), points_bbox(pts, 2))


def draw_block(cv, cx, cy, s, colour, ch):
    """A toy block: a darker side face peeking out, a lighter front, a sign."""
    dark = mix(colour, (0, 0, 0), 0.28)
    light = mix(colour, WHITE, 0.25)
    h = s / 2.0
    r = s * 0.16
    cv.paint(round_rect(cx + 5, cy - 5, h, h, r), dark, (cx - h + 5, cy - h - 5, cx + h + 5, cy + h - 5))

    def face(x, y):
        return mix(light, colour, ((x - cx + h) + (y - cy + h)) / (2 * s))

    cv.paint(round_rect(cx, cy, h, h, r), face, (cx - h, cy - h, cx + h, cy + h))
    cv.paint(round_rect(cx, cy, h - 5, h - 5, r * 0.6), WHITE, (cx - h, cy - h, cx + h, cy + h), 0.22)
    f, box = glyph(ch, cx, cy, s * 0.62, s * 0.62, s * 0.14, 1.3)
    cv.paint(f, WHITE, box)


def draw_grass_tuft(cv, x, y, colour):
    blades = [[(x - 5, y), (x - 7, y - 9)], [(x, y), (x, y - 12)], [(x + 5, y), (x + 8, y - 8)]]
    cv.paint(strokes(blades, 2.2), colour, (x - 10, y - 14, x + 10, y + 2))


def draw_scene():
    cv = Canvas(WIDTH, HEIGHT)
    draw_sky(cv)

    # twinkles in the sky
    for x, y, r, a in ((40, 30, 7, 0.9), (225, 26, 6, 0.8), (305, 110, 5, 0.7), (30, 165, 5, 0.7),
                       (470, 185, 6, 0.8), (168, 75, 4.5, 0.7)):
        draw_star(cv, x, y, r, WHITE, a, turn=(x * 7) % 30)

    draw_sun(cv, 418, 72, 40)
    draw_cloud(cv, 110, 68, 38)
    draw_cloud(cv, 300, 52, 26)

    # back and front hills
    hill(cv, 90, 640, 380, hex_rgb("A6E07A"), hex_rgb("7CC95A"))
    hill(cv, 470, 660, 390, hex_rgb("9ADB6E"), hex_rgb("6FBF4F"))
    hill(cv, 250, 900, 580, hex_rgb("74C653"), hex_rgb("4FA83D"))

    # balloons: 2 + 3 = 5, strings gathered low in the middle
    balloons = [
        (62, 178, 27, 33, hex_rgb("FF5A5F"), "2"),
        (124, 158, 24, 29, hex_rgb("FF9F1C"), "+"),
        (186, 172, 27, 33, hex_rgb("3A86FF"), "3"),
        (248, 152, 24, 29, hex_rgb("2EC4B6"), "="),
        (312, 176, 27, 33, hex_rgb("B15EFF"), "5"),
    ]
    for cx, cy, rx, ry, colour, ch in balloons:
        draw_balloon(cv, cx, cy, rx, ry, colour, ch, (cx + (190 - cx) * 0.25, cy + ry + 50))

    # flowers and grass on the hills
    for x, y, r, c in ((40, 292, 6, "FFFFFF"), (205, 312, 5.5, "FF7EB6"), (275, 300, 6, "FFFFFF"),
                       (470, 300, 5.5, "FF7EB6"), (330, 362, 6, "FFE066"), (262, 374, 5.5, "FF7EB6")):
        draw_flower(cv, x, y, r, hex_rgb(c))
    for x, y in ((150, 300), (240, 345), (18, 340), (440, 260), (420, 390), (300, 392)):
        draw_grass_tuft(cv, x, y, hex_rgb("3E9A3A"))

    draw_pencil(cv, 40, 378, 190, 18, -14)

    # toy blocks: two on the grass, one on top
    cv.paint(ellipse(405, 377, 60, 8), hex_rgb("2F7A33"), (345, 369, 465, 385), 0.3)
    draw_block(cv, 372, 348, 50, hex_rgb("FF5A5F"), "-")
    draw_block(cv, 430, 348, 50, hex_rgb("3A86FF"), "/")
    draw_block(cv, 401, 292, 50, hex_rgb("FFBE0B"), "x")
    return cv


# --------------------------------------------------------------------------
# Output


def jpeg_info(data):
    """Return (width, height, baseline?) from the frame header of a JPEG."""
    assert data[:2] == b"\xff\xd8", "not a JPEG"
    i = 2
    while i + 4 <= len(data):
        assert data[i] == 0xFF, "bad marker at %d" % i
        marker = data[i + 1]
        if marker == 0xFF:
            i += 1
            continue
        length = (data[i + 2] << 8) | data[i + 3]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            h = (data[i + 5] << 8) | data[i + 6]
            w = (data[i + 7] << 8) | data[i + 8]
            return w, h, marker == 0xC0
        i += 2 + length
    raise AssertionError("no frame header")


def encode_jpeg(ppm_path, jpg_path):
    convert = shutil.which("convert")
    if convert:
        subprocess.run([convert, ppm_path, "-strip", "-interlace", "none", "-quality", str(QUALITY),
                        "-sampling-factor", "1x1", "jpeg:" + jpg_path], check=True)
        return "convert"
    cjpeg = shutil.which("cjpeg")
    if cjpeg:
        with open(jpg_path, "wb") as out:
            subprocess.run([cjpeg, "-quality", str(QUALITY), "-baseline", "-sample", "1x1", "-optimize", ppm_path],
                           stdout=out, check=True)
        return "cjpeg"
    raise SystemExit("neither ImageMagick 'convert' nor 'cjpeg' found")


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[1] if len(argv) > 1 else os.path.normpath(os.path.join(here, "..", "app", "resources", "welcome.jpg"))
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)

    ppm = draw_scene().ppm_bytes()
    assert len(ppm) == len(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT)) + WIDTH * HEIGHT * 3

    with tempfile.TemporaryDirectory() as tmp:
        ppm_path = os.path.join(tmp, "welcome.ppm")
        with open(ppm_path, "wb") as f:
            f.write(ppm)
        tool = encode_jpeg(ppm_path, out)

    with open(out, "rb") as f:
        data = f.read()
    w, h, baseline = jpeg_info(data)
    assert (w, h) == (WIDTH, HEIGHT), (w, h)
    assert baseline, "JPEG is not baseline"

    identify = shutil.which("identify")
    if identify:
        fmt = subprocess.run([identify, "-format", "%m %w %h %[interlace]", out],
                             capture_output=True, text=True, check=True).stdout.split()
        assert fmt == ["JPEG", str(WIDTH), str(HEIGHT), "None"], fmt
    print("%s  %dx%d baseline JPEG via %s, %d bytes" % (out, w, h, tool, len(data)))


if __name__ == "__main__":
    main(sys.argv)
