#!/usr/bin/env python3
"""Reference model of particle updates in single precision (numpy float32)
with its own WELL512 generator. Reads a scenario (the same text the C++
tests run, see particle_scenario.h) on stdin and prints what its `count`
and `dump` lines ask for, in the format the engine side prints.

Every random draw follows the engine's fixed order: speed, direction,
orientation, life, colour, size, start frame, seed.
"""
import math
import sys

import numpy as np

F = np.float32
PI = F(3.1415927)
M32 = 0xFFFFFFFF


class Random:
    def __init__(self):
        self.seed(0)

    def seed(self, seed):
        x = seed & M32
        self.state = []
        for _ in range(16):
            x = (x * 214013 + 2531011) & M32
            sx = x - (1 << 32) if x & 0x80000000 else x
            x = (sx >> 16) & 0x7FFFFFFF
            self.state.append(x)
        self.index = 0

    def next(self):
        st, i = self.state, self.index
        a = st[i]
        c = st[(i + 13) & 15]
        b = (a ^ c ^ (a << 16) ^ (c << 15)) & M32
        c = st[(i + 9) & 15]
        c = (c ^ (c >> 11)) & M32
        a = (b ^ c) & M32
        st[i] = a
        d = (a ^ ((a << 5) & 0xDA442D24)) & M32
        i = (i + 15) & 15
        a = st[i]
        st[i] = (a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28)) & M32
        self.index = i
        return st[i]

    def real(self, x=1.0):
        r = self.next() * (1.0 / 4294967296.0)
        return r if x == 1.0 else r * x

    def int(self, n):
        return self.next() % abs(n)


R = Random()


def unit():
    return F(R.real(1.0))


def trunc(v):
    v = float(v)
    if math.isnan(v):
        return 0
    if v >= 2147483647.0:
        return 2147483647
    if v <= -2147483648.0:
        return -2147483648
    return int(v)


def rad(d):
    return F(F(F(d) * PI) / F(180))


def cos(x):
    return F(math.cos(float(x)))


def sin(x):
    return F(math.sin(float(x)))


def wiggle(p):
    p = F(p)
    return F((F(4) - p if p > F(2) else p) - F(1))


def gaussian():
    while True:
        x = F(F(unit() - F(0.5)) * F(6))
        limit = F(math.exp(float(F(F(-(x * x)) / F(2)))))
        if unit() < limit:
            return x


def rir(lo, hi, distr=0):
    lo, hi = F(lo), F(hi)
    rng = F(hi - lo)
    if not rng > 0:
        return lo
    if distr == 1:
        return F(lo + F(F(F(gaussian() + F(3)) / F(6)) * rng))
    if distr == 2:
        x = gaussian()
        if x < 0:
            x = F(x + F(6))
        return F(lo + F(F(x / F(6)) * rng))
    return F(lo + F(unit() * rng))


def merge(a, b, t):
    t = F(t)
    u = F(F(1) - t)
    out = 0
    for shift in (0, 8, 16):
        mixed = ((a >> shift) & 0xFF) * float(u) + ((b >> shift) & 0xFF) * float(t)
        out |= (int(round(float(mixed))) & 0xFF) << shift
    return out


def channel_byte(x):
    s = F(F(x * F(255)) + F(0.5))
    if not s > 0:
        return 0
    return int(min(s, F(255)))


def hsv_to_int(h, s, v):
    s = F(F(s) / F(255))
    v = F(F(v) / F(255))
    r = g = b = v
    if s != 0:
        hh = F(F(F(h) * F(360)) / F(255))
        if hh == F(360):
            hh = F(0)
        hh = F(hh / F(60))
        i = int(hh)
        f = F(hh - F(i))
        p = F(F(F(1) - s) * v)
        q = F(F(F(1) - F(f * s)) * v)
        t = F(F(F(1) - F(F(F(1) - f) * s)) * v)
        r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v)][i] if i < 5 else (v, p, q)
    return channel_byte(b) * 65536 + channel_byte(g) * 256 + channel_byte(r)


class Type:
    def __init__(self):
        self.additive = False
        self.colour = [0] * 6
        self.clear()

    def clear(self):
        keep = self.colour[3:]
        self.sprite, self.animate, self.stretch, self.random_start = -1, True, False, False
        self.shape = 0
        self.size = [F(1), F(1), F(0), F(0)]
        self.scale = [F(1), F(1)]
        self.life = [100, 100]
        self.death = [0, 0]  # number, type
        self.step = [0, 0]
        self.speed = [F(0)] * 4
        self.direction = [F(0)] * 4
        self.gravity = [F(0), F(270)]
        self.orientation = [F(0)] * 4
        self.relative = False
        self.mode = 0
        self.colour = [0xFFFFFF] * 3 + keep
        self.alpha = [F(1)] * 3


class Particle:
    pass


class System:
    def __init__(self):
        self.particles = []
        self.emitters = []


types = {}
systems = {}
errors = 0


