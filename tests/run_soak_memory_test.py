#!/usr/bin/env python3
"""Feeds scripts/run-soak.py's memory judge made-up resident sizes sampled
every five seconds, as the soak samples a run, and expects each to fail or
pass: a steady rise of 150 kB a minute fails a ten-minute run and the
shortest judged one, noise does not hide a faster rise, and a flat run,
however noisy, a slower rise and a small one-off step pass.

Usage: run_soak_memory_test.py <source folder>
"""
import importlib.util
import os
import random
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
spec = importlib.util.spec_from_file_location("run_soak", os.path.join(ROOT, "scripts", "run-soak.py"))
soak = importlib.util.module_from_spec(spec)
spec.loader.exec_module(soak)


def samples(seconds, kb_at, noise=0, seed=1):
    """(seconds, kB) every five seconds from 5 s on, kB as VmRSS gives it (whole kB)."""
    rng = random.Random(seed)
    return [(t, int(round(kb_at(t) + rng.uniform(-noise, noise))))
            for t in range(soak.SAMPLE_SECONDS, seconds + 1, soak.SAMPLE_SECONDS)]


def rising(per_minute):
    return lambda t: 80000 + per_minute * t / 60.0


def step(at, kb):
    return lambda t: 80000 + (kb if t >= at else 0)


# (case, samples, fails)
CASES = [
    ("steady 150 kB a minute for ten minutes", samples(600, rising(150)), True),
    ("steady 150 kB a minute for three minutes", samples(180, rising(150)), True),
    ("200 kB a minute under 300 kB of noise", samples(600, rising(200), noise=300), True),
    ("steady 140 kB a minute", samples(600, rising(140)), False),
    ("flat", samples(600, rising(0)), False),
    ("flat under 400 kB of noise", samples(600, rising(0), noise=400), False),
    ("flat under 400 kB of noise, another draw", samples(600, rising(0), noise=400, seed=7), False),
    ("a 500 kB step at five minutes", samples(600, step(300, 500)), False),
    ("a fast rise in the first minute only", samples(600, lambda t: 80000 + 5000 * min(t, 60) / 60.0), False),
]


def main():
    failures = 0
    for case, data, fails in CASES:
        verdict = soak.kept_rising(soak.memory_rise(data))
        if (verdict is not None) != fails:
            failures += 1
            print("FAIL %s: expected %s, judged %s (rise %s)" % (case, "a failure" if fails else "a pass", verdict,
                                                                 soak.memory_rise(data)))
    # A run too short to judge is not judged, whatever it does.
    if soak.memory_rise(samples(175, rising(1000))) is not None:
        failures += 1
        print("FAIL a run under three minutes was judged")
    print("%d passed, %d failed" % (len(CASES) + 1 - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
