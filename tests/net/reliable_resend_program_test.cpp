// A running game's reliable packet to a peer that never acknowledges it is
// sent again every three seconds for as long as the game runs: the peer
// counts well past ten sends. The game's clock runs twenty times faster than
// real time (a preloaded clock), so its minute passes in seconds.
#include <gtest/gtest.h>

#include "net_test_support.h"
#include "reliable_send_game.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class ReliableResendProgram : public ProgramTest {};

TEST_F(ReliableResendProgram, AnUnacknowledgedPacketIsResentPastTenSends)
{
    // The peer counts the sends of the game's packet, each the same bytes,
    // and stops the game after fourteen or once none came for 2.5 real
    // seconds (fifty of the game's).
    net_test::PythonPeer peer(R"(
u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); u.bind(('127.0.0.1', 0)); u.settimeout(20)
print(u.getsockname()[1])
first, game = u.recvfrom(1000)
sends = 1
u.settimeout(2.5)
try:
    while sends < 14:
        d, _ = u.recvfrom(1000)
        if d == first: sends += 1
except socket.timeout:
    pass
print('%d sends' % sends)
u.sendto(rely(1, 1, b'stop\0'), game)
)");
    const std::string peerPort = peer.Ready();
    // The peer's packet ends the game; so do two game minutes without it.
    WriteGame(net_test::ReliableSendGame("RelyResend", peerPort, Do("game_end"), OnCall(7200, Do("game_end"))));
    const std::string env = "LD_PRELOAD='" + TestBinaryDir() + "/tests/fast_clock.so' KINET_CLOCK_SPEED=20 "
                            "ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\"";
    ASSERT_EQ(RunHeadless(env), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{"14 sends"});
}

}  // namespace
