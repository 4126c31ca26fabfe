"""Runs the packages and peers of compare_frames.sh and prints the figures.

Usage: frames_run.py FOLDER ROUNDS KINET [GROUPS]. GROUPS, comma-separated,
limits the run to some of: start, inst, move, place, collide, map, json. Every measurement is the best CPU
time (user + system) of ROUNDS runs; the rounds alternate over all programs
so that a change in the machine's load touches them alike."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import process_usage  # noqa: E402
from frames_packages_sizes import COLLISIONS, GET_PASSES, INSTANCES, JSON_ROUNDS, LOAD_OBJECTS, MOVING, PLACES  # noqa: E402

folder, rounds, kinet = sys.argv[1], int(sys.argv[2]), sys.argv[3]
ALL_GROUPS = ("start", "inst", "move", "place", "collide", "map", "json")
groups = set(sys.argv[4].split(",")) if len(sys.argv) > 4 and sys.argv[4] else set(ALL_GROUPS)
env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "save"))
PEER_SCALE = 20


def measure(cmd):
    return process_usage.measure(cmd, folder, env)


def kinet_cmd(name):
    return [kinet, "-headless", "-game", name + ".win"]


jobs = {}
if "start" in groups:
    jobs.update({"empty": kinet_cmd("empty"), "load": kinet_cmd("load"), "lua_empty": ["lua5.4", "-e", ""]})
if "inst" in groups:
    for n, (f1, f2) in INSTANCES.items():
        for f in (f1, f2):
            jobs[f"inst_{n}_{f}"] = kinet_cmd(f"inst_{n}_{f}")
            jobs[f"lua_inst_{n}_{f}"] = ["lua5.4", "inst.lua", str(n), str(f)]
            jobs[f"cpp_inst_{n}_{f}"] = ["./peer", "inst", str(n), str(f)]
if "move" in groups:
    for n, (f1, f2) in MOVING.items():
        for f in (f1, f2):
            jobs[f"move_{n}_{f}"] = kinet_cmd(f"move_{n}_{f}")
            jobs[f"still_{n}_{f}"] = kinet_cmd(f"still_{n}_{f}")
            jobs[f"lua_move_{n}_{f}"] = ["lua5.4", "move.lua", str(n), str(f)]
            jobs[f"still_0_{f}"] = kinet_cmd(f"still_0_{f}")
if "place" in groups:
    for n, (f1, f2) in PLACES.items():
        for f in (f1, f2):
            jobs[f"place_{n}_{f}"] = kinet_cmd(f"place_{n}_{f}")
            jobs[f"cpp_place_{n}_{f}"] = ["./peer", "place", str(n), str(f)]
if "collide" in groups:
    for n, (f1, f2) in COLLISIONS.items():
        for f in (f1, f2):
            for mechanism in ("list", "tree", "none"):
                jobs[f"col_{mechanism}_{n}_{f}"] = kinet_cmd(f"col_{mechanism}_{n}_{f}")
            jobs[f"brute_{n}_{f}"] = ["./peer", "brute", str(n), str(f)]
            # The grid and the tree take so little time a frame that they run
            # PEER_SCALE times as many frames, to stay well above the clock's grain.
            jobs[f"grid_{n}_{f}"] = ["./peer", "grid", str(n), str(f * PEER_SCALE)]
            jobs[f"ctree_{n}_{f}"] = ["./peer", "tree", str(n), str(f * PEER_SCALE)]
if "map" in groups:
    for name in ("map_fill", "map_get"):
        jobs[name] = kinet_cmd(name)
    jobs["py_map_fill"] = ["python3", "map.py", "fill"]
    jobs["py_map_get"] = ["python3", "map.py", "get"]
if "json" in groups:
    for name in ("json_fill", "json_encode"):
        jobs[name] = kinet_cmd(name)
    jobs["py_json_fill"] = ["python3", "json_enc.py", "fill"]
    jobs["py_json_encode"] = ["python3", "json_enc.py", "encode"]

best = {}
rss = None
for _ in range(rounds):
    for name, cmd in jobs.items():
        t, kb = measure(cmd)
        best[name] = min(t, best.get(name, t))
        if name == "empty":
            rss = kb if rss is None else min(rss, kb)

def per_frame(key, n, f1, f2):
    return max(best[f"{key}_{n}_{f2}"] - best[f"{key}_{n}_{f1}"], 0.0) / (f2 - f1)


print(f"kinet: {kinet}")
if "start" in groups:
    print(f"start-up, empty headless game: {best['empty']:.1f} ms CPU, {rss / 1024:.1f} MB resident "
          f"(lua {best['lua_empty']:.1f} ms)   aim: < 80 ms and 12 MB")
    print(f"package load, {LOAD_OBJECTS} objects: {max(best['load'] - best['empty'], 0):.1f} ms   aim: < 250 ms")
if "inst" in groups:
    print(f"{'instances':<12}{'kinet ms/frame':>16}{'lua ms/frame':>14}{'c++ ms/frame':>14}{'k/lua':>8}{'us/event':>10}")
    for n, (f1, f2) in INSTANCES.items():
        def per(key):
            return per_frame(key, n, f1, f2)
        k, l, c = per("inst"), per("lua_inst"), per("cpp_inst")
        print(f"{n:<12}{k:>16.3f}{l:>14.3f}{c:>14.3f}{k / max(l, 1e-6):>8.2f}{k * 1000 / n:>10.3f}")
    print("  aim: within 5x the Lua loop at 100,000, growing linearly; event dispatch and body under 0.1 us")

if "move" in groups:
    print(f"{'moving':<12}{'kinet ms/fr':>12}{'lua ms/fr':>11}{'k/lua':>8}{'no events ms/fr':>17}{'ns/idle inst':>14}")
    for n, (f1, f2) in MOVING.items():
        k, l, s = (per_frame(key, n, f1, f2) for key in ("move", "lua_move", "still"))
        e = per_frame("still", 0, f1, f2)
        print(f"{n:<12}{k:>12.3f}{l:>11.3f}{k / max(l, 1e-6):>8.2f}{s:>17.3f}{max(s - e, 0.0) * 1e6 / n:>14.1f}")
    print("  aim: within 3x the Lua loop; an instance without events at most 20 ns a frame (the frame less an empty")
    print("  room's frame, over the count)")
if "place" in groups:
    print(f"{'place_meeting':<14}{'kinet ms/fr':>12}{'c++ ms/fr':>11}{'kinet ns/pair':>15}{'c++ ns/pair':>13}{'ratio':>8}")
    for n, (f1, f2) in PLACES.items():
        k, c = per_frame("place", n, f1, f2), per_frame("cpp_place", n, f1, f2)
        print(f"{n:<14}{k:>12.3f}{c:>11.3f}{k * 1e6 / n / n:>15.2f}{c * 1e6 / n / n:>13.2f}{k / max(c, 1e-6):>8.2f}")
    print("  aim: the list walk within 3x the plain C++ loop per pair")
if "collide" in groups:
    print(f"{'collisions':<12}{'list ms/fr':>12}{'tree ms/fr':>12}{'rest':>8}{'c++ brute':>11}{'c++ grid':>10}"
          f"{'c++ tree':>10}{'list/brute':>12}{'tree/grid':>11}")
    phases = {}
    for n, (f1, f2) in COLLISIONS.items():
        def per(key):
            return per_frame(key, n, f1, f2)
        li, tr, no, br = (per(k) for k in ("col_list", "col_tree", "col_none", "brute"))
        gr, ct = per("grid") / PEER_SCALE, per("ctree") / PEER_SCALE
        phases[n] = (max(li - no, 0.0), max(tr - no, 0.0), br, gr, ct)
        print(f"{n:<12}{li:>12.3f}{tr:>12.3f}{no:>8.3f}{br:>11.3f}{gr:>10.3f}{ct:>10.3f}{li / max(br, 1e-3):>12.2f}"
              f"{tr / max(gr, 1e-3):>11.2f}")
    print("  the collision phase alone (the frame less the same game without the collision event):")
    print(f"{'':<12}{'list ms/fr':>12}{'tree ms/fr':>12}{'list/brute':>12}{'tree/grid':>11}{'tree/c++ tree':>15}")
    for n, (lp, tp, br, gr, ct) in phases.items():
        print(f"{n:<12}{lp:>12.3f}{tp:>12.3f}{lp / max(br, 1e-3):>12.2f}{tp / max(gr, 1e-3):>11.2f}{tp / max(ct, 1e-3):>15.2f}")
    print("  aim: tree within 5x a C++ grid at 8,000; list within 3x a C++ brute force, not quadratic")
if "map" in groups:
    mk = (best["map_get"] - best["map_fill"]) / GET_PASSES
    mp = (best["py_map_get"] - best["py_map_fill"]) / GET_PASSES
    print(f"ds_map get, 1M real keys, one pass: kinet {mk:.1f} ms, python {mp:.1f} ms, ratio {mk / max(mp, 1e-3):.2f}   aim: <= 1.5")
if "json" in groups:
    jk, jp = best["json_encode"] - best["json_fill"], best["py_json_encode"] - best["py_json_fill"]
    print(f"json_encode x{JSON_ROUNDS}, 100k members: kinet {jk:.1f} ms, python {jp:.1f} ms, ratio {jk / max(jp, 1e-3):.2f}"
          "   aim: <= 1.5")
