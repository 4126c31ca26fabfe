// Reliable UDP over the game's UDP sockets (see reliable_udp.h).
#include "net/reliable_udp.h"

#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/checksum.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/ibuffer.h"
#include "net/net_table.h"
#include "net/packet_header.h"
#include "net/qv_socket.h"
#include "net/socket_layer.h"

RelyHooks g_RelyHooks;

namespace {

constexpr int32_t kHeader = 12;
constexpr int32_t kRing = 255;

struct Resend {
    uint32_t sequence;
    std::unique_ptr<IBuffer> packet;
    int64_t lastSend;
};

// Where packets go: socket index, address and port. Each destination keeps
// its own packets, oldest send first, so that only that peer's
// acknowledgements release them and every peer's resends come on time
// however many packets another one holds.
using Destination = std::tuple<int32_t, std::string, int32_t>;
struct Waiting {
    std::list<Resend> packets;  // oldest send first
    std::unordered_map<uint32_t, std::list<Resend>::iterator> bySequence;
    int64_t bytes = 0;
};

struct Peer {
    std::string address;
    int32_t port;
    int32_t socket;
    uint32_t ring[kRing] = {};
    uint8_t acked = 0;
    uint8_t next = 0;
    int64_t lastAck = 0;
    int64_t lastHeard = 0;
};

using Waitings = std::map<Destination, Waiting>;

uint32_t s_sequence = 1;
Waitings s_resends;
// The destinations holding packets by the bytes they hold, so the one
// holding most is found at once however many there are.
std::set<std::pair<int64_t, const Destination*>> s_bySize;
int32_t s_pendingCount = 0;
int64_t s_pendingBytes = 0;
std::list<Peer> s_peers;  // creation order
int64_t s_sent = 0;

// What a kept packet costs: its bytes and the bookkeeping around them, so
// that a crowd of small acknowledgements is bounded as large packets are.
constexpr int64_t kEntryCost = 256;
int64_t KeptSize(const IBuffer& packet) { return packet.UsedSize() + kEntryCost; }

// Changes the bytes a destination holds, in it, in the total and in the
// order by size.
void Grow(Waitings::iterator at, int64_t delta)
{
    s_bySize.erase({at->second.bytes, &at->first});
    at->second.bytes += delta;
    s_pendingBytes += delta;
    if (!at->second.packets.empty())
        s_bySize.insert({at->second.bytes, &at->first});
}

// Frees the oldest packet of a destination, and the destination with its last.
void DropOldest(Waitings::iterator at)
{
    Waiting& w = at->second;
    int64_t size = KeptSize(*w.packets.front().packet);
    --s_pendingCount;
    w.bySequence.erase(w.packets.front().sequence);
    w.packets.pop_front();
    Grow(at, -size);
    if (w.packets.empty())
        s_resends.erase(at);
}

// Keeps a sent packet until its destination acknowledges it. A peer that
// acknowledges nothing holds at most RELY_MAX_PENDING_PER_PEER packets, and
// all of them together at most RELY_MAX_PENDING_BYTES: past either, the
// oldest packet of the destination holding most is given up.
void Keep(const Destination& to, Resend packet)
{
    auto at = s_resends.try_emplace(to).first;
    int64_t size = KeptSize(*packet.packet);
    uint32_t sequence = packet.sequence;
    at->second.packets.push_back(std::move(packet));
    at->second.bySequence[sequence] = std::prev(at->second.packets.end());
    ++s_pendingCount;
    Grow(at, size);
    if (static_cast<int32_t>(at->second.packets.size()) > RELY_MAX_PENDING_PER_PEER)
        DropOldest(at);
    while (s_pendingBytes > RELY_MAX_PENDING_BYTES)
        DropOldest(s_resends.find(*s_bySize.rbegin()->second));
}

int32_t SendRaw(int32_t socketIndex, const std::string& address, int32_t port, const IBuffer& packet)
{
    qvSocket* socket = Network_SendingSocket(socketIndex);
    ++s_sent;
    if (socket == nullptr)
        return -1;
    return socket->SendTo(address.c_str(), port, packet.GetData(), packet.UsedSize(), false);
}

// A packet of a kind: header with its checksum, then the payload.
std::unique_ptr<IBuffer> MakePacket(uint32_t kind, uint32_t sequence, const uint8_t* bytes, int32_t length)
{
    auto packet = std::make_unique<Buffer_Fast>(length + kHeader, 1);
    uint8_t header[kHeader];
    Net_WriteRecord(header, 0, kind, sequence);
    packet->WriteBytes(header, 1, kHeader);
    if (length > 0)
        packet->WriteBytes(bytes, 1, length);
    packet->SetUsedSize(length + kHeader);
    uint8_t* data = packet->GetData();
    Net_WriteWord(data, CRC32_Block(data + 4, static_cast<size_t>(length + kHeader - 4)));
    return packet;
}

int32_t SendKept(uint32_t kind, int32_t socketIndex, const char* address, int32_t port, const uint8_t* bytes,
                 int32_t length)
{
    uint32_t sequence = s_sequence++;
    std::unique_ptr<IBuffer> packet = MakePacket(kind, sequence, bytes, length);
    int32_t r = SendRaw(socketIndex, address, port, *packet);
    Keep(Destination{socketIndex, address, port}, Resend{sequence, std::move(packet), g_RelyHooks.now()});
    return r;
}

int32_t Pending(const Peer& p) { return (p.next - p.acked + kRing) % kRing; }

void FlushAcks(Peer& p)
{
    int32_t count = Pending(p);
    if (count == 0)
        return;
    std::vector<uint8_t> list(static_cast<size_t>(count) * 4);
    for (int32_t i = 0, at = p.acked; i < count; ++i, at = (at + 1) % kRing)
        Net_WriteWord(list.data() + i * 4, p.ring[at]);
    // Kept until the peer acknowledges it in turn, as data is.
    SendKept(RELY_KIND_ACK, p.socket, p.address.c_str(), p.port, list.data(), static_cast<int32_t>(list.size()));
    p.acked = p.next;
    p.lastAck = g_RelyHooks.now();
}

Peer& FindPeer(int32_t socket, const char* address, int32_t port)
{
    int64_t now = g_RelyHooks.now();
    for (Peer& p : s_peers) {
        if (p.socket == socket && p.port == port && p.address == address) {
            p.lastHeard = now;
            return p;
        }
    }
    // A crowd of new senders forgets the quietest peer, not one still talking.
    if (static_cast<int32_t>(s_peers.size()) >= RELY_MAX_PEERS) {
        auto quietest = s_peers.begin();
        for (auto it = s_peers.begin(); it != s_peers.end(); ++it)
            if (it->lastHeard < quietest->lastHeard)
                quietest = it;
        FlushAcks(*quietest);
        s_peers.erase(quietest);
    }
    s_peers.emplace_back();
    Peer& p = s_peers.back();
    p.address = address;
    p.port = port;
    p.socket = socket;
    p.lastAck = now;
    p.lastHeard = now;
    return p;
}

// Records the number of a data or acknowledgement packet for acknowledgement;
// true for a duplicate, whose number is acknowledged again in case the first
// answer was lost.
bool Receive(int32_t socket, const char* address, int32_t port, uint32_t sequence)
{
    Peer& p = FindPeer(socket, address, port);
    bool duplicate = false;
    for (uint32_t seen : p.ring)
        duplicate = duplicate || seen == sequence;
    if (duplicate)
        DebugConsole->Output("Already received packet %d from %s:%d\n", static_cast<int32_t>(sequence), address, port);
    p.ring[p.next] = sequence;
    p.next = static_cast<uint8_t>((p.next + 1) % kRing);
    if (Pending(p) == kRing - 1)
        FlushAcks(p);
    return duplicate;
}

// An acknowledgement releases a packet only when it comes from where the
// packet was sent: another peer cannot cancel its resends.
void Acknowledge(Waitings::iterator at, uint32_t sequence)
{
    auto found = at->second.bySequence.find(sequence);
    if (found == at->second.bySequence.end())
        return;
    std::list<Resend>& packets = at->second.packets;
    packets.splice(packets.begin(), packets, found->second);
    DropOldest(at);
}

}  // namespace

