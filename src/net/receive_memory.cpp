// Receive memory of the game's TCP sockets: how far each connection's buffer
// may grow for the packet it is reading, the total all of them hold, what a
// packet that waits for memory may take from the others, and the stall
// clock, which runs only while the server would have read a byte.
#include <algorithm>
#include <tuple>

#include "core/console.h"
#include "net/qv_socket.h"
#include "net/socket_layer.h"

namespace {

// Receive-buffer bytes reserved by all sockets above their first 4 KB.
int64_t s_receiveHeldTotal = 0;
constexpr size_t kReceiveBase = 4096;
// The packet refused memory this step with the fewest bytes still to come.
// Cleared when that socket gives its memory back, which it always does
// before it goes.
qvSocket* s_waiter = nullptr;

int64_t Reserve(size_t size) { return static_cast<int64_t>(size) - static_cast<int64_t>(kReceiveBase); }

// How near its packet is to completion, for choosing who waits and who gives
// way: bytes still to come, then bytes not yet read. Less is nearer.
std::tuple<int64_t, int64_t> Distance(const qvSocket* s)
{
    return {s->BytesToCome(), static_cast<int64_t>(s->expected) - s->received};
}

}  // namespace

int64_t Network_ReceiveHeldTotal() { return s_receiveHeldTotal; }

int64_t qvSocket::BytesToCome() const
{
    if (expected <= 0 || received >= expected)
        return 0;
    return std::max<int64_t>(static_cast<int64_t>(expected) - received - BytesAvailable(), 0);
}

void qvSocket::WaitForMemory()
{
    if (expected <= 0 || s_waiter == this)
        return;
    if (s_waiter == nullptr || Distance(this) < Distance(s_waiter))
        s_waiter = this;
}

std::vector<qvSocket*> Network_ReclaimReceiveMemory(const std::vector<qvSocket*>& clients)
{
    qvSocket* waiter = s_waiter;
    s_waiter = nullptr;
    if (waiter == nullptr || waiter->handle < 0 || waiter->expected <= 0 || waiter->received >= waiter->expected)
        return {};
    const size_t size = waiter->NextSize(waiter->expected);
    if (waiter->Fits(size)) {
        // Others gave memory back since it was refused.
        waiter->Grow(size);
        return {};
    }
    const int64_t need = s_receiveHeldTotal + Reserve(size) - waiter->receiveHeld - Network_Config().receiveBound;
    // Packets in progress no nearer completion than the waiting one, the
    // furthest first.
    const auto distance = Distance(waiter);
    std::vector<std::pair<std::tuple<int64_t, int64_t>, qvSocket*>> givers;
    for (qvSocket* c : clients) {
        if (c == waiter || c->handle < 0 || c->receiveHeld == 0 || c->expected <= 0 || c->received >= c->expected)
            continue;
        auto d = Distance(c);
        if (d >= distance)
            givers.emplace_back(d, c);
    }
    std::sort(givers.begin(), givers.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second->receiveHeld > b.second->receiveHeld;
    });
    std::vector<qvSocket*> taken;
    int64_t freed = 0;
    for (const auto& giver : givers) {
        if (freed >= need)
            break;
        taken.push_back(giver.second);
        freed += giver.second->receiveHeld;
    }
    if (freed < need)
        return {};
    // Logged and shut before any event runs: the events of their
    // disconnects may run game code that reads the network again.
    for (qvSocket* c : taken) {
        DebugConsole->Output("Client(%d) had the most of its packet still to come when receive memory ran out: %s, "
                             "connection dropped\n",
                             c->tableIndex, c->peerText);
        c->ReleaseReceive(false);
        c->expected = 0;
        c->received = 0;
        c->Shutdown();
    }
    waiter->Grow(size);
    return taken;
}

size_t qvSocket::NextSize(int32_t limit) const
{
    return std::min(std::max(receive.size() * 2, kReceiveBase), static_cast<size_t>(limit));
}

bool qvSocket::Fits(size_t size) const
{
    const int64_t reserve = Reserve(size);
    return reserve <= receiveHeld || s_receiveHeldTotal + (reserve - receiveHeld) <= Network_Config().receiveBound;
}

void qvSocket::Grow(size_t size)
{
    if (Reserve(size) > receiveHeld) {
        s_receiveHeldTotal += Reserve(size) - receiveHeld;
        receiveHeld = Reserve(size);
    }
    // Exactly the size reserved for: growing by resize alone may allocate
    // up to twice the old size.
    receive.reserve(size);
    receive.resize(size);
}

int32_t qvSocket::ReceiveRoom(int32_t limit)
{
    size_t size = receive.size();
    if (received < static_cast<int32_t>(size))
        return static_cast<int32_t>(size) - received;
    // The buffer grows for bytes that have come, not for bytes announced.
    if (size >= static_cast<size_t>(limit) || (expected > 0 && BytesAvailable() <= 0))
        return 0;
    const size_t grown = NextSize(limit);
    if (!Fits(grown)) {
        WaitForMemory();
        return 0;
    }
    Grow(grown);
    return static_cast<int32_t>(grown) - received;
}

void qvSocket::TrackStall(int64_t now)
{
    const int64_t elapsed = stallCheckedAt == 0 ? 0 : now - stallCheckedAt;
    // Bytes the server put off reading wait at the socket: only time with
    // none there and none taken is a stall.
    if (handle < 0 || expected <= 0 || received >= expected || stepBytes > 0)
        stalledMicros = 0;
    else if (BytesAvailable() == 0)
        stalledMicros += elapsed;
    stepBytes = 0;
    stallCheckedAt = now;
}

int64_t qvSocket::PacketStall() const
{
    return std::max<int64_t>(stalledMicros - static_cast<int64_t>(Network_Config().packetStallMs) * 1000, 0);
}

void qvSocket::ReleaseReceive(bool keepSmall)
{
    if (s_waiter == this)
        s_waiter = nullptr;
    if (receiveHeld == 0 && keepSmall)
        return;
    s_receiveHeldTotal -= receiveHeld;
    receiveHeld = 0;
    NetBytes small(keepSmall ? kReceiveBase : 0);
    receive.swap(small);
}
