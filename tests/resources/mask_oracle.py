# Oracle for the precise collision tests, computed with numpy from the
# mask and each instance's placement: a room pixel (px, py) maps to frame
# pixel u = f((X cos a' + Y sin a') / xscale + xorigin), v likewise, with
# X = px - x, Y = py - y and a' = -angle in radians; f is floor for the
# point test and truncation toward zero for the sprite-against-sprite test.
# Reads the cases from argv[1]; prints one line per case: 1, 0, or ? when a
# pixel within 1e-4 of a frame-pixel border changes the answer.
import sys

import numpy as np


def mapping(sp, pl, px, py, rnd, eps):
    X = px - pl['x']
    Y = py - pl['y']
    a = -np.deg2rad(pl['angle'])
    s, c = np.sin(a), np.cos(a)
    u = (X * c + Y * s) / pl['xs'] + sp['ox'] + eps
    v = (Y * c - X * s) / pl['ys'] + sp['oy'] + eps
    return rnd(u).astype(int), rnd(v).astype(int)


def solid(sp, u, v):
    inside = (u >= 0) & (v >= 0) & (u < sp['w']) & (v < sp['h'])
    out = np.zeros(u.shape, bool)
    out[inside] = sp['mask'][v[inside], u[inside]] != 0
    return out


def grid(box):
    l, t, r, b = box
    ys, xs = np.mgrid[t:b + 1, l:r + 1]
    return xs.astype(float), ys.astype(float)


def point(sp, pl, eps):
    xs, ys = grid(pl['region'])
    u, v = mapping(sp, pl, xs, ys, np.floor, eps)
    return solid(sp, u, v)


def pair(a, pa, b, pb, eps):
    l = max(pa['box'][0], pb['box'][0]); t = max(pa['box'][1], pb['box'][1])
    r = min(pa['box'][2], pb['box'][2]); bt = min(pa['box'][3], pb['box'][3])
    if l > r or t > bt:
        return False
    xs, ys = grid((l, t, r, bt))
    u1, v1 = mapping(a, pa, xs, ys, np.trunc, eps)
    u2, v2 = mapping(b, pb, xs, ys, np.trunc, eps)
    return bool(np.any(solid(a, u1, v1) & solid(b, u2, v2)))


def main():
    sprites = {}
    out = []
    for line in open(sys.argv[1]):
        w = line.split()
        if not w:
            continue
        if w[0] == 'sprite':
            name, width, height, ox, oy = w[1], int(w[2]), int(w[3]), int(w[4]), int(w[5])
            bits = np.array([int(ch) for ch in w[6]]).reshape(height, width)
            sprites[name] = {'w': width, 'h': height, 'ox': ox, 'oy': oy, 'mask': bits}
            continue
        if w[0] == 'point':
            sp = sprites[w[1]]
            pl = {'x': float(w[2]), 'y': float(w[3]), 'xs': float(w[4]), 'ys': float(w[5]), 'angle': float(w[6]),
                  'region': tuple(int(k) for k in w[7:11])}
            lo, mid, hi = point(sp, pl, -1e-4), point(sp, pl, 0), point(sp, pl, 1e-4)
            out.append(''.join('?' if (l != h) else ('1' if m else '0')
                               for l, m, h in zip(lo.ravel(), mid.ravel(), hi.ravel())))
        elif w[0] == 'pair':
            def pl(k):
                return {'x': float(w[k]), 'y': float(w[k + 1]), 'xs': float(w[k + 2]), 'ys': float(w[k + 3]),
                        'angle': float(w[k + 4]), 'box': tuple(int(q) for q in w[k + 5:k + 9])}
            a, b = sprites[w[1]], sprites[w[2]]
            pa, pb = pl(3), pl(12)
            res = {pair(a, pa, b, pb, e) for e in (-1e-4, 0, 1e-4)}
            out.append('?' if len(res) > 1 else ('1' if res.pop() else '0'))
    print('\n'.join(out))


main()
