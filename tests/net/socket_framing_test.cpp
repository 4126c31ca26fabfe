// Packet framing over TCP and UDP against Python peers on 127.0.0.1: split,
// merged and cut segments, framed and raw datagrams, the size clamp of the
// send built-ins, and hostile peers (bad lengths, floods) that must leave
// memory bounded and the step running.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/hook_table.h"
#include "net_test_support.h"

using namespace net_test;

namespace {


// What a peer sends: two packets in one segment, one packet cut into pieces
// (the header whole in the first), 7 bytes alone, one packet whose header is
// cut after 5 and after 9 bytes, a packet with an empty payload, then one
// more packet.
const char* const kSegments = R"(
def scenario(s):
    s.sendall(frame(b'one') + frame(b'two'))
    time.sleep(0.2)
    f = frame(b'split-payload')
    s.sendall(f[:14]); time.sleep(0.05)
    for i in range(14, len(f), 3):
        s.sendall(f[i:i + 3]); time.sleep(0.05)
    time.sleep(0.2)
    s.sendall(b'seven!!')
    time.sleep(0.2)
    f = frame(b'split-header')
    s.sendall(f[:5]); time.sleep(0.1)
    s.sendall(f[5:9]); time.sleep(0.1)
    s.sendall(f[9:])
    time.sleep(0.2)
    s.sendall(frame(b''))
    time.sleep(0.2)
    s.sendall(frame(b'after'))
    time.sleep(0.3)
)";

std::vector<std::string> Payloads(int32_t id)
{
    std::vector<std::string> out;
    for (const NetEvent& e : Events())
        if (Is(e, eNetEvent_Data) && e["id"] == id)
            out.push_back(e.bytes);
    return out;
}

const std::vector<std::string> kExpected = {"one", "two", "split-payload", "seven!!", "split-header", "", "after"};

class FramingTest : public NetTest {};

TEST_F(FramingTest, RawServerCutsTheStreamIntoPackets)
{
    int port = FreePort();
    double server = Call("network_create_server_raw", {Num(0), Num(port), Num(4)});
    ASSERT_GE(server, 0);
    PythonPeer peer(std::string(kSegments) + "s = socket.create_connection(('127.0.0.1', " +
                    std::to_string(port) + "))\nprint('ready')\nscenario(s)\ns.close()\n");
    ASSERT_EQ(peer.Ready(), "ready");
    ASSERT_TRUE(PumpUntil([] { return Events().size() >= 9; }));
    peer.Finish();
    // Connect at once (raw), the seven packets, then the disconnect.
    ASSERT_TRUE(Is(Events().front(), eNetEvent_Connect));
    int32_t client = static_cast<int32_t>(Events().front()["socket"]);
    EXPECT_EQ(Events().front()["id"], server);
    EXPECT_EQ(Payloads(client), kExpected);
    EXPECT_TRUE(Is(Events().back(), eNetEvent_Disconnect));
    EXPECT_EQ(Events().back()["socket"], client);
    for (const NetEvent& e : Events()) {
        if (Is(e, eNetEvent_Data)) {
            EXPECT_EQ(e["size"], static_cast<double>(e.bytes.size()));
        }
    }
}

TEST_F(FramingTest, ClientSocketCutsTheStreamIntoPackets)
{
    PythonPeer peer(std::string(kSegments) + R"(
l = socket.socket(); l.bind(('127.0.0.1', 0)); l.listen(1)
print(l.getsockname()[1])
s, _ = l.accept()
scenario(s)
s.close()
)");
    int port = std::stoi(peer.Ready());
    double socket = Call("network_create_socket", {Num(0)});
    ASSERT_EQ(Call("network_connect_raw", {Num(socket), Str("127.0.0.1"), Num(port)}), 0);
    ASSERT_TRUE(PumpEvents(7));
    peer.Finish();
    EXPECT_EQ(Payloads(static_cast<int32_t>(socket)), kExpected);
    EXPECT_EQ(Events()[0].ip, "127.0.0.1");
    EXPECT_EQ(Events()[0]["port"], port);
}

