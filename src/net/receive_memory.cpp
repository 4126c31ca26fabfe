// Receive memory of the game's TCP sockets: how far each connection's buffer
// may grow for the packet it is reading, the total all of them hold, the
// completion room and who holds it, and the stall clock and progress window,
// which run only while the server would have read a byte.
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
// complete through the completion room.
constexpr int64_t kInProgressCap = NET_MAX_PENDING_TOTAL - NET_COMPLETION_ROOM;
// The packet granted the completion room, and the one that asked for it this
// step with the fewest bytes still to come. Both are cleared when that
// socket gives its memory back, which it always does before it goes.
const qvSocket* s_roomHolder = nullptr;
qvSocket* s_roomCandidate = nullptr;
int64_t s_roomCandidateToCome = 0;

}  // namespace

int64_t Network_ReceiveHeldTotal() { return s_receiveHeldTotal; }

int64_t Network_MemoryRefusals() { return s_memoryRefusals; }

void Network_GrantReceiveRoom()
{
    // A holder whose connection was shut keeps its memory until it is
    // destroyed, but not the room: nothing more will arrive for it.
    if (s_roomHolder != nullptr && s_roomHolder->handle < 0)
        s_roomHolder = nullptr;
    if (s_roomHolder == nullptr)
        s_roomHolder = s_roomCandidate;
    s_roomCandidate = nullptr;
}

bool qvSocket::HoldsRoom() const { return this == s_roomHolder; }

void qvSocket::AskForRoom()
{
    if (expected <= 0 || HoldsRoom())
        return;
    // The packet closest to completion needs the least from its sender, so
    // it holds the room the shortest time; uploads of long packets that have
    // sent little of them come last.
    int64_t toCome = static_cast<int64_t>(expected) - received - BytesAvailable();
    if (s_roomCandidate == nullptr || toCome < s_roomCandidateToCome) {
        s_roomCandidate = this;
        s_roomCandidateToCome = toCome;
    }
}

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

qvSocket::ReceiveGrowth qvSocket::WholeGrowth(int32_t limit) const
{
    return {static_cast<size_t>(limit), static_cast<int64_t>(limit) - static_cast<int64_t>(kReceiveBase),
            NET_MAX_PENDING_TOTAL};
}

bool qvSocket::Fits(const ReceiveGrowth& growth) const
{
    return growth.reserve <= receiveHeld || s_receiveHeldTotal + (growth.reserve - receiveHeld) <= growth.cap;
}

bool qvSocket::AdmitGrowth(int32_t limit, ReceiveGrowth* growth) const
{
    if (expected > 0 && HoldsRoom()) {
        *growth = WholeGrowth(limit);
        return Fits(*growth);
    }
    *growth = NextGrowth(limit);
    if (Fits(*growth))
        return true;
    // A packet whose remaining bytes all wait at the socket is read whole
    // now, from the room packets in progress leave: its bytes are here, so it
    // completes within the read budget's steps and gives the room back.
    *growth = WholeGrowth(limit);
    return expected > 0 && BytesAvailable() >= limit - received && Fits(*growth);
}

int32_t qvSocket::ReceiveRoom(int32_t limit)
{
    size_t size = receive.size();
    if (received < static_cast<int32_t>(size))
        return static_cast<int32_t>(size) - received;
    if (size >= static_cast<size_t>(limit))
        return 0;
    ReceiveGrowth growth{};
    if (!AdmitGrowth(limit, &growth)) {
        if (expected > 0)
            ++s_memoryRefusals;
        return 0;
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
    if (expected <= 0 || receive.size() >= static_cast<size_t>(expected))
        return false;
    return Fits(HoldsRoom() ? WholeGrowth(expected) : NextGrowth(expected));
}

void qvSocket::TrackStall(int64_t now)
{
    const int64_t elapsed = stallCheckedAt == 0 ? 0 : now - stallCheckedAt;
    readable = handle >= 0 && CanTakeMore();
    progress.Add(readable ? elapsed : 0, stepBytes);
    if (handle < 0 || expected <= 0 || received >= expected || stepBytes > 0)
        stalledMicros = 0;
    else if (readable && BytesAvailable() == 0)
        stalledMicros += elapsed;
    stepBytes = 0;
    stallCheckedAt = now;
}

int64_t qvSocket::PacketStall() const
{
    return std::max<int64_t>(stalledMicros - static_cast<int64_t>(Network_Config().packetStallMs) * 1000, 0);
}

bool qvSocket::TooSlow(int32_t floor) const
{
    return readable && receiveHeld > 0 && expected > 0 && received < expected && progress.Full() &&
           progress.LastSecond() < floor;
}

void qvSocket::ReleaseReceive(bool keepSmall)
{
    if (HoldsRoom())
        s_roomHolder = nullptr;
    if (s_roomCandidate == this)
        s_roomCandidate = nullptr;
    if (receiveHeld == 0 && keepSmall)
        return;
    s_receiveHeldTotal -= receiveHeld;
    receiveHeld = 0;
    std::vector<uint8_t> small(keepSmall ? kReceiveBase : 0);
    receive.swap(small);
}
