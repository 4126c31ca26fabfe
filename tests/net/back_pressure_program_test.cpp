// A running game's TCP server and its receive memory: uploads at any pace
// are never dropped for it and never keep another client's packet out; a
// connection whose bytes wait because the server put off reading them is
// not taken for stalled; and past the bound, which only a hostile fill
// reaches, a packet that can complete takes the memory of those with the
// most of their packets still to come. The peers are written here over
// plain sockets; the game shows every networking event as
// "type socket id size".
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

// Ends the game, showing `text`, when the value on top of the stack equals
// the one `push` pushes.
std::string EndWhenEqual(const std::string& push, const std::string& text)
{
    return push + "    set.v.v eq\n    bf go_" + text + "\n    push.s \"" + text + "\"\n    conv.s.v\n" +
           script_lines::Show() + "    call.i game_end 0\n    popz.v\ngo_" + text + ":\n";
}

// Ends the game when the number on top of the stack equals `value`.
std::string EndWhen(const std::string& value, const std::string& text)
{
    return EndWhenEqual("    push.i " + value + "\n    conv.i.v\n", text);
}

// A game with a TCP server (handshake on) for 32 clients on `port` and, when
// `clientPort` is given, a raw client socket connected to it. It shows each
// networking event and ends `linger` seconds after `packets` data events
// ("end"), or after `seconds` of frames ("timeout").
std::string ServerGame(int port, int packets, int seconds, int clientPort = 0, int linger = 0)
{
    using script_lines::Do;
    std::string create = Do("network_create_server", {"0", std::to_string(port), "32"}) +
                         "    push.i 0\n    pop.v.i self.frames\n    push.i 0\n    pop.v.i self.packets\n"
                         "    push.i -1\n    pop.v.i self.ending\n";
    // The end, at once or `linger` seconds of frames later.
    const std::string end = linger == 0 ? "    push.v self.packets\n" + EndWhen(std::to_string(packets), "end")
                                        : "    push.v self.packets\n    push.i " + std::to_string(packets) +
                                              "\n    conv.i.v\n    set.v.v eq\n    bf done\n    push.v self.frames\n"
                                              "    push.i " + std::to_string(linger * 60) +
                                              "\n    conv.i.v\n    add.v.v\n    pop.v.v self.ending\n";
    if (clientPort != 0)
        create += script_lines::Call("network_create_socket", {"0"}) + "    pop.v.v self.client\n" +
                  Do("network_connect_raw", {"self.client", "\"127.0.0.1\"", std::to_string(clientPort)});
    std::string line = Find("type") + "    call.i string 1\n";
    for (const char* key : {"socket", "id", "size"})
        line += "    push.s \" \"\n    conv.s.v\n    add.v.v\n" + Find(key) + "    call.i string 1\n    add.v.v\n";
    // A 64 x 64 window: the game runs frames while it waits, and drawing a
    // 640 x 480 one cost the sanitized build most of a core.
    return "header project=Fair version=15 major=2 speed=60 order=rm_a window=64x64\n"
           "code N_Create\n" + create + "    exit.i\nend\n"
           "code N_Network\n" + line + script_lines::Show() + Find("type") +
           "    push.i 3\n    conv.i.v\n    set.v.v eq\n    bf done\n"
           "    push.v self.packets\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.packets\n" + end +
           "done:\n    exit.i\nend\n"
           "code N_Step\n    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n"
           "    push.v self.frames\n" + EndWhen(std::to_string(seconds * 60), "timeout") + "    push.v self.frames\n" +
           EndWhenEqual("    push.v self.ending\n", "end") + "    exit.i\nend\n"
           "object obj_n\nevent obj_n create 0 N_Create\nevent obj_n step 0 N_Step\nevent obj_n other 68 N_Network\n"
           "room rm_a speed=60 width=64 height=64\ninstance rm_a obj_n 0 0\n";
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
    // Runs ServerGame on a free port, which it returns, in the background
    // while the test plays its peers.
    int StartServer(int packets, int seconds, int clientPort = 0, int linger = 0)
    {
        const int port = net_test::FreePort();
        WriteGame(ServerGame(port, packets, seconds, clientPort, linger));
        // Its frames run late on a busy machine: the run's own limit is wider.
        m_game = std::thread([this, seconds] { m_exit = RunHeadless("", "-debugoutput debug.txt", 2 * seconds + 30); });
        return port;
    }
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
    // Sleeps up to `d`, less when told to stop or when `until` is set;
    // false once stopping or once it is set.
    bool Nap(std::chrono::milliseconds d, const std::atomic<bool>* until = nullptr) const
    {
        auto done = [&] { return stop || (until != nullptr && *until); };
        for (auto left = d; left > 0ms && !done(); left -= 10ms)
            std::this_thread::sleep_for(10ms);
        return !done();
    }
};

