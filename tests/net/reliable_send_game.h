// The game of the reliable-UDP whole-game tests: its one instance opens a
// reliable UDP socket and sends the peer one byte, then runs the given
// networking and step code.
#pragma once

#include <string>

#include "run/script_lines.h"

namespace net_test {

/// The package source of that game, named `project`, sending to the peer at
/// 127.0.0.1:`peerPort`; `network` is its networking event's code and `step`
/// its step event's (the create event zeroes self.frames for OnCall).
inline std::string ReliableSendGame(const std::string& project, const std::string& peerPort, const std::string& network,
                                    const std::string& step)
{
    using namespace script_lines;
    const std::string create = Store("self.s", "network_create_socket", {"1"}) +
                               Do("network_set_config", {"2", "self.s"}) +
                               Store("self.b", "buffer_create", {"1", "1", "1"}) + Do("buffer_write", {"self.b", "1", "7"}) +
                               Do("network_send_udp", {"self.s", "\"127.0.0.1\"", peerPort, "self.b", "1"}) +
                               "    push.i 0\n    pop.v.i self.frames\n";
    // A 64 x 64 window: the game runs frames while it waits, and drawing a
    // 640 x 480 one cost the sanitized build most of a core.
    return "header project=" + project + " version=15 major=2 speed=60 order=rm_a window=64x64\ncode A_Create\n" + create +
           "    exit.i\nend\ncode A_Network\n" + network + "    exit.i\nend\ncode A_Step\n" + step +
           "    exit.i\nend\nobject obj_a\nevent obj_a create 0 A_Create\nevent obj_a step 0 A_Step\n"
           "event obj_a other 68 A_Network\nroom rm_a speed=60 width=64 height=64\ninstance rm_a obj_a 0 0\n";
}

}  // namespace net_test
