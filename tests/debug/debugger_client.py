#!/usr/bin/env python3
"""A debugger client over the game's debugger link (standard library only).

Usage: debugger_client.py SCENARIO KINET FOLDER PORT
FOLDER holds game.win, built with the debugger port PORT. The client writes
options.ini there, starts the game, runs the scenario and exits 0 when every
check held; a failed check prints what was expected and exits 1.
"""
import os
import random
import select
import socket
import struct
import subprocess
import sys
import time

MAGIC = 0xBE11C0DE
ANSWER_A, ANSWER_B = 0x4B4E4554, 0x0000C11E
CONFIRM = struct.pack('<III', 0x4B4E4554, 0x00005E4B, 12)
GREETING = b'KINET-NET-HELLO-1\0'
PACKET_MAGIC = 0xDEADC0DE
TOKEN = '0123456789abcdef0123456789abcdef'


class CheckFailed(Exception):
    pass


def check(cond, what):
    if not cond:
        raise CheckFailed(what)


def recv_exact(sock, n, timeout=10.0):
    data = b''
    end = time.time() + timeout
    while len(data) < n:
        left = end - time.time()
        if left <= 0:
            raise CheckFailed('timed out after %d of %d bytes' % (len(data), n))
        sock.settimeout(left)
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise CheckFailed('connection closed after %d of %d bytes' % (len(data), n))
        data += chunk
    return data


def closed_without_data(sock, timeout=5.0):
    """True when the peer closes the connection without sending anything."""
    sock.settimeout(timeout)
    try:
        return sock.recv(1) == b''
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def silent(sock, wait=0.5):
    r, _, _ = select.select([sock], [], [], wait)
    return not r


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        size = struct.calcsize('<' + fmt)
        check(self.at + size <= len(self.data), 'reply too short for %s at %d' % (fmt, self.at))
        v = struct.unpack_from('<' + fmt, self.data, self.at)
        self.at += size
        return v if len(v) > 1 else v[0]

    def u32(self):
        return self.take('I')

    def s32(self):
        return self.take('i')

    def text(self):
        n = self.u32()
        check(self.at + n <= len(self.data), 'text past the reply')
        raw = self.data[self.at:self.at + n]
        self.at += n
        check(n >= 1 and raw[-1:] == b'\0', 'text without its NUL')
        return raw[:-1].decode('utf-8', 'replace')

    def byte_array(self):
        n = self.u32()
        raw = self.data[self.at:self.at + n]
        self.at += n + (4 - n % 4) % 4
        return raw

    def value(self):
        kind = self.u32()
        k = kind & 0x0FFFFFFF
        if k in (0, 13):
            return self.take('d')
        if k == 1:
            return self.text()
        if k in (2, 3, 6):
            return ('handle', self.take('q'))
        if k == 7:
            return self.s32()
        if k == 10:
            return self.take('Q')
        return None

    def done(self):
        return self.at == len(self.data)


class Debugger:
    def __init__(self, port, token=TOKEN):
        self.sock = socket.create_connection(('127.0.0.1', port), timeout=10)
        check(recv_exact(self.sock, len(GREETING)) == GREETING, 'greeting')
        self.sock.sendall(struct.pack('<IIII', ANSWER_A, ANSWER_B, 48, 0) + token.encode())

    def confirmed(self):
        check(recv_exact(self.sock, 12) == CONFIRM, 'handshake confirmation')
        return self

    def send(self, command, payload=b''):
        self.send_many([(command, payload)])

    def send_many(self, requests):
        """Several requests in one write, so the game reads them together."""
        self.sock.sendall(b''.join(struct.pack('<IIII', MAGIC, 44, 16 + len(p), c) + p for c, p in requests))

    def reply(self, command):
        magic, total, cmd = struct.unpack('<III', recv_exact(self.sock, 12))
        check(magic == MAGIC, 'reply magic')
        check(cmd == command, 'reply to %d, got %d' % (command, cmd))
        return Reader(recv_exact(self.sock, total - 12))

    def ask(self, command, payload=b''):
        self.send(command, payload)
        return self.reply(command)

    def close(self):
        self.sock.close()


def status(r):
    paused, echoed, fps, memory, reserved = r.take('IIiIQ')
    log = r.text()
    return {'paused': paused, 'R': echoed, 'fps': fps, 'memory': memory, 'log': log, 'profile': profile_block(r)}


def profile_block(r):
    """The profiler block that ends a status reply: None when no frame was
    counted, else the totals, the call-path nodes and the sample records."""
    frames = r.s32()
    if frames == 0:
        return None
    total, step, between = r.take('fff')
    n = r.s32()
    nodes = [r.take('IIIii') for _ in range(n)] if n > 1 else []
    records = []
    if r.u32() == 1:
        # The sample words carry no count: one self-describing record per frame.
        for _ in range(frames):
            frame, step, m = r.take('IIi')
            entries = [r.take('iiI') for _ in range(m)] if m > 1 else []
            records.append({'frame': frame, 'step': step, 'entries': entries})
    return {'frames': frames, 'total': total, 'step': step, 'between': between, 'nodes': nodes,
            'records': records}


def running_state(r, flags):
    paused = r.u32()
    check(paused == 0, 'state of a running game')
    globals_ = {}
    for _ in range(r.u32()):
        gid = r.s32()
        globals_[gid] = r.value()
    counts = [r.u32() for _ in range(6)]
    instances = []
    if flags & 1:
        instances = [r.take('II') for _ in range(r.u32())]
    return globals_, counts, instances


def ds_page(r, kind):
    k, ident, start = r.take('III')
    check(k == kind, 'ds kind echoed')
    if kind == 5:
        w, h, cols = r.take('III')
        cells = [[r.value() for _ in range(h)] for _ in range(cols)]
        return (w, h, cols, cells)
    total = r.u32()
    if total == 0xFFFFFFFF:
        return None
    count = r.u32()
    if kind == 1:
        return (total, count, [v for _ in range(count) for v in (r.value(), r.value())])
    if kind == 4:
        return (total, count, [v for _ in range(count) for v in (r.value(), r.take('d'))])
    return (total, count, [r.value() for _ in range(count)])


def instance_block(r):
    ident, found = r.take('II')
    if not found:
        return ident, None
    return ident, builtins(r)


def builtins(r):
    ids = r.take('II')
    x, y = r.take('ff')
    r.take('f' * 9)
    r.u32()
    r.take('ff')
    r.u32()
    r.take('f')
    r.u32()
    r.take('fff')
    r.take('I' * 12)
    r.u32()
    r.take('ff')
    r.u32()
    r.take('fff')
    r.take('ff')
    r.u32()
    r.take('f')
    r.u32()
    r.s32()
    r.u32()
    r.take('iiii')
    r.take('ffff')
    r.take('I' * 18)
    r.take('IIffI')
    variables = {}
    for _ in range(r.u32()):
        vid = r.s32()
        variables[vid] = r.value()
    return {'id': ids[0], 'object': ids[1], 'x': x, 'y': y, 'vars': variables}


