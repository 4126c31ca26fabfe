// Reliable UDP against a Python peer that computes the checksum itself:
// resends while unacknowledged (one per frame, every 3 s, until acknowledged
// or the socket is closed), acknowledgements a second later, duplicates,
// damaged, short and unknown datagrams dropped, acknowledgements acknowledged
// and kept in turn, packets kept and peers bounded in number and freed with
// their socket.
#include "net_test_support.h"

using namespace net_test;

namespace {

int64_t s_now = 0;
int64_t FakeNow() { return s_now; }

class ReliableTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        s_now = 1000000;
        Hooks_Set(g_RelyHooks, &RelyHooks::now, FakeNow, "network");
        port = FreePort(SOCK_DGRAM);
        socket = Call("network_create_socket_ext", {Num(1), Num(port)});
        ASSERT_GE(socket, 0);
        Call("network_set_config", {Num(2), Num(socket)});
    }
    /// Moves the fake clock and runs one step.
    static void Step(int64_t microseconds)
    {
        s_now += microseconds;
        Network_Tick();
    }
    int port = 0;
    double socket = -1;
};

TEST_F(ReliableTest, UnacknowledgedPacketsAreResentUntilTheAckArrives)
{
    PythonPeer peer(R"(
u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); u.bind(('127.0.0.1', 0)); u.settimeout(5)
print(u.getsockname()[1])
first = []
for _ in range(3):
    d, a = u.recvfrom(1000)
    kind, seq = struct.unpack('<II', d[4:12])
    first.append('%s %d %d %s' % (rely_check(d), kind, seq, d[12:].decode()))
print(';'.join(first))
again = []
for _ in range(3):
    d, a = u.recvfrom(1000)
    again.append(struct.unpack('<I', d[8:12])[0])
print(again)
u.sendto(rely(2, 500, struct.pack('<III', 1, 2, 3)), a)
u.settimeout(1.0)
try:
    u.recvfrom(1000)
    print('answered the ack')
except socket.timeout:
    print('silent')
)");
    int peerPort = std::stoi(peer.Ready());
    for (const char* text : {"a", "bb", "ccc"}) {
        int32_t buffer = BufferOf(text);
        EXPECT_EQ(Call("network_send_udp", {Num(socket), Str("127.0.0.1"), Num(peerPort), Num(buffer), Num(-1)}),
                  static_cast<double>(std::strlen(text)));
    }
    EXPECT_EQ(Rely_PendingCount(), 3);
    EXPECT_EQ(Rely_SentCount(), 3);
    Step(2900000);  // not yet old enough
    EXPECT_EQ(Rely_SentCount(), 3);
    for (int64_t sent = 4; sent <= 6; ++sent) {
        Step(sent == 4 ? 200000 : 1000);  // one resend per step, oldest first
        EXPECT_EQ(Rely_SentCount(), sent);
    }
    Step(1000);
    EXPECT_EQ(Rely_SentCount(), 6);
    ASSERT_TRUE(PumpUntil([] { return Rely_PendingCount() == 0; }));
    Step(1100000);  // the ack is acknowledged in turn
    PumpUntil([&] { return peer.HasOutput(); }, 3000);
    std::vector<std::string> lines = peer.Finish();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "True 1 1 a;True 1 2 bb;True 1 3 ccc");
    EXPECT_EQ(lines[1], "[1, 2, 3]");
    EXPECT_EQ(lines[2], "answered the ack");
    EXPECT_TRUE(Events().empty());
}

