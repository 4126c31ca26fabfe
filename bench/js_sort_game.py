"""Sorts and callback walks through a compiled game against node --jitless
on the same arrays.

Usage: js_sort_game.py BUILD [N] [ROUNDS]. Writes a JavaScript-mode package
whose room code builds each shape of N elements (100,000 by default) and
sorts a fresh copy of it: once with a comparator that counts its calls
(function (a, b) { ++calls; return a - b; }), then ROUNDS times with the
plain one (function (a, b) { return a - b; }), timed with get_timer (the
best round). Two shapes also sort in the default order, and forEach, map,
filter and reduce walk the random shape with the plain function as their
callback. node --jitless runs the same program on the same arrays, the two
taking turns three times (each row keeps its best time). Prints one line
per row: kinet's comparator calls and milliseconds beside node's, and
their ratios."""
import os
import subprocess
import sys
import tempfile

build = os.path.abspath(sys.argv[1])
N = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
ROUNDS = int(sys.argv[3]) if len(sys.argv) > 3 else 3

# name, element i as JavaScript (over i, n and the running seed s), and
# the method timed: "sort" with the comparator, "" the default order, or a
# callback method.
SHAPES = [
    ("equal", "7", "sort"),
    ("tenkeys", "(s = s * 16807 % 2147483647) % 10", "sort"),
    ("distinct", "i * 7919 % n", "sort"),
    ("sorted", "i", "sort"),
    ("reversed", "n - i", "sort"),
    ("organpipe", "Math.min(i, n - i)", "sort"),
    ("sawtooth", "i % 1000", "sort"),
    ("random", "(s = s * 16807 % 2147483647)", "sort"),
    ("equal_default", "7", ""),
    ("distinct_default", "i * 7919 % n", ""),
    ("forEach", "(s = s * 16807 % 2147483647)", "forEach"),
    ("map", "(s = s * 16807 % 2147483647)", "map"),
    ("filter", "(s = s * 16807 % 2147483647)", "filter"),
    ("reduce", "(s = s * 16807 % 2147483647)", "reduce"),
]

# The same elements as assembler lines leaving the value on the stack.
ASM_VALUE = {
    "7": "    push.d 7\n    conv.d.v\n",
    "i": "    push.v global.i\n",
    "n - i": "    push.v global.n\n    push.v global.i\n    sub.v.v js\n",
    "i * 7919 % n": "    push.v global.i\n    push.d 7919\n    conv.d.v\n    mul.v.v js\n    push.v global.n\n    mod.v.v js\n",
    "Math.min(i, n - i)": "    push.v global.n\n    push.v global.i\n    sub.v.v js\n    push.v global.i\n"
                          "    push.v global.Math\n    push.v global.Math\n    push.v member.min\n    call.v 2\n",
    "i % 1000": "    push.v global.i\n    push.d 1000\n    conv.d.v\n    mod.v.v js\n",
    "(s = s * 16807 % 2147483647)": "    push.v global.s\n    push.d 16807\n    conv.d.v\n    mul.v.v js\n"
                                    "    push.d 2147483647\n    conv.d.v\n    mod.v.v js\n    pop.v.v global.s\n"
                                    "    push.v global.s\n",
    "(s = s * 16807 % 2147483647) % 10": "    push.v global.s\n    push.d 16807\n    conv.d.v\n    mul.v.v js\n"
                                         "    push.d 2147483647\n    conv.d.v\n    mod.v.v js\n    pop.v.v global.s\n"
                                         "    push.v global.s\n    push.d 10\n    conv.d.v\n    mod.v.v js\n",
}


def loop(tag, count_var, body):
    return (f"    push.d 0\n    conv.d.v\n    pop.v.v global.i\nloop{tag}:\n    push.v global.i\n"
            f"    push.v global.{count_var}\n    set.v.v js_lt\n    bf done{tag}\n{body}"
            f"    push.v global.i\n    push.d 1\n    conv.d.v\n    add.v.v js\n    pop.v.v global.i\n    b loop{tag}\n"
            f"done{tag}:\n")


def show(parts):
    """show_debug_message of the texts and globals joined by spaces."""
    code = '    push.s ""\n    conv.s.v\n'
    for i, p in enumerate(parts):
        if i > 0:
            code += '    push.s " "\n    conv.s.v\n    add.v.v js\n'
        code += (f'    push.s "{p[1:]}"\n    conv.s.v\n' if p.startswith("'") else f"    push.v global.{p}\n") + "    add.v.v js\n"
    return code + "    call.i show_debug_message 1\n    popz.v\n"


def timed(method, fn_script):
    """a = base.slice(); a.METHOD(f) with f the function of script fn_script
    (None: no argument), the milliseconds it took left in global ms."""
    return ("    push.v global.base\n    push.v global.base\n    push.v member.slice\n    call.v 0\n    pop.v.v global.a\n"
            "    call.i get_timer 0\n    pop.v.v global.t0\n" +
            (f"    push.i {100000 + fn_script}\n    conv.i.v\n    call.i @@script_ref@@ 1\n" if fn_script is not None else "") +
            f"    push.v global.a\n    push.v global.a\n    push.v member.{method}\n" +
            f"    call.v {0 if fn_script is None else 1}\n    popz.v\n"
            "    call.i get_timer 0\n    push.v global.t0\n    sub.v.v js\n    push.d 1000\n    conv.d.v\n    div.v.v js\n"
            "    pop.v.v global.ms\n")