OPERAND_SIZE = (8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0)


def instruction_offsets(bytecode):
    """Byte offsets of the instructions of a code entry's bytecode."""
    offsets, at = [], 0
    while at + 4 <= len(bytecode):
        offsets.append(at)
        word = struct.unpack_from('<I', bytecode, at)[0]
        at += 4 + (OPERAND_SIZE[(word >> 16) & 0xF] if word & (1 << 30) else 0)
    return offsets


def package_code(path):
    """The bytecode of each CODE entry of a package file, by name."""
    with open(path, 'rb') as f:
        data = f.read()
    u32 = lambda at: struct.unpack_from('<I', data, at)[0]
    check(data[:4] == b'FORM', 'package starts with FORM')
    chunks, at = {}, 8
    while at + 8 <= len(data):
        chunks[data[at:at + 4]] = (at + 8, u32(at + 4))
        at += 8 + u32(at + 4)
    new_layout = data[chunks[b'GEN8'][0] + 1] >= 15
    p = chunks[b'CODE'][0]
    entries = {}
    for i in range(u32(p)):
        record = u32(p + 4 + 4 * i)
        name_at, length = u32(record), u32(record + 4)
        start = record + 12 + struct.unpack_from('<i', data, record + 12)[0] if new_layout else record + 8
        entries[data[name_at:data.index(b'\0', name_at)].decode()] = data[start:start + length]
    return entries


def same_code(sent, stored):
    """True when the bytecode sent is the package's: the same length and
    instruction words; operands equal except the variable and function
    references, which loading resolves to ids."""
    if len(sent) != len(stored):
        return False
    at = 0
    while at + 4 <= len(stored):
        word = struct.unpack_from('<I', stored, at)[0]
        if sent[at:at + 4] != stored[at:at + 4]:
            return False
        size = OPERAND_SIZE[(word >> 16) & 0xF] if word & (1 << 30) else 0
        resolved = (word >> 16) & 0xF == 5 or word >> 24 == 0xD9
        if not resolved and sent[at + 4:at + 4 + size] != stored[at + 4:at + 4 + size]:
            return False
        at += 4 + size
    return at == len(stored)


def check_code_matches(code, folder):
    stored = package_code(os.path.join(folder, 'game.win'))
    check(sorted(code) == sorted(stored), 'code entries %r, package %r' % (sorted(code), sorted(stored)))
    for name, (index, bytecode) in code.items():
        check(same_code(bytecode, stored[name]), 'bytecode of %s differs from the package' % name)


def stopped_state(dbg):
    """Where a stopped game stands: (code id, offset, self, other), the
    running code's arguments and its caller frames (code id, offset, self,
    other, arguments)."""
    r = dbg.ask(11, struct.pack('<i', 16 | 64))
    check(r.u32() == 1, 'state of a stopped game')
    r.take('IQ')
    where = r.take('QIII')
    locals_ = [(r.s32(), r.value()) for _ in range(r.u32())]
    check(r.u32() == 0, 'self built-ins off')
    args = [r.value() for _ in range(r.u32())]
    frames = []
    for _ in range(r.u32()):
        frame = r.take('QIII')
        frame_args = [r.value() for _ in range(r.u32())]
        check([(r.s32(), r.value()) for _ in range(r.u32())] == locals_, 'frame locals are the running code\'s')
        frames.append(frame + (frame_args,))
    check(r.u32() == 0, 'globals off')
    r.text()
    r.take('IIIIII')
    check(r.take('II') == (0, 0), 'graphics and surfaces off')
    r.text()
    check(r.done(), 'stopped state fully read')
    return where, args, frames


def watch_record(wid, code, strings=(), breaks=()):
    """One watch record of command 10 (no variable or function references)."""
    rec = struct.pack('<II', wid, 0) + struct.pack('<I', len(code)) + code + struct.pack('<II', 0, 0)
    rec += struct.pack('<I', len(strings)) + b''.join(struct.pack('<I', len(t)) + t for t in strings)
    return rec + struct.pack('<I', len(breaks)) + b''.join(struct.pack('<I', k) for k in breaks)


def watches(dbg, records):
    r = dbg.ask(10, struct.pack('<I', len(records)) + b''.join(records))
    answers = [(r.u32(), r.value()) for _ in range(r.u32())]
    check(r.done(), 'watch reply fully read')
    return answers


def cpu_ticks(pid):
    with open('/proc/%d/stat' % pid) as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return int(fields[11]) + int(fields[12])


def idle(pid, seconds=1.0):
    """True when the process used under a third of a core meanwhile."""
    before = cpu_ticks(pid)
    time.sleep(seconds)
    used = (cpu_ticks(pid) - before) / os.sysconf('SC_CLK_TCK')
    return used < seconds / 3, used


def tag(r, name):
    raw = r.data[r.at:r.at + 4]
    r.at += 4
    check(raw == name.encode()[::-1], 'tag %s sent as %r' % (name, raw))


def game_structure(r):
    """The parts of command 2's packet this client checks."""
    tag(r, 'VER_')
    check(r.take('II') == (4, 0), 'version block: the OS type games see, os_windows')
    tag(r, 'CODE')
    code = {}
    for _ in range(r.u32()):
        index = r.u32()
        name = r.text()
        code[name] = (index, r.byte_array())
    tag(r, 'OBJ_')
    objects = {}
    for _ in range(r.u32()):
        index, flags, sprite, mask, depth, parent = r.take('IIIIII')
        name = r.text()
        events = []
        for _ in range(11):
            handlers = []
            for _ in range(r.u32()):
                sub, code_index, code_id = r.take('IIQ')
                handlers.append((sub, code_index, code_id, r.text()))
            events.append(handlers)
        objects[name] = (index, events)
    tag(r, 'SCRT')
    for _ in range(r.u32()):
        if r.s32() >= 0:
            r.take('Q')
        r.text()
    tag(r, 'FUNC')
    functions = [r.text() for _ in range(r.u32())]
    variables = [r.text() for _ in range(r.u32())]
    names = {}
    for _ in range(r.u32()):
        ident = r.s32()
        names[ident] = r.text()
    for _ in range(r.u32()):
        ident = r.s32()
        names[ident] = r.text()
    local_names = {}
    for _ in range(r.u32()):
        code_name = r.text()
        local_names[code_name] = [(r.s32(), r.text()) for _ in range(r.u32())]
    check(r.take('q') != 0, 'string table identifier')
    strings = [r.text() for _ in range(r.u32())]
    tag(r, 'CCOD')
    rooms = []
    room_code = {}
    for _ in range(r.u32()):
        name = r.text()
        creation = r.u32()
        if creation != 0xFFFFFFFF:
            creation = (creation, r.take('Q'))
        entries = []
        for _ in range(r.u32()):
            index, ident = r.take('IQ')
            entries.append((index, ident, r.text(), r.u32()))
        rooms.append(name)
        room_code[name] = (creation, entries)
    tag(r, 'TMLN')
    for _ in range(r.u32()):
        r.text()
        for _ in range(r.u32()):
            r.take('IIQ')
    check(r.done(), 'game structure fully read')
    return code, objects, functions, variables, rooms, names, strings, room_code, local_names


