#!/usr/bin/env python3
"""Writes the catalogue's app icons (128x128 PNGs) into assets/icons/, and the
shop's currency and card pieces: the diamond gem, the rounded card mask and
the price strip.

Each icon is a soft gradient in the app's colours with a simple emblem, drawn
with the standard library only so the generator runs anywhere. Every edge is
anti-aliased: a pixel's colour and alpha average 4x4 samples inside it."""

import math
import os

from scene_kit import png_bytes

SIZE = 128
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "icons")

# name: (top colour, bottom colour, emblem, emblem colour)
ICONS = {
    "AutumnDemo1": ((242, 153, 74), (160, 64, 30), "leaf", (255, 236, 200)),
    "AutumnDemo2": ((230, 126, 34), (120, 50, 20), "tree", (255, 224, 178)),
    "AutumnDemo3": ((214, 96, 44), (110, 40, 30), "leaf", (250, 215, 160)),
    "AutumnDemo4": ((200, 140, 60), (90, 60, 30), "hill", (255, 240, 210)),
    "AutumnDemo5": ((190, 80, 50), (80, 30, 40), "tree", (255, 210, 170)),
    "MedievalEnv1": ((120, 130, 150), (50, 55, 70), "tower", (230, 230, 240)),
    "MedievalEnv4": ((110, 120, 100), (45, 55, 40), "tower", (240, 235, 210)),
    "TropicalNature1": ((60, 190, 170), (20, 90, 110), "sun", (255, 240, 150)),
    "QnQ": ((150, 110, 200), (60, 40, 100), "star", (255, 255, 255)),
    "CoinHunt": ((250, 210, 80), (180, 120, 20), "coin", (255, 250, 220)),
    "Meditation": ((120, 170, 230), (40, 70, 130), "sun", (240, 248, 255)),
    "Shooter": ((210, 70, 70), (90, 20, 30), "target", (255, 235, 235)),
}


def inside(shape, x, y):
    cx, cy = x - 0.5, y - 0.5
    r = math.hypot(cx, cy)
    if shape == "coin":
        return 0.22 < r < 0.32 or r < 0.14
    if shape == "sun":
        ang = math.atan2(cy, cx)
        return r < 0.18 or (r < 0.34 and math.cos(ang * 8) > 0.6 and r > 0.22)
    if shape == "target":
        return r < 0.08 or 0.16 < r < 0.22 or 0.30 < r < 0.35
    if shape == "star":
        ang = math.atan2(cy, cx)
        return r < 0.18 + 0.14 * max(0.0, math.cos(ang * 5 + math.pi / 2))
    if shape == "leaf":
        u, v = (cx + cy) / 1.41, (cx - cy) / 1.41
        return (u / 0.34) ** 2 + (v / 0.16) ** 2 < 1
    if shape == "tree":
        if abs(cx) < 0.04 and 0.15 < cy < 0.32:
            return True
        return cy < 0.18 and cy > -0.32 and abs(cx) < (cy + 0.32) * 0.6
    if shape == "hill":
        return cy > 0.1 - 0.25 * math.cos(cx * 5) and cy < 0.4
    if shape == "tower":
        if -0.16 < cx < 0.16 and -0.2 < cy < 0.35:
            return True
        return -0.22 < cx < 0.22 and -0.3 < cy < -0.2 and int((cx + 0.22) / 0.088) % 2 == 0
    return False


def png(pixels):
    return png_sized(pixels, SIZE, SIZE)


SAMPLES = 4  # per axis, per pixel


def rounded(x, y, half=0.5, radius=0.1):
    """Inside a square of half-size `half` about the centre with rounded corners."""
    dx, dy = max(abs(x - 0.5) - (half - radius), 0), max(abs(y - 0.5) - (half - radius), 0)
    return abs(x - 0.5) < half and abs(y - 0.5) < half and math.hypot(dx, dy) < radius