TEST_F(FramingTest, SendsAreFramedAndClampedToTheUsedBytes)
{
    PythonPeer peer(R"(
l = socket.socket(); l.bind(('127.0.0.1', 0)); l.listen(1)
print(l.getsockname()[1])
s, _ = l.accept()
data = b''
s.settimeout(5)
while len(data) < 12 + 4 + 4:
    chunk = s.recv(100)
    if not chunk: break
    data += chunk
print(data.hex())
)");
    int port = std::stoi(peer.Ready());
    double socket = Call("network_create_socket", {Num(0)});
    ASSERT_EQ(Call("network_connect_raw", {Num(socket), Str("localhost"), Num(port)}), 0);
    int32_t buffer = BufferOf("ABCD");
    // Sizes past the buffer's bytes send only what the buffer holds.
    EXPECT_EQ(Call("network_send_packet", {Num(socket), Num(buffer), Num(1000)}), 16);
    EXPECT_EQ(Call("network_send_raw", {Num(socket), Num(buffer), Num(-1)}), 4);
    std::vector<std::string> lines = peer.Finish();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "dec0adde0c0000000400000041424344" "41424344");
}

TEST_F(FramingTest, UdpDatagramsFramedAndRaw)
{
    int port = FreePort(SOCK_DGRAM);
    double socket = Call("network_create_socket_ext", {Num(1), Num(port)});
    ASSERT_GE(socket, 0);
    PythonPeer peer("port = " + std::to_string(port) + R"(
u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); u.bind(('127.0.0.1', 0))
print(u.getsockname()[1])
u.sendto(frame(b'framed'), ('127.0.0.1', port))
u.sendto(b'raw bytes', ('127.0.0.1', port))
u.sendto(b'', ('127.0.0.1', port))
u.settimeout(5)
for _ in range(2):
    d, a = u.recvfrom(1000)
    print(d.hex())
)");
    int peerPort = std::stoi(peer.Ready());
    ASSERT_TRUE(PumpEvents(2));
    PumpFor(50);
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[0].bytes, "framed");
    EXPECT_EQ(Events()[1].bytes, "raw bytes");
    EXPECT_EQ(Events()[1]["port"], peerPort);
    EXPECT_EQ(Events()[1].ip, "127.0.0.1");
    int32_t buffer = BufferOf("xy");
    EXPECT_EQ(Call("network_send_udp", {Num(socket), Str("127.0.0.1"), Num(peerPort), Num(buffer), Num(2)}), 14);
    EXPECT_EQ(Call("network_send_udp_raw", {Num(socket), Str("127.0.0.1"), Num(peerPort), Num(buffer), Num(99)}), 2);
    std::vector<std::string> lines = peer.Finish();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "dec0adde0c000000020000007879");
    EXPECT_EQ(lines[1], "7879");
}

TEST_F(FramingTest, UdpServerReportsEachSender)
{
    int port = FreePort(SOCK_DGRAM);
    double server = Call("network_create_server", {Num(1), Num(port), Num(4)});
    ASSERT_GE(server, 0);
    PythonPeer peer("port = " + std::to_string(port) + R"(
u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); u.bind(('127.0.0.1', 0))
print(u.getsockname()[1])
u.sendto(b'hi', ('127.0.0.1', port))
)");
    int peerPort = std::stoi(peer.Ready());
    ASSERT_TRUE(PumpEvents(1));
    peer.Finish();
    const NetEvent& e = Events()[0];
    EXPECT_TRUE(Is(e, eNetEvent_Data));
    EXPECT_EQ(e["id"], server);
    EXPECT_EQ(e["port"], peerPort);
    EXPECT_EQ(e.bytes, "hi");
    EXPECT_EQ(e.keyCount(), 6u);
}

// ---- hostile peers -------------------------------------------------------

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