def run_to_end(dbg, game, timeout):
    """Status bit 1 switches frame pacing off: the game reaches its last
    frame within seconds and ends normally."""
    status(dbg.ask(1, struct.pack('<Ii', 0, 2)))
    try:
        game.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise CheckFailed('frame pacing still on: the game did not end')
    check(game.returncode == 0, 'game ended normally (exit code %d)' % game.returncode)


def wait_paused(dbg, paused, timeout=20.0):
    end = time.time() + timeout
    while time.time() < end:
        if status(dbg.ask(1, struct.pack('<Ii', 0, 0)))['paused'] == int(paused):
            return True
        time.sleep(0.05)
    return False


def read_output(folder):
    try:
        with open(os.path.join(folder, 'out.txt'), errors='replace') as f:
            return f.read()
    except OSError:
        return ''


def wait_for_output(folder, text, timeout=10.0):
    end = time.time() + timeout
    while time.time() < end:
        if text in read_output(folder):
            return True
        time.sleep(0.05)
    return False


def start_game(kinet, folder, debug=True, token=TOKEN):
    env = dict(os.environ)
    env.pop('KINET_DEBUG_TOKEN', None)
    if token is not None:
        env['KINET_DEBUG_TOKEN'] = token
    env['TMPDIR'] = os.path.join(folder, 'tmp')
    env['XDG_DATA_HOME'] = os.path.join(folder, 'save')
    os.makedirs(env['TMPDIR'], exist_ok=True)
    args = [kinet] + (['-debug'] if debug else []) + ['-headless', '-game', 'game.win', '-output', 'out.txt',
                                                     '-debugoutput', 'debug.txt']
    return subprocess.Popen(args, cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, 'stderr.txt'), 'w'))


def write_options(folder, announce_port):
    with open(os.path.join(folder, 'options.ini'), 'w') as f:
        f.write('[DEFAULT]\nNewDebugger=1\ndebugIP=127.0.0.1:%d\n' % announce_port)


def launch(kinet, folder, **options):
    """A loopback UDP listener named as debugIP in options.ini, then the game."""
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind(('127.0.0.1', 0))
    write_options(folder, udp.getsockname()[1])
    return start_game(kinet, folder, **options), udp


def listening_address(port):
    """Local addresses (hex text) of TCP sockets listening on the port."""
    found = []
    for name in ('/proc/net/tcp', '/proc/net/tcp6'):
        try:
            with open(name) as f:
                next(f)
                for line in f:
                    parts = line.split()
                    address, hexport = parts[1].split(':')
                    if int(hexport, 16) == port and parts[3] == '0A':
                        found.append(address)
        except OSError:
            pass
    return found


def connect_when_listening(port, timeout=15.0):
    end = time.time() + timeout
    while time.time() < end:
        try:
            return Debugger(port)
        except (ConnectionRefusedError, ConnectionResetError, CheckFailed):
            # refused, or turned away ("CV:BYE", a reset when our answer
            # went unread) while the game had not yet seen the last client go
            time.sleep(0.05)
    raise CheckFailed('the debugger server never listened')


def connected_and_entered(port, folder):
    """A debugger connected to the waiting game, which it resumes into its first room."""
    dbg = connect_when_listening(port).confirmed()
    dbg.send(4)
    check(wait_for_output(folder, 'entered'), 'resume enters the first room')
    return dbg


