// Receive memory of the game's TCP sockets: how far each connection's buffer
// may grow for the packet it is reading, the total all of them hold, and the
// stall clock, which runs only while the server would have read a byte.
#include <algorithm>

#include "net/qv_socket.h"
#include "net/socket_layer.h"

namespace {

// Receive-buffer bytes reserved by all sockets above their first 4 KB.
int64_t s_receiveHeldTotal = 0;
// Reads of framed packets put off for want of receive memory.
int64_t s_memoryRefusals = 0;
constexpr size_t kReceiveBase = 4096;
// What packets in progress may hold: the rest is kept for packets that
// complete from the bytes waiting at their socket.
constexpr int64_t kInProgressCap = NET_MAX_PENDING_TOTAL - NET_COMPLETION_ROOM;

}  // namespace

int64_t Network_ReceiveHeldTotal() { return s_receiveHeldTotal; }

int64_t Network_MemoryRefusals() { return s_memoryRefusals; }

qvSocket::ReceiveGrowth qvSocket::NextGrowth(int32_t limit) const
{
    size_t grown = std::min(std::max(receive.size() * 2, kReceiveBase), static_cast<size_t>(limit));
    // The reservation follows the bytes that came; a framed packet that
    // outgrows NET_RECEIVE_GROWTH reserves the rest of its length at once, so
    // long packets finish one after another instead of each holding part of
    // what the others need.
    if (expected > 0 && grown > static_cast<size_t>(NET_RECEIVE_GROWTH))
        return {grown, static_cast<int64_t>(limit) - static_cast<int64_t>(kReceiveBase),
                kInProgressCap - NET_RECEIVE_GROWTH_ROOM};
    return {grown, static_cast<int64_t>(grown) - static_cast<int64_t>(kReceiveBase), kInProgressCap};
}

bool qvSocket::Fits(const ReceiveGrowth& growth) const
{
    return growth.reserve <= receiveHeld || s_receiveHeldTotal + (growth.reserve - receiveHeld) <= growth.cap;
}

int32_t qvSocket::ReceiveRoom(int32_t limit)
{
    size_t size = receive.size();
    if (received < static_cast<int32_t>(size))
        return static_cast<int32_t>(size) - received;
    if (size >= static_cast<size_t>(limit))
        return 0;
    ReceiveGrowth growth = NextGrowth(limit);
    if (!Fits(growth)) {
        if (expected <= 0)
            return 0;
        // A packet whose remaining bytes all wait at the socket is read whole
        // now, from the room packets in progress leave: its bytes are here,
        // so it completes within the read budget's steps and gives the room
        // back; no slow sender can hold that room.
        ReceiveGrowth whole{static_cast<size_t>(limit), static_cast<int64_t>(limit) - static_cast<int64_t>(kReceiveBase),
                            NET_MAX_PENDING_TOTAL};
        if (BytesAvailable() < limit - received || !Fits(whole)) {
            ++s_memoryRefusals;
            return 0;
        }
        growth = whole;
    }
    if (growth.reserve > receiveHeld) {
        s_receiveHeldTotal += growth.reserve - receiveHeld;
        receiveHeld = growth.reserve;
    }
    // Exactly the size reserved for: growing by resize alone may allocate
    // up to twice the old size.
    receive.reserve(growth.size);
    receive.resize(growth.size);
    return static_cast<int32_t>(growth.size) - received;
}

bool qvSocket::CanTakeMore() const
{
    if (received < static_cast<int32_t>(receive.size()))
        return true;
    return receive.size() < static_cast<size_t>(expected) && Fits(NextGrowth(expected));
}

void qvSocket::TrackStall(int64_t now)
{
    if (handle < 0 || expected <= 0 || received >= expected || tookBytes)
        stalledMicros = 0;
    else if (BytesAvailable() == 0 && CanTakeMore())
        stalledMicros += now - stallCheckedAt;
    tookBytes = false;
    stallCheckedAt = now;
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
