# Reference rasteriser of vector_block.SCENE: triangles sampled at pixel
# centres, the integer colour formula of solid and textured fills, masks as
# a stencil count, and source-over blending onto an opaque black screen.
# argv: width height, then draws "frame x y" on stdin (one per line); prints
# the screen as rows of 0xAARRGGBB words.
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vector_block import BITMAP, SCENE  # noqa: E402

W, H = int(sys.argv[1]), int(sys.argv[2])
screen = np.zeros((H, W, 3))
ys, xs = np.mgrid[0:H, 0:W]
cx, cy = xs + 0.5, ys + 0.5


def inside(tri):
    (x0, y0), (x1, y1), (x2, y2) = tri
    d0 = (x1 - x0) * (cy - y0) - (y1 - y0) * (cx - x0)
    d1 = (x2 - x1) * (cy - y1) - (y2 - y1) * (cx - x1)
    d2 = (x0 - x2) * (cy - y2) - (y0 - y2) * (cx - x2)
    return ((d0 >= 0) & (d1 >= 0) & (d2 >= 0)) | ((d0 <= 0) & (d1 <= 0) & (d2 <= 0))


def gradient_colour(stops, ratio):
    ratio = max(0, min(255, ratio))
    if ratio < stops[0][0]:
        return stops[0][1]
    for i in range(1, len(stops)):
        if stops[i][0] >= ratio:
            p, q = stops[i - 1], stops[i]
            e = 0 if p[0] == q[0] else ((ratio - p[0]) << 8) // (q[0] - p[0])
            return tuple(((a * (256 - e)) >> 8) + ((b * e) >> 8) for a, b in zip(p[1], q[1]))
    return stops[-1][1]


def clamp(v):
    return max(0, min(255, v))


def coverage(item, ox, oy):
    cover = np.zeros((H, W), bool)
    for _, _, verts, tris in SCENE['shapes'][item]:
        for t in tris:
            cover |= inside([(verts[k][0] + ox, verts[k][1] + oy) for k in t])
    return cover


def paint(item, ox, oy, mult, add, allowed):
    for fill, data, verts, tris in SCENE['shapes'][item]:
        cover = np.zeros((H, W), bool)
        for t in tris:
            cover |= inside([(verts[k][0] + ox, verts[k][1] + oy) for k in t])
        cover &= allowed
        if fill == 'solid':
            # Draw colour white: (c * 255 >> 8) * m >> 8 + a per channel (R, G, B, A).
            rgba = np.array([clamp((((c * 255) >> 8) * m >> 8) + a) for c, m, a in zip(data, mult, add)], float)
            colour = np.broadcast_to(rgba, (H, W, 4))
        elif fill == 'bitmap':
            # Nearest texel of the 2 x 2 bitmap over the 20 px square, times white.
            tu = np.clip(np.floor((cx - ox) / 10.0).astype(int), 0, 1)
            tv = np.clip(np.floor((cy - oy) / 10.0).astype(int), 0, 1)
            colour = np.array(BITMAP, float)[tv, tu]
        else:
            vertex = np.array([clamp(((255 * m) >> 8) + a) for m, a in zip(mult, add)], float)
            # u = (x - ox) / 20 in px of the square; nearest texel of 256.
            u = (cx - ox) / 20.0
            texel = np.clip(np.floor(u * 256).astype(int), 0, 255)
            table = np.array([gradient_colour(data, i) for i in range(256)], float)
            colour = table[texel] * vertex / 255.0
        alpha = colour[..., 3:4] / 255.0
        blended = colour[..., :3] * alpha + screen * (1 - alpha)
        screen[cover] = blended[cover]


def draw(frame_index, x, y):
    frames = SCENE['frames']
    objects = frames[frame_index % len(frames)]
    stencil = np.zeros((H, W), int)
    open_masks = []
    for item, depth, clip, mult, add, (tx, ty) in objects:
        ox, oy = x + tx, y + ty
        while open_masks and open_masks[-1][1] < depth:
            m = open_masks.pop()
            stencil[coverage(m[0], m[2], m[3]) & (stencil > 0)] -= 1
        if clip > 0:
            allowed = stencil == len(open_masks)
            stencil[coverage(item, ox, oy) & allowed] += 1
            open_masks.append((item, clip, ox, oy))
            continue
        allowed = stencil == len(open_masks) if open_masks else np.ones((H, W), bool)
        paint(item, ox, oy, mult, add, allowed)


for line in sys.stdin:
    words = line.split()
    if len(words) == 3:
        draw(int(words[0]), float(words[1]), float(words[2]))

out = np.round(screen).astype(np.uint32)
words = 0xFF000000 | (out[..., 0] << 16) | (out[..., 1] << 8) | out[..., 2]
for row in words:
    print(' '.join('%08X' % v for v in row))
