#!/usr/bin/env python3
"""Writes the 14 particle shape images (64 x 64, white, shape in the alpha
channel) as src/resources/particles/particle_shapes.inc.

Shapes in order: pixel, disk, square, line, star, circle, ring, sphere,
flare, spark, explosion, cloud, smoke, snow. The square is opaque over the
whole image so that placement can be measured. The noisy shapes use a fixed
seed, so the output never changes between runs.

Usage: python3 tools/particlegen/particle_shapes.py [output path]
"""
import math
import os
import random
import sys

N = 64
C = (N - 1) / 2.0


def image(f):
    return [[max(0.0, min(1.0, f(x, y))) for x in range(N)] for y in range(N)]


def radius(x, y):
    return math.hypot(x - C, y - C) / 32.0


def blobs(seed, count, rmin, rmax, spread):
    rnd = random.Random(seed)
    items = [(C + rnd.uniform(-spread, spread), C + rnd.uniform(-spread, spread), rnd.uniform(rmin, rmax))
             for _ in range(count)]

    def f(x, y):
        v = 0.0
        for bx, by, br in items:
            d = math.hypot(x - bx, y - by) / br
            v = max(v, 1.0 - d * d)
        return v * max(0.0, 1.0 - radius(x, y))
    return f


def star(x, y):
    dx, dy = abs(x - C) / 32.0, abs(y - C) / 32.0
    return max(0.0, 1.0 - dx * 8) * (1.0 - dy) + max(0.0, 1.0 - dy * 8) * (1.0 - dx)


def snow(x, y):
    a = math.atan2(y - C, x - C)
    r = radius(x, y)
    arms = abs(math.cos(3 * a))
    return (1.0 if r < 0.9 and arms > 0.93 else 0.0) + (1.0 if r < 0.2 else 0.0)


SHAPES = [
    lambda x, y: 1.0 if abs(x - C) < 2 and abs(y - C) < 2 else 0.0,          # pixel
    lambda x, y: 1.0 if radius(x, y) <= 1.0 else 0.0,                        # disk
    lambda x, y: 1.0,                                                        # square
    lambda x, y: 1.0 if abs(y - C) < 2 else 0.0,                             # line
    star,                                                                    # star
    lambda x, y: 1.0 if 0.85 <= radius(x, y) <= 1.0 else 0.0,                # circle
    lambda x, y: max(0.0, 1.0 - abs(radius(x, y) - 0.8) * 8),                # ring
    lambda x, y: 1.0 - radius(x, y) ** 2,                                    # sphere
    lambda x, y: max(0.0, 1.0 - radius(x, y)) ** 3 + star(x, y) * 0.5,       # flare
    lambda x, y: max(0.0, 1.0 - radius(x, y)) ** 4 * 2 + star(x, y) * 0.7,   # spark
    blobs(10, 14, 8, 18, 14),                                                # explosion
    blobs(11, 10, 10, 20, 12),                                               # cloud
    blobs(12, 24, 4, 10, 18),                                                # smoke
    snow,                                                                    # snow
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "src/resources/particles/particle_shapes.inc")
    lines = ["// Written by tools/particlegen/particle_shapes.py; do not edit.",
             "// Alpha of the 14 particle shapes, 64 x 64 each, rows top first."]
    for f in SHAPES:
        img = image(f)
        data = "".join("%02x" % int(round(v * 255)) for row in img for v in row)
        lines.append("\"" + "\"\n\"".join(data[i:i + 128] for i in range(0, len(data), 128)) + "\",")
    with open(out, "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
