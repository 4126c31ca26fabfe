"""Builds and runs the games of compare_debugger.sh and prints the figures.

Usage: debugger_run.py FOLDER ROUNDS KINET KPKG"""
import os
import socket
import struct
import subprocess
import sys
import time

folder, rounds, kinet, kpkg = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
PORT_BASE = 6700 + os.getpid() % 200
TOKEN = '0123456789abcdef0123456789abcdef'
MAGIC = 0xBE11C0DE
GREETING = b'KINET-NET-HELLO-1\0'
ANSWER = struct.pack('<IIII', 0x4B4E4554, 0x0000C11E, 48, 0) + TOKEN.encode()

# The frame counter that ends a game at frame FRAMES (from its step event).
END = '''    push.v global.frame
    push.i 1
    conv.i.v
    add.v.v
    pop.v.v global.frame
    push.v global.frame
    push.i {frames}
    conv.i.v
    set.v.v eq
    bf running
    call.i game_end 0
    popz.v
running:
    exit.i
end
'''


def counted_loop(label, limit, body):
    """Assembler lines running `body` with self.i from 0 to limit - 1."""
    return ('    push.i 0\n    conv.i.v\n    pop.v.v self.i\n' + label + ':\n' + body +
            '    push.v self.i\n    push.i 1\n    add.i.v\n    pop.v.v self.i\n    push.v self.i\n'
            '    push.i %d\n    conv.i.v\n    set.v.v lt\n    bt %s\n' % (limit, label))


SCRIPT_GAME = '''header project=BenchScripts version=15 major=2 order=rm_a debug_off=0 port={port}
code S_Add
    push.v builtin.argument0
    push.v global.hits
    add.v.v
    pop.v.v global.hits
    exit.i
end
script scr_add S_Add
code C_Create
    push.i 0
    conv.i.v
    pop.v.v global.hits
    push.i 0
    conv.i.v
    pop.v.v global.frame
    exit.i
end
code C_Step
''' + counted_loop('loop', 20000, '''    push.v self.i
    call.i scr_add 1
    popz.v
    push.v self.i
    call.i abs 1
    popz.v
''') + END.format(frames=120) + '''object obj_ctl
event obj_ctl create 0 C_Create
event obj_ctl step 0 C_Step
room rm_a width=640 height=480 speed=1000
instance rm_a obj_ctl 0 0
'''

CROWD_GAME = '''header project=BenchCrowd version=15 major=2 order=rm_a debug_off=0 port={port}
code C_Create
    push.i 0
    conv.i.v
    pop.v.v global.frame
''' + counted_loop('more', 10000, '''    push.i 1
    conv.i.v
    push.i 5
    conv.i.v
    push.i 5
    conv.i.v
    call.i instance_create 3
    popz.v
''') + '''    push.s "ready"
    conv.s.v
    call.i show_debug_message 1
    popz.v
    exit.i
end
object obj_ctl
event obj_ctl create 0 C_Create
object obj_crowd
room rm_a width=640 height=480 speed=60
instance rm_a obj_ctl 0 0
'''


def build(name, source):
    with open(os.path.join(folder, name + '.kpkg'), 'w') as f:
        f.write(source)
    subprocess.run([kpkg, os.path.join(folder, name + '.kpkg'), '-o', os.path.join(folder, name + '.win')], check=True,
                   stdout=subprocess.DEVNULL)
    return name + '.win'


def env_for(debug):
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, 'save'), TMPDIR=folder, KINET_DEBUG_TOKEN=TOKEN)
    with open(os.path.join(folder, 'options.ini'), 'w') as f:
        f.write('[DEFAULT]\nNewDebugger=1\n' if debug else '[DEFAULT]\n')
    return env


def recv_exact(sock, n):
    data = b''
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise SystemExit('debugger link closed')
        data += chunk
    return data


