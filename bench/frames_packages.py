"""Writes and builds the packages and peer scripts of compare_frames.sh.

Usage: frames_packages.py FOLDER KPKG. Package names carry their sizes;
frames_run.py knows the same tables (SIZES below)."""
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from frames_packages_sizes import (COLLISIONS, GET_PASSES, INSTANCES, JSON_KEYS, JSON_ROUNDS, LOAD_OBJECTS, MAP_KEYS,
                                   MOVING, PLACES)

BOX_PNG = ("iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAAHklEQVR42mP8////fwYKABMDhWDUgFEDRg0YLAYAAGvKBBwG1jmvAAAAAElFTkSuQmCC")

folder, kpkg = sys.argv[1], sys.argv[2]


def build(name, text):
    with open(f"{folder}/{name}.kpkg", "w") as f:
        f.write(text)
    subprocess.run([kpkg, f"{folder}/{name}.kpkg", "-o", f"{folder}/{name}.win"], check=True, stdout=subprocess.DEVNULL)


def loop(label, limit, body):
    """while (local.i < limit) { body; local.i += 1 }"""
    return f"""    push.d 0
    pop.v.d local.i
{label}:
    push.l.v local.i
    push.d {limit}
    set.d.v lt
    bf {label}_done
{body}
    push.l.v local.i
    push.d 1
    add.d.v
    pop.v.v local.i
    b {label}
{label}_done:
"""


def end_after(frames):
    return f"""code C_EndStep
    push.v global.frame
    push.d 1
    add.d.v
    pop.v.v global.frame
    push.v global.frame
    push.d {frames}
    set.d.v eq
    bf keep
    call.i game_end 0
    popz.v
keep:
    exit.i
end
"""


def header(name, options=""):
    # game speed 0: frames follow each other without waiting
    return f"header project=Bench{name} version=15 major=2 speed=0 order=rm_a\n{options}"


def room(width=640, height=480):
    return f"room rm_a width={width} height={height} speed=60\ninstance rm_a obj_ctl 0 0\n"


def map_game(name, body):
    """A game whose controller makes the map global.m, runs `body` and ends."""
    build(name, header("Map") + f"""code C_Create locals=3
    call.i ds_map_create 0
    pop.v.v global.m
    push.d 0
    pop.v.d local.s
{body}    call.i game_end 0
    popz.v
    exit.i
end
object obj_ctl
event obj_ctl create 0 C_Create
""" + room())


def scattered(n, side):
    """Creates n instances of object 1 spread over a side x side room."""
    return loop("make", n, f"""    push.d 1
    conv.d.v
    push.l.v local.i
    push.d 104729
    mul.d.v
    push.d {side}
    mod.d.v
    push.l.v local.i
    push.d 7919
    mul.d.v
    push.d {side}
    mod.d.v
    call.i instance_create 3
    popz.v""")


# global.spr: a 16 x 16 box sprite added from a PNG the game writes
SPRITE_SETUP = f'''    push.s "{BOX_PNG}"
    conv.s.v
    call.i buffer_base64_decode 1
    pop.v.v global.buf
    push.s "box.png"
    conv.s.v
    push.v global.buf
    call.i buffer_save 2
    popz.v
    push.d 0
    conv.d.v
    push.d 0
    conv.d.v
    push.d 0
    conv.d.v
    push.d 0
    conv.d.v
    push.d 1
    conv.d.v
    push.s "box.png"
    conv.s.v
    call.i sprite_add 6
    pop.v.v global.spr
'''


