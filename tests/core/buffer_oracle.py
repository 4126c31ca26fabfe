#!/usr/bin/env python3
"""Independent model of binary buffers for the buffer tests.

Reads a JSON-lines manifest; each case names a buffer kind, size, alignment,
a list of operations and a saved file. The model applies the operations to
its own byte array with struct, checks the file holds exactly those bytes,
then simulates the sequential reads and peeks the test made and prints one
line per case: "ok|<reads>|<peeks>" or "bad|<why>".
Values print as "d<hex of the double>", "i<int>", "s<hex of the bytes>" or
"F" for a failed read.
"""
import json
import struct
import sys

FIXED, GROW, WRAP, FAST, VBUF = 0, 1, 2, 3, 4
U8, S8, U16, S16, U32, S32, F16, F32, F64, BOOL, STRING, U64, TEXT = range(1, 14)
SIZES = {U8: 1, S8: 1, BOOL: 1, U16: 2, S16: 2, F16: 2, U32: 4, S32: 4, F32: 4, F64: 8, U64: 8}


def trunc(v):
    return int(v)


def encode(t, v):
    if t in (U8, S8):
        return struct.pack("<B", trunc(v) & 0xFF)
    if t in (U16, S16):
        return struct.pack("<H", trunc(v) & 0xFFFF)
    if t == U32:
        return struct.pack("<I", trunc(v) & 0xFFFFFFFF)
    if t == S32:
        return struct.pack("<i", trunc(v))
    if t == F32:
        return struct.pack("<f", v)
    if t == F64:
        return struct.pack("<d", v)
    if t == BOOL:
        return struct.pack("<B", 1 if v > 0.5 else 0)
    if t == U64:
        return struct.pack("<Q", trunc(v) & 0xFFFFFFFFFFFFFFFF)
    if t == STRING:
        return v.encode() + b"\0"
    if t == TEXT:
        return v.encode()
    return None


def decode(t, b):
    fmt = {U8: "<B", S8: "<b", BOOL: "<B", U16: "<H", S16: "<h", U32: "<I", S32: "<i", F32: "<f", F64: "<d"}
    if t == U64:
        return "i%d" % struct.unpack("<q", b)[0]
    return "d" + struct.pack("<d", float(struct.unpack(fmt[t], b)[0])).hex()