// How an upload sends once its first part is out: `bytes` every `every`.
struct Pace {
    int32_t bytes;
    std::chrono::milliseconds every;
};
constexpr Pace kEightKilobytes{2048, 250ms};
constexpr Pace kTwentyKilobytes{5120, 250ms};
constexpr Pace kFortyKilobytes{10240, 250ms};
constexpr Pace kSixtyFourKilobytes{16384, 250ms};
constexpr Pace kTwoHundredKilobytes{51200, 250ms};
constexpr Pace kBursts{128 * 1024, 2000ms};  // 64 KB a second on average
constexpr Pace kPaces[] = {kEightKilobytes, kTwentyKilobytes, kSixtyFourKilobytes, kTwoHundredKilobytes, kBursts};

// An upload of a 16 MB packet: its header and `first` bytes at once
// (counted in `started`), then at its pace until `release` is set, then
// the rest at once.
void Upload(const PeerThreads& peers, TcpPeer* peer, int32_t first, Pace pace, std::atomic<size_t>* started,
            const std::atomic<bool>* release)
{
    if (!peer->SendHeader(kAnnounced) || !peer->SendFiller(first))
        return;
    ++*started;
    int32_t sent = first;
    while (peers.Nap(pace.every, release) && peer->SendFiller(pace.bytes))
        sent += pace.bytes;
    if (*release && !peers.stop)
        peer->SendFiller(kAnnounced - sent);
}

// Connects a peer to the game's server and answers its greeting.
TcpPeer* Join(std::vector<std::unique_ptr<TcpPeer>>* peers, int port)
{
    peers->push_back(std::make_unique<TcpPeer>());
    TcpPeer* peer = peers->back().get();
    return peer->Connect(port) && peer->Handshake() ? peer : nullptr;
}

// The "socket size" text of a data event.
std::string DataOf(const std::string& socket, int32_t size) { return socket + " " + std::to_string(size); }

struct SlowCase {
    const char* name;
    std::vector<int32_t> sent;  // what each slow upload sends of its 16 MB first
    int32_t packet;             // the complete packet of the last client
    std::chrono::milliseconds trickle = 5000ms;  // how often each slow upload then sends a byte
    // What each sends once all have sent their first part, 8 KB every 0.05 s,
    // before trickling.
    int32_t more = 0;
};

class SlowUploads : public BackPressureProgram, public ::testing::WithParamInterface<SlowCase> {};

// Slow uploads announce 16 MB packets, send part of them, then one byte now
// and then; then a client sends a whole framed packet. It arrives while they
// go on, and nobody is dropped.
TEST_P(SlowUploads, CompletePacketGetsThrough)
{
    const SlowCase& c = GetParam();
    const int port = StartServer(1, 25);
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
    EXPECT_EQ(shown.Data(), std::vector<std::string>{DataOf(connected.back(), c.packet)}) << out;
    EXPECT_TRUE(shown.Disconnected().empty()) << out;
}

std::vector<int32_t> Uploads(int32_t twoMegabyte, int32_t oneMegabyte)
{
    std::vector<int32_t> sent(static_cast<size_t>(twoMegabyte), 2 * kMegabyte);
    sent.insert(sent.end(), static_cast<size_t>(oneMegabyte), kMegabyte);
    return sent;
}

// Uploads that grow to 1 MB of receive memory each (900 KB), then send on,
// 8 KB every 0.05 s, to 16 bytes past it, so each has just grown its buffer
// to 2 MB.
constexpr int32_t kPastOneMegabyte = kMegabyte - NET_PACKET_HEADER_SIZE + 16 - 900 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Cases, SlowUploads,
    ::testing::Values(SlowCase{"ThreeUploads2000000BytePacket", Uploads(3, 0), 2000000},
                      SlowCase{"TwentyUploads100KPacket", Uploads(3, 17), 100 * 1024},
                      SlowCase{"ThreeUploadsNearly16MPacket", Uploads(3, 0), kAnnounced - 16},
                      // Twenty uploads trickling a byte every half second.
                      SlowCase{"TwentyUploadsTrickleHalfSecond2000000BytePacket", Uploads(20, 0), 2000000, 500ms},
                      SlowCase{"TwentyFourUploadsPastOneMegabyte10MPacket", std::vector<int32_t>(24, 900 * 1024),
                               10 * kMegabyte, 5000ms, kPastOneMegabyte}),
    [](const ::testing::TestParamInfo<SlowCase>& info) { return std::string(info.param.name); });

