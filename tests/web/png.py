"""PNG reading (8-bit grey, RGB or RGBA, not interlaced: what canvases and the
game's screenshots write) and the mean pixel difference of two frames."""

import struct
import zlib


def decode(data):
    """(width, height, rows of RGB bytes)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError("unsupported PNG (depth %d, colour %d, interlace %d)" % (depth, colour, interlace))
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if channels == 3:
            rows.append(bytes(line))
        elif channels == 4:
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[0::4], line[1::4], line[2::4]
            rows.append(bytes(rgb))
        else:
            rows.append(bytes(v for v in line for _ in range(3)))
    return width, height, rows


def _blocks(image, columns):
    """Mean RGB of a grid `columns` wide (rows in proportion), so frames of
    slightly different pixel sizes compare cell by cell."""
    width, height, rows = image
    cell = width / columns
    lines = max(1, round(height / cell))
    cell_h = height / lines
    grid = []
    for gy in range(lines):
        y0, y1 = int(gy * cell_h), max(int(gy * cell_h) + 1, int((gy + 1) * cell_h))
        sums = [[0, 0, 0, 0] for _ in range(columns)]
        for y in range(y0, min(y1, height), 2):
            row = rows[y]
            for x in range(0, width, 2):
                s = sums[min(columns - 1, int(x / cell))]
                s[0] += row[3 * x]
                s[1] += row[3 * x + 1]
                s[2] += row[3 * x + 2]
                s[3] += 1
        grid.append([(s[0] / s[3], s[1] / s[3], s[2] / s[3]) if s[3] else (0, 0, 0) for s in sums])
    return grid


def mean_difference(a, b, columns=96):
    """Mean absolute difference of two frames per colour channel, 0 to 255,
    over a grid of cells `columns` wide (each cell the mean of its pixels)."""
    ga, gb = _blocks(a, columns), _blocks(b, columns)
    if len(ga) != len(gb):
        raise ValueError("frames of different shapes: %dx%d and %dx%d" % (a[0], a[1], b[0], b[1]))
    total, count = 0.0, 0
    for ra, rb in zip(ga, gb):
        for ca, cb in zip(ra, rb):
            total += abs(ca[0] - cb[0]) + abs(ca[1] - cb[1]) + abs(ca[2] - cb[2])
            count += 3
    return total / count