def scenario_session(kinet, folder, port):
    game, udp = launch(kinet, folder)
    try:
        # Announcements every half second while nobody is connected.
        udp.settimeout(10)
        times = []
        for _ in range(3):
            data, _ = udp.recvfrom(64)
            check(data == struct.pack('<III', PACKET_MAGIC, 12, 8) + b'KINETDBG', 'announcement %r' % data)
            times.append(time.time())
        check(times[2] - times[0] > 0.7, 'announcements half a second apart')
        check(listening_address(port) == ['0100007F'], 'listens on 127.0.0.1 only: %r' % listening_address(port))

        # A wrong token is dropped without an answer; so is a missing one.
        bad = Debugger(port, token='f' * 32)
        check(closed_without_data(bad.sock), 'wrong token dropped')
        bare = socket.create_connection(('127.0.0.1', port), timeout=10)
        check(recv_exact(bare, len(GREETING)) == GREETING, 'greeting')
        bare.sendall(struct.pack('<IIII', MAGIC, 44, 24, 1) + struct.pack('<Ii', 7, 0))
        check(closed_without_data(bare), 'request without a handshake dropped')

        dbg = Debugger(port).confirmed()
        second = socket.create_connection(('127.0.0.1', port), timeout=10)
        check(recv_exact(second, 6) == b'CV:BYE', 'second client refused')
        second.close()

        code, objects, functions, variables, rooms, names, strings, _, _ = game_structure(dbg.ask(2))
        check('D_Create' in code and 'D_Step' in code, 'code entries %r' % list(code))
        check(len(code['D_Create'][1]) > 0 and len(code['D_Create'][1]) % 4 == 0, 'bytecode sent')
        check_code_matches(code, folder)
        index, events = objects['obj_d']
        create = events[0][0]
        check(create[0] == 0 and create[1] == code['D_Create'][0] and create[3] == 'D_Create', 'create handler %r' % (create,))
        check(create[2] == (code['D_Create'][0] + 1) << 32, 'code identifier from the index')
        check(events[3][0][3] == 'D_Step' and all(not events[t] for t in (1, 2, 4, 5, 6, 7, 8, 9, 10)), 'step handler only')
        check('show_debug_message' in functions and 'x' in variables and rooms == ['rm_a'], 'names sent')

        # Still waiting: paused, nothing of the first room yet.
        st = status(dbg.ask(1, struct.pack('<Ii', 7, 0)))
        check(st['paused'] == 1 and st['R'] == 7, 'status while waiting: %r' % st)
        check('Debugger connected' in st['log'], 'log holds the connection line')
        st = status(dbg.ask(1, struct.pack('<Ii', 9, 0)))
        check(st['R'] == 9 and 'Debugger connected' not in st['log'], 'log emptied by the status')
        check('entered' not in read_output(folder), 'first room not entered before resume')
        dbg.send(4)
        check(wait_for_output(folder, 'entered'), 'resume enters the first room')
        check(wait_for_output(folder, 'ready'), 'game set up its data')

        # State with the instance list and globals.
        r = dbg.ask(11, struct.pack('<i', 1 | 8))
        globals_, counts, instances = running_state(r, 9)
        check(r.done(), 'state reply fully read')
        check(counts == [1, 1, 1, 1, 0, 2], 'ds counts %r' % counts)
        check(len(instances) == 1 and instances[0][1] == 0, 'instance list %r' % instances)
        check(any(v == 'ready' for v in globals_.values()), 'globals hold the text: %r' % globals_)
        check('ready' in strings, 'string table sent: %r' % strings[:10])
        check([names.get(k) for k, v in globals_.items() if v == 'ready'] == ['msg'], 'global named by its id: %r' % names)
        # Arrays by handle: pages of at most 10 rows; an unknown handle finds nothing.
        handles = [v[1] for v in globals_.values() if isinstance(v, tuple)]
        check(len(handles) == 1 and handles[0] != 0, 'one array handle in the globals: %r' % globals_)
        again, _, _ = running_state(dbg.ask(11, struct.pack('<i', 8)), 8)
        check([v for v in again.values() if isinstance(v, tuple)] == [('handle', handles[0])], 'handle stays the same')
        r = dbg.ask(12, struct.pack('<I' + 'Qi' * 4, 4, handles[0], 20, handles[0], -1, handles[0], 30, 12345, 0))
        check(r.u32() == 4, 'arrays count')
        pages = []
        for _ in range(4):
            handle, total, first, count = r.take('QIII')
            rows = [[r.value() for _ in range(r.u32())] for _ in range(count)]
            pages.append((handle, total, first, rows))
        check(pages[0] == (handles[0], 25, 20, [[float(i)] for i in range(20, 25)]), 'rows 20 to 24: %r' % (pages[0],))
        check(pages[1][1:] == (25, 0, []) and pages[2][1:] == (25, 30, []), 'start -1 and past the end send none')
        check(pages[3] == (12345, 0, 0, []) and r.done(), 'unknown handle finds nothing')
        r = dbg.ask(8, struct.pack('<IQQ', 2, handles[0], 12345))
        check(r.u32() == 2 and r.take('QI') == (handles[0], 0) and r.take('QI') == (12345, 0) and r.done(),
              'object members: no object behind an array handle or an unknown one')

        r = dbg.ask(11, struct.pack('<i', 0))
        globals_, counts, none = running_state(r, 0)
        check(globals_ == {} and none == [] and r.done(), 'flags off give empty blocks')

        # Instances: the live one with its variables, a missing id.
        ident = instances[0][0]
        r = dbg.ask(7, struct.pack('<III', 2, ident, 99999999))
        check(r.u32() == 2, 'instances count')
        got_id, inst = instance_block(r)
        check(got_id == ident and inst is not None and inst['x'] == 32 and inst['y'] == 48, 'instance %r' % inst)
        check(120.0 in inst['vars'].values(), 'instance variable sent: %r' % inst['vars'])
        check([names.get(k) for k, v in inst['vars'].items() if v == 120.0] == ['count'], 'instance variable named by its id')
        check(instance_block(r) == (99999999, None) and r.done(), 'missing instance found 0')

        # Data-structure pages.
        r = dbg.ask(13, struct.pack('<I' + 'III' * 5, 5, 0, 0, 100, 0, 0, 0xFFFFFFFF, 5, 0, 0xFFFFFFFF,
                                    5, 1, 0xFFFFFFFF, 0, 7, 0))
        check(r.u32() == 5, 'ds count')
        total, count, values = ds_page(r, 0)
        check((total, count) == (120, 20) and values == [float(v) for v in range(100, 120)], 'list page from 100')
        check(ds_page(r, 0)[:2] == (120, 0), 'list page from -1')
        w, h, cols, cells = ds_page(r, 5)
        check((w, h, cols) == (30, 10, 30) and cells[3][2] == 3.0 and len(cells[29]) == 10, 'grid 30 x 10')
        check(ds_page(r, 5)[:3] == (30, 20, 0), 'grid 30 x 20 sends no columns')
        check(ds_page(r, 0) is None and r.done(), 'missing list')

        # Stack from the top, queue from the head, map entries as key, value.
        r = dbg.ask(13, struct.pack('<I' + 'III' * 4, 4, 2, 0, 1, 3, 0, 0, 1, 0, 0xFFFFFFFF, 3, 0, 5))
        check(r.u32() == 4, 'ds count')
        check(ds_page(r, 2) == (3, 2, [2.0, 1.0]), 'stack page from 1')
        check(ds_page(r, 3) == (3, 3, [1.0, 2.0, 3.0]), 'queue page')
        check(ds_page(r, 1) == (1, 1, [7.0, 70.0]), 'map page: key then value')
        check(ds_page(r, 3) == (3, 0, []) and r.done(), 'queue page past its end')

        # Setting elements: list, stack top, queue head, map value, grid cell; missing ones answer 0.
        sets = [(0, 0, 5, 0, 0, 55.0), (2, 0, 0, 0, 0, 33.0), (3, 0, 2, 0, 0, 9.0), (1, 0, 0, 0, 0, 71.0),
                (5, 0, 29, 9, 0, 4.0), (0, 0, 120, 0, 0, 1.0), (3, 0, 3, 0, 0, 1.0), (5, 0, 30, 0, 0, 1.0), (0, 9, 0, 0, 0, 1.0)]
        answers = [dbg.ask(17, struct.pack('<IIIIId', *c)).u32() for c in sets]
        check(answers == [1, 1, 1, 1, 1, 0, 0, 0, 0], 'set-element answers %r' % answers)
        r = dbg.ask(17, struct.pack('<IIIII', 0, 0, 6, 0, 1) + struct.pack('<I', 4) + b'six\0')
        check(r.u32() == 1, 'text element set')
        r = dbg.ask(13, struct.pack('<I' + 'III' * 4, 4, 0, 0, 5, 2, 0, 0, 1, 0, 0, 3, 0, 2))
        r.u32()
        check(ds_page(r, 0)[2][:2] == [55.0, 'six'], 'list elements replaced')
        check(ds_page(r, 2)[2][0] == 33.0 and ds_page(r, 1)[2] == [7.0, 71.0] and ds_page(r, 3)[2] == [9.0], 'set elements read back')
        check(r.done(), 'pages read')

        # Watches: answered "Unable to evaluate"; a record whose counts pass
        # the request's end is dropped.
        watch = struct.pack('<I', 12) + struct.pack('<I', 3) + b'x+1' + struct.pack('<I', 8) + bytes(8)
        watch += struct.pack('<I', 1) + struct.pack('<I', 1) + b'x' + struct.pack('<II', 1, 4)
        watch += struct.pack('<III', 0, 0, 0)
        r = dbg.ask(10, struct.pack('<I', 1) + watch)
        check(r.u32() == 1 and r.u32() == 12 and r.value() == 'Unable to evaluate' and r.done(), 'watch answer')
        dbg.send(10, struct.pack('<I', 2) + watch)
        dbg.send(10, struct.pack('<I', 1) + watch[:-6])
        check(silent(dbg.sock), 'short watch requests get no reply')

        # Buffer pages: 3,000 bytes, page 5, and a missing buffer.
        r = dbg.ask(16, struct.pack('<iiIiI', 2, 0, 5, 77, 0))
        check(r.u32() == 2, 'buffer count')
        check(r.u32() == 0, 'buffer index')
        size, kind, align, pos, offset, length = r.take('IIIIII')
        check((size, offset, length) == (3000, 2048, 952), 'buffer page %r' % ((size, offset, length),))
        page = r.data[r.at:r.at + length]
        r.at += length
        check(page == bytes((2048 + i) % 251 for i in range(952)), 'buffer bytes')
        check(r.take('II') == (77, 0xFFFFFFFF) and r.done(), 'missing buffer')

        # Images: the red surface read back; a missing surface and texture page answer -1.
        r = dbg.ask(18, struct.pack('<iIIIIII', 3, 0, 0, 12345, 0, 99999, 1))
        check(r.u32() == 3, 'images count')
        texture, surface, width, height, size = r.take('iiIII')
        check(texture >= 0 and (width, height, size) == (4, 2, 32), 'surface image %r' % ((texture, surface, width, height, size),))
        pixels = [r.u32() for _ in range(8)]
        check(all(p == 0xFFFF0000 for p in pixels), 'surface pixels red: %r' % ['%08x' % p for p in pixels])
        check(r.s32() == -1 and r.s32() == -1 and r.done(), 'missing images answer -1')
        dbg.send(18, struct.pack('<iII', 2, 0, 0))
        check(silent(dbg.sock), 'short image request gets no reply')

        # Batches of one and of several commands; unknown ones go on.
        r = dbg.ask(19, struct.pack('<iiIi', 1, 1, 3, 0))
        check(r.u32() == 1 and r.u32() == 1 and status(r)['R'] == 3 and r.done(), 'batch of 1')
        payload = struct.pack('<i', 7) + struct.pack('<iIi', 1, 5, 0) + struct.pack('<iII', 7, 1, ident)
        payload += struct.pack('<i', 3) + struct.pack('<i', 19) + struct.pack('<ii', 11, 0)
        payload += struct.pack('<i', 5) + struct.pack('<iIIII', 13, 1, 0, 0, 100)
        r = dbg.ask(19, payload)
        check(r.u32() == 7, 'batch count')
        check(r.u32() == 1 and status(r)['R'] == 5, 'batch status')
        check(r.u32() == 7 and r.u32() == 1 and instance_block(r)[1] is not None, 'batch instances')
        check(r.u32() == 3 and r.u32() == 19, 'unknown commands echoed alone')
        check(r.u32() == 11, 'batch state')
        running_state(r, 0)
        check(r.u32() == 5 and r.u32() == 13 and r.u32() == 1, 'batch ds')
        check(ds_page(r, 0)[:2] == (120, 20) and r.done(), 'batch ds page')
        check(wait_for_output(folder, 'Debug_ReadCommand: unknown command 3') or
              'Debug_ReadCommand: unknown command 3' in open(os.path.join(folder, 'debug.txt')).read(),
              'unknown batch command logged')

        # Unknown and short requests: logged, no reply, the link goes on.
        dbg.send(5)
        check(wait_for_output(folder, 'ProcessDebugPacket called with unknown command 5'), 'command 5 logged')
        dbg.send(1, struct.pack('<I', 1))
        dbg.send(7, struct.pack('<I', 1000000))
        dbg.send(19, struct.pack('<ii', 2, 1))
        check(silent(dbg.sock), 'short requests get no reply')
        check(status(dbg.ask(1, struct.pack('<Ii', 11, 0)))['R'] == 11, 'link alive after short requests')

        # Pause and resume.
        # A pause read while code runs stops the game at the frame's end.
        dbg.send(3)
        check(wait_paused(dbg, True), 'paused')
        dbg.send(4)
        check(status(dbg.ask(1, struct.pack('<Ii', 1, 0)))['paused'] == 0, 'resumed')

        # Breakpoints: addresses off an instruction word are ignored; one on
        # D_Step's first instruction stops the game there.
        step_id = (code['D_Step'][0] + 1) << 32
        bad = [step_id + 2, step_id + len(code['D_Step'][1]), step_id + 4096, 999 << 32, 0, 0xFFFFFFFF << 32]
        dbg.send(9, struct.pack('<I', len(bad)) + b''.join(struct.pack('<QI', a, 1) for a in bad))
        time.sleep(0.3)
        check(status(dbg.ask(1, struct.pack('<Ii', 1, 0)))['paused'] == 0, 'bad breakpoints ignored')
        dbg.send(9, struct.pack('<IQI', 1, step_id, 1))
        check(wait_paused(dbg, True), 'breakpoint hit')
        r = dbg.ask(11, struct.pack('<i', 1 | 16 | 32 | 64))
        check(r.u32() == 1, 'state while stopped')
        r.take('IQ')
        code_id, offset, self_id, other_id = r.take('QIII')
        check((code_id, offset, self_id) == (step_id, 0, ident), 'stopped at %x+%d self %d' % (code_id, offset, self_id))
        for _ in range(r.u32()):
            r.s32()
            r.value()
        check(r.u32() == 1 and builtins(r)['x'] == 32, 'self built-ins')
        args = [r.value() for _ in range(r.u32())]
        check(args == [] and r.u32() == 0, 'no arguments, no caller frames')
        check(r.u32() == 0, 'globals off')
        r.text()
        r.take('IIIIII')
        check([x[0] for x in [r.take('II') for _ in range(r.u32())]] == [ident], 'instance list while stopped')
        check(r.take('II') == (0, 0), 'graphics and surfaces off')
        r.text()
        check(r.done(), 'stopped state fully read')
        # With graphics state and surfaces: 35 values, the red surface listed.
        r = dbg.ask(11, struct.pack('<i', 2 | 4))
        r.take('IIQ')
        r.take('QIII')
        check(r.take('III') == (0, 0, 0xFFFFFFFF), 'locals, self and call stack off')
        r.u32()
        r.text()
        r.take('IIIIII')
        check(r.u32() == 35, 'graphics state values')
        states = r.take('I' * 32)
        colour, alpha, mode3d = r.take('III')
        check(alpha <= 255 and mode3d in (0, 1), 'draw alpha and 3D mode %r' % ((colour, alpha, mode3d),))
        count = r.s32()
        check(count >= 1, 'surfaces listed')
        app = r.s32()
        surfaces = [r.u32() for _ in range(r.u32())]
        check(len(surfaces) == count and 0 in surfaces, 'surface ids %r (application surface %d)' % (surfaces, app))
        r.text()
        check(r.done(), 'stopped state with graphics fully read')
        # Resuming stops again at the next frame's step while the breakpoint stays.
        dbg.send(4)
        check(wait_paused(dbg, True), 'breakpoint hit again')
        dbg.send(9, struct.pack('<IQI', 1, step_id, 0))
        dbg.send(4)
        check(wait_paused(dbg, False), 'cleared breakpoint lets the game run')
        time.sleep(0.2)
        check(status(dbg.ask(1, struct.pack('<Ii', 1, 0)))['paused'] == 0, 'still running')

        # A disconnect while stopped at a breakpoint resumes the game and
        # drops the breakpoint.
        dbg.send(9, struct.pack('<IQI', 1, step_id, 1))
        check(wait_paused(dbg, True), 'breakpoint hit before the disconnect')
        dbg.close()
        time.sleep(0.3)
        dbg = connect_when_listening(port).confirmed()
        check(wait_paused(dbg, False), 'disconnect resumed the game')
        time.sleep(0.3)
        check(status(dbg.ask(1, struct.pack('<Ii', 2, 0)))['paused'] == 0, 'breakpoint gone with the debugger')

        # Profiling on: the next status carries the frames since, their
        # call-path nodes (the root first, kind 6 id 21 below it) and one
        # sample record per frame; profiling off again afterwards.
        # A loaded machine may run no frame for a while: ask until one came.
        status(dbg.ask(1, struct.pack('<Ii', 0, 1)))
        deadline = time.time() + 20
        while True:
            time.sleep(0.3)
            prof = status(dbg.ask(1, struct.pack('<Ii', 0, 1)))['profile']
            if (prof is not None and prof['frames'] > 0) or time.time() > deadline:
                break
        check(prof is not None and prof['frames'] > 0, 'profiled frames counted: %r' % (prof,))
        check(len(prof['records']) == prof['frames'], 'one sample record per frame')
        keys = [node[0] for node in prof['nodes']]
        check(keys[:1] == [0] and 600021 in keys, 'profiler nodes: %r' % keys[:8])
        last = prof['records'][-1]['entries']
        check(last and last[0][0] == 0 and any(e[0] == 600021 for e in last), 'sample record entries: %r' % last[:4])
        status(dbg.ask(1, struct.pack('<Ii', 0, 0)))
        check(status(dbg.ask(1, struct.pack('<Ii', 0, 0)))['profile'] is None, 'profiling off: no frames')

        dbg = fuzz(port, dbg, game)
        check(game.poll() is None, 'game still running after the fuzzing')

        # Frame 1,800 is half a minute away at 60 a second.
        run_to_end(dbg, game, 60)
    finally:
        game.kill()
        game.wait()
        udp.close()


