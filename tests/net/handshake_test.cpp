// The connection handshake against Python peers: a server greets, checks
// the answer, confirms and refuses a client beyond its maximum; a client
// connecting in blocking and non-blocking mode checks greeting and
// confirmation; a game connecting to itself.
#include "core/hook_table.h"
#include "net/qv_server.h"
#include "net_test_support.h"

using namespace net_test;

namespace {

// Each test plays the game's side through the network built-ins and usually leaves the other side
// to a Python peer process. Ready() returns the peer's first printed line, used as a start signal
// or port number, and Finish() returns the lines printed after it. Events pile up in Events() in
// order of delivery while the test pumps, so the tests check them by index.
class HandshakeTest : public NetTest {};

TEST_F(HandshakeTest, ServerChecksTheAnswerAndRefusesASecondClient)
{
    int port = FreePort();
    // The last argument is the client limit: with 1, the peer's second connection `d` has to be
    // refused while `c` still holds the slot. The server is created before the peer starts because
    // the peer connects once, without retrying.
    double server = Call("network_create_server", {Num(0), Num(port), Num(1)});
    ASSERT_GE(server, 0);
    PythonPeer peer("port = " + std::to_string(port) + R"(
print('ready')
c = socket.create_connection(('127.0.0.1', port)); c.settimeout(5)
g = b''
while len(g) < 18: g += c.recv(18 - len(g))
c.sendall(ANSWER)
ok = c.recv(12) == CONFIRM
c.sendall(frame(b'hello'))
time.sleep(0.3)
d = socket.create_connection(('127.0.0.1', port)); d.settimeout(5)
refusal = d.recv(100); end = d.recv(100)
c.close()
print(g == GREETING, ok, refusal.decode(), end == b'')
)");
    ASSERT_EQ(peer.Ready(), "ready");
    // Both conditions are needed: the peer closes `c` just before it prints, so its output can
    // arrive before the disconnect has been delivered here.
    ASSERT_TRUE(PumpUntil([&] { return peer.HasOutput() && Events().size() >= 3; }, 15000));
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{"True True CV:BYE True"});
    // Connect, data and disconnect all belong to the first client; the refused one raises nothing.
    ASSERT_EQ(Events().size(), 3u);
    const NetEvent& connect = Events()[0];
    EXPECT_TRUE(Is(connect, eNetEvent_Connect));
    EXPECT_EQ(connect["id"], server);
    double client = connect["socket"];
    EXPECT_NE(client, server);
    EXPECT_EQ(connect["port"], port);
    EXPECT_EQ(connect.ip, "127.0.0.1");
    EXPECT_EQ(connect.keyCount(), 5u);
    EXPECT_TRUE(Is(Events()[1], eNetEvent_Data));
    EXPECT_EQ(Events()[1]["id"], client);
    EXPECT_EQ(Events()[1].bytes, "hello");
    EXPECT_EQ(Events()[1]["port"], port);
    EXPECT_TRUE(Is(Events()[2], eNetEvent_Disconnect));
    EXPECT_EQ(Events()[2]["id"], server);
    EXPECT_EQ(Events()[2]["socket"], client);
    // The test never destroys the client itself, so a free entry shows that the disconnect
    // released it.
    EXPECT_FALSE(Network_Entry(static_cast<int32_t>(client))->inUse);
}

// Two ways to fail the handshake: sixteen wrong bytes, and closing right after the greeting. The
// wrong answer must lead to a plain close, which the peer sees as an empty read, without any
// refusal text.
TEST_F(HandshakeTest, WrongAnswersAndEarlyLeaversRaiseNoEvent)
{
    int port = FreePort();
    ASSERT_GE(Call("network_create_server", {Num(0), Num(port), Num(4)}), 0);
    PythonPeer peer("port = " + std::to_string(port) + R"(
print('ready')
c = socket.create_connection(('127.0.0.1', port)); c.settimeout(5)
c.recv(18)
c.sendall(b'\x01' * 16)
wrong = c.recv(100)
e = socket.create_connection(('127.0.0.1', port)); e.settimeout(5)
e.recv(18)
e.close()
time.sleep(0.3)
print('closed' if wrong == b'' else wrong)
)");
    ASSERT_EQ(peer.Ready(), "ready");
    ASSERT_TRUE(PumpUntil([&] { return peer.HasOutput(); }, 15000));
    // Pumps on after the peer has finished, so that a late event would still be caught by the
    // check for an empty list.
    PumpFor(100);
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{"closed"});
    EXPECT_TRUE(Events().empty());
}