def package():
    # "prototype" is the first member name, as the compiler numbers it
    code = "    push.v global.Array\n    push.v member.prototype\n    popz.v\n"
    code += f"    push.d {N}\n    conv.d.v\n    pop.v.v global.n\n"
    for k, (name, value, method) in enumerate(SHAPES):
        code += ("    push.d 12345\n    conv.d.v\n    pop.v.v global.s\n    call.i @@NewArray@@ 0\n    pop.v.v global.base\n" +
                 loop(f"b{k}", "n", ASM_VALUE[value] + "    push.v global.i\n    push.v global.base\n    pop.v.v -10.#100000\n") +
                 "    push.d 0\n    conv.d.v\n    pop.v.v global.calls\n" + (timed("sort", 0) if method == "sort" else "") +
                 "    push.d 1e9\n    conv.d.v\n    pop.v.v global.best\n    push.d 0\n    conv.d.v\n    pop.v.v global.r\n"
                 f"round{k}:\n    push.v global.r\n    push.d {ROUNDS}\n    conv.d.v\n    set.v.v js_lt\n    bf rounds{k}\n" +
                 timed(method or "sort", 1 if method else None) +
                 "    push.v global.ms\n    push.v global.best\n    push.v global.Math\n    push.v global.Math\n"
                 "    push.v member.min\n    call.v 2\n    pop.v.v global.best\n"
                 "    push.v global.r\n    push.d 1\n    conv.d.v\n    add.v.v js\n    pop.v.v global.r\n"
                 f"    b round{k}\nrounds{k}:\n" + show([f"'{name}", "calls", "best"]))
    return ("header project=SortShapes version=15 major=1 order=rm js=1\n"
            "script Count cnt_Count\nscript Plain cnt_Plain\n"
            f"code RoomCode\n{code}    exit.i\nend\n"
            "code cnt_Count args=2 entry=4\n    exit.i\n    push.v global.calls\n    push.d 1\n    conv.d.v\n"
            "    add.v.v js\n    pop.v.v global.calls\n    push.v builtin.argument0\n    push.v builtin.argument1\n"
            "    sub.v.v js\n    ret.v\nend\n"
            "code cnt_Plain args=2 entry=4\n    exit.i\n    push.v builtin.argument0\n    push.v builtin.argument1\n"
            "    sub.v.v js\n    ret.v\nend\n"
            "room rm code=RoomCode\n")


def javascript():
    js = (f"var n = {N}, s, calls, base, i, a, t0, best;\nfunction count(a, b) {{ ++calls; return a - b; }}\n"
          "function plain(a, b) { return a - b; }\n")
    for name, value, method in SHAPES:
        js += (f"s = 12345; base = []; for (i = 0; i < n; i++) base[i] = {value};\n"
               f"calls = 0; {'base.slice().sort(count);' if method == 'sort' else ''}\n"
               f"best = 1e9; for (var r = 0; r < {ROUNDS}; r++) {{ a = base.slice(); t0 = process.hrtime();\n"
               f"  a.{method or 'sort'}({'plain' if method else ''}); t0 = process.hrtime(t0);\n"
               "  best = Math.min(best, t0[0] * 1000 + t0[1] / 1e6); }\n"
               f"console.log('{name} ' + calls + ' ' + best);\n")
    return js


def lines(text):
    out = {}
    for line in text.splitlines():
        parts = line.split()
        if len(parts) == 3:
            out[parts[0]] = (int(float(parts[1])), float(parts[2]))
    return out


def best(a, b):
    """Per row: the calls (the same every run) and the lower time."""
    return {k: (v[0], min(v[1], b[k][1]) if k in b else v[1]) for k, v in a.items()}


# The two programs take turns, PASSES times, so that a change in the
# machine's load touches both alike; each row keeps its best time.
PASSES = 3
ours, node = {}, {}
with tempfile.TemporaryDirectory() as folder:
    with open(os.path.join(folder, "sort.kpkg"), "w") as f:
        f.write(package())
    subprocess.run([os.path.join(build, "tools/pkgbuild/kpkg"), "sort.kpkg", "-o", "sort.win"], cwd=folder, check=True)
    with open(os.path.join(folder, "sort.js"), "w") as f:
        f.write(javascript())
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "save"))
    for _ in range(PASSES):
        subprocess.run([os.path.join(build, "kinet"), "-headless", "-game", "sort.win", "-output", "out.txt"], cwd=folder,
                       env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(folder, "out.txt")) as f:
            ours = best(lines(f.read()), ours)
        node = best(lines(subprocess.run(["node", "--jitless", "sort.js"], cwd=folder, check=True, capture_output=True,
                                         text=True).stdout), node)

print(f"{N} elements, best of {ROUNDS} rounds in each of {PASSES} passes")
print(f"{'shape':18} {'kinet calls':>12} {'node calls':>12} {'ratio':>6} {'kinet ms':>10} {'node ms':>10} {'ratio':>6}")
for name, _, _ in SHAPES:
    (kc, kt), (nc, nt) = ours.get(name, (0, 0.0)), node.get(name, (0, 0.0))
    calls = f"{kc / nc:6.2f}" if nc else "     -"
    print(f"{name:18} {kc:12} {nc:12} {calls} {kt:10.2f} {nt:10.2f} {kt / nt if nt else 0:6.2f}")
