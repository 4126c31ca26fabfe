// A game lobby played as its players meet it: a running game's TCP server
// welcomes each player who joins with a packet holding their place in the
// order of arrival, and counts who joins and who leaves. A hundred players
// join at once; then all of them leave at the moment a hundred others join,
// and those leave together in turn. Each player here is a client of the
// test over plain sockets that runs the handshake and reads its welcome.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <poll.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net_test_support.h"
#include "run/program_test_util.h"

namespace {

using namespace std::chrono_literals;

constexpr int kWave = 100;
constexpr int kPlayers = 2 * kWave;

// The server for kPlayers + 10 players on `port`. Each connect event sends
// "welcome #N" (N = players joined so far) to the new player; the game ends
// once kPlayers have left, showing the counts, or after 40 s ("timeout").
std::string LobbyGame(int port)
{
    const std::string p = std::to_string(port), all = std::to_string(kPlayers), most = std::to_string(kPlayers + 10);
    return R"(
header project=Lobby version=15 major=2 speed=60 order=rm_lobby
script scr_counts S_Counts
code S_Counts
    push.s "joined "
    conv.s.v
    push.v global.joined
    call.i string 1
    add.v.v
    push.s " left "
    conv.s.v
    add.v.v
    push.v global.left
    call.i string 1
    add.v.v
    push.s " online "
    conv.s.v
    add.v.v
    push.v global.online
    call.i string 1
    add.v.v
    call.i show_debug_message 1
    popz.v
    exit.i
end
code L_Create
    push.i )" + most + R"(
    conv.i.v
    push.i )" + p + R"(
    conv.i.v
    push.i 0
    conv.i.v
    call.i network_create_server 3
    pop.v.v global.server
    push.i 0
    pop.v.i global.joined
    push.i 0
    pop.v.i global.left
    push.i 0
    pop.v.i global.online
    call.i get_timer 0
    pop.v.v global.start
    exit.i
end
code L_Network
    push.s "type"
    conv.s.v
    push.v builtin.async_load
    call.i ds_map_find_value 2
    pop.v.v self.type
    push.v self.type
    push.i 1
    conv.i.v
    set.v.v eq
    bf not_joining
    push.v global.joined
    push.i 1
    conv.i.v
    add.v.v
    pop.v.v global.joined
    push.v global.online
    push.i 1
    conv.i.v
    add.v.v
    pop.v.v global.online
    push.i 1
    conv.i.v
    push.i 1
    conv.i.v
    push.i 32
    conv.i.v
    call.i buffer_create 3
    pop.v.v self.buf
    push.s "welcome #"
    conv.s.v
    push.v global.joined
    call.i string 1
    add.v.v
    push.i 11
    conv.i.v
    push.v self.buf
    call.i buffer_write 3
    popz.v
    push.v self.buf
    call.i buffer_tell 1
    push.v self.buf
    push.s "socket"
    conv.s.v
    push.v builtin.async_load
    call.i ds_map_find_value 2
    call.i network_send_packet 3
    popz.v
    push.v self.buf
    call.i buffer_delete 1
    popz.v
    exit.i
not_joining:
    push.v self.type
    push.i 2
    conv.i.v
    set.v.v eq
    bf done
    push.v global.left
    push.i 1
    conv.i.v
    add.v.v
    pop.v.v global.left
    push.v global.online
    push.i 1
    conv.i.v
    sub.v.v
    pop.v.v global.online
    push.v global.left
    push.i )" + all + R"(
    conv.i.v
    set.v.v eq
    bf done
    call.i scr_counts 0
    popz.v
    call.i game_end 0
    popz.v
done:
    exit.i
end
code L_Step
    call.i get_timer 0
    push.v global.start
    sub.v.v
    push.d 40000000
    conv.d.v
    set.v.v gt
    bf waiting
    push.s "timeout"
    conv.s.v
    call.i show_debug_message 1
    popz.v
    call.i scr_counts 0
    popz.v
    call.i game_end 0
    popz.v
waiting:
    exit.i
end
object obj_lobby
event obj_lobby create 0 L_Create
event obj_lobby step 0 L_Step
event obj_lobby other 68 L_Network
room rm_lobby speed=60
instance rm_lobby obj_lobby 0 0
)";
}

// One player: a non-blocking connection that answers the greeting and reads
// the welcome packet.
struct Player {
    enum Stage { Connecting, Greeting, Confirming, Welcoming, Welcomed, Failed };
    int fd = -1;
    Stage stage = Connecting;
    std::string in;
    std::string welcome;

