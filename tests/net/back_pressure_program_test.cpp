// A running game's TCP server when slow uploads hold its receive memory: a
// client's complete packet still gets through, and a connection whose bytes
// wait because the server put off reading them is not taken for stalled.
// The peers are written here over plain sockets; the game shows every
// networking event as "type socket id size".
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "net_test_support.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"
#include "tcp_peer.h"

namespace {

using net_test::TcpPeer;
using namespace std::chrono_literals;

constexpr int32_t kMegabyte = 1024 * 1024;
// The longest payload a header may announce.
constexpr int32_t kAnnounced = NET_MAX_PACKET - NET_PACKET_HEADER_SIZE;

std::string Find(const char* key)
{
    return std::string("    push.s \"") + key + "\"\n    conv.s.v\n    push.v builtin.async_load\n"
           "    call.i ds_map_find_value 2\n";
}

// Ends the game when the number on top of the stack equals `value`.
std::string EndWhen(const std::string& value, const std::string& text)
{
    return "    push.i " + value + "\n    conv.i.v\n    set.v.v eq\n    bf go_" + text + "\n    push.s \"" + text +
           "\"\n    conv.s.v\n" + script_lines::Show() + "    call.i game_end 0\n    popz.v\ngo_" + text + ":\n";
}

// A game with a TCP server (handshake on) for 32 clients on `port` and, when
// `clientPort` is given, a raw client socket connected to it. It shows each
// networking event and ends after `packets` data events ("end") or after
// `seconds` of frames ("timeout").
std::string ServerGame(int port, int packets, int seconds, int clientPort = 0)
{
    using script_lines::Do;
    std::string create = Do("network_create_server", {"0", std::to_string(port), "32"}) +
                         "    push.i 0\n    pop.v.i self.frames\n    push.i 0\n    pop.v.i self.packets\n";
    if (clientPort != 0)
        create += script_lines::Call("network_create_socket", {"0"}) + "    pop.v.v self.client\n" +
                  Do("network_connect_raw", {"self.client", "\"127.0.0.1\"", std::to_string(clientPort)});
    std::string line = Find("type") + "    call.i string 1\n";
    for (const char* key : {"socket", "id", "size"})
        line += "    push.s \" \"\n    conv.s.v\n    add.v.v\n" + Find(key) + "    call.i string 1\n    add.v.v\n";
    return "header project=Fair version=15 major=2 speed=60 order=rm_a\n"
           "code N_Create\n" + create + "    exit.i\nend\n"
           "code N_Network\n" + line + script_lines::Show() + Find("type") +
           "    push.i 3\n    conv.i.v\n    set.v.v eq\n    bf done\n"
           "    push.v self.packets\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.packets\n"
           "    push.v self.packets\n" + EndWhen(std::to_string(packets), "end") + "done:\n    exit.i\nend\n"
           "code N_Step\n    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n"
           "    push.v self.frames\n" + EndWhen(std::to_string(seconds * 60), "timeout") + "    exit.i\nend\n"
           "object obj_n\nevent obj_n create 0 N_Create\nevent obj_n step 0 N_Step\nevent obj_n other 68 N_Network\n"
           "room rm_a speed=60\ninstance rm_a obj_n 0 0\n";
}

// What the game showed, event by event.
struct Shown {
    std::vector<std::vector<std::string>> events;
    std::string last;

    explicit Shown(const std::string& out)
    {
        std::istringstream lines(out);
        for (std::string l; std::getline(lines, l);) {
            std::istringstream words(l);
            std::vector<std::string> fields;
            for (std::string w; words >> w;)
                fields.push_back(w);
            if (fields.size() == 4)
                events.push_back(fields);
            else
                last = l;
        }
    }
    // Sockets of the connect events, in order.
    std::vector<std::string> Connected() const { return Column("1", 1); }
    // Sockets of the disconnect events, in order.
    std::vector<std::string> Disconnected() const { return Column("2", 1); }
    // Whether the socket of the last connect event was disconnected after it
    // (the index of a dropped connection is given to the next one).
    bool LastConnectedDropped() const
    {
        std::string last;
        bool dropped = false;
        for (const auto& e : events) {
            if (e[0] == "1") {
                last = e[1];
                dropped = false;
            } else if (e[0] == "2" && e[1] == last) {
                dropped = true;
            }
        }
        return dropped;
    }
    // "socket size" of each data event.
    std::vector<std::string> Data() const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e[0] == "3")
                out.push_back(e[2] + " " + e[3]);
        return out;
    }

private:
    std::vector<std::string> Column(const char* type, size_t field) const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e[0] == type)
                out.push_back(e[field]);
        return out;
    }
};

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    return done();
}