struct PaceCase {
    const char* name;
    size_t uploads;
    Pace pace;
};

class UploadPaces : public BackPressureProgram, public ::testing::WithParamInterface<PaceCase> {};

// Uploads of 16 MB packets send 2 MB at once, then go on at their pace
// (steady, or 128 KB every 2 s); meanwhile two clients send a whole
// 2,000,000-byte packet and a whole 16 MB one at full speed. Both arrive
// while the uploads go on (none has ended), and the game then runs two
// more seconds of them: nobody is dropped for the pace.
TEST_P(UploadPaces, NobodyIsDroppedAndWholePacketsArriveWhileTheyGoOn)
{
    const PaceCase& c = GetParam();
    const int port = StartServer(2, 20, 0, 2);
    std::vector<std::unique_ptr<TcpPeer>> joined;
    std::atomic<size_t> started{0};
    const std::atomic<bool> never{false};
    {
        PeerThreads peers;
        for (size_t i = 0; i < c.uploads; ++i) {
            TcpPeer* upload = Join(&joined, port);
            ASSERT_NE(upload, nullptr);
            peers.threads.emplace_back([&, upload] { Upload(peers, upload, 2 * kMegabyte, c.pace, &started, &never); });
        }
        ASSERT_TRUE(WaitFor([&] { return started == c.uploads; }, 20000ms));
        std::this_thread::sleep_for(500ms);
        for (int32_t packet : {2000000, kAnnounced}) {
            TcpPeer* client = Join(&joined, port);
            ASSERT_NE(client, nullptr);
            peers.threads.emplace_back([client, packet] { client->SendHeader(packet) && client->SendFiller(packet); });
        }
        EXPECT_EQ(FinishGame(), 0);
    }
    const Shown shown(out);
    EXPECT_EQ(shown.last, "end") << out;
    const std::vector<std::string> connected = shown.Connected();
    ASSERT_EQ(connected.size(), c.uploads + 2) << out;
    std::vector<std::string> data = shown.Data();
    std::sort(data.begin(), data.end());
    std::vector<std::string> expected = {DataOf(connected[c.uploads], 2000000),
                                         DataOf(connected[c.uploads + 1], kAnnounced)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(data, expected) << out;
    EXPECT_TRUE(shown.Disconnected().empty()) << out;
    EXPECT_EQ(DebugLog().find("dropped"), std::string::npos) << DebugLog();
}

INSTANTIATE_TEST_SUITE_P(Cases, UploadPaces,
                         ::testing::Values(PaceCase{"ThreeAtEightKilobytes", 3, kEightKilobytes},
                                           PaceCase{"ThreeAtTwentyKilobytes", 3, kTwentyKilobytes},
                                           PaceCase{"ThreeAtSixtyFourKilobytes", 3, kSixtyFourKilobytes},
                                           PaceCase{"ThreeAtTwoHundredKilobytes", 3, kTwoHundredKilobytes},
                                           PaceCase{"ThreeInBursts", 3, kBursts},
                                           PaceCase{"TwentyAtFortyKilobytes", 20, kFortyKilobytes}),
                         [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

// Sixteen uploads of 16 MB packets, each sending 8 MB and 64 KB at once (so
// each has grown its buffer to the whole length), then at the five paces in
// turn. Beside them four clients send ten 64 KB packets each, 0.2 s apart,
// and one a whole 2,000,000-byte packet: every one of those arrives while
// the uploads go on; the uploads then send the rest and arrive whole, and
// nobody is dropped.
TEST_F(BackPressureProgram, SixteenUploadsOfTheLongestPacketLeaveRoomForEveryoneElse)
{
    constexpr size_t kUploads = 16, kSmallClients = 4;
    constexpr int kSmallPackets = 10;
    constexpr int32_t kSmall = 64 * 1024, kWhole = 2000000;
    const int port = StartServer(kUploads + kSmallClients * kSmallPackets + 1, 60);
    std::vector<std::unique_ptr<TcpPeer>> joined;
    std::atomic<size_t> started{0}, done{0};
    std::atomic<bool> release{false};
    {
        PeerThreads peers;
        for (size_t i = 0; i < kUploads; ++i) {
            TcpPeer* upload = Join(&joined, port);
            ASSERT_NE(upload, nullptr);
            const Pace pace = kPaces[i % std::size(kPaces)];
            peers.threads.emplace_back(
                [&, upload, pace] { Upload(peers, upload, 8 * kMegabyte + 64 * 1024, pace, &started, &release); });
        }
        ASSERT_TRUE(WaitFor([&] { return started == kUploads; }, 30000ms));
        for (size_t i = 0; i < kSmallClients; ++i) {
            TcpPeer* client = Join(&joined, port);
            ASSERT_NE(client, nullptr);
            peers.threads.emplace_back([&, client] {
                for (int k = 0; k < kSmallPackets && client->SendHeader(kSmall) && client->SendFiller(kSmall); ++k)
                    peers.Nap(200ms);
                ++done;
            });
        }
        TcpPeer* whole = Join(&joined, port);
        ASSERT_NE(whole, nullptr);
        peers.threads.emplace_back([&, whole] {
            whole->SendHeader(kWhole) && whole->SendFiller(kWhole);
            ++done;
        });
        ASSERT_TRUE(WaitFor([&] { return done == kSmallClients + 1; }, 20000ms));
        std::this_thread::sleep_for(1s);
        release = true;
        EXPECT_EQ(FinishGame(), 0);
    }
    const Shown shown(out);
    EXPECT_EQ(shown.last, "end") << out;
    EXPECT_TRUE(shown.Disconnected().empty()) << out;
    const std::vector<std::string> connected = shown.Connected();
    ASSERT_EQ(connected.size(), kUploads + kSmallClients + 1) << out;
    // The small packets and the whole one first, then the uploads.
    std::vector<std::string> data = shown.Data(), first, then;
    ASSERT_EQ(data.size(), kUploads + kSmallClients * kSmallPackets + 1) << out;
    for (size_t i = 0; i < kSmallClients; ++i)
        first.insert(first.end(), kSmallPackets, DataOf(connected[kUploads + i], kSmall));
    first.push_back(DataOf(connected.back(), kWhole));
    for (size_t i = 0; i < kUploads; ++i)
        then.push_back(DataOf(connected[i], kAnnounced));
    std::vector<std::string> early(data.begin(), data.begin() + static_cast<long>(first.size()));
    std::vector<std::string> late(data.begin() + static_cast<long>(first.size()), data.end());
    for (auto* list : {&first, &then, &early, &late})
        std::sort(list->begin(), list->end());
    EXPECT_EQ(early, first) << out;
    EXPECT_EQ(late, then) << out;
}

// Runs a fill: `count` peers that each send the header and 8 MB and 64 KB
// of a 16 MB packet (so each holds that packet's whole length), then at
// `pace` until `release`, then the rest.
void Fill(PeerThreads* peers, std::vector<std::unique_ptr<TcpPeer>>* joined, int port, size_t count, Pace pace,
          std::atomic<size_t>* started, const std::atomic<bool>* release)
{
    for (size_t i = 0; i < count; ++i) {
        TcpPeer* peer = Join(joined, port);
        ASSERT_NE(peer, nullptr);
        peers->threads.emplace_back([=] { Upload(*peers, peer, 8 * kMegabyte + 64 * 1024, pace, started, release); });
    }
}

// A hostile fill past the bound: an honest upload sends all but 16 KB of
// its 16 MB packet, nineteen peers send 8 MB and 64 KB of theirs, which
// with it holds all of the bound, and two more send as much and wait; all
// then send a byte now and then. A client's whole 2,000,000-byte packet
// sent at full speed then needs memory: it comes from the packets with the
// most still to come, each closed with a logged line, and the packet
// arrives at once; the upload nearer completion keeps its memory, and its
// packet arrives when it sends the rest, two seconds later.
TEST_F(BackPressureProgram, AHostileFillPastTheBoundGivesWayToAPacketThatCanComplete)
{
    const int port = StartServer(2, 25, 0, 1);
    constexpr Pace kTrickle{1, 1000ms};
    std::vector<std::unique_ptr<TcpPeer>> joined;
    std::atomic<size_t> started{0};
    std::atomic<bool> release{false};
    const std::atomic<bool> never{false};
    {
        PeerThreads peers;
        TcpPeer* near = Join(&joined, port);
        ASSERT_NE(near, nullptr);
        peers.threads.emplace_back([&, near] { Upload(peers, near, kAnnounced - 16 * 1024, kTrickle, &started, &release); });
        ASSERT_TRUE(WaitFor([&] { return started == 1; }, 30000ms));
        Fill(&peers, &joined, port, 19, kTrickle, &started, &never);
        ASSERT_TRUE(WaitFor([&] { return started == 20; }, 60000ms));
        std::this_thread::sleep_for(500ms);
        Fill(&peers, &joined, port, 2, kTrickle, &started, &never);
        std::this_thread::sleep_for(1s);
        TcpPeer* client = Join(&joined, port);
        ASSERT_NE(client, nullptr);
        peers.threads.emplace_back([client] { client->SendHeader(2000000) && client->SendFiller(2000000); });
        std::this_thread::sleep_for(2s);
        release = true;
        EXPECT_EQ(FinishGame(), 0);
    }
    const Shown shown(out);
    EXPECT_EQ(shown.last, "end") << out;
    const std::vector<std::string> connected = shown.Connected();
    ASSERT_EQ(connected.size(), 23u) << out;
    const std::vector<std::string> expected = {DataOf(connected.back(), 2000000), DataOf(connected[0], kAnnounced)};
    EXPECT_EQ(shown.Data(), expected) << out;
    // Only hostile peers gave way, each with its line.
    const std::vector<std::string> dropped = shown.Disconnected();
    EXPECT_FALSE(dropped.empty()) << out;
    for (const std::string& socket : dropped)
        EXPECT_TRUE(socket != connected[0] && socket != connected.back()) << out;
    const std::string log = DebugLog();
    size_t lines = 0;
    for (size_t at = log.find("had the most of its packet still to come when receive memory ran out");
         at != std::string::npos; at = log.find("had the most of its packet still to come", at + 1))
        ++lines;
    EXPECT_EQ(lines, dropped.size()) << log;
}

// Twenty uploads hold all of the bound with 8 MB and 64 KB of their 16 MB
// packets sent and go on at 8 KB a second; two more connections (one to
// the game's server, one the game's own client socket) send their 16 MB
// packets at full speed and wait for memory: they have more still to come
// than the uploads, so they take nothing from them. They wait longer than the stall time (30 s)
// and are not dropped for it, nor are the uploads: once those finish,
// every packet arrives whole.
TEST_F(BackPressureProgram, WaitingForMemoryIsNotAStall)
{
    TcpPeer served;
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    constexpr size_t kHolders = 20;
    const int port = StartServer(kHolders + 2, 60, ntohs(a.sin_port));
    pollfd ready{listener, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 30000), 1);
    served.Adopt(accept(listener, nullptr, nullptr));
    close(listener);

    std::vector<std::unique_ptr<TcpPeer>> joined;
    std::atomic<size_t> started{0};
    std::atomic<bool> release{false};
    {
        PeerThreads peers;
        Fill(&peers, &joined, port, kHolders, kEightKilobytes, &started, &release);
        ASSERT_TRUE(WaitFor([&] { return started == kHolders; }, 30000ms));
        std::this_thread::sleep_for(1s);
        TcpPeer* waiter = Join(&joined, port);
        ASSERT_NE(waiter, nullptr);
        // Their sends wait at their sockets until the uploads are done.
        for (TcpPeer* peer : {waiter, &served}) {
            peer->SetSendTimeout(90);
            peers.threads.emplace_back([peer] { peer->SendHeader(kAnnounced) && peer->SendFiller(kAnnounced); });
        }
        std::this_thread::sleep_for(35s);
        release = true;
        EXPECT_EQ(FinishGame(), 0);
    }
    const Shown shown(out);
    EXPECT_EQ(shown.last, "end") << out;
    EXPECT_TRUE(shown.Disconnected().empty()) << out;
    EXPECT_EQ(shown.Data().size(), kHolders + 2) << out;
    for (const std::string& data : shown.Data())
        EXPECT_EQ(data.substr(data.find(' ') + 1), std::to_string(kAnnounced)) << out;
}

}  // namespace