TEST_F(FramingTest, BadLengthsDropTheConnectionWithoutAllocating)
{
    // One connection per header; each must be closed by the game.
    const char* const headers = R"(headers = [
    struct.pack('<III', 0xDEADC0DE, 12, 0x7FFFFFF0),       # huge
    struct.pack('<III', 0xDEADC0DE, 12, 64 * 1024 * 1024),  # above the cap
    struct.pack('<III', 0xBE11C0DE, 44, 5),                 # debugger, below its header
    struct.pack('<III', 0xBE11C0DE, 44, 0xFFFFFFFF),        # debugger, huge
]
)";
    int port = FreePort();
    ASSERT_GE(Call("network_create_server_raw", {Num(0), Num(port), Num(8)}), 0);
    [[maybe_unused]] const long before = ResidentKb();  // read only outside sanitized builds
    PythonPeer peer(std::string(headers) + "print('ready')\nfor h in headers:\n    s = socket.create_connection(('127.0.0.1', " +
                    std::to_string(port) + R"())
    s.sendall(h + b'x' * 100)
    s.settimeout(5)
    try:
        print('closed' if s.recv(10) == b'' else 'open')
    except OSError:
        print('closed')
)");
    ASSERT_EQ(peer.Ready(), "ready");
    ASSERT_TRUE(PumpUntil([] { return Events().size() >= 8; }, 20000));
    EXPECT_EQ(peer.Finish(), std::vector<std::string>(4, "closed"));
    for (size_t i = 0; i < Events().size(); ++i)
        EXPECT_TRUE(Is(Events()[i], i % 2 == 0 ? eNetEvent_Connect : eNetEvent_Disconnect)) << i;
    EXPECT_LT(ResidentKb() - before, 32 * 1024);
}

std::vector<int32_t> g_sizes;
void CountSizes(int32_t map)
{
    RValue key = RValue_String("size");
    if (DsMapEntry* e = DsMap_Get(map)->Find(&key))
        g_sizes.push_back(static_cast<int32_t>(e->value.val));
    RValue_Clear(&key);
}

TEST_F(FramingTest, GarbageFloodIsDeliveredInBoundedPieces)
{
    int port = FreePort();
    ASSERT_GE(Call("network_create_server_raw", {Num(0), Num(port), Num(8)}), 0);
    g_sizes.clear();
    Hooks_Set(g_NetworkEventHooks, &NetworkEventHooks::fire, CountSizes, "network");
    // 48 MB of bytes that never form a header.
    PythonPeer peer("s = socket.create_connection(('127.0.0.1', " + std::to_string(port) + "))\nprint('ready')\n" +
                    "block = bytes(range(1, 256)) * 4096\nfor _ in range(48):\n    s.sendall(block)\ns.close()\n");
    ASSERT_EQ(peer.Ready(), "ready");
    [[maybe_unused]] const long before = ResidentKb();  // read only outside sanitized builds
    int64_t total = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            total = 0;
            for (int32_t s : g_sizes)
                total += s;
            return total >= 48LL * 255 * 4096;
        },
        20000));
    peer.Finish();
    for (int32_t s : g_sizes)
        EXPECT_LE(s, NET_MAX_PACKET);
    // The sanitizer keeps freed blocks in quarantine, so resident memory says
    // nothing about what the game holds there; the pieces' bound still holds.
#ifndef KINET_SANITIZED
    EXPECT_LT(ResidentKb() - before, 64 * 1024);
#else
    (void)before;
#endif
}

// Sixty connections that each announce a 16 MB packet and send three bytes
// of it cost no more than the bytes that came.
TEST_F(FramingTest, UnfinishedPacketsCostOnlyTheBytesThatCame)
{
    int port = FreePort();
    ASSERT_GE(Call("network_create_server_raw", {Num(0), Num(port), Num(64)}), 0);
    Hooks_Set(g_NetworkEventHooks, &NetworkEventHooks::fire, CountSizes, "network");
    [[maybe_unused]] const long before = ResidentKb();  // read only outside sanitized builds
    PythonPeer peer("port = " + std::to_string(port) + R"(
print('ready')
socks = []
for i in range(60):
    s = socket.create_connection(('127.0.0.1', port))
    s.sendall(struct.pack('<III', 0xDEADC0DE, 12, 16 * 1024 * 1024 - 64) + b'abc')
    socks.append(s)
print('sent')
time.sleep(3)
)");
    ASSERT_EQ(peer.Ready(), "ready");
    long most = 0;
    ASSERT_TRUE(PumpUntil([&] { most = std::max(most, ResidentKb()); return peer.HasOutput(); }, 20000));
    PumpUntil([&] { most = std::max(most, ResidentKb()); return false; }, 500);
    EXPECT_EQ(Network_Entry(60)->inUse, true);  // every connection was taken
#ifndef KINET_SANITIZED
    EXPECT_LT(most - before, 16 * 1024);
#endif
    peer.Finish();
}

