# Writes vector data blocks (versions 4, 5 and 6) for the vector sprite
# tests, and describes the same artwork to the reference rasteriser.
# Usage: vector_block.py <fixture> <out file>; fixtures are listed in
# FIXTURES. Coordinates are vector units (twentieths of a pixel).
import io
import struct
import sys
import zlib

U32 = struct.Struct('<I')
I32 = struct.Struct('<i')
F32 = struct.Struct('<f')


def u32(v):
    return U32.pack(v & 0xFFFFFFFF)


def f32(v):
    return F32.pack(v)


def pad(b):
    return b + b'\0' * ((4 - len(b) % 4) % 4)


def rgba(c):
    return bytes(c)


IDENTITY = (1.0, 0.0, 0.0, 0.0, 1.0, 0.0)  # a, c, tx, b, d, ty


def solid(c):
    return u32(1) + rgba(c)


def gradient(kind, matrix, stops):
    out = u32(2) + u32(kind) + b''.join(f32(v) for v in matrix) + u32(0) * 3 + u32(len(stops))
    return out + b''.join(u32(r) + rgba(c) for r, c in stops)


def bitmap_fill(kind, bitmap_id, matrix):
    return u32(3) + u32(kind) + u32(bitmap_id) + b''.join(f32(v) for v in matrix) + u32(0) * 3


def mesh(version, fill=0, line=-1, vertices=(), tris=(), line_vertices=(), line_tris=(), fill_edges=(),
         fill_ext=(), line_edges=(), line_ext=(), pairs=()):
    out = u32(0) + I32.pack(fill) + I32.pack(line)
    out += u32(len(vertices)) + u32(len(pairs)) + u32(len(tris)) + u32(len(line_vertices)) + u32(len(line_tris))
    if version >= 5:
        out += u32(len(fill_edges)) + u32(len(fill_ext))
    if version >= 6:
        out += u32(len(line_edges)) + u32(len(line_ext))
    pts = lambda ps: b''.join(f32(x) + f32(y) for x, y in ps)
    idx = lambda rs: b''.join(u32(i) for r in rs for i in r)
    out += pts(vertices) + idx(pairs) + idx(tris) + pts(line_vertices) + idx(line_tris)
    if version >= 5:
        out += idx(fill_edges) + pts(fill_ext)
    if version >= 6:
        out += idx(line_edges) + pts(line_ext)
    return out


def group(fills, lines, meshes):
    return u32(len(fills)) + u32(len(lines)) + u32(len(meshes)) + b''.join(fills) + \
        b''.join(rgba(c) for c in lines) + b''.join(meshes)


def shape(item_id, groups):
    return u32(1) + u32(item_id) + u32(0) * 4 + u32(len(groups)) + b''.join(groups)


def bitmap(item_id, kind, width, height, a=b'', b=b'', c=b''):
    return u32(2) + u32(item_id) + u32(kind) + u32(width) + u32(height) + u32(len(a)) + u32(len(b)) + \
        u32(len(c)) + pad(a + b + c)


def obj(item, depth, clip=0, mult=(256, 256, 256, 256), add=(0, 0, 0, 0), matrix=IDENTITY, flag=1, bounds=(0, 0, 0, 0)):
    out = I32.pack(flag) + I32.pack(item) + I32.pack(depth) + I32.pack(clip)
    out += b''.join(I32.pack(v) for v in mult) + b''.join(I32.pack(v) for v in add)
    out += b''.join(f32(v) for v in bounds) + b''.join(f32(v) for v in matrix) + u32(0) * 3
    return out


def frame(objects, bounds=(0, 0, 0, 0)):
    return u32(len(objects)) + b''.join(f32(v) for v in bounds) + b''.join(objects)


def block(version, items, frames, bounds, tables=b'', masks=(), mask_size=(0, 0)):
    header = len(tables)
    out = b''
    if version != 4:
        out += u32(header | 0x80000000) + u32(version)
    else:
        out += u32(header)
    out += pad(tables) + u32(len(items)) + b''.join(items)
    out += u32(0) + u32(len(frames)) + b''.join(f32(v) for v in bounds)
    out += u32(len(masks)) + u32(mask_size[0]) + u32(mask_size[1]) + b''.join(frames)
    for m in masks:
        out += u32(len(m)) + pad(m)
    return out


