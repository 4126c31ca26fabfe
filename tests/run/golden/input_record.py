# Reads the input record of the "input" golden game with struct and checks
# the frame size, the field layout and the frames' key state. Prints "ok".
import struct
import sys

FRAME = struct.Struct("<H1025Hii256s256s256s10i10i30s30s30s10s10siiii")
SPACE = 32

data = open(sys.argv[1] + "/rec.bin", "rb").read()
problems = []
if FRAME.size != 3034:
    problems.append("layout is %d bytes" % FRAME.size)
if len(data) != 5 * FRAME.size:
    problems.append("file has %d bytes for 5 frames" % len(data))
frames = [FRAME.unpack_from(data, i * FRAME.size) for i in range(len(data) // FRAME.size)]


def field(frame, name):
    last_char = frame[0]
    string = frame[1:1026]
    last_key, key, down, released, pressed = frame[1026:1031]
    return {"last_char": last_char, "string": string, "last_key": last_key, "key": key,
            "down": down, "released": released, "pressed": pressed,
            "mouse_last": frame[1031:1041], "mouse_button": frame[1041:1051],
            "mouse_down": frame[1051], "wheel_up": frame[1054]}[name]


# frame index: (down, pressed, released, keyboard_key, keyboard_lastkey)
expect = {0: (0, 0, 0, 0, 0), 1: (1, 1, 0, SPACE, SPACE), 2: (1, 0, 0, SPACE, SPACE),
          3: (0, 0, 1, 0, SPACE), 4: (0, 0, 0, 0, SPACE)}
for i, frame in enumerate(frames):
    got = (field(frame, "down")[SPACE], field(frame, "pressed")[SPACE], field(frame, "released")[SPACE],
           field(frame, "key"), field(frame, "last_key"))
    if got != expect.get(i):
        problems.append("frame %d: %r" % (i, got))
    if any(b not in (0, 1) for b in field(frame, "down")):
        problems.append("frame %d: key marks other than 0/1" % i)
    if field(frame, "string")[0] != 0 or field(frame, "mouse_button") != (0,) * 10:
        problems.append("frame %d: unexpected string or buttons" % i)
print("ok" if not problems else "\n".join(problems))