// Twelve peers each send a whole packet of nearly 16 MB at once: the packets
// in progress never hold more than the total cap, every packet arrives
// whole, and all the memory is given back.
TEST_F(FramingTest, PacketsInProgressStayWithinTheTotalCap)
{
    int port = FreePort();
    ASSERT_GE(Call("network_create_server_raw", {Num(0), Num(port), Num(16)}), 0);
    g_sizes.clear();
    Hooks_Set(g_NetworkEventHooks, &NetworkEventHooks::fire, CountSizes, "network");
    const int32_t payload = NET_MAX_PACKET - 12 - 16;
    PythonPeer peer("port = " + std::to_string(port) + "\npayload = " + std::to_string(payload) + R"(
import threading
packet = frame(b'p' * payload)
def send(s):
    s.sendall(packet)
    time.sleep(1)
    s.close()
print('ready')
# All connected first: the server accepts one connection a step, and steps
# that read twelve packets at once are long enough to overflow the listen
# backlog, which would hold the last connections back for seconds.
socks = [socket.create_connection(('127.0.0.1', port)) for _ in range(12)]
for s in socks: s.settimeout(25)
threads = [threading.Thread(target=send, args=(s,)) for s in socks]
for t in threads: t.start()
for t in threads: t.join()
)");
    ASSERT_EQ(peer.Ready(), "ready");
    int64_t most = 0;
    auto whole = [&] {
        most = std::max(most, Network_ReceiveHeldTotal());
        return std::count(g_sizes.begin(), g_sizes.end(), payload) == 12;
    };
    EXPECT_TRUE(PumpUntil(whole, 25000)) << g_sizes.size() << " events";
    peer.Finish();
    EXPECT_LE(most, NET_MAX_PENDING_TOTAL);
    EXPECT_GT(most, 0);
    EXPECT_EQ(Network_ReceiveHeldTotal(), 0);
}

// Thirty peers that each announce a packet of nearly 16 MB, send a few KB of
// it and then stay silent hold only what they sent: an honest client's
// 100 KB packet still arrives at once while they stay connected.
TEST_F(FramingTest, AnnouncedLengthsReserveNothingTheyHaveNotSent)
{
    int port = FreePort();
    ASSERT_GE(Call("network_create_server_raw", {Num(0), Num(port), Num(64)}), 0);
    g_sizes.clear();
    Hooks_Set(g_NetworkEventHooks, &NetworkEventHooks::fire, CountSizes, "network");
    const int32_t payload = 100 * 1024;
    PythonPeer peer("port = " + std::to_string(port) + "\npayload = " + std::to_string(payload) + R"(
print('ready')
socks = []
for i in range(30):
    s = socket.create_connection(('127.0.0.1', port))
    s.sendall(struct.pack('<III', 0xDEADC0DE, 12, 16 * 1024 * 1024 - 64) + b'h' * 5000)
    socks.append(s)
time.sleep(0.5)
honest = socket.create_connection(('127.0.0.1', port))
honest.sendall(frame(b'q' * payload))
honest.settimeout(20)
try:
    honest.recv(1)  # ends when the game closes its sockets
except OSError:
    pass
)");
    ASSERT_EQ(peer.Ready(), "ready");
    EXPECT_TRUE(PumpUntil([&] { return std::count(g_sizes.begin(), g_sizes.end(), payload) == 1; }, 15000))
        << g_sizes.size() << " packets, " << Network_ReceiveHeldTotal() << " bytes held";
    EXPECT_LT(Network_ReceiveHeldTotal(), 31 * 16 * 1024);
    Network_CloseAll();
    peer.Finish();
    EXPECT_EQ(Network_ReceiveHeldTotal(), 0);
}