def square(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)], [(0, 1, 2), (0, 2, 3)]


def png_bytes(width, height, pixels):
    from PIL import Image
    img = Image.new('RGBA', (width, height))
    img.putdata([tuple(p) for p in pixels])
    buf = io.BytesIO()
    img.save(buf, 'PNG')
    return buf.getvalue()


def jpeg_bytes(width, height, colour):
    from PIL import Image
    img = Image.new('RGB', (width, height), colour)
    buf = io.BytesIO()
    img.save(buf, 'JPEG', quality=100)
    return buf.getvalue()


def solid_squares(version):
    # One green square 0..20 x 0..20 px, frame 0 at (0,0), frame 1 moved by 20 px.
    v, t = square(0, 0, 400, 400)
    edges = [(0, 1), (1, 2), (2, 3), (3, 0)]
    ext = [(-1, -1), (1, -1), (1, 1), (-1, 1)]
    sq = shape(1, [group([solid((0, 255, 0, 255))], [(255, 0, 0, 255)],
                         [mesh(version, 0, -1, v, t, fill_edges=edges, fill_ext=ext)])])
    frames = [frame([obj(0, 1, add=(1, 0, 1, 0))], (0, 400, 0, 400)),
              frame([obj(0, 1, matrix=(1, 0, 400, 0, 1, 0))], (400, 800, 0, 400))]
    return block(version, [sq], frames, (0, 800, 0, 400))


def everything():
    # Every item and fill kind, two frames, a mask and a line, for the
    # reader's hostile-input tables.
    version = 6
    v, t = square(0, 0, 400, 400)
    jpeg = jpeg_bytes(4, 4, (200, 10, 10))
    items = [
        bitmap(7, 3, 2, 2, png_bytes(2, 2, [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (9, 9, 9, 128)])),
        bitmap(8, 5, 2, 2, bytes([0, 1, 0, 0, 1, 0, 0, 0]), b'', bytes([255, 0, 0, 255, 0, 0, 255, 255])),
        bitmap(9, 6, 1, 2, bytes([1, 2, 3, 4, 5, 6, 7, 8])),
        bitmap(10, 2, 4, 4, jpeg, zlib.compress(bytes([128] * 16))),
        bitmap(11, 0, 4, 4, jpeg[20:]),
        u32(99) + u32(5),
        shape(1, [group([solid((0, 255, 0, 255)),
                         gradient(0, (0.1, 0, 0, 0, 0.1, 0), [(0, (255, 0, 0, 255)), (255, (0, 0, 255, 255))]),
                         gradient(1, (0.1, 0, 0, 0, 0.1, 0), [(0, (255, 255, 255, 255)), (255, (0, 0, 0, 0))]),
                         bitmap_fill(0, 7, (20, 0, 0, 0, 20, 0)), u32(77)],
                        [(255, 0, 0, 255)],
                        [mesh(version, 0, 0, v, t, line_vertices=v, line_tris=t, fill_edges=[(0, 1)],
                              fill_ext=[(0, -1)] * 4, line_edges=[(1, 2)], line_ext=[(1, 0)] * 4, pairs=[(0, 1)]),
                         mesh(version, 1, -1, v, t), mesh(version, 3, -1, v, t)])]),
    ]
    frames = [frame([obj(6, 1, clip=2), obj(6, 2, add=(1, 2, 3, 4))], (0, 400, 0, 400)),
              frame([obj(6, 1)], (0, 400, 0, 400))]
    masks = [bytes([0x80 | 19, 0x80 | 127, 0x05]), bytes([0x7F])]
    return block(version, items, frames, (0, 400, 0, 400), tables=jpeg[:20], masks=masks, mask_size=(20, 20))


def bad_indices():
    version = 5
    v, _ = square(0, 0, 400, 400)
    tris = [(0, 1, 2), (0, 2, 4), (0, 65536 + 2, 3), (65535, 0, 1)]
    sq = shape(1, [group([solid((0, 255, 0, 255))], [],
                         [mesh(version, 0, -1, v, tris, fill_edges=[(0, 1), (3, 9)], fill_ext=[(0, 0)] * 4)])])
    return block(version, [sq], [frame([obj(0, 1)])], (0, 400, 0, 400))


