# Reference images of sprite drawing, composed with PIL and numpy from the
# page image alone: each draw places the frame's stored rectangle at its
# trimmed offset inside the untrimmed frame, moved by the origin, scaled,
# rotated about the drawing point (counter-clockwise on a y-down screen),
# tinted, and blended source-over onto an opaque black 96 x 64 screen.
# Pixels are sampled at their centres, texels by nearest (floor).
# argv: page PNG, entry (sx sy sw sh tx ty tw th fw fh), origin (ox oy),
# then the case script on stdin; prints one line of 0xAARRGGBB words per
# case ("---" separates cases).
import math
import sys

import numpy as np
from PIL import Image

W, H = 96, 64
page = np.asarray(Image.open(sys.argv[1]).convert('RGBA')).astype(float) / 255.0
sx, sy, sw, sh, tx, ty, tw, th, fw, fh = (int(v) for v in sys.argv[2:12])
ox, oy = int(sys.argv[12]), int(sys.argv[13])
img = None


def reset():
    global img
    img = np.zeros((H, W, 4))
    img[:, :, 3] = 1.0


def rgb(c, a=1.0):
    return np.array([c & 255, (c >> 8) & 255, (c >> 16) & 255, 255 * a]) / 255.0


def quad(tl, tr, bl, uv, cols):
    """A parallelogram TL, TR, BL with page rectangle uv = (u0, v0, u1, v1)
    in texels and RGBA colours at TL, TR, BR, BL (triangles TL-TR-BR and
    BR-BL-TL, colours interpolated in each)."""
    ys, xs = np.mgrid[0:H, 0:W]
    px, py = xs + 0.5, ys + 0.5
    ax, ay = tr[0] - tl[0], tr[1] - tl[1]
    bx, by = bl[0] - tl[0], bl[1] - tl[1]
    det = ax * by - ay * bx
    dx, dy = px - tl[0], py - tl[1]
    s = (dx * by - dy * bx) / det
    t = (ax * dy - ay * dx) / det
    inside = (s >= 0) & (s < 1) & (t >= 0) & (t < 1)
    u = uv[0] + s * (uv[2] - uv[0])
    v = uv[1] + t * (uv[3] - uv[1])
    ui = np.clip(np.floor(u).astype(int), 0, page.shape[1] - 1)
    vi = np.clip(np.floor(v).astype(int), 0, page.shape[0] - 1)
    tex = page[vi, ui]
    c0, c1, c2, c3 = (np.asarray(c) for c in cols)
    upper = (t <= s)[..., None]
    S, T = s[..., None], t[..., None]
    col = np.where(upper, c0 + S * (c1 - c0) + T * (c2 - c1), c0 + T * (c3 - c0) + S * (c2 - c3))
    src = tex * col
    a = src[..., 3:4]
    out = src * a + img * (1 - a)
    img[inside] = np.clip(out[inside], 0, 1)


def place(x, y, deg, l, t, r, b):
    a = deg * math.pi / 180.0
    c, s = math.cos(a), math.sin(a)

    def at(dx, dy):
        return (x + dx * c + dy * s, y - dx * s + dy * c)
    return at(l, t), at(r, t), at(l, b)


def ext(x, y, xs, ys, deg, colour, alpha):
    l, t = (tx - ox) * xs, (ty - oy) * ys
    tl, tr, bl = place(x, y, deg, l, t, l + tw * xs, t + th * ys)
    c = rgb(colour, alpha)
    quad(tl, tr, bl, (sx, sy, sx + sw, sy + sh), (c, c, c, c))


def sprite(x, y):
    ext(x, y, 1, 1, 0, 0xFFFFFF, 1)


def stretched(x, y, w, h, colour, alpha):
    xs, ys = w / fw, h / fh
    l, t = tx * xs, ty * ys
    tl, tr, bl = place(x, y, 0, l, t, l + tw * xs, t + th * ys)
    c = rgb(colour, alpha)
    quad(tl, tr, bl, (sx, sy, sx + sw, sy + sh), (c, c, c, c))


def clip(left, top, w, h, x, y, xs, ys):
    pl = pt = 0
    if tx > left:
        w -= tx - left
        x += (tx - left) * xs
    else:
        pl = left - tx
    if ty > top:
        h -= ty - top
        y += (ty - top) * ys
    else:
        pt = top - ty
    # The part ends at the stored rectangle's edges: beyond lies the page.
    return min(w, tw - pl), min(h, th - pt), x, y, pl, pt


def part(left, top, w, h, x, y, xs, ys, colour, alpha):
    w, h, x, y, pl, pt = clip(left, top, w, h, x, y, xs, ys)
    c = rgb(colour, alpha)
    quad((x, y), (x + w * xs, y), (x, y + h * ys), (sx + pl, sy + pt, sx + pl + w, sy + pt + h), (c, c, c, c))


def general(left, top, w, h, x, y, xs, ys, deg, c1, c2, c3, c4, alpha):
    w, h, x, y, pl, pt = clip(left, top, w, h, x, y, xs, ys)
    tl, tr, bl = place(x, y, deg, 0, 0, w * xs, h * ys)
    a = math.floor(alpha * 255 + 0.5) / 255.0
    quad(tl, tr, bl, (sx + pl, sy + pt, sx + pl + w, sy + pt + h), tuple(rgb(c, a) for c in (c1, c2, c3, c4)))


def tiled(x, y, xs, ys, colour, alpha):
    stw, sth = fw * xs, fh * ys
    x0 = math.fmod(x, stw) - stw
    y0 = math.fmod(y, sth) - sth
    c = rgb(colour, alpha)
    for i in range(int(H / sth) + 3):
        for j in range(int(W / stw) + 3):
            l, t = x0 + tx * xs + j * stw, y0 + ty * ys + i * sth
            quad((l, t), (l + tw * xs, t), (l, t + th * ys), (sx, sy, sx + sw, sy + sh), (c, c, c, c))


def out():
    q = np.floor(img * 255 + 0.5).astype(np.uint32)
    words = (q[..., 3] << 24) | (q[..., 0] << 16) | (q[..., 1] << 8) | q[..., 2]
    sys.stdout.write(' '.join('%08x' % w for w in words.ravel()) + '\n')


for block in sys.stdin.read().split('---'):
    if block.strip():
        reset()
        exec(block)
        out()