def scenario_stepping(kinet, folder, port):
    game, udp = launch(kinet, folder)
    try:
        dbg = connect_when_listening(port).confirmed()
        ok, used = idle(game.pid)
        check(ok, 'a game waiting for its debugger sleeps (%.2f s of CPU in 1 s)' % used)
        code = game_structure(dbg.ask(2))[0]
        step_id, add_id = [(code[name][0] + 1) << 32 for name in ('D_Step', 'S_Add')]
        at = instruction_offsets(code['D_Step'][1])
        call_at, after_call = at[2], at[3]
        dbg.send(4)
        check(wait_for_output(folder, 'entered'), 'resume enters the first room')

        # The first frames may take a while on a loaded machine: ask until
        # the average has a frame in it.
        deadline = time.time() + 20
        while True:
            time.sleep(0.3)
            st = status(dbg.ask(1, struct.pack('<Ii', 0, 0)))
            if st['fps'] > 0 or time.time() > deadline:
                break
        check(st['paused'] == 0 and st['fps'] > 0, 'status averages the frame rate: %r' % st['fps'])

        # Stopped on the script call; the game sleeps while stopped.
        dbg.send(9, struct.pack('<IQI', 1, step_id + call_at, 1))
        check(wait_paused(dbg, True), 'breakpoint on the call hit')
        ok, used = idle(game.pid)
        check(ok, 'a game stopped at a breakpoint sleeps (%.2f s of CPU in 1 s)' % used)
        where, args, frames = stopped_state(dbg)
        check(where[:2] == (step_id, call_at) and frames == [], 'stopped on the call: %r %r' % (where, frames))
        ident = where[2]
        # The code sent while a breakpoint is set holds no break word.
        check_code_matches(game_structure(dbg.ask(2))[0], folder)

        # Watches run for the stopped code; a looping one runs out of its
        # budget, a failing one is trapped, both answer "Unable to evaluate".
        unable = 'Unable to evaluate'
        records = [watch_record(1, code['W_Sum'][1]), watch_record(2, code['W_SelfX'][1]),
                   watch_record(3, code['W_Loop'][1]), watch_record(4, code['W_Div'][1]),
                   watch_record(5, struct.pack('<II', 0xFFFF0000, 0xFF0F0000)), watch_record(6, code['W_Sum'][1], breaks=[2])]
        answers = watches(dbg, records)
        check([a[0] for a in answers] == [1, 2, 3, 4, 5, 6], 'watch ids %r' % answers)
        check(answers[0][1] == 42 and answers[1][1] == 32.0, 'watch values %r' % answers)
        check([a[1] for a in answers[2:]] == [unable] * 4, 'failing watches %r' % answers)
        check(status(dbg.ask(1, struct.pack('<Ii', 3, 0)))['paused'] == 1, 'still stopped after the watches')

        # Each step: (mode, where it must stop, the running code's
        # arguments, its caller frames).
        steps = [
            (0, (add_id, 0), [5.0], [(step_id, after_call, ident, ident, [])]),  # into the script
            (2, (step_id, after_call), [], []),                                  # out to the caller
            (1, (step_id, at[4]), [], []),                                       # over a plain instruction
        ]
        for mode, stop, want_args, want_frames in steps:
            dbg.send(6, struct.pack('<I', mode))
            check(wait_paused(dbg, True), 'step %d stopped' % mode)
            where, args, frames = stopped_state(dbg)
            check(where[:2] == stop, 'step %d stopped at %x+%d, not %x+%d' % ((mode,) + where[:2] + stop))
            check(args == want_args and [f[:4] + (f[4],) for f in frames] == want_frames,
                  'step %d: arguments %r, frames %r' % (mode, args, frames))

        # Over the call: the script runs to its end without stopping inside.
        dbg.send(4)
        check(wait_paused(dbg, True), 'breakpoint hit on the next frame')
        check(stopped_state(dbg)[0][:2] == (step_id, call_at), 'stopped on the call again')
        dbg.send(6, struct.pack('<I', 1))
        check(wait_paused(dbg, True), 'step over stopped')
        check(stopped_state(dbg)[0][:2] == (step_id, after_call), 'step over ran the call through')

        # Resume and pause read together while stopped in code: the code
        # stays where it stopped.
        dbg.send_many([(9, struct.pack('<IQI', 1, step_id + call_at, 0)), (4, b''), (3, b'')])
        time.sleep(0.3)
        check(stopped_state(dbg)[0][:2] == (step_id, after_call), 'resume and pause together leave the code stopped')
        # Let go alone, the code runs on; a pause then stops between frames.
        dbg.send(4)
        check(wait_paused(dbg, False), 'running again')
        dbg.send(3)
        check(wait_paused(dbg, True), 'paused between frames')
        r = dbg.ask(11, struct.pack('<i', 0))
        check(r.u32() == 1 and r.take('IQ') and r.take('q') == -1, 'no code running while paused')
        # Paused between frames, a step into stops at the next code's first instruction.
        check(watches(dbg, [watch_record(7, code['W_Sum'][1]), watch_record(8, code['W_SelfX'][1])]) == [(7, 42), (8, 0.0)],
              'watches with no code running use a private instance')
        dbg.send(6, struct.pack('<I', 0))
        check(wait_paused(dbg, True), 'step from no code stopped')
        check(stopped_state(dbg)[0][:2] == (step_id, 0), 'step from no code stops at the first instruction run')

        # A disconnect while stepping resumes the game; it ends by itself.
        dbg.send(6, struct.pack('<I', 1))
        dbg.close()
        time.sleep(0.3)
        dbg = connect_when_listening(port).confirmed()
        check(wait_paused(dbg, False), 'disconnect ended the stepping')
        run_to_end(dbg, game, 60)
    finally:
        game.kill()
        game.wait()
        udp.close()


