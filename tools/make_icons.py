#!/usr/bin/env python3
"""Writes the catalogue's app icons (128x128 PNGs) into assets/icons/.

Each icon is a soft gradient in the app's colours with a simple emblem, drawn
with the standard library only so the generator runs anywhere."""

import math
import os
import struct
import zlib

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
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def icon(top, bottom, shape, ink):
    rows = []
    for j in range(SIZE):
        row = []
        t = j / (SIZE - 1)
        base = [int(top[k] * (1 - t) + bottom[k] * t) for k in range(3)]
        for i in range(SIZE):
            x, y = (i + 0.5) / SIZE, (j + 0.5) / SIZE
            # rounded square mask
            dx, dy = max(abs(x - 0.5) - 0.38, 0), max(abs(y - 0.5) - 0.38, 0)
            alpha = 255 if math.hypot(dx, dy) < 0.1 else 0
            c = ink if inside(shape, x, y) else base
            row.extend([c[0], c[1], c[2], alpha])
        rows.append(row)
    return png(rows)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (top, bottom, shape, ink) in ICONS.items():
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(icon(top, bottom, shape, ink))


if __name__ == "__main__":
    main()