// A peer whose packet stops arriving is dropped after the stall time, the
// longest-stalled first, and its memory is given back; a peer that keeps
// sending its packet slowly stays.
TEST_F(FramingTest, StalledPacketsDropTheirConnection)
{
    // The slow peer's bytes come 0.1 s apart, far inside the stall time, so
    // a loaded machine's late wake-ups do not make it look stalled.
    Network_Config().packetStallMs = 1500;
    int port = FreePort();
    ASSERT_GE(Call("network_create_server_raw", {Num(0), Num(port), Num(8)}), 0);
    PythonPeer peer("port = " + std::to_string(port) + R"(
stalled = socket.create_connection(('127.0.0.1', port))
stalled.sendall(struct.pack('<III', 0xDEADC0DE, 12, 1000000) + b's' * 20000)
slow = socket.create_connection(('127.0.0.1', port))
slow.sendall(struct.pack('<III', 0xDEADC0DE, 12, 40))
print('ready')
def closed(s):
    s.setblocking(False)
    try:
        return s.recv(1) == b''
    except BlockingIOError:
        return False
    except OSError:
        return True
for i in range(30):
    slow.sendall(b'w')
    time.sleep(0.1)
print('stalled', closed(stalled), 'slow', closed(slow))
time.sleep(1)  # the slow one stays open until the events are counted
)");
    ASSERT_EQ(peer.Ready(), "ready");
    ASSERT_TRUE(PumpUntil([&] { return peer.HasOutput(); }, 10000));
    int disconnects = 0;
    for (const NetEvent& e : Events())
        disconnects += Is(e, eNetEvent_Disconnect) ? 1 : 0;
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{"stalled True slow False"});
    Network_CloseAll();
    EXPECT_EQ(Network_ReceiveHeldTotal(), 0);
}

// A game busy for longer than the stall time (a long frame, a debugger
// pause) finds the bytes a peer sent meanwhile waiting: they are progress,
// so the peer is not dropped for a stall it never made.
TEST_F(FramingTest, BytesThatArrivedDuringALongFrameAreNotAStall)
{
    Network_Config().packetStallMs = 300;
    int port = FreePort();
    ASSERT_GE(Call("network_create_server_raw", {Num(0), Num(port), Num(8)}), 0);
    PythonPeer peer("port = " + std::to_string(port) + R"(
s = socket.create_connection(('127.0.0.1', port))
s.sendall(struct.pack('<III', 0xDEADC0DE, 12, 40))
print('ready')
for i in range(30):
    s.sendall(b'w')
    time.sleep(0.05)
print('sent')
time.sleep(0.5)
)");
    ASSERT_EQ(peer.Ready(), "ready");
    ASSERT_TRUE(PumpUntil([] { return !Events().empty(); }, 10000));
    ASSERT_TRUE(Is(Events().front(), eNetEvent_Connect));
    // A few frames read the header and the first bytes of the packet.
    PumpUntil([] { return false; }, 200);
    // The long frame: no pumping while the peer goes on sending.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(PumpUntil([&] { return peer.HasOutput(); }, 10000));
    int disconnects = 0;
    for (const NetEvent& e : Events())
        disconnects += Is(e, eNetEvent_Disconnect) ? 1 : 0;
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{"sent"});
}

// Python lines shared by the tests of slow uploads: the longest packet a
// header may announce, and an upload that announces one and sends `part`.
const char* const kUploads = R"(
import threading
MB = 1024 * 1024
announced = 16 * MB - 12
def upload(part, fill=b'u'):
    s = socket.create_connection(('127.0.0.1', port))
    s.sendall(struct.pack('<III', 0xDEADC0DE, 12, announced) + fill * part)
    return s
def until_closed(socks):
    # Holds the connections until the game closes them.
    for s in socks:
        s.settimeout(20)
        try:
            s.recv(1)
        except OSError:
            pass
)";

// Networking events of a type so far.
long Count(NetworkEventType type)
{
    return std::count_if(Events().begin(), Events().end(), [type](const NetEvent& e) { return Is(e, type); });
}