// Clients that never answer the greeting are dropped after the time-out and
// their slots freed: a real client of a full two-client server then gets in.
TEST_F(HandshakeTest, SilentClientsLoseTheirSlotsAfterTheGreetingTimeOut)
{
    int port = FreePort();
    ASSERT_GE(Call("network_create_server", {Num(0), Num(port), Num(2)}), 0);
    // The division drops part of a second, and the added 2 keeps the wait beyond the time-out:
    // 5500 ms would give 5 + 2 = 7 seconds. The silent sockets connect before "ready" is printed,
    // so they are ahead of the real client.
    PythonPeer peer("port = " + std::to_string(port) + "\nwait = " + std::to_string(NET_GREETING_TIMEOUT_MS / 1000 + 2) + R"(
silent = [socket.create_connection(('127.0.0.1', port)) for _ in range(2)]
for s in silent: s.settimeout(wait + 5)
print('ready')
time.sleep(wait)
c = socket.create_connection(('127.0.0.1', port)); c.settimeout(5)
g = b''
while len(g) < 18:
    part = c.recv(18 - len(g))
    if not part: break
    g += part
c.sendall(ANSWER)
ok = c.recv(12) == CONFIRM
ends = []
for s in silent:
    got = b''
    try:
        while True:
            part = s.recv(100)
            if not part: break
            got += part
        ends.append(got == GREETING)
    except OSError:
        ends.append('open')
c.close()
print(g == GREETING, ok, ends)
)");
    ASSERT_EQ(peer.Ready(), "ready");
    // The limit grows with the time-out because the peer sleeps through all of it before its real
    // client connects.
    ASSERT_TRUE(PumpUntil([&] { return peer.HasOutput(); }, NET_GREETING_TIMEOUT_MS + 15000));
    PumpFor(100);
    // Each True in the list means that a silent client received exactly the greeting and then the
    // end of the stream; one never dropped would show as 'open'.
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{"True True [True, True]"});
    // Only the real client raised events: its connect and its disconnect.
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_TRUE(Is(Events()[0], eNetEvent_Connect));
    EXPECT_TRUE(Is(Events()[1], eNetEvent_Disconnect));
}

// A Python server that answers three connections: a right handshake, a
// wrong greeting, a right greeting with a wrong confirmation.
const char* const kHandshakeServer = R"(
l = socket.socket(); l.bind(('127.0.0.1', 0)); l.listen(4)
print(l.getsockname()[1])
for greeting, confirm in [(GREETING, CONFIRM), (b'X' * 18, CONFIRM), (GREETING, b'\x00' * 12)]:
    s, _ = l.accept(); s.settimeout(5)
    s.sendall(greeting)
    try:
        answer = s.recv(16)
        s.sendall(confirm)
        print(answer == ANSWER)
    except OSError:
        print('no answer')
    time.sleep(0.2)
    s.close()
)";

TEST_F(HandshakeTest, BlockingClientChecksGreetingAndConfirmation)
{
    PythonPeer peer(kHandshakeServer);
    int port = std::stoi(peer.Ready());
    // One result for each of the server's three connections, in its order: only the full handshake
    // gives 0, while a bad greeting or a bad confirmation gives -1.
    const double expected[] = {0, -1, -1};
    for (double want : expected) {
        double socket = Call("network_create_socket", {Num(0)});
        EXPECT_EQ(Call("network_connect", {Num(socket), Str("127.0.0.1"), Num(port)}), want);
    }
    std::vector<std::string> lines = peer.Finish();
    ASSERT_EQ(lines.size(), 3u);
    // The second line is left unchecked, since a client that rejects the greeting may show up
    // there as False or as "no answer". In the third round the answer is right, as only the
    // confirmation after it is wrong.
    EXPECT_EQ(lines[0], "True");
    EXPECT_EQ(lines[2], "True");
}

TEST_F(HandshakeTest, NonBlockingClientReportsThroughTheEvent)
{
    PythonPeer peer(kHandshakeServer);
    int port = std::stoi(peer.Ready());
    Call("network_set_config", {Num(1), Num(1)});
    // The same three server replies as in the blocking test, but reported as `succeeded`:
    // network_connect itself returns 0 even for the two that fail later.
    const double expected[] = {1, 0, 0};
    for (double want : expected) {
        // Emptied each round so that index 0 is this connection's event.
        Events().clear();
        double socket = Call("network_create_socket", {Num(0)});
        ASSERT_EQ(Call("network_connect", {Num(socket), Str("127.0.0.1"), Num(port)}), 0);
        EXPECT_TRUE(Events().empty());
        ASSERT_TRUE(PumpEvents(1, 10000));
        const NetEvent& e = Events()[0];
        EXPECT_TRUE(Is(e, eNetEvent_NonBlockingConnect));
        EXPECT_EQ(e["succeeded"], want);
        EXPECT_EQ(e["socket"], socket);
        EXPECT_EQ(e["id"], socket);
        EXPECT_EQ(e["port"], port);
        EXPECT_EQ(e.ip, "127.0.0.1");
    }
    peer.Finish();
}