def update_colour(p):
    t = types.get(p.type)
    if t is None:
        return
    c = t.colour
    if p.age > 0 and p.life > 0:
        if t.mode == 1:
            m = min(F(F(p.age) / F(p.life)), F(1))
            p.colour = merge(c[0], c[1], m)
        elif t.mode == 2:
            m = F(F(F(2) * F(p.age)) / F(p.life))
            if m > 2:
                p.colour = merge(c[1], c[2], F(1))
            elif m >= 1:
                p.colour = merge(c[1], c[2], F(m - F(1)))
            else:
                p.colour = merge(c[0], c[1], m)
        return
    if t.mode == 3:
        r = max(0, min(255, trunc(rir(c[0], c[1]))))
        g = max(0, min(255, trunc(rir(c[2], c[3]))))
        b = max(0, min(255, trunc(rir(c[4], c[5]))))
        p.colour = r | g << 8 | b << 16
    elif t.mode == 4:
        h = max(0, min(255, trunc(rir(c[0], c[1]))))
        s = max(0, min(255, trunc(rir(c[2], c[3]))))
        v = max(0, min(255, trunc(rir(c[4], c[5]))))
        p.colour = hsv_to_int(h, s, v)
    elif t.mode == 5:
        p.colour = merge(c[0], c[1], unit())
    else:
        p.colour = c[0]


def setup(x, y, tid):
    t = types[tid]
    p = Particle()
    p.alive, p.type = True, tid
    p.x = p.xp = F(x)
    p.y = p.yp = F(y)
    p.speed = rir(t.speed[0], t.speed[1])
    p.direction = rir(t.direction[0], t.direction[1])
    p.orientation = rir(t.orientation[0], t.orientation[1])
    p.life = trunc(rir(F(t.life[0]), F(t.life[1])))
    p.age = 0
    update_colour(p)
    p.alpha = t.alpha[0]
    p.size = rir(t.size[0], t.size[1])
    p.start = R.int(10000) if t.random_start else 0
    p.seed = R.int(100000)
    return p


def create(sid, x, y, tid, n, colour=None):
    s = systems.get(sid)
    if s is None or tid not in types or n <= 0:
        return
    for _ in range(n):
        p = setup(x, y, tid)
        if colour is not None:
            p.colour = colour
        s.particles.append(p)


def chance(n):
    return trunc(F(unit() * F(n))) == 0


def spawn(sid, x, y, number, tid):
    if number > 0:
        create(sid, x, y, tid, number)
    elif number < 0 and chance(-number):
        create(sid, x, y, tid, 1)


def vector_to_direction(dx, dy, p):
    if dx == 0 and dy == 0:
        p.speed = F(0)
        return
    if dx != 0:
        a = F(F(F(math.atan2(float(dy), float(dx))) * F(180)) / PI)
        d = F(-a) if a <= 0 else F(F(360) - a)
    else:
        d = F(270) if dy > 0 else F(90)
    d = F(d - F(F(math.floor(float(F(d / F(360))))) * F(360)))
    p.direction = d
    p.speed = F(math.sqrt(float(F(F(dx * dx) + F(dy * dy)))))


def update(sid):
    global errors
    s = systems[sid]
    ps = s.particles
    i = 0
    while i < len(ps):
        p = ps[i]
        i += 1
        p.age += 1
        t = types.get(p.type)
        if p.age >= p.life:
            p.alive = False
            if t is not None:
                spawn(sid, p.x, p.y, t.death[0], t.death[1])
            continue
        if t is None or t.step[0] == 0:
            continue
        if t.step[1] == p.type:
            errors += 1
            continue
        spawn(sid, p.x, p.y, t.step[0], t.step[1])
    s.particles = ps = [p for p in ps if p.alive]
    for p in ps:
        t = types.get(p.type)
        if t is None:
            continue
        p.xp, p.yp = p.x, p.y
        p.speed = F(p.speed + t.speed[2])
        if p.speed < 0:
            p.speed = F(0)
        p.direction = F(p.direction + t.direction[2])
        p.orientation = F(p.orientation + t.orientation[2])
        g = t.gravity[0]
        if g != 0:
            d, gd = rad(p.direction), rad(t.gravity[1])
            dx = F(F(p.speed * cos(d)) + F(g * cos(gd)))
            dy = F(F(F(-p.speed) * sin(d)) + F(F(-g) * sin(gd)))
            vector_to_direction(dx, dy, p)
        pd = F(F((p.age + 3 * p.seed) % 24) / F(6))
        pS = F(F((p.age + 4 * p.seed) % 20) / F(5))
        d = rad(F(p.direction + F(t.direction[3] * wiggle(pd))))
        v = F(p.speed + F(t.speed[3] * wiggle(pS)))
        p.x = F(p.x + F(cos(d) * v))
        p.y = F(p.y + F(F(-sin(d)) * v))
    for p in ps:
        t = types.get(p.type)
        if t is None:
            continue
        p.size = F(p.size + t.size[2])
        if p.size < 0:
            p.size = F(0)
        update_colour(p)
        at = F(F(F(2) * F(p.age)) / F(p.life)) if p.life >= 1 else F(1)
        a = t.alpha
        if at < 1:
            p.alpha = F(F(F(F(1) - at) * a[0]) + F(at * a[1]))
        else:
            p.alpha = F(F(F(F(2) - at) * a[1]) + F(F(at - F(1)) * a[2]))
    for e, em in enumerate(s.emitters):
        if em is not None and em["stream"][1] != 0:
            burst(sid, e, em["stream"][0], em["stream"][1])


