#!/usr/bin/env python3
"""Builds the bundled sample scenario in scenario/.

The scripts are written in UTF-8 in tools/sample/NAME.utf8 so that they can be read and edited
anywhere; this draws the pictures beside them and hands the folder to qmb-pack (build/author/qmb-pack,
or the program named in QMB_PACK), which converts each script to EUC-JP as scenario/NAME, copies the
pictures and checks the scenario with the checker; any finding is refused. Python 3 standard library
only; the output is the same on every run.

    python3 tools/make_sample.py            # write scenario/
    python3 tools/make_sample.py --check    # only convert and check the scripts, write nothing
"""

import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SOURCES = ROOT / "tools" / "sample"
OUTPUT = ROOT / "scenario"


# --------------------------------------------------------------------------------------------
# Scripts
# --------------------------------------------------------------------------------------------

PACK = Path(os.environ.get("QMB_PACK", ROOT / "build" / "author" / "qmb-pack"))


def pack(source, target):
    """Converts the UTF-8 sources with qmb-pack, the game's own table and checker, into the
    scenario folder, and stops on any refusal or finding."""
    if not PACK.exists():
        sys.exit(f"{PACK} is missing: build the project first (bash scripts/build.sh), or name "
                 "the converter in QMB_PACK")
    result = subprocess.run([str(PACK), str(source), str(target)], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(result.stdout + result.stderr)


def script_sources():
    sources = sorted(SOURCES.glob("*.utf8"))
    if not any(source.name == "title.mle.utf8" for source in sources):
        sys.exit("the scenario needs a title.mle")
    return sources


# --------------------------------------------------------------------------------------------
# Pictures
# --------------------------------------------------------------------------------------------

def mix(first, second, amount):
    return tuple(a + (b - a) * amount for a, b in zip(first, second))


def clamp(value, low=0.0, high=1.0):
    return low if value < low else high if value > high else value


def ramp(stops, position):
    """Colour at a position of a gradient given as [(position, colour), ...]."""
    if position <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if position <= p1:
            return mix(c0, c1, (position - p0) / (p1 - p0) if p1 > p0 else 1.0)
    return stops[-1][1]


class Canvas:
    """An RGB picture in floats (0 to 255) with a few painting operations, all anti-aliased
    enough for soft, storybook shapes."""

    def __init__(self, width, height, colour=(0, 0, 0)):
        self.width = width
        self.height = height
        self.red = [float(colour[0])] * (width * height)
        self.green = [float(colour[1])] * (width * height)
        self.blue = [float(colour[2])] * (width * height)

    def blend(self, x, y, colour, alpha):
        if alpha <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        alpha = min(alpha, 1.0)
        at = y * self.width + x
        self.red[at] += (colour[0] - self.red[at]) * alpha
        self.green[at] += (colour[1] - self.green[at]) * alpha
        self.blue[at] += (colour[2] - self.blue[at]) * alpha

    def get(self, x, y):
        at = y * self.width + x
        return self.red[at], self.green[at], self.blue[at]

    def vertical(self, stops, top=0, bottom=None):
        bottom = self.height if bottom is None else bottom
        for y in range(top, bottom):
            colour = ramp(stops, (y - top) / max(1, bottom - top - 1))
            for x in range(self.width):
                self.blend(x, y, colour, 1.0)

    def rect(self, x0, y0, x1, y1, colour, alpha=1.0):
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)))):
                self.blend(x, y, colour, alpha)

    def shape(self, coverage, box, colour, alpha=1.0):
        """Paints where coverage(x, y) (0 to 1, at the pixel's centre) is above 0."""
        x0, y0, x1, y1 = box
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)) + 1)):
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)) + 1)):
                amount = coverage(x + 0.5, y + 0.5)
                if amount > 0:
                    self.blend(x, y, colour, amount * alpha)

    def circle(self, cx, cy, radius, colour, alpha=1.0):
        self.shape(lambda x, y: clamp(radius - math.hypot(x - cx, y - cy) + 0.5),
                   (cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1),
                   colour, alpha)

    def ellipse(self, cx, cy, rx, ry, colour, alpha=1.0):
        def coverage(x, y):
            distance = math.hypot((x - cx) / rx, (y - cy) / ry)
            return clamp((1 - distance) * min(rx, ry) + 0.5)
        self.shape(coverage, (cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1), colour, alpha)

    def crescent(self, cx, cy, radius, dx, dy, colour):
        def coverage(x, y):
            lit = clamp(radius - math.hypot(x - cx, y - cy) + 0.5)
            shade = clamp(radius - math.hypot(x - cx - dx, y - cy - dy) + 0.5)
            return lit * (1 - shade)
        self.shape(coverage, (cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1),
                   colour)

    def glow(self, cx, cy, radius, colour, strength):
        def coverage(x, y):
            distance = math.hypot(x - cx, y - cy) / radius
            return strength * (1 - distance) ** 2 if distance < 1 else 0
        self.shape(coverage, (cx - radius, cy - radius, cx + radius, cy + radius), colour)

    def polygon(self, points, colour, alpha=1.0, samples=4):
        """Fills a polygon, even-odd, with vertical and horizontal edge smoothing."""
        top = max(0, int(min(p[1] for p in points)))
        bottom = min(self.height - 1, int(math.ceil(max(p[1] for p in points))))
        edges = list(zip(points, points[1:] + points[:1]))
        for y in range(top, bottom + 1):
            cover = {}
            for sub in range(samples):
                sy = y + (sub + 0.5) / samples
                crossings = []
                for (ax, ay), (bx, by) in edges:
                    if (ay <= sy < by) or (by <= sy < ay):
                        crossings.append(ax + (sy - ay) * (bx - ax) / (by - ay))
                crossings.sort()
                for left, right in zip(crossings[::2], crossings[1::2]):
                    for x in range(max(0, int(left)), min(self.width, int(math.ceil(right)))):
                        inside = min(right, x + 1) - max(left, x)
                        if inside > 0:
                            cover[x] = cover.get(x, 0) + inside / samples
            for x, amount in cover.items():
                self.blend(x, y, colour, amount * alpha)

    def line(self, x0, y0, x1, y1, width, colour, alpha=1.0):
        """A straight stroke with round ends."""
        length = math.hypot(x1 - x0, y1 - y0) or 1.0

        def coverage(x, y):
            t = clamp(((x - x0) * (x1 - x0) + (y - y0) * (y1 - y0)) / (length * length))
            distance = math.hypot(x - (x0 + t * (x1 - x0)), y - (y0 + t * (y1 - y0)))
            return clamp(width / 2 - distance + 0.5)
        pad = width + 1
        self.shape(coverage, (min(x0, x1) - pad, min(y0, y1) - pad, max(x0, x1) + pad,
                              max(y0, y1) + pad), colour, alpha)

    def ridge(self, height_at, colour, left=0, right=None, bottom=None):
        """Fills below a curve y = height_at(x) down to bottom, smoothing the upper edge."""
        right = self.width if right is None else right
        bottom = self.height if bottom is None else bottom
        for x in range(left, right):
            edge = height_at(x + 0.5)
            start = max(0, int(edge))
            for y in range(start, bottom):
                amount = clamp(y + 1 - edge)
                self.blend(x, y, colour, amount)

    def grain(self, seed, strength):
        rng = random.Random(seed)
        for at in range(self.width * self.height):
            shift = (rng.random() - 0.5) * strength
            self.red[at] += shift
            self.green[at] += shift
            self.blue[at] += shift

    def stars(self, seed, count, top, bottom, colour=(255, 250, 225), left=0, right=None):
        rng = random.Random(seed)
        right = self.width if right is None else right
        for _ in range(count):
            x = rng.uniform(left, right)
            y = rng.uniform(top, bottom)
            size = rng.choice((0.6, 0.7, 0.8, 1.0, 1.3))
            fade = 1 - (y - top) / (bottom - top)
            self.circle(x, y, size, colour, 0.35 + 0.65 * fade * rng.random())
            if size > 1.2:
                self.glow(x, y, 5, colour, 0.35 * fade)

    def pixels(self):
        for at in range(self.width * self.height):
            yield (int(clamp(self.red[at], 0, 255) + 0.5), int(clamp(self.green[at], 0, 255) + 0.5),
                   int(clamp(self.blue[at], 0, 255) + 0.5))


BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def median_cut(histogram, count):
    """A palette of at most count colours for a histogram {(r, g, b): pixels}."""
    boxes = [list(histogram.items())]
    while len(boxes) < count:
        best = None
        for index, box in enumerate(boxes):
            if len(box) < 2:
                continue
            spans = [max(c[0][k] for c in box) - min(c[0][k] for c in box) for k in range(3)]
            weight = sum(c[1] for c in box)
            score = max(spans) * math.sqrt(weight)
            if best is None or score > best[0]:
                best = (score, index, spans.index(max(spans)))
        if best is None or best[0] == 0:
            break
        _, index, axis = best
        box = sorted(boxes.pop(index), key=lambda item: item[0][axis])
        total = sum(c[1] for c in box)
        running = 0
        for cut, item in enumerate(box):
            running += item[1]
            if running >= total / 2:
                break
        cut = min(max(cut, 0), len(box) - 2) + 1
        boxes += [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        weight = sum(c[1] for c in box)
        palette.append(tuple(int(sum(c[0][k] * c[1] for c in box) / weight + 0.5)
                             for k in range(3)))
    return palette


def quantize(canvas, dither=6.0):
    """Indexes of a 256-colour palette for each pixel, with ordered dithering against banding."""
    width = canvas.width
    source = list(canvas.pixels())
    shifted = []
    histogram = {}
    for at, (r, g, b) in enumerate(source):
        offset = (BAYER[(at // width) % 4][at % width % 4] / 16 - 0.47) * dither
        key = tuple(min(255, max(0, int(v + offset))) >> 2 for v in (r, g, b))
        shifted.append(key)
        histogram[key] = histogram.get(key, 0) + 1
    palette4 = median_cut(histogram, 256)
    nearest = {}
    indexes = bytearray(len(shifted))
    for at, key in enumerate(shifted):
        index = nearest.get(key)
        if index is None:
            index = min(range(len(palette4)),
                        key=lambda i: sum((palette4[i][k] - key[k]) ** 2 for k in range(3)))
            nearest[key] = index
        indexes[at] = index
    palette = [tuple(min(255, (v << 2) + 2) for v in colour) for colour in palette4]
    return palette, indexes


def bmp_bytes(width, height, bits, rows, palette=()):
    """A Windows BMP: file header, 40-byte info header, palette, rows bottom-up."""
    row_size = (width * bits // 8 + 3) & ~3
    palette_size = 4 * len(palette)
    offset = 14 + 40 + palette_size
    size = offset + row_size * height
    header = struct.pack("<2sIHHI", b"BM", size, 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, row_size * height,
                       2835, 2835, len(palette), 0)
    body = bytearray()
    for row in reversed(rows):
        body += row + bytes(row_size - len(row))
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return header + info + colours + bytes(body)


def write_bmp(canvas, name, palettized, folder=OUTPUT):
    if palettized:
        palette, indexes = quantize(canvas)
        rows = [bytes(indexes[y * canvas.width:(y + 1) * canvas.width])
                for y in range(canvas.height)]
        data = bmp_bytes(canvas.width, canvas.height, 8, rows, palette)
    else:
        pixels = list(canvas.pixels())
        rows = [b"".join(bytes((b, g, r)) for r, g, b in pixels[y * canvas.width:
                                                                  (y + 1) * canvas.width])
                for y in range(canvas.height)]
        data = bmp_bytes(canvas.width, canvas.height, 24, rows)
    (folder / name).write_bytes(data)


# The story pictures fill the 630 x 401 picture screen. Their lower part, where the message view
# lies, is kept dark so that white text reads well on it.

NIGHT = (18, 22, 58)
DUSK_VIOLET = (92, 72, 140)
PEACH = (246, 170, 136)
MOONLIGHT = (255, 244, 204)
WARM_WINDOW = (255, 214, 130)


def draw_houses(canvas, seed, base_of, colour, lit_share):
    """A row of small roofs along a hill, some windows lit."""
    rng = random.Random(seed)
    x = rng.uniform(-10, 10)
    while x < canvas.width:
        width = rng.uniform(18, 34)
        height = rng.uniform(12, 24)
        base = base_of(x + width / 2) + 4
        canvas.rect(x, base - height, x + width, base + 8, colour)
        canvas.polygon([(x - 3, base - height), (x + width / 2, base - height - width * 0.45),
                        (x + width + 3, base - height)], colour)
        if rng.random() < lit_share:
            wx = x + rng.uniform(4, width - 10)
            canvas.rect(wx, base - height + 5, wx + 5, base - height + 10, WARM_WINDOW)
            canvas.glow(wx + 2.5, base - height + 7.5, 9, WARM_WINDOW, 0.25)
        x += width + rng.uniform(4, 26)


def picture_sky():
    """Title: a spring dusk over hills, a small town with its first lights, a crescent moon."""
    canvas = Canvas(630, 401)
    canvas.vertical([(0.0, NIGHT), (0.35, (58, 50, 112)), (0.6, DUSK_VIOLET), (0.78, (206, 132, 150)),
                     (0.9, PEACH), (1.0, (250, 198, 150))], 0, 300)
    canvas.stars(11, 110, 0, 190)
    canvas.glow(470, 86, 90, MOONLIGHT, 0.22)
    canvas.crescent(470, 86, 30, 13, -8, MOONLIGHT)
    canvas.ridge(lambda x: 222 + 26 * math.sin(x / 90) + 12 * math.sin(x / 37 + 1.3), (96, 78, 132))
    canvas.ridge(lambda x: 262 + 18 * math.sin(x / 120 + 2) + 8 * math.sin(x / 29), (58, 46, 94))

    def front(x):
        return 300 + 14 * math.sin(x / 140 + 0.5)
    draw_houses(canvas, 5, front, (40, 32, 70), 0.6)
    canvas.ridge(front, (34, 28, 62))
    canvas.vertical([(0.0, (34, 28, 62)), (1.0, (16, 14, 34))], 320, 401)
    # cherry trees in bloom on the nearest slope
    rng = random.Random(21)
    for tx, ty in ((70, 296), (560, 300)):
        canvas.line(tx, ty + 30, tx + 2, ty - 10, 5, (30, 22, 40))
        for _ in range(40):
            angle = rng.uniform(0, 2 * math.pi)
            reach = rng.uniform(0, 30)
            canvas.circle(tx + math.cos(angle) * reach * 1.3, ty - 18 + math.sin(angle) * reach * 0.7,
                          rng.uniform(4, 8), (196, 128, 168), 0.55)
    return canvas


def picture_window():
    """The player's room at evening: a window onto the dusk, curtains, the letter on the desk."""
    canvas = Canvas(630, 401)
    canvas.vertical([(0.0, (92, 66, 58)), (1.0, (58, 40, 38))])
    # the view through the window
    left, top, right, bottom = 170, 34, 460, 250
    view = [(0.0, (60, 58, 130)), (0.55, (190, 124, 160)), (1.0, (252, 186, 140))]
    for y in range(top, bottom):
        colour = ramp(view, (y - top) / (bottom - top))
        for x in range(left, right):
            canvas.blend(x, y, colour, 1.0)
    canvas.stars(3, 18, top + 4, top + 90, left=left + 4, right=right - 4)
    canvas.crescent(400, 82, 16, 7, -4, MOONLIGHT)
    canvas.glow(400, 82, 50, MOONLIGHT, 0.2)
    rng = random.Random(8)
    x = left
    while x < right:
        width = rng.uniform(26, 46)
        height = rng.uniform(22, 60)
        canvas.rect(x, bottom - height, min(right, x + width), bottom, (70, 50, 92))
        if rng.random() < 0.5:
            canvas.rect(x + 8, bottom - height + 10, x + 14, bottom - height + 17, WARM_WINDOW)
        x += width + rng.uniform(2, 10)
    canvas.glow(315, 140, 230, (255, 190, 150), 0.18)
    # frame, cross bars, sill
    wood = (150, 104, 72)
    for x0, y0, x1, y1 in ((left - 12, top - 12, right + 12, top), (left - 12, bottom, right + 12, bottom + 10),
                           (left - 12, top, left, bottom), (right, top, right + 12, bottom),
                           (312, top, 318, bottom), (left, 138, right, 144)):
        canvas.rect(x0, y0, x1, y1, wood)
    canvas.rect(left - 26, bottom + 10, right + 26, bottom + 22, (176, 128, 90))
    canvas.rect(left - 26, bottom + 22, right + 26, bottom + 26, (110, 76, 58))
    # curtains with soft folds
    for x0, x1, edge in ((112, 190, 1), (440, 518, -1)):
        for x in range(x0, x1):
            fold = 0.5 + 0.5 * math.sin((x - x0) / 7.0)
            colour = mix((150, 84, 96), (206, 138, 142), fold)
            for y in range(14, 292):
                sway = 6 * math.sin(y / 40.0) if edge > 0 else -6 * math.sin(y / 40.0)
                if x0 <= x + sway < x1:
                    canvas.blend(x, y, colour, 0.96)
    canvas.rect(100, 8, 530, 16, (120, 84, 64))
    # the desk and the letter on it
    canvas.vertical([(0.0, (128, 86, 58)), (1.0, (70, 46, 36))], 300, 401)
    for y in range(300, 401, 7):
        canvas.rect(0, y, 630, y + 1, (96, 64, 46), 0.35)
    paper = [(236, 318), (388, 310), (398, 392), (244, 400)]
    canvas.polygon([(x + 4, y + 4) for x, y in paper], (40, 26, 22), 0.4)
    canvas.polygon(paper, (244, 232, 206))
    for step in range(6):
        y = 330 + step * 11
        canvas.line(252, y + 1 - step * 0.1, 384 - (25 if step == 5 else 0), y - 0.5 - step * 0.1,
                    1, (150, 120, 150), 0.6)
    canvas.line(420, 360, 480, 318, 4, (40, 44, 70))
    canvas.line(420, 360, 426, 355, 2, (210, 180, 90))
    canvas.glow(318, 356, 110, (255, 220, 160), 0.15)
    return canvas


def picture_postbox():
    """The red postbox at the corner, under a cherry tree, in the last light of the day."""
    canvas = Canvas(630, 401)
    canvas.vertical([(0.0, (70, 76, 150)), (0.45, (176, 136, 176)), (0.85, (248, 184, 150)),
                     (1.0, (250, 206, 164))], 0, 232)
    canvas.stars(7, 25, 0, 80)
    # a low wall along the street and the houses behind it
    canvas.rect(0, 170, 630, 232, (110, 88, 120))
    rng = random.Random(12)
    x = -20
    while x < 630:
        width = rng.uniform(60, 120)
        height = rng.uniform(40, 80)
        canvas.rect(x, 232 - height - 30, x + width, 232, (88, 70, 104))
        canvas.polygon([(x - 6, 232 - height - 30), (x + width / 2, 232 - height - 62),
                        (x + width + 6, 232 - height - 30)], (74, 58, 92))
        if rng.random() < 0.7:
            canvas.rect(x + 14, 232 - height - 16, x + 30, 232 - height - 2, WARM_WINDOW)
            canvas.glow(x + 22, 232 - height - 9, 20, WARM_WINDOW, 0.25)
        x += width + rng.uniform(8, 30)
    canvas.rect(0, 212, 630, 250, (150, 132, 140))
    for x in range(0, 630, 42):
        canvas.rect(x, 212, x + 1, 250, (120, 104, 118))
    canvas.rect(0, 212, 630, 215, (176, 160, 166))
    # pavement, darkening towards the viewer
    canvas.vertical([(0.0, (112, 96, 110)), (1.0, (40, 34, 52))], 250, 401)
    for y in (276, 310, 352):
        canvas.rect(0, y, 630, y + 1, (70, 60, 78), 0.5)
    # street lamp
    canvas.rect(508, 60, 514, 300, (46, 42, 60))
    canvas.rect(490, 52, 532, 60, (46, 42, 60))
    canvas.ellipse(511, 66, 14, 8, (255, 236, 180))
    canvas.glow(511, 70, 120, (255, 226, 170), 0.32)
    # cherry tree
    canvas.line(120, 250, 140, 90, 14, (70, 46, 52))
    canvas.line(138, 120, 210, 70, 7, (70, 46, 52))
    canvas.line(132, 140, 70, 96, 6, (70, 46, 52))
    for _ in range(170):
        angle = rng.uniform(0, 2 * math.pi)
        reach = rng.uniform(0, 1) ** 0.6
        cx = 140 + math.cos(angle) * reach * 120
        cy = 84 + math.sin(angle) * reach * 56
        canvas.circle(cx, cy, rng.uniform(5, 11), mix((236, 178, 200), (250, 214, 226), rng.random()),
                      0.7)
    # the postbox: a round red pillar with a dome, a slot and a white plate
    cx, top, bottom, half = 300, 150, 330, 38
    canvas.ellipse(cx + 16, bottom + 4, half + 20, 9, (20, 16, 30), 0.45)
    for x in range(cx - half, cx + half):
        u = (x + 0.5 - cx) / half
        light = clamp(1 - abs(u + 0.35) * 1.3)
        colour = mix((128, 20, 26), (236, 70, 60), light)
        for y in range(top, bottom):
            canvas.blend(x, y, colour, clamp(1 - abs(u) ** 14))
    canvas.ellipse(cx, top, half + 4, 16, (176, 34, 38))
    canvas.ellipse(cx - 10, top - 6, 18, 6, (236, 104, 96), 0.7)
    canvas.rect(cx - half - 3, top + 8, cx + half + 3, top + 16, (150, 26, 32))
    canvas.rect(cx - 24, top + 34, cx + 24, top + 41, (40, 10, 20))
    canvas.rect(cx - 18, top + 60, cx + 18, top + 92, (246, 242, 232))
    for step in range(3):
        canvas.rect(cx - 12, top + 68 + step * 8, cx + 12, top + 70 + step * 8, (190, 60, 60), 0.8)
    canvas.rect(cx - half - 6, bottom - 10, cx + half + 6, bottom, (90, 18, 24))
    # petals in the air
    for _ in range(60):
        px = rng.uniform(0, 630)
        py = rng.uniform(0, 380)
        canvas.ellipse(px, py, 2.6, 1.6, (246, 196, 212), 0.85)
    return canvas


def picture_envelope():
    """A pale blue envelope on the wooden desk, with a crescent-moon stamp."""
    canvas = Canvas(630, 401)
    rng = random.Random(31)
    for y in range(401):
        shade = 0.5 + 0.5 * math.sin(y / 9.0 + math.sin(y / 37.0) * 2)
        colour = mix((96, 62, 44), (124, 84, 58), shade)
        for x in range(630):
            canvas.blend(x, y, colour, 1.0)
    canvas.grain(4, 10)
    canvas.glow(300, 150, 380, (255, 214, 160), 0.35)
    left, top, right, bottom = 150, 70, 480, 270
    canvas.rect(left + 8, top + 10, right + 8, bottom + 10, (30, 18, 14), 0.45)
    canvas.rect(left, top, right, bottom, (196, 222, 240))
    canvas.polygon([(left, top), ((left + right) / 2, top + 110), (right, top)], (176, 204, 228))
    canvas.line(left, top, (left + right) / 2, top + 110, 1.5, (140, 170, 200))
    canvas.line(right, top, (left + right) / 2, top + 110, 1.5, (140, 170, 200))
    # stamp with a perforated edge
    sx, sy = 408, 86
    canvas.rect(sx, sy, sx + 52, sy + 62, (250, 248, 240))
    for step in range(0, 53, 6):
        for yy in (sy, sy + 62):
            canvas.circle(sx + step, yy, 2.2, (196, 222, 240))
    for step in range(0, 63, 6):
        for xx in (sx, sx + 52):
            canvas.circle(xx, sy + step, 2.2, (196, 222, 240))
    canvas.rect(sx + 6, sy + 6, sx + 46, sy + 56, (44, 52, 110))
    canvas.crescent(sx + 28, sy + 28, 12, 5, -3, MOONLIGHT)
    canvas.circle(sx + 14, sy + 46, 1.2, MOONLIGHT)
    canvas.circle(sx + 38, sy + 14, 1.0, MOONLIGHT)
    # the address, in a flowing hand
    for row, (x0, x1) in enumerate(((214, 400), (236, 372), (260, 330))):
        y = 196 + row * 24
        points = []
        for x in range(x0, x1, 3):
            points.append((x, y + 3 * math.sin(x / 4.0 + row) * (0.6 + 0.4 * math.sin(x / 13.0))))
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            canvas.line(ax, ay, bx, by, 1.6, (52, 60, 96), 0.85)
    # a pressed flower beside it
    canvas.line(520, 300, 560, 230, 2, (90, 120, 70))
    for angle in range(0, 360, 72):
        rad = math.radians(angle)
        canvas.ellipse(560 + math.cos(rad) * 8, 226 + math.sin(rad) * 8, 7, 5, (240, 190, 210))
    canvas.circle(560, 226, 4, (250, 220, 120))
    for y in range(270, 401):
        fade = (y - 270) / 131 * 0.45
        for x in range(630):
            canvas.blend(x, y, (40, 24, 20), fade)
    return canvas


def picture_moon():
    """The last night: a full moon over the sea, the lighthouse of the pen friend's harbour."""
    canvas = Canvas(630, 401)
    horizon = 236
    canvas.vertical([(0.0, (10, 14, 44)), (0.7, (30, 40, 96)), (1.0, (60, 70, 130))], 0, horizon)
    canvas.stars(17, 160, 0, 200)
    mx, my = 236, 104
    canvas.glow(mx, my, 170, (200, 210, 255), 0.25)
    canvas.glow(mx, my, 80, MOONLIGHT, 0.35)
    canvas.circle(mx, my, 46, MOONLIGHT)
    rng = random.Random(2)
    for _ in range(9):
        angle = rng.uniform(0, 2 * math.pi)
        reach = rng.uniform(0, 30)
        canvas.circle(mx + math.cos(angle) * reach, my + math.sin(angle) * reach, rng.uniform(4, 10),
                      (226, 214, 180), 0.35)
    # sea with the moon's path on it
    canvas.vertical([(0.0, (30, 40, 90)), (1.0, (8, 12, 34))], horizon, 401)
    for y in range(horizon + 2, 401, 3):
        depth = (y - horizon) / (401 - horizon)
        for _ in range(3):
            half = rng.uniform(3, 10) * (1 + depth * 1.5)
            x = mx + rng.gauss(0, 12 + depth * 34)
            canvas.rect(x - half, y, x + half, y + 1.5, MOONLIGHT, 0.5 * (1 - depth * 0.7))
    # the far shore with the harbour lights
    canvas.ridge(lambda x: horizon - 16 * (1 - x / 190) ** 1.6 - 3 * math.sin(x / 23),
                 (16, 18, 46), 0, 190, horizon + 2)
    for x in range(10, 620, 23):
        if not 150 < x < 330:
            canvas.circle(x + rng.uniform(-4, 4), horizon - 1, 1.3, WARM_WINDOW, 0.9)
    # the cliff and the lighthouse on it
    canvas.polygon([(450, 401), (468, 262), (520, 236), (600, 232), (630, 240), (630, 401)],
                   (12, 14, 32))
    lx, base, top = 548, 238, 150
    canvas.polygon([(lx - 14, base), (lx - 9, top), (lx + 9, top), (lx + 14, base)], (232, 230, 224))
    for band in (0.25, 0.6):
        y = top + (base - top) * band
        canvas.polygon([(lx - 13 + band * 4, y), (lx - 12 + band * 4, y + 14),
                        (lx + 12 - band * 4, y + 14), (lx + 13 - band * 4, y)], (196, 60, 60))
    canvas.rect(lx - 11, top - 14, lx + 11, top, (40, 40, 60))
    canvas.rect(lx - 7, top - 12, lx + 7, top - 2, (255, 240, 170))
    canvas.polygon([(lx - 14, top - 14), (lx, top - 26), (lx + 14, top - 14)], (40, 40, 60))
    def beam(x, y):
        reach = (lx - x) / (lx - 300)
        spread = abs(y - (top - 8 - reach * 18)) / (4 + reach * 46)
        return 0.22 * (1 - reach) ** 1.5 * clamp(1.4 - spread) if 0 < reach < 1 else 0
    canvas.shape(beam, (300, top - 80, lx, top + 50), (255, 240, 190))
    canvas.glow(lx, top - 7, 44, (255, 240, 170), 0.5)
    return canvas


def picture_shutter():
    """The closed letter pad: a linen cover with a ribbon and a crescent-moon emblem."""
    canvas = Canvas(420, 300)
    for y in range(300):
        for x in range(420):
            weave = 4 * math.sin(x * 1.7) * math.sin(y * 1.9)
            canvas.blend(x, y, (150 + weave, 160 + weave, 184 + weave), 1.0)
    canvas.grain(9, 8)
    canvas.rect(14, 14, 406, 16, (240, 236, 226), 0.8)
    canvas.rect(14, 284, 406, 286, (240, 236, 226), 0.8)
    canvas.rect(14, 14, 16, 286, (240, 236, 226), 0.8)
    canvas.rect(404, 14, 406, 286, (240, 236, 226), 0.8)
    canvas.rect(20, 20, 400, 21, (240, 236, 226), 0.5)
    canvas.rect(20, 279, 400, 280, (240, 236, 226), 0.5)
    canvas.rect(20, 20, 21, 280, (240, 236, 226), 0.5)
    canvas.rect(399, 20, 400, 280, (240, 236, 226), 0.5)
    canvas.rect(0, 196, 420, 222, (176, 112, 128))
    canvas.rect(0, 196, 420, 198, (204, 146, 158))
    canvas.rect(0, 220, 420, 222, (128, 76, 92))
    canvas.circle(210, 112, 44, (240, 236, 226), 0.9)
    canvas.circle(210, 112, 40, (70, 80, 130))
    canvas.crescent(210, 112, 26, 11, -7, MOONLIGHT)
    for sx, sy, size in ((236, 90, 2.2), (242, 128, 1.6), (186, 138, 1.3)):
        canvas.circle(sx, sy, size, MOONLIGHT)
        canvas.glow(sx, sy, 6, MOONLIGHT, 0.4)
    return canvas


def paper_ornament(canvas, y, colour):
    """A fine rule with a crescent moon and two small stars in its middle."""
    middle = canvas.width / 2
    canvas.rect(40, y, middle - 26, y + 1, colour, 0.7)
    canvas.rect(middle + 26, y, canvas.width - 40, y + 1, colour, 0.7)
    for x in range(44, int(middle) - 30, 12):
        canvas.circle(x, y + 5, 0.9, colour, 0.6)
    for x in range(int(middle) + 36, canvas.width - 40, 12):
        canvas.circle(x, y + 5, 0.9, colour, 0.6)
    canvas.crescent(middle, y + 0.5, 9, 4, -3, (214, 168, 70))
    canvas.circle(middle - 16, y - 3, 1.6, (214, 168, 70))
    canvas.circle(middle + 17, y + 4, 1.3, (214, 168, 70))


def picture_header():
    """The top of the letter paper: a soft band, then white paper that meets the ruled lines."""
    canvas = Canvas(420, 70, (255, 255, 255))
    canvas.vertical([(0.0, (206, 214, 240)), (1.0, (255, 255, 255))], 0, 22)
    paper_ornament(canvas, 34, (140, 150, 200))
    return canvas


def picture_footer():
    """The bottom of the letter paper, the header's band mirrored."""
    canvas = Canvas(420, 40, (255, 255, 255))
    canvas.vertical([(0.0, (255, 255, 255)), (1.0, (206, 214, 240))], 24, 40)
    middle = 210
    canvas.rect(120, 12, 300, 13, (140, 150, 200), 0.6)
    for x in (middle - 100, middle + 100):
        canvas.circle(x, 12.5, 2, (214, 168, 70))
    return canvas


def picture_message_back():
    """Behind the message window's text: deep night blue, darker at the edges, a fine frame."""
    canvas = Canvas(585, 137)
    for y in range(137):
        for x in range(585):
            edge = max(abs(x - 292) / 292, abs(y - 68) / 68)
            colour = mix((34, 36, 78), (14, 14, 36), clamp(edge ** 3))
            canvas.blend(x, y, colour, 1.0)
    for x0, y0, x1, y1 in ((4, 4, 581, 5), (4, 132, 581, 133), (4, 4, 5, 133), (580, 4, 581, 133)):
        canvas.rect(x0, y0, x1, y1, (150, 150, 200), 0.45)
    canvas.stars(23, 14, 8, 40, (200, 200, 240))
    return canvas


# name -> (painter, palettized)
PICTURES = {
    "sky.bmp": (picture_sky, True),
    "window.bmp": (picture_window, True),
    "postbox.bmp": (picture_postbox, True),
    "envelope.bmp": (picture_envelope, True),
    "moon.bmp": (picture_moon, True),
    "shuter01.bmp": (picture_shutter, True),
    "header.bmp": (picture_header, False),
    "footer.bmp": (picture_footer, False),
    "mesback.bmp": (picture_message_back, False),
}


def main():
    check_only = "--check" in sys.argv[1:]
    sources = script_sources()
    with tempfile.TemporaryDirectory() as staging:
        staging = Path(staging)
        for source in sources:
            shutil.copy(source, staging / source.name)
        if check_only:
            # The scripts beside the pictures already drawn, packed into a folder of their own.
            for picture in PICTURES:
                shutil.copy(OUTPUT / picture, staging / picture)
            # The tunes, which tools/make_tunes.py writes.
            for tune in OUTPUT.glob("*.mid"):
                shutil.copy(tune, staging / tune.name)
            with tempfile.TemporaryDirectory() as packed:
                pack(staging, packed)
            print(f"{len(sources)} scripts read without a problem")
            return
        for name, (painter, palettized) in PICTURES.items():
            write_bmp(painter(), name, palettized, staging)
        for tune in OUTPUT.glob("*.mid"):
            shutil.copy(tune, staging / tune.name)
        OUTPUT.mkdir(exist_ok=True)
        pack(staging, OUTPUT)
    total = 0
    for path in sorted(OUTPUT.iterdir()):
        total += path.stat().st_size
        print(f"{path.stat().st_size:>9}  {path.name}")
    print(f"{total:>9}  in all")


if __name__ == "__main__":
    main()
