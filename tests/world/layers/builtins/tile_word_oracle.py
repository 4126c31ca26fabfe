# Independent model of the tile word: the word as a list of 32 bits, the
# tile index in bits 0-18, mirror 28, flip 29, rotate 30. Reads "op tile arg"
# lines on stdin and prints one integer per line.
import sys

INDEX_BITS = range(0, 19)
MIRROR, FLIP, ROTATE = 28, 29, 30


def bits(value):
    value = int(value) % (1 << 32)  # the low 32 bits of the integer
    return [(value >> i) & 1 for i in range(32)]


def unsigned(b):
    return sum(bit << i for i, bit in enumerate(b))


def signed(b):
    u = unsigned(b)
    return u - (1 << 32) if b[31] else u


def index(b):
    return sum(b[i] << i for i in INDEX_BITS)


def run(op, tile, arg):
    b = bits(tile)
    if op == 'set_empty':
        for i in INDEX_BITS:
            b[i] = 0
        return signed(b)
    if op == 'set_index':
        for i in INDEX_BITS:
            b[i] = 0
        extra = bits(arg)
        return signed([x | y for x, y in zip(b, extra)])
    flag = {'flip': FLIP, 'mirror': MIRROR, 'rotate': ROTATE}
    if op.startswith('set_'):
        b[flag[op[4:]]] = 1 if float(arg) > 0.5 else 0
        return signed(b)
    if op == 'get_empty':
        return 1 if index(b) == 0 else 0
    if op == 'get_index':
        return index(b)
    return b[flag[op[4:]]]


for line in sys.stdin:
    w = line.split()
    if w:
        print(run(w[0], int(float(w[1])), float(w[2])))
