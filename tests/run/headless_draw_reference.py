#!/usr/bin/env python3
"""The headless drawing game's sprite file and the check of what it saved.

Usage:
  headless_draw_reference.py sprite <png path>
      writes the 16 x 12 sprite: red, green / blue, white quarters
  headless_draw_reference.py check <run folder> <source folder>
      compares the saved screen.png and surface.png with a numpy reference;
      prints "ok" or what differs
"""
import glob
import importlib.util
import os
import sys

import numpy as np
from PIL import Image

BLACK, RED, GREEN = (0, 0, 0, 255), (255, 0, 0, 255), (0, 255, 0, 255)
BLUE, WHITE, YELLOW = (0, 0, 255, 255), (255, 255, 255, 255), (255, 255, 0, 255)


def sprite():
    s = np.zeros((12, 16, 4), np.uint8)
    s[:6, :8], s[:6, 8:], s[6:, :8], s[6:, 8:] = RED, GREEN, BLUE, WHITE
    return s


def surface():
    # draw_clear blue, then the filled rectangle (10, 5)-(29, 14), corners included
    s = np.zeros((30, 40, 4), np.uint8)
    s[:, :] = BLUE
    s[5:15, 10:30] = YELLOW
    return s


def glyph(source, ch):
    """The built-in font's 5 x 7 bitmap of `ch` (True where set)."""
    spec = importlib.util.spec_from_file_location("default_font", os.path.join(source, "tools", "fontgen", "default_font.py"))
    font = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(font)
    rows = font.GLYPHS[ch].split("|")[:7]
    return np.array([[c == "#" for c in r] for r in rows])


def place_text(screen, ref, mask, x0, y0):
    """Finds the glyph in the saved screen near (x0, y0), where draw_text
    was asked to put it, and draws it into the reference there."""
    for dy in range(0, 4):
        for dx in range(-2, 3):
            x, y = x0 + dx, y0 + dy
            window = (screen[y:y + 7, x:x + 5, :3] == 255).all(axis=2)
            if window.shape == mask.shape and (window == mask).all():
                ref[y:y + 7, x:x + 5][mask] = WHITE
                return (x, y)
    return None


def compare(name, got, want, problems):
    if got.shape != want.shape:
        problems.append(f"{name}: size {got.shape[1]}x{got.shape[0]}, want {want.shape[1]}x{want.shape[0]}")
        return
    bad = np.argwhere((got != want).any(axis=2))
    if len(bad):
        y, x = bad[0]
        problems.append(f"{name}: {len(bad)} pixels differ, first at ({x}, {y}): {tuple(got[y, x])} want {tuple(want[y, x])}")


def check(run, source):
    def saved(name):
        hits = glob.glob(os.path.join(run, "save", "**", name), recursive=True)
        return np.array(Image.open(hits[0]).convert("RGBA")) if len(hits) == 1 else None

    problems = []
    screen, surf = saved("screen.png"), saved("surface.png")
    if screen is None or surf is None:
        print("missing " + " ".join(n for n, im in (("screen.png", screen), ("surface.png", surf)) if im is None))
        return
    ref = np.zeros((120, 160, 4), np.uint8)
    ref[:, :] = BLACK
    ref[8:20, 8:24] = sprite()
    ref[70:100, 100:140] = surface()
    if place_text(screen, ref, glyph(source, "H"), 70, 8) is None:
        problems.append("text: no white H of the built-in font near (70, 8)")
    compare("screen.png", screen, ref, problems)
    compare("surface.png", surf, surface(), problems)
    print("\n".join(problems) if problems else "ok")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "sprite":
        Image.fromarray(sprite(), "RGBA").save(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "check":
        check(sys.argv[2], sys.argv[3])
    else:
        print(__doc__)
        sys.exit(2)
