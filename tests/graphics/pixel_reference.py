# Reference images for the pixel tests, computed independently with numpy
# from the shapes' geometry: triangles cover the pixels whose centres
# (i + 0.5, j + 0.5) lie inside them, colours are interpolated
# barycentrically, and blending follows the blend equation
# out = src * F(src) + dst * F(dst) per channel, clamped to 0..1.
# A case script calls the helpers and then out(), which prints the image as
# hexadecimal 0xAARRGGBB words, rows top first.
import sys

import numpy as np

W, H = 96, 64
img = np.zeros((H, W, 4))
img[:, :, 3] = 1.0
blend = ('srcalpha', 'invsrcalpha')
alpha_ref = None  # (function, reference byte) while alpha testing
PI32 = np.float32(3.1415927)


def argb(c):
    return np.array([(c >> 16) & 255, (c >> 8) & 255, c & 255, (c >> 24) & 255]) / 255.0


def script(c, a=255):
    """Script colour 0xBBGGRR plus alpha byte as RGBA 0..1."""
    return np.array([c & 255, (c >> 8) & 255, (c >> 16) & 255, a]) / 255.0


def clear(c, a=255):
    img[:, :] = script(c, a)


def factor(name, src, dst):
    sa, da = src[..., 3:4], dst[..., 3:4]
    one = np.ones_like(src)
    return {
        'zero': 0 * one, 'one': one, 'srccolour': src, 'invsrccolour': 1 - src,
        'srcalpha': sa * one, 'invsrcalpha': (1 - sa) * one, 'destalpha': da * one,
        'invdestalpha': (1 - da) * one, 'destcolour': dst, 'invdestcolour': 1 - dst,
    }[name]


def write(mask, colours):
    """Blends per-pixel RGBA `colours` (H x W x 4) into the pixels of `mask`."""
    src = colours[mask]
    if alpha_ref is not None:
        func, ref = alpha_ref
        a = np.floor(src[:, 3] * 255 + 0.5)
        keep = {'greater': a > ref, 'greaterequal': a >= ref, 'less': a < ref}[func]
        idx = np.argwhere(mask)[keep]
        mask = np.zeros_like(mask)
        mask[idx[:, 0], idx[:, 1]] = True
        src = src[keep]
    dst = img[mask]
    res = src * factor(blend[0], src, dst) + dst * factor(blend[1], src, dst)
    img[mask] = np.clip(res, 0, 1)


def tri(p, cols):
    """Filled triangle of three (x, y) points with three RGBA colours."""
    ys, xs = np.mgrid[0:H, 0:W] + 0.5
    (x0, y0), (x1, y1), (x2, y2) = p
    area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
    if area == 0:
        return
    w0 = ((x1 - xs) * (y2 - ys) - (x2 - xs) * (y1 - ys)) / area
    w1 = ((x2 - xs) * (y0 - ys) - (x0 - xs) * (y2 - ys)) / area
    w2 = 1 - w0 - w1
    mask = (w0 > 0) & (w1 > 0) & (w2 > 0)
    colours = w0[..., None] * cols[0] + w1[..., None] * cols[1] + w2[..., None] * cols[2]
    write(mask, colours)


def fill_rect(x1, y1, x2, y2, c):
    """Pixels x1..x2 and y1..y2 inclusive (whole numbers) in one colour."""
    mask = np.zeros((H, W), bool)
    mask[y1:y2 + 1, x1:x2 + 1] = True
    write(mask, np.broadcast_to(c, (H, W, 4)).copy())


def pixels(points, c):
    mask = np.zeros((H, W), bool)
    for x, y in points:
        mask[y, x] = True
    write(mask, np.broadcast_to(c, (H, W, 4)).copy())


def line(x1, y1, x2, y2):
    """Pixels of a whole-number horizontal, vertical or 45-degree line. The
    segment runs from corner to corner of pixels, so along each axis it
    covers the pixels from the smaller coordinate (excluded) to the larger
    (included); a diagonal keeps its pixels on the segment."""
    n = max(abs(x2 - x1), abs(y2 - y1))
    if x1 == x2 or y1 == y2:
        lo_x, lo_y = min(x1, x2), min(y1, y2)
        if y1 == y2:
            return [(lo_x + k, y1) for k in range(1, n + 1)]
        return [(x1, lo_y + k) for k in range(1, n + 1)]
    sx, sy = np.sign(x2 - x1), np.sign(y2 - y1)
    return [(x1 + sx * k, y1 + sy * k) for k in range(1, n + 1)]


def ring(n):
    i = np.arange(n + 1, dtype=np.float32)
    a = (np.float32(2.0) * i * PI32 / np.float32(n)).astype(np.float32)
    return np.cos(a).astype(np.float32), np.sin(a).astype(np.float32)


def ellipse(x1, y1, x2, y2, centre, edge, n=24):
    X1, Y1, X2, Y2 = (np.float32(v + 1) for v in (x1, y1, x2, y2))
    cx, cy = (X1 + X2) * np.float32(0.5), (Y1 + Y2) * np.float32(0.5)
    rx, ry = abs(X1 - X2) * np.float32(0.5), abs(Y1 - Y2) * np.float32(0.5)
    c, s = ring(n)
    for i in range(n):
        tri([(cx, cy), (c[i] * rx + cx, s[i] * ry + cy), (c[i + 1] * rx + cx, s[i + 1] * ry + cy)],
            [centre, edge, edge])


def out():
    q = np.floor(img * 255 + 0.5).astype(np.uint32)
    words = (q[..., 3] << 24) | (q[..., 0] << 16) | (q[..., 1] << 8) | q[..., 2]
    sys.stdout.write(' '.join('%08x' % w for w in words.ravel()))
