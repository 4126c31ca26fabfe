# Independent model of one tilemap's cells: cell (x, y) is word x + y * width,
# writes refuse coordinates outside the map and indices not below the tile
# set's count, room positions map to cells in single precision through the
# tilemap's position plus its layer's offsets.
# First line: "map width height tile_width tile_height tile_count x y layer_x layer_y".
# Then one operation per line; prints "result message" per operation and the
# cells (unsigned) after the last one.
import math
import struct
import sys


def f32(v):
    return struct.unpack('<f', struct.pack('<f', v))[0]


def trunc(v):
    return int(math.trunc(float(v)))


lines = [l.split() for l in sys.stdin if l.strip()]
_, w, h, tw, th, count, tx, ty, lx, ly = lines[0]
w, h, tw, th, count = int(w), int(h), int(tw), int(th), int(count)
ox, oy = f32(f32(float(tx)) + f32(float(lx))), f32(f32(float(ty)) + f32(float(ly)))
cells = [0] * (w * h)


def coord_fault(cx, cy):
    if cx < 0:
        return 'xlow'
    if cx >= w:
        return 'xhigh'
    if cy < 0:
        return 'ylow'
    if cy >= h:
        return 'yhigh'
    return None


def at_pixel(px, py):
    lx_ = f32(f32(float(px)) - ox)
    ly_ = f32(f32(float(py)) - oy)
    if lx_ < 0 or lx_ >= tw * w or ly_ < 0 or ly_ >= th * h:
        return None
    col = int(math.floor(f32(lx_ * f32(1.0 / tw))))
    row = int(math.floor(f32(ly_ * f32(1.0 / th))))
    return col, row


for op in lines[1:]:
    name, a = op[0], op[1:]
    if name in ('set', 'get'):
        tile = int(float(a[0])) % (1 << 32) if name == 'set' else None
        cx, cy = (trunc(a[1]), trunc(a[2])) if name == 'set' else (trunc(a[0]), trunc(a[1]))
        fault = coord_fault(cx, cy)
        if fault:
            print(-1, fault)
        elif name == 'get':
            print(cells[cx + cy * w], 'none')
        elif (tile & 0x7FFFF) >= count:
            print(-1, 'index')
        else:
            cells[cx + cy * w] = tile
            print(-1, 'none')
    else:
        px, py = (a[1], a[2]) if name == 'setpx' else (a[0], a[1])
        cell = at_pixel(px, py)
        if cell is None:
            print(-1, 'none')
            continue
        col, row = cell
        if name == 'cellx':
            print(col, 'none')
            continue
        if name == 'celly':
            print(row, 'none')
            continue
        col, row = min(max(col, 0), w - 1), min(max(row, 0), h - 1)
        if name == 'getpx':
            print(cells[col + row * w], 'none')
        else:
            tile = int(float(a[0])) % (1 << 32)
            if (tile & 0x7FFFF) >= count:
                print(-1, 'index')
            else:
                cells[col + row * w] = tile
                print(-1, 'none')
print(' '.join(str(c) for c in cells))
