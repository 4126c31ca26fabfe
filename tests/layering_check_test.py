#!/usr/bin/env python3
"""Plants one wrong include at a time in a scratch copy of src/ and expects
layering_check.py to fail on it, naming the planted line; and takes away the
only use of an allow-listed system header, expecting the check to name the
entry that is now wider than its folder's use.

Usage: layering_check_test.py <src folder>
"""
import os
import shutil
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layering_check.py")

# (what is planted, file below src/, include line, text the report must hold)
PLANTS = [
    ("built-in header in engine code", "world/instance.cpp", '#include "graphics/builtins/draw_builtins.h"',
     "world/instance.cpp"),
    ("platform back end outside run", "world/room.cpp", '#include "platform/posix/entry_paths.h"', "world/room.cpp"),
    ("SDL outside platform", "graphics/display.cpp", "#include <SDL2/SDL.h>", "<SDL2/SDL.h>"),
    ("OpenGL outside platform", "graphics/batch.cpp", "#include <GL/gl.h>", "<GL/gl.h>"),
    ("OpenAL outside platform", "audio/audio_voice.cpp", "#include <AL/al.h>", "<AL/al.h>"),
    ("libcurl outside platform", "net/socket_layer.cpp", "#include <curl/curl.h>", "<curl/curl.h>"),
    ("library header off its folder's list", "script/code.cpp", "#include <png.h>", "<png.h>"),
    ("header of a layer above", "graphics/display.cpp", '#include "world/instance.h"', "graphics/display.cpp"),
    ("header of a sibling layer", "buffers/buffers_module.cpp", '#include "net/socket_layer.h"',
     "buffers/buffers_module.cpp"),
    ("layer above through a relative path", "world/room.cpp", '#include "../run/window.h"', "world/room.cpp"),
    ("layer above through another folder", "world/room.cpp", '#include "base/../run/window.h"', "world/room.cpp"),
    ("project header in angle brackets", "world/room.cpp", "#include <run/window.h>", "world/room.cpp"),
    ("header from outside src", "world/room.cpp", '#include "../../tools/pkgbuild/pkgbuild.h"',
     "leads out of src/"),
    ("dlfcn in world", "world/room.cpp", "#include <dlfcn.h>", "<dlfcn.h>"),
    ("pthread in world", "world/room.cpp", "#include <pthread.h>", "<pthread.h>"),
    ("pthread in base", "base/folders.cpp", "#include <pthread.h>", "<pthread.h>"),
    ("SDL in another back end", "platform/curl/http_curl.cpp", "#include <SDL2/SDL.h>", "<SDL2/SDL.h>"),
]

# (what is taken away, file below src/, its only include of the entry, text the report must hold)
REMOVALS = [
    ("last use of <locale.h> in dates", "dates/date_compare.cpp", "#include <locale.h>", "<locale.h> on the row of dates"),
    ("last use of <sys/random.h> in debug", "debug/debug_token.cpp", "#include <sys/random.h>",
     "<sys/random.h> on the row of debug"),
]


def run_check(src):
    done = subprocess.run([sys.executable, CHECK, src], capture_output=True, text=True)
    return done.returncode, done.stdout


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    failed = 0
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "src")
        shutil.copytree(sys.argv[1], copy, ignore=shutil.ignore_patterns("*.o", "*.a"))
        code, out = run_check(copy)
        if code != 0:
            print("the unchanged copy fails the check:\n" + out)
            return 1
        cases = [c + ("plant",) for c in PLANTS] + [c + ("remove",) for c in REMOVALS]
        for what, rel, line, expected, kind in cases:
            path = os.path.join(copy, rel)
            original = open(path, encoding="utf-8").read()
            if kind == "plant":
                changed = original + "\n" + line + "\n"
            elif line + "\n" in original:
                changed = original.replace(line + "\n", "", 1)
            else:
                failed += 1
                print(f"MISSED: {what}: {rel} no longer holds {line}")
                continue
            with open(path, "w", encoding="utf-8") as f:
                f.write(changed)
            code, out = run_check(copy)
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)
            if code == 1 and expected in out and line.split(None, 1)[1].strip('"<>') in out:
                print(f"caught: {what}")
            else:
                failed += 1
                print(f"MISSED: {what} ({rel}: {line}); exit {code}\n{out}")
    passed = len(PLANTS) + len(REMOVALS) - failed
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