TEST_F(HandshakeTest, NonBlockingConnectToAClosedPortFails)
{
    Call("network_set_config", {Num(1), Num(1)});
    double socket = Call("network_create_socket", {Num(0)});
    // A raw connect expects no greeting, so the failure comes from the refused connection itself,
    // and again only through the event.
    ASSERT_EQ(Call("network_connect_raw", {Num(socket), Str("127.0.0.1"), Num(FreePort())}), 0);
    ASSERT_TRUE(PumpEvents(1));
    EXPECT_TRUE(Is(Events()[0], eNetEvent_NonBlockingConnect));
    EXPECT_EQ(Events()[0]["succeeded"], 0);
}

TEST_F(HandshakeTest, GameConnectsToItself)
{
    int port = FreePort();
    double server = Call("network_create_server", {Num(0), Num(port), Num(4)});
    double client = Call("network_create_socket", {Num(0)});
    // The blocking connect polls the game's own server meanwhile.
    ASSERT_EQ(Call("network_connect", {Num(client), Str("localhost"), Num(port)}), 0);
    // Already there without pumping, because the blocking connect polled the server.
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_TRUE(Is(Events()[0], eNetEvent_Connect));
    EXPECT_EQ(Events()[0]["id"], server);
    double accepted = Events()[0]["socket"];

    int32_t buffer = BufferOf("ping");
    // The result counts a 12-byte header as well as the payload: 12 + 4 = 16 here, then 14 for two
    // bytes and 15 for three.
    EXPECT_EQ(Call("network_send_packet", {Num(client), Num(buffer), Num(4)}), 16);
    ASSERT_TRUE(PumpEvents(2));
    EXPECT_EQ(Events()[1]["id"], accepted);
    EXPECT_EQ(Events()[1].bytes, "ping");
    EXPECT_EQ(Call("network_send_packet", {Num(accepted), Num(buffer), Num(2)}), 14);
    ASSERT_TRUE(PumpEvents(3));
    EXPECT_EQ(Events()[2]["id"], client);
    EXPECT_EQ(Events()[2].bytes, "pi");

    // Without its server the accepted client is an ordinary socket.
    EXPECT_EQ(Call("network_destroy", {Num(server)}), -1);
    EXPECT_TRUE(Network_Entry(static_cast<int32_t>(accepted))->inUse);
    // Destroying the server clears this mark but keeps the entry in use, so the connection goes on
    // delivering below.
    EXPECT_FALSE(Network_Entry(static_cast<int32_t>(accepted))->accepted);
    EXPECT_EQ(Call("network_send_packet", {Num(client), Num(buffer), Num(3)}), 15);
    ASSERT_TRUE(PumpEvents(4));
    EXPECT_EQ(Events()[3]["id"], accepted);
    EXPECT_EQ(Events()[3].bytes, "pin");
}

// Global because the handler is a plain function that receives only the event map.
int32_t g_server = -1;

// A handler that destroys the receiving socket and its server.
void DestroyOnData(int32_t map)
{
    // Recorded first, so the test can still count the event after the sockets are gone.
    CaptureEvent(map);
    const NetEvent& e = Events().back();
    if (Is(e, eNetEvent_Data)) {
        Network_Destroy(static_cast<int32_t>(e["id"]));
        Network_Destroy(g_server);
    }
}

TEST_F(HandshakeTest, HandlersMayDestroyWhatIsDelivering)
{
    // 0 is TCP and 1 is UDP. UDP has no accepted connection, so the receiving socket there is the
    // server's own.
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Events().clear();
        Hooks_Set(g_NetworkEventHooks, &NetworkEventHooks::fire, DestroyOnData, "network");
        int port = FreePort(type == 0 ? SOCK_STREAM : SOCK_DGRAM);
        g_server = static_cast<int32_t>(Call("network_create_server_raw", {Num(type), Num(port), Num(4)}));
        double client = type == 0 ? Call("network_create_socket", {Num(0)})
                                  : Call("network_create_socket_ext", {Num(1), Num(FreePort(SOCK_DGRAM))});
        if (type == 0) {
            ASSERT_EQ(Call("network_connect_raw", {Num(client), Str("127.0.0.1"), Num(port)}), 0);
        }
        int32_t buffer = BufferOf("abc");
        // Three packets are sent so that more data can be waiting when the first delivery destroys
        // its receiver.
        for (int i = 0; i < 3; ++i) {
            if (type == 0)
                Call("network_send_packet", {Num(client), Num(buffer), Num(3)});
            else
                Call("network_send_udp", {Num(client), Str("127.0.0.1"), Num(port), Num(buffer), Num(3)});
        }
        // A fixed time rather than a wait for a count, since the point is that no second data
        // event follows.
        PumpFor(200);
        int data = 0;
        for (const NetEvent& e : Events())
            data += Is(e, eNetEvent_Data) ? 1 : 0;
        EXPECT_EQ(data, 1);
        EXPECT_FALSE(Network_Entry(g_server)->inUse);
        // The handler leaves the sending socket alone, so each round cleans up its own.
        Call("network_destroy", {Num(client)});
    }
}

}  // namespace
