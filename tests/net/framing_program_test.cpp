// A running game's raw server against hostile peers: thirty connections
// that each announce a packet of nearly 16 MB and send only a few KB of it
// do not keep an honest client's 100 KB packet out.
#include <gtest/gtest.h>

#include "net_test_support.h"
#include "run/program_test_util.h"

namespace {

class FramingProgram : public ProgramTest {};

TEST_F(FramingProgram, SilentAnnouncedPacketsDoNotStarveOthers)
{
    const int port = net_test::FreePort();
    // The peers connect once the game listens, then stay until it ends.
    net_test::PythonPeer peers("port = " + std::to_string(port) + R"(
print('ready')
def connect():
    for _ in range(400):
        try:
            return socket.create_connection(('127.0.0.1', port))
        except OSError:
            time.sleep(0.05)
    sys.exit(1)
socks = []
for i in range(30):
    s = connect()
    s.sendall(struct.pack('<III', 0xDEADC0DE, 12, 16 * 1024 * 1024 - 64) + b'h' * 5000)
    socks.append(s)
time.sleep(0.5)
honest = connect()
honest.sendall(frame(b'q' * 102400))
honest.settimeout(25)
try:
    honest.recv(1)  # ends when the game does
except OSError:
    pass
)");
    ASSERT_EQ(peers.Ready(), "ready");
    auto print = [](const std::string& text) {
        return "    push.s \"" + text + "\"\n    conv.s.v\n    call.i show_debug_message 1\n    popz.v\n"
               "    call.i game_end 0\n    popz.v\n";
    };
    // The data event of the honest packet ends the game; twenty seconds of
    // frames without it end it too.
    // A 64 x 64 window: the game runs frames while it waits, and drawing a
    // 640 x 480 one cost the sanitized build most of a core.
    WriteGame("header project=Starve version=15 major=2 speed=60 order=rm_a window=64x64\n"
              "code N_Create\n    push.i 64\n    conv.i.v\n    push.i " + std::to_string(port) +
              "\n    conv.i.v\n    push.i 0\n    conv.i.v\n    call.i network_create_server_raw 3\n    popz.v\n"
              "    push.i 0\n    pop.v.i self.frames\n    exit.i\nend\n"
              "code N_Network\n    push.s \"size\"\n    conv.s.v\n    push.v builtin.async_load\n"
              "    call.i ds_map_find_value 2\n    push.i 102400\n    conv.i.v\n    set.v.v eq\n    bf other\n" +
              print("whole") + "other:\n    exit.i\nend\n"
              "code N_Step\n    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n"
              "    push.v self.frames\n    push.i 1200\n    conv.i.v\n    set.v.v eq\n    bf going\n" +
              print("starved") + "going:\n    exit.i\nend\n"
              "object obj_n\nevent obj_n create 0 N_Create\nevent obj_n step 0 N_Step\nevent obj_n other 68 N_Network\n"
              "room rm_a speed=60 width=64 height=64\ninstance rm_a obj_n 0 0\n");
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "whole\n");
    peers.Finish();
}

}  // namespace