class Model:
    def __init__(self, kind, size, align):
        self.kind, self.size, self.align = kind, size, align
        self.mem = bytearray(size)
        self.pos = 0
        self.wrap = 0
        self.used = size

    def raise_used(self, end):
        self.used = min(max(self.used, end), self.size)

    def resize(self, n):
        self.mem = self.mem[:n] + bytearray(max(0, n - self.size))
        self.size = n
        if self.pos >= n:
            self.pos, self.wrap = 0, 0
        self.used = min(max(self.pos, self.used), n)

    def wrap_pos(self):
        while self.pos >= self.size:
            self.pos -= self.size
            self.wrap = (self.wrap + self.size) % self.align

    def align_pos(self):
        if self.kind == FAST:
            return
        a = self.align
        self.pos = -(-(self.pos + self.wrap) // a) * a - self.wrap
        if self.kind == WRAP:
            self.wrap_pos()

    def write(self, t, v):
        if self.kind == FAST:
            if t != U8 or self.pos >= self.size:
                return
            self.mem[self.pos] = trunc(v) & 0xFF
            self.pos += 1
            return
        self.align_pos()
        if self.kind != GROW and self.pos >= self.size:
            return
        b = encode(t, v)
        if b is None:
            return
        end = self.pos + len(b)
        if end > self.size:
            if self.kind == GROW:
                n = max(self.size, 1)
                while n < end:
                    n *= 2
                self.resize(n)
            elif self.kind != WRAP:
                return
        for x in b:
            self.mem[self.pos] = x
            self.pos += 1
            self.raise_used(self.pos)
            if self.kind == WRAP:
                self.wrap_pos()

    def read(self, t):
        if self.kind == FAST:
            if t != U8 or self.pos >= self.size:
                return "F"
            self.pos += 1
            return decode(U8, bytes([self.mem[self.pos - 1]]))
        self.align_pos()
        if self.pos >= self.size:
            return "F"
        if t in (STRING, TEXT):
            if self.pos >= self.used:
                return "F"
            end = self.mem.find(b"\0", self.pos, self.used)
            end = self.used if end < 0 else end
            s = bytes(self.mem[self.pos:end])
            self.pos = end + 1
            return "s" + s.hex()
        n = SIZES.get(t, 0)
        if n == 0:
            return "F"
        if self.kind != WRAP and self.pos + n > self.size:
            return "F"
        b = bytearray()
        for _ in range(n):
            b.append(self.mem[self.pos])
            self.pos += 1
            if self.kind == WRAP:
                self.wrap_pos()
        if t == F16:
            return "F"
        return decode(t, bytes(b))

    def peek(self, off, t):
        zero = "d" + struct.pack("<d", 0.0).hex()
        if self.kind == FAST:
            return decode(U8, bytes([self.mem[off]])) if t == U8 and 0 <= off < self.size else zero
        n = SIZES.get(t, 0)
        if off < 0 or n == 0 or t in (F16, U64):
            return zero
        if self.kind == WRAP:
            b = bytes(self.mem[(off + i) % self.size] for i in range(n))
        else:
            if off > self.size - n:
                return zero
            b = bytes(self.mem[off:off + n])
        return decode(t, b)

    def poke(self, off, t, v):
        if self.kind == FAST:
            if t == U8 and 0 <= off < self.size:
                self.mem[off] = trunc(v) & 0xFF
            return
        if off < 0 or t in (F16, U64):
            return
        b = encode(t, v)
        if b is None:
            return
        if self.kind == WRAP:
            for i, x in enumerate(b):
                self.mem[(off + i) % self.size] = x
            self.raise_used(min(off % self.size + len(b), self.size))
            return
        if off > self.size - len(b):
            return
        self.mem[off:off + len(b)] = b
        self.raise_used(off + len(b))

    def fill(self, off, size, t, v):
        if t in (F16, U64) or self.size <= 0:
            return
        b = encode(t, v)
        if not b:
            return
        rng = self.size if size < 0 else size
        wraps = self.kind == WRAP
        if wraps:
            off %= self.size
        else:
            if off < 0 or off >= self.size:
                return
            rng = min(rng, self.size - off)
        cur, end, hi = off, off + rng, 0
        while end - cur >= len(b):
            if cur % self.align == 0:
                for i, x in enumerate(b):
                    self.mem[(cur + i) % self.size if wraps else cur + i] = x
                cur += len(b)
            else:
                nxt = min((cur // self.align + 1) * self.align, end)
                for i in range(cur, nxt):
                    self.mem[i % self.size if wraps else i] = 0
                cur = nxt
            hi = cur
        if hi:
            self.raise_used(min(hi, self.size))

    def copy_in(self, src, src_off, count, dst_off, src_wraps):
        """The range copy into this buffer from bytes `src`."""
        length = len(src)
        if length <= 0:
            return
        if count < 0:
            count = length
        if src_wraps:
            src_off %= length
            if src_off + count <= length:
                src_wraps = False
        else:
            src_off = min(max(src_off, 0), length - 1)
            count = min(count, length - src_off)
        grow = self.kind == GROW or self.size == 0
        dst_wraps = self.kind == WRAP
        if grow:
            dst_off = max(dst_off, 0)
            if dst_off + count > self.size:
                self.resize(dst_off + count)
            dst_wraps = False
        else:
            if self.size <= 0:
                return
            if dst_wraps:
                dst_off %= self.size
            else:
                dst_off = max(dst_off, 0)
                if dst_off >= self.size:
                    return
                count = min(count, self.size - dst_off)
        for _ in range(count):
            self.mem[dst_off] = src[src_off]
            dst_off += 1
            src_off += 1
            self.raise_used(dst_off)
            if dst_off == self.size and dst_wraps:
                dst_off = 0
            if src_off == length:
                src_off = 0


def run(case):
    m = Model(case["kind"], case["size"], case["align"])
    for op in case["ops"]:
        if op[0] == "w":
            m.write(op[1], op[2])
        elif op[0] == "p":
            m.poke(op[1], op[2], op[3])
        elif op[0] == "f":
            m.fill(op[1], op[2], op[3], op[4])
        elif op[0] == "c":
            m.copy_in(bytes(op[1]), op[2], op[3], op[4], op[5])
    with open(case["file"], "rb") as f:
        saved = f.read()
    if saved != bytes(m.mem):
        return "bad|file %s model %s" % (saved.hex(), bytes(m.mem).hex())
    m.pos, m.wrap = 0, 0
    reads = [m.read(t) for t in case["reads"]]
    peeks = [m.peek(o, t) for o, t in case["peeks"]]
    return "ok|%s|%s" % (",".join(reads), ",".join(peeks))


for line in open(sys.argv[1], encoding="utf-8"):
    if line.strip():
        print(run(json.loads(line)))