def ball_game(name, options, n, frames, code, events):
    """n 16 x 16 boxes of obj_ball spread over a room that grows with their
    count, all moving right; `code` and `events` add to obj_ball."""
    side = int(math.sqrt(n) * 40)
    build(name, header(name.split("_")[0].capitalize(), options) + f"""code C_Create locals=1
{SPRITE_SETUP}{scattered(n, side)}    push.d 0
    pop.v.d global.frame
    exit.i
end
{end_after(frames)}code B_Create
    push.v global.spr
    pop.v.v builtin.sprite_index
    push.d 1
    pop.v.d builtin.hspeed
    push.d 0
    pop.v.d self.hits
    exit.i
end
{code}object obj_ctl
event obj_ctl create 0 C_Create
event obj_ctl step 2 C_EndStep
object obj_ball
event obj_ball create 0 B_Create
{events}""" + room(side, side))


def line_up(n):
    """Creates n instances of object 1 at (0, i)."""
    return loop("make", n, """    push.d 1
    conv.d.v
    push.d 0
    conv.d.v
    push.l.v local.i
    call.i instance_create 3
    popz.v""")


END_GAME = "code C_End\n    call.i game_end 0\n    popz.v\n    exit.i\nend\n"
build("empty", header("Empty") + END_GAME + "object obj_ctl\nevent obj_ctl create 0 C_End\n" + room())

# Instances with a three-line step event: a += 1; b = a * 2; c = a + b.
for n, frame_counts in INSTANCES.items():
    for frames in frame_counts:
        make = line_up(n)
        build(f"inst_{n}_{frames}", header("Inst") + f"""code C_Create locals=1
{make}    push.d 0
    pop.v.d global.frame
    exit.i
end
{end_after(frames)}code T_Create
    push.d 0
    pop.v.d self.a
    exit.i
end
code T_Step
    push.v self.a
    push.d 1
    add.d.v
    pop.v.v self.a
    push.v self.a
    push.d 2
    mul.d.v
    pop.v.v self.b
    push.v self.b
    push.v self.a
    add.v.v
    pop.v.v self.c
    exit.i
end
object obj_ctl
event obj_ctl create 0 C_Create
event obj_ctl step 2 C_EndStep
object obj_thing
event obj_thing create 0 T_Create
event obj_thing step 0 T_Step
""" + room())

# Collisions: 16 x 16 boxes spread over a room that grows with their count,
# all moving right; the object collides with itself. List mechanism and tree,
# and the same game without the collision event ("none"), whose frame is the
# rest of the work, so that the difference is the collision phase's own.
for n, frame_counts in COLLISIONS.items():
    for mechanism, options in (("list", ""), ("tree", "option flags=67108864\n"), ("none", "")):
        hit = "" if mechanism == "none" else "event obj_ball collision 1 B_Hit\n"
        for frames in frame_counts:
            ball_game(f"col_{mechanism}_{n}_{frames}", options, n, frames, """code B_Hit
    push.v self.hits
    push.d 1
    add.d.v
    pop.v.v self.hits
    exit.i
end
""", hit)

# Moving instances: invisible, each step adds 1 to x, y and a variable; and
# the same instances without any event (what an idle instance costs a frame).
# The frame's own cost, without instances, is the "still" game of count 0.
for n, frame_counts in list(MOVING.items()) + [(0, next(iter(MOVING.values())))]:
    make = line_up(n)
    for kind, events in (("move", "event obj_thing create 0 T_Create\nevent obj_thing step 0 T_Step\n"), ("still", "")):
        for frames in frame_counts:
            build(f"{kind}_{n}_{frames}", header("Move") + f"""code C_Create locals=1
{make}    push.d 0
    pop.v.d global.frame
    exit.i
end
{end_after(frames)}code T_Create
    push.d 0
    pop.v.d self.a
    exit.i
end
code T_Step
    push.v builtin.x
    push.d 1
    add.d.v
    pop.v.v builtin.x
    push.v builtin.y
    push.d 1
    add.d.v
    pop.v.v builtin.y
    push.v self.a
    push.d 1
    add.d.v
    pop.v.v self.a
    exit.i
end
object obj_ctl
event obj_ctl create 0 C_Create
event obj_ctl step 2 C_EndStep
object obj_thing visible=0
{events}""" + room())

