"""Runs the games and peers of compare_startup.sh and prints the figures.

Usage: startup_run.py FOLDER ROUNDS KINET."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import process_usage  # noqa: E402

folder, rounds, kinet = sys.argv[1], int(sys.argv[2]), sys.argv[3]
env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "save"))
jobs = {
    "kinet, empty game": [kinet, "-headless", "-game", "empty.win"],
    "kinet, game reading a pixel": [kinet, "-headless", "-game", "pixel.win"],
    "lua5.4 -e ''": ["lua5.4", "-e", ""],
    "python3 -c ''": ["python3", "-c", ""],
}
best = {}
for _ in range(rounds):
    for name, cmd in jobs.items():
        ms, kb = process_usage.measure(cmd, folder, env)
        old = best.get(name, (ms, kb))
        best[name] = (min(ms, old[0]), min(kb, old[1]))

print(f"kinet: {kinet}")
print(f"{'start-up':<30}{'CPU ms':>10}{'peak MB':>10}")
for name, (ms, kb) in best.items():
    print(f"{name:<30}{ms:>10.1f}{kb / 1024:>10.1f}")
print("  aim: empty game under 80 ms and 12 MB")
