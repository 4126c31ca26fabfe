// A running game's reliable UDP socket echoing what it gets, between an
// honest client and two hostile sockets: one floods it with packets it
// never acknowledges, the other acknowledges every sequence number the game
// could have used. The honest client's echo, never acknowledged, comes again
// on time: the stranger's acknowledgements do not cancel it, and the flood's
// waiting packets do not hold it back.
#include <gtest/gtest.h>

#include "net_test_support.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class ReliableFairnessProgram : public ProgramTest {};

TEST_F(ReliableFairnessProgram, AStrangerNeitherCancelsNorDelaysAnHonestPeersResend)
{
    const int gamePort = net_test::FreePort(SOCK_DGRAM);
    net_test::PythonPeer peer("game = ('127.0.0.1', " + std::to_string(gamePort) + R"()
def udp():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(('127.0.0.1', 0)); return s
flood, stranger, honest = udp(), udp(), udp()
print('ready')
flood.settimeout(0.2)
seq = 1
while True:                        # until the game answers
    flood.sendto(rely(1, seq, b'flood\0'), game); seq += 1
    try:
        flood.recvfrom(100); break
    except socket.timeout:
        pass
for i in range(400):               # echoes the game keeps for the flood
    flood.sendto(rely(1, seq, b'flood\0'), game); seq += 1
time.sleep(0.5)
honest.settimeout(5)
honest.sendto(rely(1, 1, b'hello\0'), game)
while True:
    d, _ = honest.recvfrom(1000)
    if rely_check(d) and struct.unpack('<I', d[4:8])[0] == 1: break
first = time.time(); mine = struct.unpack('<I', d[8:12])[0]
stranger.sendto(rely(2, 1, struct.pack('<4999I', *range(1, 5000))), game)
result = 'never'
honest.settimeout(0.5)
while time.time() - first < 8:
    try:
        d, _ = honest.recvfrom(1000)
    except socket.timeout:
        continue
    if rely_check(d) and struct.unpack('<II', d[4:12]) == (1, mine):
        late = time.time() - first
        result = 'on time' if late < 4.0 else 'late by %.1f s' % (late - 3.0)
        break
print(result)
honest.sendto(rely(1, 2, b'stop\0'), game)
)");
    ASSERT_EQ(peer.Ready(), "ready");
    const std::string create = Store("self.s", "network_create_socket_ext", {"1", std::to_string(gamePort)}) +
                               Do("network_set_config", {"2", "self.s"});
    auto field = [](const char* name, const char* var) {
        return "    push.s \"" + std::string(name) + "\"\n    conv.s.v\n    push.v builtin.async_load\n"
               "    call.i ds_map_find_value 2\n    pop.v.v " + var + "\n";
    };
    // Every packet is echoed to its sender; "stop" ends the game.
    const std::string network = field("buffer", "self.got") + field("ip", "self.ip") + field("port", "self.pt") +
                                field("size", "self.sz") +
                                Do("network_send_udp", {"self.s", "self.ip", "self.pt", "self.got", "self.sz"}) +
                                Call("buffer_read", {"self.got", "11"}) +
                                "    push.s \"stop\"\n    conv.s.v\n    set.v.v eq\n    bf going\n" + Do("game_end") +
                                "going:\n";
    WriteGame("header project=RelyFair version=15 major=2 speed=60 order=rm_a window=64x64\ncode A_Create\n" + create +
              "    push.i 0\n    pop.v.i self.frames\n    exit.i\nend\ncode A_Network\n" + network +
              "    exit.i\nend\ncode A_Step\n" + OnCall(1800, Do("game_end")) +
              "    exit.i\nend\nobject obj_a\nevent obj_a create 0 A_Create\nevent obj_a step 0 A_Step\n"
              "event obj_a other 68 A_Network\nroom rm_a speed=60 width=64 height=64\ninstance rm_a obj_a 0 0\n");
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{"on time"});
}

}  // namespace
