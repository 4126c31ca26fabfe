// Fuzz target of the debugger's requests, served by a running seed game with
// no debugger connected (replies go nowhere). An input is a series of
// records, each a u32 command and a u32 argument length followed by the
// arguments; the harness puts each into a request with the wire's header,
// as the debugger link hands them over. After each input the session is
// undone as a closed connection undoes it (breakpoints, pause, stepping).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "debug/debug_session.h"
#include "fuzz_seed_game.h"
#include "net/packet_header.h"

namespace {

uint32_t Word(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void PutWord(std::vector<uint8_t>& bytes, uint32_t v)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = FuzzGame_StartSeedGame();
    if (!ready)
        __builtin_trap();
    size_t at = 0;
    while (size - at >= 8) {
        uint32_t command = Word(data + at);
        size_t length = std::min<size_t>(Word(data + at + 4), size - at - 8);
        at += 8;
        std::vector<uint8_t> packet;
        PutWord(packet, NET_DEBUG_MAGIC);
        PutWord(packet, NET_DEBUG_HEADER_WORD);
        PutWord(packet, static_cast<uint32_t>(16 + length));
        PutWord(packet, command);
        packet.insert(packet.end(), data + at, data + at + length);
        at += length;
        ProcessDebugPacket(packet.data(), packet.size());
    }
    Debug_OnDisconnect();
    return 0;
}