def burst(sid, e, tid, n):
    s = systems.get(sid)
    if s is None or e >= len(s.emitters) or s.emitters[e] is None:
        return
    em = s.emitters[e]
    if n < 0:
        if R.int(-n) != 0:
            return
        n = 1
    distr, shape = em["distr"], em["shape"]
    for _ in range(n):
        while True:
            u = rir(0, 1, distr)
            v = rir(0, 1, distr)
            if distr == 2 and shape != 3:
                if unit() < F(0.5):
                    u = rir(0, 1, 0)
                else:
                    v = rir(0, 1, 0)
            if shape == 1 and F(F(F(u - F(0.5)) * F(u - F(0.5))) + F(F(v - F(0.5)) * F(v - F(0.5)))) > F(0.25):
                continue
            if shape == 2 and F(abs(F(u - F(0.5))) + abs(F(v - F(0.5)))) > F(0.5):
                continue
            if shape == 3:
                v = u
            break
        x0, x1, y0, y1 = em["region"]
        create(sid, F(x0 + F(F(x1 - x0) * u)), F(y0 + F(F(y1 - y0) * v)), tid, 1)


def g(v):
    return "%.9g" % float(v)


def lowest_free(table):
    i = 0
    while i in table:
        i += 1
    return i


def run(lines):
    out = []
    for line in lines:
        w = line.split()
        if not w or w[0].startswith("#"):
            continue
        op, a = w[0], w[1:]
        num = [float(x) for x in a]
        ints = [int(float(x)) for x in a]
        if op == "seed":
            R.seed(ints[0])
        elif op == "type":
            types[lowest_free(types)] = Type()
        elif op == "destroy_type":
            types.pop(ints[0], None)
        elif op == "system":
            systems[lowest_free(systems)] = System()
        else:
            t = types.get(ints[0])
            f = [F(x) for x in num]
            if op == "life":
                t.life = ints[1:3]
            elif op == "speed":
                t.speed = f[1:5]
            elif op == "direction":
                t.direction = f[1:5]
            elif op == "orientation":
                t.orientation = f[1:5]
                t.relative = ints[5] != 0
            elif op == "size":
                t.size = f[1:5]
            elif op == "gravity":
                t.gravity = f[1:3]
            elif op == "step":
                t.step = ints[1:3]
            elif op == "death":
                t.death = ints[1:3]
            elif op == "alpha3":
                t.alpha = f[1:4]
            elif op in ("colour_rgb", "colour_hsv"):
                t.mode = 3 if op == "colour_rgb" else 4
                t.colour = [max(0, min(255, v)) for v in ints[1:7]]
            elif op == "colour_mix":
                t.mode, t.colour[0], t.colour[1] = 5, ints[1], ints[2]
            elif op == "colour2":
                t.mode, t.colour[0], t.colour[1] = 1, ints[1], ints[2]
            elif op == "colour3":
                t.mode, t.colour[0:3] = 2, ints[1:4]
            elif op == "create":
                create(ints[0], f[1], f[2], ints[3], ints[4])
            elif op == "emitter":
                systems[ints[0]].emitters.append({"region": [F(0)] * 4, "shape": 0, "distr": 0, "stream": [0, 0]})
            elif op == "region":
                em = systems[ints[0]].emitters[ints[1]]
                em["region"], em["shape"], em["distr"] = f[2:6], ints[6], ints[7]
            elif op == "burst":
                burst(ints[0], ints[1], ints[2], ints[3])
            elif op == "stream":
                systems[ints[0]].emitters[ints[1]]["stream"] = [ints[2], ints[3]]
            elif op == "update":
                for _ in range(ints[1] if len(ints) > 1 else 1):
                    update(ints[0])
            elif op == "count":
                out.append("count %d" % len(systems[ints[0]].particles))
            elif op == "errors":
                out.append("errors %d" % errors)
            elif op == "dump":
                for p in systems[ints[0]].particles:
                    out.append(" ".join([str(p.type), str(p.age), str(p.life), g(p.x), g(p.y), g(p.speed),
                                         g(p.direction), g(p.orientation), "%06x" % (p.colour & 0xFFFFFF),
                                         g(p.alpha), g(p.size), str(p.seed)]))
            else:
                raise SystemExit("unknown line: " + line)
    return out


if __name__ == "__main__":
    print("\n".join(run(sys.stdin.read().split("\n"))))