// Two uploads hold 16 MB packets in progress, 9 MB of each sent, and send a
// byte every 0.1 s; a server client and the game's own client socket send
// 3 MB of theirs and wait for memory (the bound lowered to 34 MB) for longer
// than the stall time, with more still to come than the uploads, so they
// take nothing from them. Neither is taken for stalled: once the two finish,
// all four packets arrive whole.
TEST_F(FramingTest, WaitingForMemoryIsNotAStall)
{
    Network_Config().packetStallMs = 1500;
    Network_Config().receiveBound = 34 * 1024 * 1024;
    int port = FreePort();
    ASSERT_GE(Call("network_create_server_raw", {Num(0), Num(port), Num(8)}), 0);
    PythonPeer peer("port = " + std::to_string(port) + kUploads + R"(
l = socket.socket(); l.bind(('127.0.0.1', 0)); l.listen(1)
print(l.getsockname()[1])
own, _ = l.accept()
release = threading.Event()
rest = memoryview(b'r' * announced)
def hold(s):
    n = 0
    while not release.wait(0.1):
        s.sendall(b'h'); n += 1
    s.sendall(rest[:announced - 9 * MB - n])
def wait(s):
    s.sendall(struct.pack('<III', 0xDEADC0DE, 12, announced) + rest[:3 * MB])
    release.wait()
    s.sendall(rest[:announced - 3 * MB])
holders = [upload(9 * MB, b'h') for _ in range(2)]
threads = [threading.Thread(target=hold, args=(s,)) for s in holders]
for t in threads: t.start()
time.sleep(1)
waiting = [socket.create_connection(('127.0.0.1', port)), own]
threads += [threading.Thread(target=wait, args=(s,)) for s in waiting]
for t in threads[2:]: t.start()
time.sleep(4)
release.set()
for t in threads: t.join()
until_closed(holders + waiting)
)");
    int listenPort = std::stoi(peer.Ready());
    double own = Call("network_create_socket", {Num(0)});
    ASSERT_EQ(Call("network_connect_raw", {Num(own), Str("127.0.0.1"), Num(listenPort)}), 0);
    int64_t most = 0;
    auto whole = [&] {
        most = std::max(most, Network_ReceiveHeldTotal());
        return Count(eNetEvent_Data) == 4;
    };
    EXPECT_TRUE(PumpUntil(whole, 25000)) << Events().size() << " events";
    EXPECT_EQ(Count(eNetEvent_Disconnect), 0);
    for (const NetEvent& e : Events()) {
        if (Is(e, eNetEvent_Data)) {
            EXPECT_EQ(e["size"], NET_MAX_PACKET - 12);
        }
    }
    EXPECT_LE(most, Network_Config().receiveBound);
    EXPECT_GT(most, 32 * 1024 * 1024);
    Network_CloseAll();
    peer.Finish();
}

// Twenty uploads that stopped part way through their 16 MB packets hold
// memory, far below the bound: a client's complete 100 KB packet arrives at
// once, and nobody is dropped.
TEST_F(FramingTest, CompletePacketArrivesAtOnceBesideStoppedUploads)
{
    int port = FreePort();
    ASSERT_GE(Call("network_create_server_raw", {Num(0), Num(port), Num(32)}), 0);
    PythonPeer peer("port = " + std::to_string(port) + kUploads + R"(
print('ready')
socks = [upload(2 * MB) for _ in range(3)]
threads = [threading.Thread(target=lambda: socks.append(upload(MB))) for _ in range(17)]
for t in threads: t.start(); time.sleep(0.05)
time.sleep(1)
honest = socket.create_connection(('127.0.0.1', port))
honest.sendall(frame(b'q' * 102400))
until_closed([honest])
)");
    ASSERT_EQ(peer.Ready(), "ready");
    int64_t most = 0;
    EXPECT_TRUE(PumpUntil(
        [&] {
            most = std::max(most, Network_ReceiveHeldTotal());
            return std::any_of(Events().begin(), Events().end(), [](const NetEvent& e) { return e["size"] == 102400; });
        },
        15000));
    EXPECT_LE(most, NET_MAX_PENDING_TOTAL);
    EXPECT_EQ(Count(eNetEvent_Disconnect), 0);
    Network_CloseAll();
    peer.Finish();
}

