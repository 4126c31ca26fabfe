#!/usr/bin/env python3
"""The physics-particle drawing game's sprite and the check of its screen.

Usage:
  physics_particle_draw_reference.py sprite <png path>
      writes the 4 x 4 white sprite
  physics_particle_draw_reference.py check <run folder>
      renders the particles the game draws with numpy and compares them
      with the saved screen.png; prints "ok" or what differs
"""
import glob
import os
import sys

import numpy as np
from PIL import Image


def sprite():
    return np.full((4, 4, 4), 255, np.uint8)


def quad(ref, x0, y0, w, h, rgb, alpha):
    """A frame drawn over black: the colour times the alpha byte / 255."""
    a = alpha / 255.0
    ref[y0:y0 + h, x0:x0 + w, :3] = np.floor(np.array(rgb) * a + 0.5).astype(np.uint8)


def reference():
    ref = np.zeros((120, 160, 4), np.uint8)
    ref[:, :, 3] = 255
    # physics_particle_draw(0, 0, spr, 0): the particles whose flags are 0,
    # each in its own colour and alpha byte (1.0 -> 255, 0.5 -> 127)
    quad(ref, 20, 20, 4, 4, (255, 0, 0), 255)
    quad(ref, 40, 20, 4, 4, (0, 255, 0), 127)
    # draw_ext(4, 2, ...) scale 2, blue: the wall particle of category 2
    quad(ref, 30, 60, 8, 8, (0, 0, 255), 255)
    # draw_ext(4, 3, ...) at 90 degrees, yellow: the frame turns up and
    # right, (ox, oy) -> (oy, -ox), so it covers x 90..93, y 56..59
    quad(ref, 90, 56, 4, 4, (255, 255, 0), 255)
    return ref


def check(run):
    hits = glob.glob(os.path.join(run, "save", "**", "screen.png"), recursive=True)
    if len(hits) != 1:
        print("missing screen.png")
        return
    got = np.array(Image.open(hits[0]).convert("RGBA"))
    want = reference()
    if got.shape != want.shape:
        print(f"size {got.shape[1]}x{got.shape[0]}, want {want.shape[1]}x{want.shape[0]}")
        return
    bad = np.argwhere((got[:, :, :3].astype(int) - want[:, :, :3].astype(int) != 0).any(axis=2))
    if len(bad):
        y, x = bad[0]
        print(f"{len(bad)} pixels differ, first at ({x}, {y}): {tuple(got[y, x])} want {tuple(want[y, x])}")
        return
    print("ok")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "sprite":
        Image.fromarray(sprite(), "RGBA").save(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "check":
        check(sys.argv[2])
    else:
        print(__doc__)
        sys.exit(2)