    void Start(int port)
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        if (fd < 0 || (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS))
            stage = Failed;
    }
    bool Waiting() const { return stage != Welcomed && stage != Failed; }
    // Takes what `revents` says is there and moves on as far as it can.
    void Advance(short revents)
    {
        if (stage == Connecting) {
            if ((revents & (POLLOUT | POLLERR | POLLHUP)) == 0)
                return;
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            stage = error == 0 ? Greeting : Failed;
            return;
        }
        if ((revents & (POLLIN | POLLERR | POLLHUP)) == 0)
            return;
        char bytes[4096];
        ssize_t n = recv(fd, bytes, sizeof bytes, 0);
        if (n <= 0) {
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                stage = Failed;
            return;
        }
        in.append(bytes, static_cast<size_t>(n));
        if (stage == Greeting && in.size() >= NET_GREETING_SIZE) {
            if (std::memcmp(in.data(), NET_GREETING, NET_GREETING_SIZE) != 0) {
                stage = Failed;
                return;
            }
            in.erase(0, NET_GREETING_SIZE);
            uint8_t answer[NET_ANSWER_SIZE] = {};
            Net_WriteRecord(answer, NET_ANSWER_A, NET_ANSWER_B, NET_ANSWER_SIZE);
            stage = send(fd, answer, sizeof answer, MSG_NOSIGNAL) == NET_ANSWER_SIZE ? Confirming : Failed;
        }
        if (stage == Confirming && in.size() >= NET_CONFIRM_SIZE) {
            const auto* p = reinterpret_cast<const uint8_t*>(in.data());
            stage = Net_StartsWith(p, NET_CONFIRM_SIZE, NET_CONFIRM_C, NET_CONFIRM_D, NET_CONFIRM_SIZE) ? Welcoming : Failed;
            in.erase(0, NET_CONFIRM_SIZE);
        }
        if (stage == Welcoming && in.size() >= NET_PACKET_HEADER_SIZE) {
            const auto* p = reinterpret_cast<const uint8_t*>(in.data());
            const size_t payload = Net_ReadWord(p + 8);
            if (Net_ReadWord(p) != NET_PACKET_MAGIC) {
                stage = Failed;
            } else if (in.size() >= NET_PACKET_HEADER_SIZE + payload) {
                welcome = in.substr(NET_PACKET_HEADER_SIZE, payload).c_str();  // the text before its NUL
                stage = Welcomed;
            }
        }
    }
    void Leave()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
};

// Runs every player's connection until all are welcomed (or failed) or
// `limit` passes; the number welcomed.
int PlayUntilWelcomed(std::vector<Player>& players, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<Player*> waiting;
        for (Player& p : players)
            if (p.Waiting()) {
                fds.push_back({p.fd, static_cast<short>(p.stage == Player::Connecting ? POLLOUT : POLLIN), 0});
                waiting.push_back(&p);
            }
        if (fds.empty() || std::chrono::steady_clock::now() >= end)
            break;
        if (poll(fds.data(), fds.size(), 100) > 0)
            for (size_t i = 0; i < fds.size(); ++i)
                waiting[i]->Advance(fds[i].revents);
    }
    int welcomed = 0;
    for (const Player& p : players)
        welcomed += p.stage == Player::Welcomed;
    return welcomed;
}

class LobbyScenario : public ProgramTest {};

TEST_F(LobbyScenario, PlayersJoiningAndLeavingTogetherAreAllWelcomedAndCounted)
{
    const int port = net_test::FreePort();
    WriteGame(LobbyGame(port));
    int exitCode = -1;
    std::thread game([&] { exitCode = RunHeadless("", "", 90); });

    // The first player waits for the lobby to open; the rest of the first
    // wave comes at once.
    std::vector<Player> first(1), second(kWave);
    for (auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;) {
        first[0] = Player();
        first[0].Start(port);
        if (PlayUntilWelcomed(first, 5s) == 1)
            break;
        first[0].Leave();
        std::this_thread::sleep_for(50ms);
    }
    const bool open = first[0].stage == Player::Welcomed;
    first.resize(kWave);
    if (open)
        for (int i = 1; i < kWave; ++i)
            first[i].Start(port);
    const int firstWelcomed = open ? PlayUntilWelcomed(first, 20s) : 0;

    // The first wave leaves as the second joins.
    for (Player& p : second)
        p.Start(port);
    for (Player& p : first)
        p.Leave();
    const int secondWelcomed = PlayUntilWelcomed(second, 20s);
    for (Player& p : second)
        p.Leave();
    game.join();

    ASSERT_TRUE(open) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(firstWelcomed, kWave);
    EXPECT_EQ(secondWelcomed, kWave);
    // Every player got a place of their own in the order of arrival.
    std::set<std::string> welcomes;
    for (const std::vector<Player>* wave : {&first, &second})
        for (const Player& p : *wave)
            welcomes.insert(p.welcome);
    std::set<std::string> places;
    for (int i = 1; i <= kPlayers; ++i)
        places.insert("welcome #" + std::to_string(i));
    EXPECT_EQ(welcomes, places);
    EXPECT_EQ(exitCode, 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "joined 200 left 200 online 0\n");
}

}  // namespace
