# Independent single-precision model of instance motion, written from the
# motion rules with Python's struct module standing in for float32 fields.
# Reads case lines on stdin and prints one result line per case.
import math
import struct
import sys

def f32(v):
    return struct.unpack('<f', struct.pack('<f', v))[0]

PI = f32(math.pi)
SNAP = f32(0.0001)

def snap(v):
    r = float(round(v))  # halves to even
    return r if abs(v - r) < SNAP else v

class Inst:
    def __init__(self):
        self.x = self.y = 0.0
        self.hspeed = self.vspeed = self.speed = self.direction = 0.0
        self.friction = self.gravity = 0.0
        self.gravitydir = 270.0

    def speed_to_direction(self):
        if self.hspeed == 0.0:
            d = 270.0 if self.vspeed > 0 else (90.0 if self.vspeed < 0 else 0.0)
        else:
            a = math.atan2(self.vspeed, self.hspeed) * 180.0 / PI
            d = 360.0 - a if a > 0 else -a
        self.direction = f32(math.fmod(snap(d), 360.0))
        s = f32(self.hspeed * self.hspeed + self.vspeed * self.vspeed)
        self.speed = f32(snap(math.sqrt(s)))

    def direction_to_speed(self):
        a = f32(f32(self.direction * PI) / f32(180.0))
        self.hspeed = f32(snap(math.cos(a) * self.speed))
        self.vspeed = f32(snap(math.sin(a) * -self.speed))

    def set_direction(self, d):
        d = f32(d)
        while d < 0:
            d = f32(d + 360.0)
        while d > 360:
            d = f32(d - 360.0)
        self.direction = math.fmod(d, 360.0) + 0.0
        self.direction_to_speed()

    def set_speed(self, s):
        s = f32(s)
        if s != self.speed:
            self.speed = s
            self.direction_to_speed()

    def add_motion(self, d, length):
        a = f32(f32(f32(d) * PI) / f32(180.0))
        self.hspeed = f32(self.hspeed + math.cos(a) * f32(length))
        self.vspeed = f32(self.vspeed - math.sin(a) * f32(length))
        self.speed_to_direction()

    def friction_gravity(self):
        if self.friction != 0:
            n = f32(self.speed - self.friction) if self.speed > 0 else f32(self.speed + self.friction)
            if (self.speed > 0 and n < 0) or (self.speed < 0 and n > 0):
                self.speed = 0.0
                self.direction_to_speed()
            elif self.speed != 0 and n != self.speed:
                self.speed = n
                self.direction_to_speed()
        if self.gravity != 0:
            self.add_motion(self.gravitydir, self.gravity)

def fmt(*values):
    return ' '.join(repr(float(v)) for v in values)

for line in sys.stdin:
    w = line.split()
    if not w:
        continue
    i = Inst()
    if w[0] == 'hv':
        i.hspeed, i.vspeed = f32(float(w[1])), f32(float(w[2]))
        i.speed_to_direction()
        print(fmt(i.direction, i.speed))
    elif w[0] == 'ds':
        i.set_direction(float(w[1]))
        i.set_speed(float(w[2]))
        print(fmt(i.direction, i.hspeed, i.vspeed))
    elif w[0] == 'fall':
        # direction speed friction gravity gravitydir steps
        i.set_direction(float(w[1]))
        i.set_speed(float(w[2]))
        i.friction, i.gravity, i.gravitydir = f32(float(w[3])), f32(float(w[4])), f32(float(w[5]))
        out = []
        for _ in range(int(w[6])):
            i.friction_gravity()
            i.x = f32(i.x + i.hspeed)
            i.y = f32(i.y + i.vspeed)
            out += [i.x, i.y, i.speed, i.direction]
        print(fmt(*out))
