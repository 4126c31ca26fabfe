// Receive memory of the game's TCP sockets: how far each connection's buffer
// may grow for the packet it is reading, the total all of them hold, and how
// long a packet in progress has gone without a byte.
#include <algorithm>

#include "net/qv_socket.h"
#include "net/socket_layer.h"

namespace {

// Receive-buffer bytes reserved by all sockets above their first 4 KB.
int64_t s_receiveHeldTotal = 0;
constexpr size_t kReceiveBase = 4096;

}  // namespace

int64_t Network_ReceiveHeldTotal() { return s_receiveHeldTotal; }

int32_t qvSocket::ReceiveRoom(int32_t limit)
{
    size_t size = receive.size();
    if (received < static_cast<int32_t>(size))
        return static_cast<int32_t>(size) - received;
    if (size >= static_cast<size_t>(limit))
        return 0;
    size_t grown = std::min(std::max(size * 2, kReceiveBase), static_cast<size_t>(limit));
    // The reservation follows the bytes that came; a framed packet that
    // outgrows NET_RECEIVE_GROWTH reserves the rest of its length at once, so
    // long packets finish one after another instead of each holding part of
    // what the others need.
    const bool whole = expected > 0 && grown > static_cast<size_t>(NET_RECEIVE_GROWTH);
    int64_t reserve = static_cast<int64_t>(whole ? static_cast<size_t>(limit) : grown) - static_cast<int64_t>(kReceiveBase);
    if (reserve > receiveHeld) {
        const int64_t cap = whole ? NET_MAX_PENDING_TOTAL - NET_RECEIVE_GROWTH_ROOM : NET_MAX_PENDING_TOTAL;
        if (s_receiveHeldTotal + (reserve - receiveHeld) > cap)
            return 0;
        s_receiveHeldTotal += reserve - receiveHeld;
        receiveHeld = reserve;
    }
    receive.resize(grown);
    return static_cast<int32_t>(grown) - received;
}

int64_t qvSocket::PacketStall(int64_t now) const
{
    if (handle < 0 || expected <= 0 || received >= expected)
        return 0;
    int64_t over = now - lastProgress - static_cast<int64_t>(Network_Config().packetStallMs) * 1000;
    return over > 0 ? over : 0;
}

void qvSocket::ReleaseReceive(bool keepSmall)
{
    if (receiveHeld == 0 && keepSmall)
        return;
    s_receiveHeldTotal -= receiveHeld;
    receiveHeld = 0;
    std::vector<uint8_t> small(keepSmall ? kReceiveBase : 0);
    receive.swap(small);
}