def late_bitmap():
    # The bitmap fill names a bitmap placed after the shape.
    v, t = square(0, 0, 400, 400)
    sq = shape(1, [group([bitmap_fill(0, 7, IDENTITY)], [], [mesh(6, 0, -1, v, t)])])
    bm = bitmap(7, 6, 1, 1, bytes([1, 2, 3, 4]))
    return block(6, [sq, bm], [frame([obj(0, 1)])], (0, 400, 0, 400))


def huge_bounds():
    # Frame and object bounds far outside the integer range, infinite and NaN.
    v, t = square(0, 0, 400, 400)
    sq = shape(1, [group([solid((0, 255, 0, 255))], [], [mesh(6, 0, -1, v, t)])])
    far = (1e30, -1e30, float('nan'), 3e10)
    frames = [frame([obj(0, 1, bounds=(float('inf'), float('-inf'), 1e20, float('nan')))], far)]
    return block(6, [sq], frames, (0, 400, 0, 400))


def quadrants():
    # A 20 x 20 px sprite: red at the top left, blue at the top right, green
    # at the bottom left and nothing at the bottom right, each 10 x 10 px.
    fills = [solid((255, 0, 0, 255)), solid((0, 0, 255, 255)), solid((0, 255, 0, 255))]
    meshes = []
    for k, (x, y) in enumerate([(0, 0), (200, 0), (0, 200)]):
        v, t = square(x, y, x + 200, y + 200)
        meshes.append(mesh(6, k, -1, v, t))
    art = shape(1, [group(fills, [], meshes)])
    return block(6, [art], [frame([obj(0, 1)], (0, 400, 0, 400))], (0, 400, 0, 400))


def overhang():
    # A 20 x 20 px box all blue, the artwork reaching 10 px left of it with
    # a red 10 x 10 px square at the top: tiled across, the next repeat's
    # red covers the right half of the top.
    fills = [solid((0, 0, 255, 255)), solid((255, 0, 0, 255))]
    meshes = []
    for k, (x0, y0, x1, y1) in enumerate([(0, 0, 400, 400), (-200, 0, 0, 200)]):
        v, t = square(x0, y0, x1, y1)
        meshes.append(mesh(6, k, -1, v, t))
    art = shape(1, [group(fills, [], meshes)])
    return block(6, [art], [frame([obj(0, 1)], (-200, 400, 0, 400))], (-200, 400, 0, 400))


def crossed_masks():
    # Two masks that do not nest: A over x 0..20 px up to depth 3, B over
    # x 10..30 px up to depth 10. The 40 x 40 px square at depth 5 lies past
    # A's reach, so only B clips it: it shows over x 10..30, y 0..20.
    v, t = square(0, 0, 400, 400)
    sq = shape(1, [group([solid((0, 255, 0, 255))], [], [mesh(6, 0, -1, v, t)])])
    objects = [obj(0, 1, clip=3), obj(0, 2, clip=10, matrix=(1, 0, 200, 0, 1, 0)),
               obj(0, 5, matrix=(2, 0, 0, 0, 2, 0))]
    return block(6, [sq], [frame(objects, (0, 800, 0, 800))], (0, 800, 0, 800))


FIXTURES = {
    'crossed_masks': crossed_masks,
    'huge_bounds': huge_bounds,
    'overhang': overhang,
    'quadrants': quadrants,
    'solid_v4': lambda: solid_squares(4),
    'solid_v5': lambda: solid_squares(5),
    'solid_v6': lambda: solid_squares(6),
    'everything': everything,
    'bad_indices': bad_indices,
    'late_bitmap': late_bitmap,
}



# ---- scenes drawn by the pixel tests: the same description is written as a
# block here and painted by vector_raster.py.
# A shape is a list of meshes (fill, vertices in px, triangles); fills are
# ('solid', rgba) or ('linear', stops). Objects: (item, depth, clip, mult, add, (tx, ty) in px).
SQUARE = [(0, 0), (20, 0), (20, 20), (0, 20)]
SQUARE_TRIS = [(0, 1, 2), (0, 2, 3)]
BIG = [(0, 0), (40, 0), (40, 40), (0, 40)]
W256 = (256, 256, 256, 256)
NOADD = (0, 0, 0, 0)