def raster(width, height, colour_at):
    """Pixels of an image whose colour at a point is colour_at(x, y) -> (r, g, b) or
    None (transparent), x and y in 0..1. Colours are averaged over the covered
    samples only, so an edge fades in alpha rather than towards black."""
    rows = []
    for j in range(height):
        row = []
        for i in range(width):
            r = g = b = n = 0
            for sj in range(SAMPLES):
                for si in range(SAMPLES):
                    c = colour_at((i + (si + 0.5) / SAMPLES) / width, (j + (sj + 0.5) / SAMPLES) / height)
                    if c is not None:
                        r, g, b, n = r + c[0], g + c[1], b + c[2], n + 1
            if n:
                row.extend([round(r / n), round(g / n), round(b / n), round(255 * n / SAMPLES ** 2)])
            else:
                row.extend([0, 0, 0, 0])
        rows.append(row)
    return rows


def icon(top, bottom, shape, ink):
    def colour(x, y):
        if not rounded(x, y):
            return None
        if inside(shape, x, y):
            return ink
        return [top[k] * (1 - y) + bottom[k] * y for k in range(3)]

    return png(raster(SIZE, SIZE, colour))


def in_triangle(p, a, b, c):
    def side(u, v, w):
        return (v[0] - u[0]) * (w[1] - u[1]) - (v[1] - u[1]) * (w[0] - u[0])

    d1, d2, d3 = side(a, b, p), side(b, c, p), side(c, a, p)
    return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))


# The diamond as a cut gem seen from the side: a crown of five facets over a
# pavilion of three, lit from the upper left.
GIRDLE, TABLE, CULET = 0.42, 0.2, (0.5, 0.88)
GEM_FACETS = [
    (((0.06, GIRDLE), (0.28, TABLE), (0.35, GIRDLE)), (129, 212, 250)),
    (((0.28, TABLE), (0.5, TABLE), (0.35, GIRDLE)), (179, 229, 252)),
    (((0.35, GIRDLE), (0.5, TABLE), (0.65, GIRDLE)), (225, 245, 254)),
    (((0.5, TABLE), (0.72, TABLE), (0.65, GIRDLE)), (129, 212, 250)),
    (((0.72, TABLE), (0.94, GIRDLE), (0.65, GIRDLE)), (79, 195, 247)),
    (((0.06, GIRDLE), (0.35, GIRDLE), CULET), (41, 182, 246)),
    (((0.35, GIRDLE), (0.65, GIRDLE), CULET), (79, 195, 247)),
    (((0.65, GIRDLE), (0.94, GIRDLE), CULET), (2, 136, 209)),
]


def gem(x, y):
    for tri, c in GEM_FACETS:
        if in_triangle((x, y), *tri):
            return c
    return None


def white_if(test):
    return lambda x, y: (255, 255, 255) if test(x, y) else None


# Card pieces, white so that the scene tints them: the card's rounded shape
# (the lock's shade) and the price strip at the card's top, sized as drawn.
STRIP = (164, 52)
PIECES = {
    "Diamond": ((SIZE, SIZE), gem),
    "CardMask": ((SIZE, SIZE), white_if(rounded)),
    "PriceStrip": (STRIP, white_if(lambda x, y: rounded_box(x * STRIP[0], y * STRIP[1], STRIP, 12))),
}


def rounded_box(px, py, size, radius):
    w, h = size
    dx = max(abs(px - w / 2) - (w / 2 - radius), 0)
    dy = max(abs(py - h / 2) - (h / 2 - radius), 0)
    return math.hypot(dx, dy) < radius


def png_sized(rows, width, height):
    return png_bytes(width, height, rows)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (top, bottom, shape, ink) in ICONS.items():
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(icon(top, bottom, shape, ink))
    for name, ((w, h), colour) in PIECES.items():
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(png_sized(raster(w, h, colour), w, h))


if __name__ == "__main__":
    main()