class BackPressureProgram : public ProgramTest {
protected:
    // Runs the game in the background while the test plays its peers.
    void StartGame() { m_game = std::thread([this] { m_exit = RunHeadless("", "-debugoutput debug.txt"); }); }
    int FinishGame()
    {
        m_game.join();
        return m_exit;
    }
    std::string DebugLog() const { return ReadWholeFile(dir + "/debug.txt"); }
    void TearDown() override
    {
        if (m_game.joinable())
            m_game.join();
        ProgramTest::TearDown();
    }

private:
    std::thread m_game;
    int m_exit = -1;
};

// Peers sending in threads of their own, stopped and joined on the way out.
struct PeerThreads {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    ~PeerThreads()
    {
        stop = true;
        for (std::thread& t : threads)
            t.join();
    }
    // Sleeps up to `d`, less when told to stop; false once stopping.
    bool Nap(std::chrono::milliseconds d) const
    {
        for (auto left = d; left > 0ms && !stop; left -= 10ms)
            std::this_thread::sleep_for(10ms);
        return !stop;
    }
};

// Whether slow uploads are dropped for their pace while the packet waits.
enum class Drops { Maybe, Some };

struct SlowCase {
    const char* name;
    std::vector<int32_t> sent;  // what each slow upload sends of its 16 MB first
    int32_t packet;             // the complete packet of the last client
    Drops drops;
    std::chrono::milliseconds trickle = 5000ms;  // how often each slow upload then sends a byte
    // What each sends once all have sent their first part, 8 KB every 0.05 s
    // (above the progress floor), before trickling.
    int32_t more = 0;
};

class SlowUploads : public BackPressureProgram, public ::testing::WithParamInterface<SlowCase> {};

// Slow uploads announce 16 MB packets, send part of them, then one byte now
// and then; then a client sends a whole framed packet. It arrives, and that
// client is never dropped. A packet too long to wait whole at its socket
// gets the memory of uploads that hold some and deliver below the progress
// floor, or the completion room when the uploads that hold the memory are
// ones the server holds back.
TEST_P(SlowUploads, CompletePacketGetsThrough)
{
    const SlowCase& c = GetParam();
    const int port = net_test::FreePort();
    WriteGame(ServerGame(port, 1, 25));
    StartGame();
    std::atomic<size_t> sent{0}, sentMore{0};
    std::vector<std::unique_ptr<TcpPeer>> slow;
    TcpPeer client;
    {
        PeerThreads peers;
        const size_t uploads = c.sent.size();
        for (int32_t part : c.sent) {
            slow.push_back(std::make_unique<TcpPeer>());
            TcpPeer* peer = slow.back().get();
            ASSERT_TRUE(peer->Connect(port) && peer->Handshake());
            peers.threads.emplace_back([&peers, &sent, &sentMore, &c, peer, part, uploads] {
                if (!peer->SendHeader(kAnnounced) || !peer->SendFiller(part))
                    return;
                ++sent;
                if (c.more > 0) {
                    // The others' first parts are read before anyone's next one.
                    while (sent < uploads && peers.Nap(10ms)) {
                    }
                    for (int32_t left = c.more; left > 0; left -= 8 * 1024)
                        if (!peers.Nap(50ms) || !peer->SendFiller(std::min(left, 8 * 1024)))
                            return;
                    ++sentMore;
                }
                while (peers.Nap(c.trickle) && peer->SendFiller(1)) {
                }
            });
        }
        WaitFor([&] { return sent == uploads && (c.more == 0 || sentMore == uploads); }, 15000ms);
        if (c.more > 0)
            std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(client.Connect(port) && client.Handshake());
        peers.threads.emplace_back([&client, &c] { client.SendHeader(c.packet) && client.SendFiller(c.packet); });
        EXPECT_EQ(FinishGame(), 0);
    }
    const Shown shown(out);
    EXPECT_EQ(shown.last, "end") << out;
    const std::vector<std::string> connected = shown.Connected();
    ASSERT_EQ(connected.size(), c.sent.size() + 1) << out;
    const std::string& last = connected.back();
    EXPECT_EQ(shown.Data(), std::vector<std::string>{last + " " + std::to_string(c.packet)}) << out;
    EXPECT_FALSE(shown.LastConnectedDropped()) << out;
    if (c.drops == Drops::Some) {
        EXPECT_NE(DebugLog().find("sent its packet too slowly while others wait for memory"), std::string::npos)
            << DebugLog();
    }
}

std::vector<int32_t> Uploads(int32_t twoMegabyte, int32_t oneMegabyte)
{
    std::vector<int32_t> sent(static_cast<size_t>(twoMegabyte), 2 * kMegabyte);
    sent.insert(sent.end(), static_cast<size_t>(oneMegabyte), kMegabyte);
    return sent;
}

