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
import subprocess
import sys
import tempfile
import unicodedata

# One PNG reader for the tests, beside the browser tests' frame comparison.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
import png  # noqa: E402


def read_png(path):
    """Width, height and grey rows of an 8-bit RGB(A) or grey PNG."""
    with open(path, "rb") as f:
        width, height, rgb = png.decode(f.read())
    return width, height, [bytes((r * 299 + g * 587 + b * 114) // 1000
                                 for r, g, b in zip(row[0::3], row[1::3], row[2::3])) for row in rgb]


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