def object_members(dbg, handles):
    """Command 8: {handle: None when not found, else {name: value}}."""
    r = dbg.ask(8, struct.pack('<I', len(handles)) + b''.join(struct.pack('<Q', h) for h in handles))
    check(r.u32() == len(handles), 'members count')
    found = {}
    for _ in handles:
        handle, live = r.take('QI')
        found[handle] = {r.text(): r.value() for _ in range(r.u32())} if live else None
    check(r.done(), 'members reply fully read')
    return found


def running_globals(dbg):
    r = dbg.ask(11, struct.pack('<i', 8))
    globals_ = running_state(r, 8)[0]
    return globals_


def scenario_js_members(kinet, folder, port):
    game, udp = launch(kinet, folder)
    try:
        dbg = connected_and_entered(port, folder)
        objects = [v[1] for v in running_globals(dbg).values() if isinstance(v, tuple)]
        check(len(objects) == 1 and objects[0] != 0, 'one object handle in the globals: %r' % objects)
        outer = objects[0]
        members = object_members(dbg, [outer, outer + (5 << 32), 12345, 0])
        got = members[outer]
        check(got is not None and got['a'] == 1.0 and got['b'] == 'two' and sorted(got) == ['a', 'b', 'c'],
              'object members %r' % (got,))
        inner = got['c']
        check(isinstance(inner, tuple) and inner[1] not in (0, outer), 'nested object sent as its handle: %r' % (inner,))
        check(object_members(dbg, [inner[1]]) == {inner[1]: {'inner': 5.0}}, 'nested object members')
        check([members[h] for h in (outer + (5 << 32), 12345, 0)] == [None] * 3, 'unknown handles find nothing: %r' % members)
        check(object_members(dbg, [outer])[outer] == got, 'the same object keeps its handle and members')

        # The game lets the object go (its flag list element set to 1): the
        # handle table keeps it for the debugger across collections.
        r = dbg.ask(17, struct.pack('<IIIII', 0, 0, 0, 0, 0) + struct.pack('<d', 1.0))
        check(r.u32() == 1 and r.done(), 'flag element set')
        # Each frame collects before its step: three steps after the drop
        # had a collection between them.
        deadline = time.time() + 20
        while read_output(folder).count('dropped') < 3 and time.time() < deadline:
            time.sleep(0.05)
        check(read_output(folder).count('dropped') >= 3, 'the game let the object go')
        check(object_members(dbg, [outer, inner[1]]) == {outer: got, inner[1]: {'inner': 5.0}},
              'objects the debugger holds outlive the game\'s references')

        # A new debugger: the table was cleared, the old handles find nothing.
        dbg.close()
        time.sleep(0.3)
        dbg = connect_when_listening(port).confirmed()
        check(object_members(dbg, [outer, inner[1]]) == {outer: None, inner[1]: None}, 'handles dropped with the debugger')
        run_to_end(dbg, game, 60)
    finally:
        game.kill()
        game.wait()
        udp.close()


