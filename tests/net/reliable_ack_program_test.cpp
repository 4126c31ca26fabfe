// A running game's reliable UDP socket against a peer that acknowledges the
// game's packet: the game numbers that acknowledgement like data, answers it
// about a second later, and sends its own answer again three seconds on,
// since the peer never acknowledges it.
#include <gtest/gtest.h>

#include "net_test_support.h"
#include "reliable_send_game.h"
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
    // The peer's report ends the game; so do thirty seconds without it.
    const std::string network = "    push.s \"buffer\"\n    conv.s.v\n    push.v builtin.async_load\n"
                                "    call.i ds_map_find_value 2\n    pop.v.v self.got\n" +
                                ShowCall("buffer_read", {"self.got", "11"}) + Do("game_end");
    WriteGame(net_test::ReliableSendGame(
        "RelyAck", peerPort, network, OnCall(1800, "    push.s \"no report\"\n    conv.s.v\n" + Show() + Do("game_end"))));
    ASSERT_EQ(RunHeadless(), 0) << out;
    // The data packet was number 1; the acknowledgement of the peer's number
    // 500 is number 2, sent once and then again, unchanged.
    EXPECT_EQ(out, "2:[500] 2:[500]\n");
    peer.Finish();
}

}  // namespace