TEST_F(ReliableTest, ReceiverDropsBadPacketsAndAcknowledgesOnceASecond)
{
    PythonPeer peer("port = " + std::to_string(port) + R"(
u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); u.bind(('127.0.0.1', 0)); u.settimeout(5)
print(u.getsockname()[1])
to = ('127.0.0.1', port)
good = rely(1, 77, b'first')
u.sendto(good, to)
u.sendto(good, to)                                  # duplicate
bad = bytearray(rely(1, 78, b'second')); bad[-1] ^= 0x20
u.sendto(bytes(bad), to)                            # one byte changed
u.sendto(b'\x01\x02\x03\x04\x05', to)               # shorter than a header
u.sendto(rely(9, 79, b'odd'), to)                   # unknown kind
u.sendto(struct.pack('<I', crc(struct.pack('<I', 0) + b'plain')) + struct.pack('<I', 0) + b'plain', to)
u.sendto(rely(1, 80, b'last'), to)
d, a = u.recvfrom(1000)
kind, seq = struct.unpack('<II', d[4:12])
print(rely_check(d), kind, list(struct.unpack('<%dI' % ((len(d) - 12) // 4), d[12:])))
)");
    int peerPort = std::stoi(peer.Ready());
    ASSERT_TRUE(PumpEvents(3));
    PumpFor(100);
    ASSERT_EQ(Events().size(), 3u);
    EXPECT_EQ(Events()[0].bytes, "first");
    EXPECT_EQ(Events()[1].bytes, "plain");
    EXPECT_EQ(Events()[2].bytes, "last");
    EXPECT_EQ(Events()[0]["port"], peerPort);
    EXPECT_EQ(Events()[0]["id"], socket);
    EXPECT_EQ(Rely_PeerCount(), 1);
    int64_t sent = Rely_SentCount();
    Step(900000);  // no acknowledgement before a second has passed
    EXPECT_EQ(Rely_SentCount(), sent);
    Step(200000);
    EXPECT_EQ(Rely_SentCount(), sent + 1);
    PumpUntil([&] { return peer.HasOutput(); }, 3000);
    // The duplicate is acknowledged again in case the first answer was lost.
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{"True 2 [77, 77, 80]"});
    EXPECT_EQ(Rely_PendingCount(), 1);  // the acknowledgement, until the peer acknowledges it
}

// A packet nobody acknowledges is sent every 3 s for as long as its socket
// is open, and given back when the socket is closed.
TEST_F(ReliableTest, ResendsGoOnUntilTheSocketIsClosed)
{
    int32_t buffer = BufferOf("x");
    Call("network_send_udp", {Num(socket), Str("127.0.0.1"), Num(FreePort(SOCK_DGRAM)), Num(buffer), Num(1)});
    for (int i = 0; i < 40; ++i) {
        Step(RELY_RESEND_TIME / 2);
        Step(RELY_RESEND_TIME / 2 + 1);
    }
    EXPECT_EQ(Rely_SentCount(), 41);
    EXPECT_EQ(Rely_PendingCount(), 1);
    Call("network_destroy", {Num(socket)});
    EXPECT_EQ(Rely_PendingCount(), 0);
}

// The acknowledgement comes from the peer's dotted address: it releases a
// packet the game sent to "localhost".
TEST_F(ReliableTest, APacketSentToAHostNameIsReleasedByItsAcknowledgement)
{
    PythonPeer peer(R"(
u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); u.bind(('127.0.0.1', 0)); u.settimeout(5)
print(u.getsockname()[1])
d, a = u.recvfrom(1000)
u.sendto(rely(2, 900, d[8:12]), a)
time.sleep(0.5)
)");
    int peerPort = std::stoi(peer.Ready());
    int32_t buffer = BufferOf("x");
    Call("network_send_udp", {Num(socket), Str("localhost"), Num(peerPort), Num(buffer), Num(1)});
    EXPECT_EQ(Rely_PendingCount(), 1);
    EXPECT_TRUE(PumpUntil([] { return Rely_PendingCount() == 0; }));
    peer.Finish();
}

// A destination that acknowledges nothing holds a bounded number of
// packets, and all of them together a bounded number of bytes, given back
// with their socket.
TEST_F(ReliableTest, PendingPacketsAreBoundedAndGivenBack)
{
    const int32_t small = BufferOf("x");
    const int silent = FreePort(SOCK_DGRAM);
    for (int i = 0; i < RELY_MAX_PENDING_PER_PEER + 5; ++i)
        Call("network_send_udp", {Num(socket), Str("127.0.0.1"), Num(silent), Num(small), Num(1)});
    EXPECT_EQ(Rely_PendingCount(), RELY_MAX_PENDING_PER_PEER);
    Rely_Reset();
    const int32_t large = BufferOf(std::string(60000, 'y'));
    for (int port = 0; port < 20; ++port) {
        const int to = FreePort(SOCK_DGRAM);
        for (int i = 0; i < 15; ++i)
            Call("network_send_udp", {Num(socket), Str("127.0.0.1"), Num(to), Num(large), Num(60000)});
    }
    EXPECT_LE(Rely_PendingBytes(), RELY_MAX_PENDING_BYTES);
    EXPECT_GT(Rely_PendingBytes(), RELY_MAX_PENDING_BYTES - 61000);
    Call("network_destroy", {Num(socket)});
    EXPECT_EQ(Rely_PendingCount(), 0);
    EXPECT_EQ(Rely_PendingBytes(), 0);
}

TEST_F(ReliableTest, PeersAreBoundedAndFreedWithTheirSocket)
{
    PythonPeer peer("port = " + std::to_string(port) + R"(
print('ready')
socks = []
for i in range(600):
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    u.bind(('127.0.0.1', 0))
    u.sendto(rely(1, 1, b'hi'), ('127.0.0.1', port))
    socks.append(u)
    if i % 50 == 0: time.sleep(0.01)
print('done')
time.sleep(0.5)
)");
    ASSERT_EQ(peer.Ready(), "ready");
    ASSERT_TRUE(PumpUntil([&] { return peer.HasOutput(); }, 15000));
    PumpFor(200);
    EXPECT_GT(Events().size(), static_cast<size_t>(RELY_MAX_PEERS));
    EXPECT_EQ(Rely_PeerCount(), RELY_MAX_PEERS);
    // The acknowledgements sent to the peers let go wait for theirs.
    const int32_t kept = Rely_PendingCount();
    int32_t buffer = BufferOf("x");
    Call("network_send_udp", {Num(socket), Str("127.0.0.1"), Num(FreePort(SOCK_DGRAM)), Num(buffer), Num(1)});
    EXPECT_EQ(Rely_PendingCount(), kept + 1);
    Call("network_destroy", {Num(socket)});
    EXPECT_EQ(Rely_PeerCount(), 0);
    EXPECT_EQ(Rely_PendingCount(), 0);
    peer.Finish();
}

}  // namespace