// With the bound lowered to 12 MB and nearly all of it held by three
// uploads (15 MB, 14 MB and 0.5 MB of their packets still to come), nobody
// is dropped while nobody waits. A client's complete 3 MB packet then
// needs more than is left: only the upload with the most still to come
// gives way, and the packet arrives; the upload nearer completion than it
// finishes its packet, and the other stays.
TEST_F(FramingTest, AWaitingPacketTakesTheMemoryOfTheUploadWithTheMostStillToCome)
{
    Network_Config().receiveBound = 12 * 1024 * 1024;
    int port = FreePort();
    ASSERT_GE(Call("network_create_server_raw", {Num(0), Num(port), Num(8)}), 0);
    PythonPeer peer("port = " + std::to_string(port) + kUploads + R"(
print('ready')
far = upload(MB + 1000)
mid = upload(2 * MB + 1000)
near = socket.create_connection(('127.0.0.1', port))
near.sendall(struct.pack('<III', 0xDEADC0DE, 12, 4 * MB - 12) + b'n' * (3 * MB + MB // 2))
time.sleep(2)
print('waited')
honest = socket.create_connection(('127.0.0.1', port))
honest.sendall(frame(b'q' * (3 * MB - 12)))
time.sleep(1)
near.sendall(b'n' * (MB // 2 - 12))
until_closed([far, mid, near, honest])
)");
    ASSERT_EQ(peer.Ready(), "ready");
    ASSERT_TRUE(PumpUntil([&] { return peer.HasOutput(); }, 10000));
    EXPECT_EQ(Count(eNetEvent_Disconnect), 0);
    int64_t most = 0;
    auto arrived = [&] {
        most = std::max(most, Network_ReceiveHeldTotal());
        return Count(eNetEvent_Data) == 2;
    };
    EXPECT_TRUE(PumpUntil(arrived, 15000)) << Events().size() << " events";
    PumpUntil([] { return false; }, 300);
    EXPECT_LE(most, Network_Config().receiveBound);
    // Connected in order: far, mid, near, honest.
    std::vector<double> connected, dropped;
    std::vector<std::pair<double, double>> data;
    for (const NetEvent& e : Events()) {
        if (Is(e, eNetEvent_Connect))
            connected.push_back(e["socket"]);
        if (Is(e, eNetEvent_Disconnect))
            dropped.push_back(e["socket"]);
        if (Is(e, eNetEvent_Data))
            data.emplace_back(e["id"], e["size"]);
    }
    ASSERT_EQ(connected.size(), 4u);
    EXPECT_EQ(dropped, std::vector<double>{connected[0]});
    const std::vector<std::pair<double, double>> expected = {{connected[3], 3 * 1024 * 1024 - 12},
                                                             {connected[2], 4 * 1024 * 1024 - 12}};
    EXPECT_EQ(data, expected);
    Network_CloseAll();
    peer.Finish();
}

TEST_F(FramingTest, FloodOfUdpSendersKeepsTheStepBounded)
{
    int port = FreePort(SOCK_DGRAM);
    double socket = Call("network_create_socket_ext", {Num(1), Num(port)});
    ASSERT_GE(socket, 0);
    // 2000 senders, 5 datagrams each, sent before the game reads any.
    PythonPeer peer("port = " + std::to_string(port) + R"(
socks = []
for i in range(2000):
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    u.bind(('127.0.0.1', 0))
    socks.append(u)
for k in range(5):
    for u in socks:
        u.sendto(b'flood', ('127.0.0.1', port))
print('ready')
)");
    ASSERT_EQ(peer.Ready(), "ready");
    peer.Finish();
    // One step takes at most its budget of datagrams.
    Network_Tick();
    EXPECT_LE(Events().size(), static_cast<size_t>(NET_DATAGRAM_BUDGET));
    EXPECT_GT(Events().size(), 0u);
    PumpFor(300);
    for (const NetEvent& e : Events())
        ASSERT_EQ(e.bytes, "flood");
}

}  // namespace
