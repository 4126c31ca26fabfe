// Players joining a running game's server together: every connection made
// while the game was busy is accepted and greeted at the server's next poll.
// The game opens its server, then spins in its create event until the test,
// having connected all its clients, puts a file "go" beside it; it ends in
// its third step. Each client then holds what the server sent it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <thread>
#include <vector>

#include "net_test_support.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

namespace {

using namespace std::chrono_literals;
using script_lines::Do;

constexpr int kClients = 200;

std::string BusyServerGame(int port)
{
    using script_lines::Call;
    const std::string create =
        Do("network_create_server", {"0", std::to_string(port), std::to_string(kClients + 10)}) +
        Call("get_timer") + "    pop.v.v global.start\n"
        "spin:\n" + Call("file_exists", {"\"go\""}) + "    conv.v.b\n    bt ready\n" +
        // at most 20 s (get_timer counts microseconds)
        Call("get_timer") + "    push.v global.start\n    sub.v.v\n    push.d 20000000\n    conv.d.v\n"
        "    set.v.v lt\n    bt spin\n"
        "ready:\n    push.i 0\n    pop.v.i global.steps\n";
    const std::string step = "    push.v global.steps\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.steps\n"
                             "    push.v global.steps\n    push.i 3\n    conv.i.v\n    set.v.v eq\n    bf on\n" +
                             Do("game_end") + "on:\n";
    // A 64 x 64 window: the game runs frames while it waits, and drawing a
    // 640 x 480 one cost the sanitized build most of a core.
    return "header project=Burst version=15 major=2 speed=60 order=rm_a window=64x64\n"
           "code B_Create\n" + create + "    exit.i\nend\n"
           "code B_Step\n" + step + "    exit.i\nend\n"
           "object obj_b\nevent obj_b create 0 B_Create\nevent obj_b step 0 B_Step\n"
           "room rm_a speed=60 width=64 height=64\ninstance rm_a obj_b 0 0\n";
}

// A non-blocking connect to 127.0.0.1:port; the socket, or -1.
int StartConnect(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

// Waits up to `limit` for every connect to complete; the number that did.
int WaitConnected(const std::vector<int>& fds, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    std::vector<bool> done(fds.size(), false);
    size_t settled = 0;
    int count = 0;
    while (settled < fds.size() && std::chrono::steady_clock::now() < end) {
        for (size_t i = 0; i < fds.size(); ++i) {
            pollfd p{fds[i], POLLOUT, 0};
            if (done[i] || (fds[i] >= 0 && poll(&p, 1, 0) <= 0))
                continue;
            int error = fds[i] < 0 ? -1 : 0;
            socklen_t length = sizeof error;
            if (fds[i] >= 0)
                getsockopt(fds[i], SOL_SOCKET, SO_ERROR, &error, &length);
            done[i] = true;
            ++settled;
            count += error == 0;
        }
        if (settled < fds.size())
            std::this_thread::sleep_for(10ms);
    }
    return count;
}

// Whether the socket holds the server's greeting (the game has ended, so
// all it was sent is there: nothing is waited for).
bool Greeted(int fd)
{
    uint8_t got[NET_GREETING_SIZE];
    size_t have = 0;
    while (have < sizeof got) {
        ssize_t n = recv(fd, got + have, sizeof got - have, MSG_DONTWAIT);
        if (n <= 0)
            return false;
        have += static_cast<size_t>(n);
    }
    return std::memcmp(got, NET_GREETING, NET_GREETING_SIZE) == 0;
}

class JoinBurstProgram : public ProgramTest {};

TEST_F(JoinBurstProgram, EveryoneWaitingIsGreetedAtTheNextPoll)
{
    const int port = net_test::FreePort();
    WriteGame(BusyServerGame(port));
    int exitCode = -1;
    std::thread game([&] { exitCode = RunHeadless("", "", 60); });

    // the first client waits for the server to listen; the rest come at once
    std::vector<int> clients;
    for (auto end = std::chrono::steady_clock::now() + 30s; clients.empty() && std::chrono::steady_clock::now() < end;) {
        int fd = StartConnect(port);
        if (WaitConnected({fd}, 1000ms) == 1) {
            clients.push_back(fd);
        } else {
            if (fd >= 0)
                close(fd);
            std::this_thread::sleep_for(50ms);
        }
    }
    const bool listening = !clients.empty();
    if (listening)
        for (int i = 1; i < kClients; ++i)
            clients.push_back(StartConnect(port));
    // all are in the server's queue at once (a short queue holds a few)
    const int connected = WaitConnected(clients, 3000ms);
    std::ofstream(dir + "/go") << "go";
    game.join();
    ASSERT_TRUE(listening);
    ASSERT_EQ(exitCode, 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(connected, kClients);

    int greeted = 0;
    for (int fd : clients)
        greeted += fd >= 0 && Greeted(fd);
    EXPECT_EQ(greeted, kClients);
    for (int fd : clients)
        if (fd >= 0)
            close(fd);
}

}  // namespace
