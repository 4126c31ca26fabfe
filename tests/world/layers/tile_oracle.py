# Independent model of tile words and of the cell under a room position,
# for the tilemap tests. Reads "op a b c ..." lines on stdin, prints one
# result per line.
import math
import struct
import sys


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def signed(w):
    w &= 0xFFFFFFFF
    return w - (1 << 32) if w & 0x80000000 else w


INDEX = (1 << 19) - 1
BITS = {"mirror": 28, "flip": 29, "rotate": 30}

for line in sys.stdin:
    w = line.split()
    if not w:
        continue
    op, args = w[0], [int(v) if v.lstrip("-").isdigit() else float(v) for v in w[1:]]
    if op == "set_empty":
        print(signed(args[0] & ~INDEX))
    elif op == "set_index":
        print(signed((args[0] & ~INDEX) | args[1]))
    elif op.startswith("set_"):
        bit = 1 << BITS[op[4:]]
        print(signed(args[0] | bit if args[1] else args[0] & ~bit))
    elif op == "get_index":
        print(args[0] & INDEX)
    elif op == "get_empty":
        print(1 if args[0] & INDEX == 0 else 0)
    elif op.startswith("get_"):
        print((args[0] >> BITS[op[4:]]) & 1)
    elif op == "cell":
        # tilemap x, y, layer x, y, tile w, h, cells w, h, room x, y
        tx, ty, lx, ly, tw, th, cw, ch, x, y = args
        ox, oy = f32(f32(tx) + f32(lx)), f32(f32(ty) + f32(ly))
        px, py = f32(f32(x) - ox), f32(f32(y) - oy)
        if px < 0 or px >= tw * cw or py < 0 or py >= th * ch:
            print("outside")
        else:
            print(int(math.floor(f32(px * f32(1.0 / tw)))), int(math.floor(f32(py * f32(1.0 / th)))))