SCENE = {
    'shapes': [
        [('solid', (0, 255, 0, 255), SQUARE, SQUARE_TRIS)],
        [('linear', [(0, (255, 0, 0, 255)), (255, (0, 0, 255, 255))], SQUARE, SQUARE_TRIS)],
        [('solid', (200, 40, 20, 255), BIG, SQUARE_TRIS)],
        [('solid', (20, 40, 200, 128), SQUARE, SQUARE_TRIS)],
        [('bitmap', None, SQUARE, SQUARE_TRIS)],
    ],
    'frames': [
        # 0: exact colour transform: (0, 255, 0, 255) with additions 1 under white gives (1, 255, 1).
        [(0, 1, 0, W256, (1, 1, 1, 1), (0, 0))],
        # 1: gradient, a half-transparent square and a colour transform with multipliers.
        [(1, 1, 0, W256, NOADD, (0, 0)), (3, 2, 0, W256, NOADD, (10, 10)),
         (0, 3, 0, (128, 256, 64, 256), (0, -20, 30, 0), (25, 0))],
        # 2: nested masks: the outer square at (0, 0), the inner at (10, 10);
        # depth 3 is clipped by both, depth 5 by the outer only, depth 9 by none.
        [(0, 1, 6, W256, NOADD, (0, 0)), (0, 2, 4, W256, NOADD, (10, 10)),
         (2, 3, 0, W256, NOADD, (-5, -5)), (3, 5, 0, (256, 128, 128, 256), NOADD, (-2, -2)),
         (3, 9, 0, W256, NOADD, (22, 22))],
        # 3: a bitmap fill of BITMAP (2 x 2 texels) stretched over the square.
        [(4, 1, 0, W256, NOADD, (0, 0))],
    ],
}
# R, G, B, A rows top first; the block stores it as bitmap item 0, kind 6.
BITMAP = [[(250, 10, 10, 255), (10, 250, 10, 255)], [(10, 10, 250, 255), (200, 200, 30, 255)]]


def scene_fill(f):
    if f[0] == 'solid':
        return solid(f[1])
    if f[0] == 'bitmap':
        # Two texels across the 400 units of the square.
        return bitmap_fill(1, 77, (2.0 / 400.0, 0, 0, 0, 2.0 / 400.0, 0))
    # Gradient space -16384..16384 across the 20 px square (400 units).
    scale = 32768.0 / 400.0
    return gradient(0, (scale, 0, -16384, 0, scale, -16384), f[1])


def scene_block(version):
    # The bitmap comes first so that fills can name it; shapes follow.
    items = [bitmap(77, 6, 2, 2, bytes(c for row in BITMAP for p in row for c in p))]
    for meshes in SCENE['shapes']:
        fills = [scene_fill(m[0:2]) for m in meshes]
        ms = []
        for i, (_, _, verts, tris) in enumerate(meshes):
            units = [(x * 20.0, y * 20.0) for x, y in verts]
            edges = [(k, (k + 1) % len(verts)) for k in range(len(verts))]
            ext = [(-1.0 if x == 0 else 1.0, -1.0 if y == 0 else 1.0) for x, y in verts]
            ms.append(mesh(version, i, -1, units, tris, fill_edges=edges, fill_ext=ext))
        items.append(shape(len(items), [group(fills, [], ms)]))
    frames = []
    for objects in SCENE['frames']:
        objs = [obj(item + 1, depth, clip, mult, add, (1, 0, tx * 20.0, 0, 1, ty * 20.0))
                for item, depth, clip, mult, add, (tx, ty) in objects]
        frames.append(frame(objs, (0, 800, 0, 800)))
    return block(version, items, frames, (0, 800, 0, 800))


FIXTURES['scene_v4'] = lambda: scene_block(4)
FIXTURES['scene_v6'] = lambda: scene_block(6)


if __name__ == '__main__':
    with open(sys.argv[2], 'wb') as f:
        f.write(FIXTURES[sys.argv[1]]())