int32_t Rely_SendData(int32_t socketIndex, const char* address, int32_t port, const uint8_t* bytes, int32_t length)
{
    // Kept under the dotted address the peer's acknowledgements come from
    // ("localhost" or a host name would never match them).
    std::string dotted;
    if (!Network_ResolveToText(address, &dotted))
        dotted = address != nullptr ? address : "";
    int32_t r = SendKept(RELY_KIND_DATA, socketIndex, dotted.c_str(), port, bytes, length);
    if (r > kHeader)
        return r - kHeader;
    return r < 0 ? r : -4;
}

int32_t Rely_Unwrap(int32_t socketIndex, const uint8_t* datagram, int32_t length, const char* address, int32_t port)
{
    if (length < 8)
        return -1;
    if (Net_ReadWord(datagram) != CRC32_Block(datagram + 4, static_cast<size_t>(length - 4))) {
        DebugConsole->Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", address, port);
        return -1;
    }
    uint32_t kind = datagram[4];
    if (kind == RELY_KIND_PLAIN)
        return 8;
    if (kind != RELY_KIND_DATA && kind != RELY_KIND_ACK) {
        DebugConsole->Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", address, port);
        return -1;
    }
    if (length < kHeader)
        return -1;
    // Acknowledgements are numbered and acknowledged like data: the peer
    // keeps each one until it hears back.
    if (Receive(socketIndex, address, port, Net_ReadWord(datagram + 8)))
        return -1;
    if (kind == RELY_KIND_DATA)
        return kHeader;
    for (int32_t at = kHeader; at + 4 <= length; at += 4) {
        auto from = s_resends.find(Destination{socketIndex, address, port});
        if (from == s_resends.end())
            break;
        Acknowledge(from, Net_ReadWord(datagram + at));
    }
    return -1;
}