# place_meeting with the list mechanism: the boxes of the collision games,
# moving right, each asking once a step whether it meets any of its object.
for n, frame_counts in PLACES.items():
    for frames in frame_counts:
        ball_game(f"place_{n}_{frames}", "", n, frames, """code B_Step
    push.d 1
    conv.d.v
    push.v builtin.y
    push.v builtin.x
    call.i place_meeting 3
    push.v self.hits
    add.v.v
    pop.v.v self.hits
    exit.i
end
""", "event obj_ball step 0 B_Step\n")

# Package load: many objects, each with create, step and draw handlers.
objects = "".join(f"object obj_{k}\nevent obj_{k} create 0 E_Code\nevent obj_{k} step 0 E_Code\n"
                  f"event obj_{k} draw 0 E_Code\n" for k in range(LOAD_OBJECTS))
build("load", header("Load") + "code E_Code\n    exit.i\nend\n" + END_GAME + "object obj_ctl\nevent obj_ctl create 0 C_End\n"
      + objects + room())

# ds_map: fill with real keys, then (second package) also get each one.
fill = loop("fill", MAP_KEYS, """    push.l.v local.i
    push.l.v local.i
    push.v global.m
    call.i ds_map_add 3
    popz.v""")
get = loop("get", MAP_KEYS, """    push.l.v local.i
    push.v global.m
    call.i ds_map_find_value 2
    push.l.v local.s
    add.v.v
    pop.v.v local.s""")
# the gets run GET_PASSES times over the keys, so that they stand out of the filling
get = loop("pass", GET_PASSES, get.replace("local.i", "local.j")).replace("local.i", "local.k").replace("local.j", "local.i")
for name, extra in (("map_fill", ""), ("map_get", get)):
    map_game(name, fill + extra)

# json_encode of a map of reals, several times (second package).
jfill = loop("fill", JSON_KEYS, """    push.l.v local.i
    push.d 0.5
    mul.d.v
    push.l.v local.i
    push.v global.m
    call.i ds_map_add 3
    popz.v""")
encode = loop("enc", JSON_ROUNDS, """    push.v global.m
    call.i json_encode 1
    popz.v""").replace("local.i", "local.k")
for name, extra in (("json_fill", ""), ("json_encode", encode)):
    map_game(name, jfill + extra)

with open(f"{folder}/inst.lua", "w") as f:
    f.write("""local n, frames = tonumber(arg[1]), tonumber(arg[2])
local objs = {}
for i = 1, n do objs[i] = {a = 0} end
for f = 1, frames do
  for i = 1, n do local o = objs[i]; o.a = o.a + 1; o.b = o.a * 2; o.c = o.a + o.b end
end
print(objs[1].c)
""")
with open(f"{folder}/move.lua", "w") as f:
    f.write("""local n, frames = tonumber(arg[1]), tonumber(arg[2])
local objs = {}
for i = 1, n do objs[i] = {x = 0, y = i - 1, a = 0} end
for f = 1, frames do
  for i = 1, n do local o = objs[i]; o.x = o.x + 1; o.y = o.y + 1; o.a = o.a + 1 end
end
print(objs[1].a)
""")
with open(f"{folder}/map.py", "w") as f:
    f.write(f"""import sys
def main(get):
    d = {{}}
    i = 0.0
    while i < {MAP_KEYS}:
        d[i] = i; i += 1.0
    s = 0.0
    for k in range({GET_PASSES} if get else 0):
        i = 0.0
        while i < {MAP_KEYS}:
            s += d[i]; i += 1.0
    print(s)
main(sys.argv[1] == "get")
""")
with open(f"{folder}/json_enc.py", "w") as f:
    f.write(f"""import json, sys
def main(encode):
    d = {{}}
    i = 0.0
    while i < {JSON_KEYS}:
        d[str(int(i))] = i * 0.5; i += 1.0
    if encode:
        for k in range({JSON_ROUNDS}):
            json.dumps(d)
    print(len(d))
main(sys.argv[1] == "encode")
""")