// Uploads that grow to 1 MB of receive memory each (900 KB), then send on,
// above the progress floor, to 16 bytes past it, so each waits for its
// whole-length reservation with only those bytes at its socket: held back by
// the server (and not judged while it is), they keep what packets in
// progress may take. The first given the completion room stops delivering
// and is dropped; the room then goes to the client, whose packet is the
// closest to completion.
constexpr int32_t kToHeldBack = kMegabyte - NET_PACKET_HEADER_SIZE + 16 - 900 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Cases, SlowUploads,
    ::testing::Values(SlowCase{"ThreeUploads2000000BytePacket", Uploads(3, 0), 2000000, Drops::Maybe},
                      SlowCase{"TwentyUploads100KPacket", Uploads(3, 17), 100 * 1024, Drops::Maybe},
                      SlowCase{"ThreeUploadsNearly16MPacket", Uploads(3, 0), kAnnounced - 16, Drops::Some},
                      // Twenty uploads fill what packets in progress may take,
                      // so none of the client's packet can wait whole at its
                      // socket; they trickle too often to look stopped.
                      SlowCase{"TwentyUploadsTrickleHalfSecond2000000BytePacket", Uploads(20, 0), 2000000,
                               Drops::Some, 500ms},
                      SlowCase{"TwentyFourUploadsHeldBack10MPacket", std::vector<int32_t>(24, 900 * 1024),
                               10 * kMegabyte, Drops::Some, 5000ms, kToHeldBack}),
    [](const ::testing::TestParamInfo<SlowCase>& info) { return std::string(info.param.name); });

// Three uploads hold 16 MB packets in progress (the third through the
// completion room) and keep sending above the progress floor, 8 KB every
// 0.05 s; two more connections (one to the game's server, one the game's
// own client socket) send 3 MB of theirs and must wait for memory. They wait
// longer than the stall time (30 s) and are not dropped for it, nor are the
// uploads that keep the floor: once the three finish, every packet arrives
// whole.
TEST_F(BackPressureProgram, WaitingForMemoryIsNotAStall)
{
    const int port = net_test::FreePort();
    TcpPeer served;
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    WriteGame(ServerGame(port, 5, 50, ntohs(a.sin_port)));
    StartGame();
    pollfd ready{listener, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 30000), 1);
    served.Adopt(accept(listener, nullptr, nullptr));
    close(listener);

    constexpr int32_t kHeld = 3 * kMegabyte / 2;
    std::atomic<size_t> sent{0};
    std::atomic<bool> release{false};
    TcpPeer holders[3], waiter;
    {
        PeerThreads peers;
        for (size_t i = 0; i < 3; ++i) {
            TcpPeer& holder = holders[i];
            ASSERT_TRUE(holder.Connect(port) && holder.Handshake());
            peers.threads.emplace_back([&peers, &sent, &release, &holder] {
                if (!holder.SendHeader(kAnnounced) || !holder.SendFiller(kHeld))
                    return;
                ++sent;
                constexpr int32_t kStep = 8 * 1024;
                int32_t trickled = 0;
                while (!release && peers.Nap(50ms) && holder.SendFiller(kStep))
                    trickled += kStep;
                if (release)
                    holder.SendFiller(kAnnounced - kHeld - trickled);
            });
            // One after another, each read before the next starts: the first
            // two reserve their whole length, the third is granted the
            // completion room, so none is held back (a held-back holder's
            // sends would block).
            WaitFor([&] { return sent == i + 1; }, 15000ms);
            std::this_thread::sleep_for(1s);
        }
        ASSERT_TRUE(waiter.Connect(port) && waiter.Handshake());
        for (TcpPeer* peer : {&waiter, &served})
            peers.threads.emplace_back([&peers, &sent, &release, peer] {
                if (!peer->SendHeader(kAnnounced) || !peer->SendFiller(3 * kMegabyte))
                    return;
                ++sent;
                while (!release && peers.Nap(100ms)) {
                }
                if (release)
                    peer->SendFiller(kAnnounced - 3 * kMegabyte);
            });
        WaitFor([&] { return sent == 5; }, 15000ms);
        std::this_thread::sleep_for(35s);
        release = true;
        EXPECT_EQ(FinishGame(), 0);
    }
    const Shown shown(out);
    EXPECT_EQ(shown.last, "end") << out;
    EXPECT_TRUE(shown.Disconnected().empty()) << out;
    EXPECT_EQ(shown.Data().size(), 5u) << out;
    for (const std::string& data : shown.Data())
        EXPECT_EQ(data.substr(data.find(' ') + 1), std::to_string(kAnnounced)) << out;
}

}  // namespace
