// A running game's reliable UDP socket against a peer that acknowledges the
// game's packet: the game numbers that acknowledgement like data, answers it
// about a second later, and sends its own answer again three seconds on,
// since the peer never acknowledges it.
#include <gtest/gtest.h>

#include "net_test_support.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class ReliableAckProgram : public ProgramTest {};

TEST_F(ReliableAckProgram, AcknowledgementsAreAcknowledgedAndKeptUntilAnswered)
{
    // The peer reports the game's acknowledgements ("its number:[what it
    // acknowledges]") in a plain reliable packet, or "silent".
    net_test::PythonPeer peer(R"(
u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); u.bind(('127.0.0.1', 0)); u.settimeout(20)
print(u.getsockname()[1])
d, game = u.recvfrom(1000)
kind, seq = struct.unpack('<II', d[4:12])
u.sendto(rely(2, 500, struct.pack('<I', seq)), game)
got = []
u.settimeout(5)
try:
    while len(got) < 2:
        d, _ = u.recvfrom(1000)
        kind, seq = struct.unpack('<II', d[4:12])
        if rely_check(d) and kind == 2:
            got.append('%d:%s' % (seq, list(struct.unpack('<%dI' % ((len(d) - 12) // 4), d[12:]))))
except socket.timeout:
    pass
text = (' '.join(got) if got else 'silent').encode()
body = struct.pack('<I', 0) + text
u.sendto(struct.pack('<I', crc(body)) + body, game)
)");
    const std::string peerPort = peer.Ready();
    const std::string create = Store("self.s", "network_create_socket", {"1"}) +
                               Do("network_set_config", {"2", "self.s"}) +
                               Store("self.b", "buffer_create", {"1", "1", "1"}) + Do("buffer_write", {"self.b", "1", "7"}) +
                               Do("network_send_udp", {"self.s", "\"127.0.0.1\"", peerPort, "self.b", "1"}) +
                               "    push.i 0\n    pop.v.i self.frames\n";
    // The peer's report ends the game; so do thirty seconds without it.
    const std::string network = "    push.s \"buffer\"\n    conv.s.v\n    push.v builtin.async_load\n"
                                "    call.i ds_map_find_value 2\n    pop.v.v self.got\n" +
                                ShowCall("buffer_read", {"self.got", "11"}) + Do("game_end");
    // A 64 x 64 window: the game runs frames while it waits, and drawing a
    // 640 x 480 one cost the sanitized build most of a core.
    WriteGame("header project=RelyAck version=15 major=2 speed=60 order=rm_a window=64x64\ncode A_Create\n" + create +
              "    exit.i\nend\ncode A_Network\n" + network + "    exit.i\nend\ncode A_Step\n" +
              OnCall(1800, "    push.s \"no report\"\n    conv.s.v\n" + Show() + Do("game_end")) +
              "    exit.i\nend\nobject obj_a\nevent obj_a create 0 A_Create\nevent obj_a step 0 A_Step\n"
              "event obj_a other 68 A_Network\nroom rm_a speed=60 width=64 height=64\ninstance rm_a obj_a 0 0\n");
    ASSERT_EQ(RunHeadless(), 0) << out;
    // The data packet was number 1; the acknowledgement of the peer's number
    // 500 is number 2, sent once and then again, unchanged.
    EXPECT_EQ(out, "2:[500] 2:[500]\n");
    peer.Finish();
}

}  // namespace