def scenario_js_watch_throw(kinet, folder, port):
    game, udp = launch(kinet, folder)
    try:
        dbg = connect_when_listening(port).confirmed()
        code = game_structure(dbg.ask(2))[0]
        step_id = (code['D_Step'][0] + 1) << 32
        body_at = instruction_offsets(code['D_Step'][1])[6]  # after the six of the try hook
        dbg.send(4)
        check(wait_for_output(folder, 'entered'), 'resume enters the first room')
        dbg.send(9, struct.pack('<IQI', 1, step_id + body_at, 1))
        check(wait_paused(dbg, True), 'breakpoint in the try body hit')
        answers = watches(dbg, [watch_record(1, code['W_Throw'][1])])
        check(answers == [(1, 'Unable to evaluate')], 'a throwing watch fails: %r' % answers)
        dbg.send_many([(9, struct.pack('<IQI', 1, step_id + body_at, 0)), (4, b'')])
        check(wait_for_output(folder, 'body'), 'the try body went on')
        run_to_end(dbg, game, 60)
        shown = read_output(folder)
        check('caught' not in shown, 'the watch\'s exception reached the game\'s catch: %r' % shown[:200])
    finally:
        game.kill()
        game.wait()
        udp.close()


def rss_kb(pid):
    with open('/proc/%d/status' % pid) as f:
        for line in f:
            if line.startswith('VmRSS:'):
                return int(line.split()[1])
    return 0