def connect(port):
    end = time.time() + 20
    while True:
        try:
            sock = socket.create_connection(('127.0.0.1', port), timeout=20)
            if recv_exact(sock, len(GREETING)) == GREETING:
                sock.sendall(ANSWER)
                recv_exact(sock, 12)
                sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                return sock
            sock.close()
        except OSError:
            pass
        if time.time() > end:
            raise SystemExit('no debugger server on port %d' % port)
        time.sleep(0.05)


def request(sock, command, payload=b''):
    sock.sendall(struct.pack('<IIII', MAGIC, 44, 16 + len(payload), command) + payload)


def reply(sock):
    magic, total, command = struct.unpack('<III', recv_exact(sock, 12))
    return recv_exact(sock, total - 12)


def run_cpu_ms(game, args, debug, port=None):
    """CPU time (user + system) of one whole run in ms."""
    child = subprocess.Popen([kinet] + (['-debug'] if debug else []) + ['-headless', '-game', game] + args, cwd=folder,
                             env=env_for(debug), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if debug:
        sock = connect(port)
        request(sock, 4)
    _, status, usage = os.wait4(child.pid, 0)
    if debug:
        sock.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit('%s failed' % game)
    return (usage.ru_utime + usage.ru_stime) * 1000


def replies(sock):
    """Round trips of status and full state replies once 10,000 instances exist."""
    while True:
        request(sock, 11, struct.pack('<i', 1))
        data = reply(sock)
        if len(data) > 4 and struct.unpack_from('<I', data, 0)[0] == 0 and len(data) > 10000 * 8:
            break
        time.sleep(0.05)
    for name, command, payload in (('status (1)', 1, struct.pack('<Ii', 0, 0)),
                                   ('state (11), running, flags 127', 11, struct.pack('<i', 127))):
        best, size, n = None, 0, 200
        for _ in range(n):
            start = time.perf_counter()
            request(sock, command, payload)
            size = len(reply(sock)) + 12
            took = time.perf_counter() - start
            best = took if best is None else min(best, took)
        print(f"{name:<36}{best * 1e6:>10.0f} us{size:>12} bytes")
    request(sock, 3)  # paused: the stopped-state reply
    while True:
        request(sock, 1, struct.pack('<Ii', 0, 0))
        if struct.unpack_from('<I', reply(sock), 0)[0] == 1:
            break
    best, size = None, 0
    for _ in range(200):
        start = time.perf_counter()
        request(sock, 11, struct.pack('<i', 127))
        size = len(reply(sock)) + 12
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    print(f"{'state (11), paused, flags 127':<36}{best * 1e6:>10.0f} us{size:>12} bytes")
    request(sock, 4)


port = PORT_BASE
scripts = build('scripts', SCRIPT_GAME.format(port=port))
report = os.path.join(folder, 'profile.txt')
runs = {
    'normal run': lambda: run_cpu_ms(scripts, [], False),
    'profiling on (-profiledump)': lambda: run_cpu_ms(scripts, ['-profiledump', report, '0'], False),
    'debug run, debugger connected': lambda: run_cpu_ms(scripts, [], True, port),
}
best = {}
for _ in range(rounds):
    for name, run in runs.items():
        ms = run()
        best[name] = min(ms, best.get(name, ms))
print(f"kinet: {kinet}")
print("script-heavy game: 120 frames x 20,000 script and built-in calls")
print(f"{'run':<36}{'CPU ms':>10}")
for name, ms in best.items():
    print(f"{name:<36}{ms:>10.0f}")

crowd_port = PORT_BASE + 1
crowd = build('crowd', CROWD_GAME.format(port=crowd_port))
print("10,000 instances, best round trip of 200 requests")
child = subprocess.Popen([kinet, '-debug', '-headless', '-game', crowd], cwd=folder, env=env_for(True),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    sock = connect(crowd_port)
    request(sock, 4)
    replies(sock)
    sock.close()
finally:
    child.kill()
    child.wait()
