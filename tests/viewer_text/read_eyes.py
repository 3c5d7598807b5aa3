#!/usr/bin/env python3
"""Reads the text of each eye of a stereo screenshot with tesseract and checks
that every expected text is found in every eye.

  read_eyes.py SHOT.png EXPECTED.txt [WORK_DIR]

EXPECTED.txt: one text per line (UTF-8; '#' starts a comment). Each eye (the
left and the right half of the screenshot) is cut out, made grey, enlarged
three times and read twice: as it is, and with its bright pixels (the panels'
light text) turned black on white, which tesseract reads best when a picture
lies behind the text. A text is found when, after the normalisation below, it
stands in the eye's text as whole words:
  - case is folded and diacritics are dropped ("Ł" reads as "l"), since the
    English model that tesseract ships reads Polish letters as their bases;
  - runs of blanks and line breaks count as one blank.
Nothing else is forgiven: a letter read wrongly loses the text."""

import os
import re
import struct
import subprocess
import sys
import tempfile
import unicodedata
import zlib


def read_png(path):
    """Width, height and grey rows of an 8-bit RGB(A) or grey PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace or colour not in (0, 2, 6):
                raise ValueError(path + ": only 8-bit, non-interlaced grey, RGB or RGBA")
            channels = {0: 1, 2: 3, 6: 4}[colour]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if channels == 1:
            rows.append(bytes(line))
        else:
            rows.append(bytes((line[i] * 299 + line[i + 1] * 587 + line[i + 2] * 114) // 1000
                              for i in range(0, stride, channels)))
    return width, height, rows


def write_pgm(path, rows, x0, x1, scale):
    """The columns x0..x1 of the grey rows, each pixel `scale` times, as a PGM."""
    width = (x1 - x0) * scale
    with open(path, "wb") as f:
        f.write(b"P5 %d %d 255\n" % (width, len(rows) * scale))
        for row in rows:
            line = bytes(v for v in row[x0:x1] for _ in range(scale))
            for _ in range(scale):
                f.write(line)


# Grey level above which a pixel counts as the panels' light text.
LIGHT = 160


def normalise(text):
    text = text.replace("ł", "l").replace("Ł", "L")
    text = "".join(c for c in unicodedata.normalize("NFKD", text) if not unicodedata.combining(c))
    return " " + re.sub(r"\s+", " ", text.casefold()).strip() + " "


def main():
    shot, expected_file = sys.argv[1], sys.argv[2]
    work = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp()
    expected = [l.strip() for l in open(expected_file, encoding="utf-8")]
    expected = [l for l in expected if l and not l.startswith("#")]
    width, _, rows = read_png(shot)
    base = os.path.join(work, os.path.splitext(os.path.basename(shot))[0])
    missing = []
    light_text = [bytes(0 if v > LIGHT else 255 for v in row) for row in rows]
    for eye, (x0, x1) in enumerate(((0, width // 2), (width // 2, width))):
        seen = ""
        for form, grey in (("", rows), (".light", light_text)):
            image = "%s.eye%d%s.pgm" % (base, eye, form)
            write_pgm(image, grey, x0, x1, 3)
            # Sparse text: labels scattered over a panel, not a page of lines.
            out = subprocess.run(["tesseract", image, "stdout", "--psm", "11", "-l", "eng"],
                                 capture_output=True, text=True, check=True).stdout
            open(image + ".txt", "w", encoding="utf-8").write(out)
            seen += normalise(out)
        for text in expected:
            words = normalise(text).strip()
            if not re.search(r"(?<![0-9a-z])" + re.escape(words) + r"(?![0-9a-z])", seen):
                missing.append("%s eye: '%s'" % ("left" if eye == 0 else "right", text))
    if missing:
        print("%s: not read (%d):\n  %s" % (shot, len(missing), "\n  ".join(missing)))
        return 1
    print("%s: every one of %d texts read in both eyes" % (shot, len(expected)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