def fuzz(port, dbg, game, seconds=4.0):
    rng = random.Random(44)
    before = rss_kb(game.pid)
    end = time.time() + seconds
    commands = list(range(0, 21)) + [0xFFFFFFFF]
    while time.time() < end:
        command = rng.choice(commands)
        if command in (3, 6, 14):
            continue  # pausing, stepping and restarting are not fuzzed here
        shape = rng.random()
        words = [rng.choice([0, 1, 2, 5, 50, 1000, 0x7FFFFFFF, 0xFFFFFFFF, rng.getrandbits(32)])
                 for _ in range(rng.randint(0, 12))]
        if command in (1, 19):
            # status flag bit 1 turns frame pacing off: the game would race
            # to its last frame and end in the middle of the fuzzing
            words = [w & ~2 for w in words]
        payload = b''.join(struct.pack('<I', w) for w in words)
        try:
            if shape < 0.1:
                # A header announcing more or less than is sent.
                dbg.sock.sendall(struct.pack('<IIII', MAGIC, 44, rng.choice([0, 8, 17 << 20, 16 + len(payload) + 4]),
                                             command) + payload)
                dbg.close()
                dbg = connect_when_listening(port).confirmed()
                continue
            dbg.send(command, payload)
            # Drain whatever came back.
            while not silent(dbg.sock, 0.01):
                if not dbg.sock.recv(1 << 20):
                    raise ConnectionResetError()
        except (ConnectionResetError, BrokenPipeError, CheckFailed):
            dbg.close()
            dbg = connect_when_listening(port).confirmed()
    # A fresh connection: late replies of the fuzzing stay behind.
    dbg.close()
    time.sleep(0.2)
    dbg = connect_when_listening(port).confirmed()
    check(status(dbg.ask(1, struct.pack('<Ii', 44, 0)))['R'] == 44, 'status after fuzzing')
    after = rss_kb(game.pid)
    check(after < before + 64 * 1024, 'memory bounded: %d kB -> %d kB' % (before, after))
    return dbg


def scenario_room_code(kinet, folder, port):
    """Room creation code, and instance creation code only for the instances
    that have some, each named by the index of its own code; the local names
    of the code that has locals, by the ids the locals blocks use."""
    game, udp = launch(kinet, folder)
    try:
        dbg = connect_when_listening(port).confirmed()
        code, objects, _, _, rooms, _, _, room_code, local_names = game_structure(dbg.ask(2))
        check(local_names.get('D_Create') == [(200000, 'alpha'), (200001, 'beta')], 'local names %r' % local_names)
        check(rooms == ['rm_a', 'rm_b'], 'rooms %r' % rooms)

        def entry(name):
            index = code[name][0]
            return index, (index + 1) << 32

        obj = objects['obj_d'][0]
        expected = {
            'rm_a': (entry('R_Room'), [entry('I_First') + ('<null>', obj), entry('I_Third') + ('<null>', obj)]),
            'rm_b': (0xFFFFFFFF, [entry('I_Other') + ('<null>', obj)]),
        }
        check(room_code == expected, 'room code %r, expected %r' % (room_code, expected))
        dbg.close()
    finally:
        game.kill()
        game.wait()
        udp.close()


def scenario_cut_line(kinet, folder, port):
    game, udp = launch(kinet, folder)
    try:
        dbg = connected_and_entered(port, folder)
        log = status(dbg.ask(1, struct.pack('<Ii', 0, 0)))['log']
        check(('x' + '\u00e9' * 2046 + '\nnext\n') in log, 'cut line with its break, then the next: %r' % log[-120:])
        check('\ufffd' not in log, 'no half character in the log')
    finally:
        game.kill()
        game.wait()
        udp.close()


def scenario_no_debug(kinet, folder, port):
    game, udp = launch(kinet, folder, debug=False)
    try:
        check(wait_for_output(folder, 'entered'), 'a run without -debug enters its room at once')
        check(listening_address(port) == [], 'nothing listens without -debug')
        check(silent(udp, 1.0), 'no announcement without -debug')
    finally:
        game.kill()
        game.wait()
        udp.close()


def scenario_token_file(kinet, folder, port):
    game, udp = launch(kinet, folder, token=None)
    try:
        check(wait_for_output(folder, 'Debugger token file: '), 'token file path logged')
        line = [l for l in read_output(folder).splitlines() if l.startswith('Debugger token file: ')][0]
        path = line[len('Debugger token file: '):]
        check(path.startswith(os.path.join(folder, 'tmp')), 'token file in the temporary folder: %s' % path)
        check((os.stat(path).st_mode & 0o777) == 0o600, 'token file readable by the user only')
        token = open(path).read()
        check(len(token) == 32 and all(c in '0123456789abcdef' for c in token), 'token is 32 hex characters')
        bad = connect_when_listening(port)
        check(closed_without_data(bad.sock), 'the test token is not this run\'s')
        bad.close()
        dbg = Debugger(port, token=token).confirmed()
        check(status(dbg.ask(1, struct.pack('<Ii', 1, 0)))['paused'] == 1, 'token from the file accepted')
        dbg.close()
    finally:
        game.kill()
        game.wait()
        udp.close()


def write_box_png(path, size=20):
    """An opaque red square as a PNG file."""
    import zlib
    raw = b''.join(b'\0' + bytes([255, 0, 0, 255]) * size for _ in range(size))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def scenario_pick(kinet, folder, port):
    """In a window on Xvfb: while paused, a press of the left button picks
    the instance under the pointer (window 200 x 200 showing a 400 x 400
    room); a press over none picks none."""
    write_box_png(os.path.join(folder, 'box.png'))
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind(('127.0.0.1', 0))
    write_options(folder, udp.getsockname()[1])
    env = dict(os.environ)
    env.pop('SDL_VIDEODRIVER', None)  # a real window on the Xvfb display
    env['KINET_DEBUG_TOKEN'] = TOKEN
    env['XDG_DATA_HOME'] = os.path.join(folder, 'save')
    game = subprocess.Popen([kinet, '-debug', '-game', 'game.win', '-output', 'out.txt'], cwd=folder, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        dbg = connected_and_entered(port, folder)
        windows = subprocess.run(['xdotool', 'search', '--sync', '--pid', str(game.pid)], capture_output=True,
                                 text=True, timeout=20).stdout.split()
        check(windows, 'the game\'s window')
        dbg.send(3)
        check(wait_paused(dbg, True), 'paused')
        picks = []
        for x, y in ((10, 10), (160, 160), (152, 152)):
            subprocess.run(['xdotool', 'mousemove', '--window', windows[-1], str(x), str(y), 'mousedown', '1',
                            'sleep', '0.2', 'mouseup', '1'], timeout=20)
            time.sleep(0.2)
            dbg.send(15)
            picks.append(struct.unpack('<IIIi', recv_exact(dbg.sock, 16)))
        check(picks == [(MAGIC, 16, 15, 100001), (MAGIC, 16, 15, -1), (MAGIC, 16, 15, 100002)], 'picked %r' % picks)
        dbg.close()
    finally:
        game.kill()
        game.wait()
        udp.close()


def main():
    scenario, kinet, folder, port = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    try:
        globals()['scenario_' + scenario](kinet, folder, port)
    except CheckFailed as e:
        print('check failed: %s' % e)
        try:
            with open(os.path.join(folder, 'debug.txt'), errors='replace') as f:
                lines = [l for l in f.read().splitlines() if 'unknown command' not in l]
            print('--- engine log (end):\n' + '\n'.join(lines[-25:]))
        except OSError:
            pass
        return 1
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
