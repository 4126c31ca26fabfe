#!/usr/bin/env python3
"""Reference PVRTC decoder for the tests, written from the format.

Usage: pvrtc_oracle.py (<data file> <bits per pixel: 2 or 4> <width> <height>)...
Prints each decoded image as hex bytes (red, green, blue, alpha per pixel,
rows top first), one line per image.
"""
import sys


def decode(data, bpp, width, height):
    bw, bh = (8, 4) if bpp == 2 else (4, 4)
    xb = max(-(-width // bw), 2)
    yb = max(-(-height // bh), 2)

    def bits(v, lo, n):
        return (v >> lo) & ((1 << n) - 1)

    def widen(v, n):
        """An n-bit field to 5 bits by repeating its top bits."""
        return (v << (5 - n)) | (v >> (2 * n - 5)) if n < 5 else v

    def morton(x, y):
        small = min(xb, yb)
        out, i = 0, 0
        while (1 << i) < small:
            out |= ((y >> i) & 1) << (2 * i)
            out |= ((x >> i) & 1) << (2 * i + 1)
            i += 1
        longer = x if yb < xb else y
        return out | ((longer >> i) << (2 * i))

    def block(x, y):
        x %= xb
        y %= yb
        at = morton(x, y) * 8
        mod = int.from_bytes(data[at:at + 4], "little")
        col = int.from_bytes(data[at + 4:at + 8], "little")
        return mod, col

    def colour_a(c):
        if bits(c, 15, 1):
            return [bits(c, 10, 5), bits(c, 5, 5), widen(bits(c, 1, 4), 4), 15]
        return [widen(bits(c, 8, 4), 4), widen(bits(c, 4, 4), 4), widen(bits(c, 1, 3), 3), bits(c, 12, 3) * 2]

    def colour_b(c):
        if bits(c, 31, 1):
            return [bits(c, 26, 5), bits(c, 21, 5), bits(c, 16, 5), 15]
        return [widen(bits(c, 24, 4), 4), widen(bits(c, 20, 4), 4), widen(bits(c, 16, 4), 4), bits(c, 28, 3) * 2]

    # Modulation of every pixel of the block-rounded image: (value, mode).
    fw, fh = xb * bw, yb * bh
    value = [[0] * fw for _ in range(fh)]
    mode = [[0] * fw for _ in range(fh)]
    for by in range(yb):
        for bx in range(xb):
            m, c = block(bx, by)
            flag = c & 1
            if bpp == 4:
                table = [0, 4, 14, 8] if flag else [0, 3, 5, 8]
                for ly in range(4):
                    for lx in range(4):
                        value[by * 4 + ly][bx * 4 + lx] = table[bits(m, 2 * (ly * 4 + lx), 2)]
                continue
            if not flag:
                for ly in range(4):
                    for lx in range(8):
                        value[by * 4 + ly][bx * 8 + lx] = 3 if bits(m, ly * 8 + lx, 1) else 0
                continue
            md = 1
            if m & 1:
                md = 3 if bits(m, 20, 1) else 2
                m = (m & ~(1 << 20)) | (bits(m, 21, 1) << 20)
            m = (m & ~1) | bits(m, 1, 1)
            k = 0
            for ly in range(4):
                for lx in range(8):
                    mode[by * 4 + ly][bx * 8 + lx] = md
                    if (lx + ly) % 2 == 0:
                        value[by * 4 + ly][bx * 8 + lx] = bits(m, 2 * k, 2)
                        k += 1

    rep = [0, 3, 5, 8]

    def weight(x, y):
        v = lambda px, py: value[py % fh][px % fw]
        if bpp == 4:
            return v(x, y)
        md = mode[y][x]
        if md == 0 or (x + y) % 2 == 0:
            return rep[v(x, y)]
        l, r, u, d = rep[v(x - 1, y)], rep[v(x + 1, y)], rep[v(x, y - 1)], rep[v(x, y + 1)]
        if md == 1:
            return (l + r + u + d + 2) // 4
        if md == 2:
            return (l + r + 1) // 2
        return (u + d + 1) // 2

    scale = bw * bh
    out = bytearray()
    for y in range(height):
        for x in range(width):
            u, v = x - bw // 2, y - bh // 2
            bx, by = u // bw, v // bh
            fx, fy = u - bx * bw, v - by * bh
            corners = [(bx, by, (bw - fx) * (bh - fy)), (bx + 1, by, fx * (bh - fy)),
                       (bx, by + 1, (bw - fx) * fy), (bx + 1, by + 1, fx * fy)]
            sa, sb = [0] * 4, [0] * 4
            for cx, cy, w in corners:
                _, c = block(cx, cy)
                a, b = colour_a(c), colour_b(c)
                for i in range(4):
                    sa[i] += a[i] * w
                    sb[i] += b[i] * w

            def eight(s, i):
                if i == 3:  # 4-bit alpha: times 17
                    return s * 16 // scale + s // scale
                return s * 8 // scale + s // (scale * 4)  # 5-bit: v << 3 | v >> 2

            w = weight(x, y)
            punch = w > 10
            if punch:
                w -= 10
            px = [(eight(sa[i], i) * (8 - w) + eight(sb[i], i) * w) // 8 for i in range(4)]
            if punch:
                px[3] = 0
            out += bytes(px)
    return out.hex()


args = sys.argv[1:]
for k in range(0, len(args), 4):
    print(decode(open(args[k], "rb").read(), int(args[k + 1]), int(args[k + 2]), int(args[k + 3])))