void Rely_Tick()
{
    int64_t now = g_RelyHooks.now();
    for (Peer& p : s_peers)
        if (now - p.lastAck > RELY_ACK_TIME)
            FlushAcks(p);
    // One resend a frame for each destination whose oldest packet is due.
    for (auto& [to, waiting] : s_resends) {
        std::list<Resend>& packets = waiting.packets;
        Resend& oldest = packets.front();
        if (now - oldest.lastSend > RELY_RESEND_TIME) {
            const auto& [socket, address, port] = to;
            SendRaw(socket, address, port, *oldest.packet);
            oldest.lastSend = now;
            packets.splice(packets.end(), packets, packets.begin());
        }
    }
}

void Rely_ForgetSocket(int32_t socketIndex)
{
    for (auto at = s_resends.begin(); at != s_resends.end();) {
        if (std::get<0>(at->first) == socketIndex) {
            s_pendingCount -= static_cast<int32_t>(at->second.packets.size());
            s_pendingBytes -= at->second.bytes;
            s_bySize.erase({at->second.bytes, &at->first});
            at = s_resends.erase(at);
        } else {
            ++at;
        }
    }
    s_peers.remove_if([&](const Peer& p) { return p.socket == socketIndex; });
}

void Rely_Reset()
{
    s_resends.clear();
    s_bySize.clear();
    s_pendingCount = 0;
    s_pendingBytes = 0;
    s_peers.clear();
    s_sequence = 1;
    s_sent = 0;
}


int32_t Rely_PeerCount() { return static_cast<int32_t>(s_peers.size()); }

int32_t Rely_PendingCount() { return s_pendingCount; }

int64_t Rely_PendingBytes() { return s_pendingBytes; }

int64_t Rely_SentCount() { return s_sent; }
