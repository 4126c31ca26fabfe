// Framed sends, the reassembly of the TCP stream into packets, UDP receives
// and the delivery of each packet to the game as a buffer in a data event.
// The length in a header comes from the peer: it is checked against the
// cap before anything is allocated, and a bad one drops the connection.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

#include "core/buffer_registry.h"
#include "core/console.h"
#include "net/net_table.h"
#include "net/packet_header.h"
#include "net/qv_server.h"
#include "net/qv_socket.h"
#include "net/reliable_udp.h"
#include "net/socket_layer.h"

namespace {

// recv without waiting: bytes read, 0 when the peer closed, -1 when nothing
// is there, -2 on an error (treated as the peer gone).
int32_t RecvSome(int handle, uint8_t* into, int32_t size)
{
    for (;;) {
        ssize_t n = recv(handle, into, static_cast<size_t>(size), MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<int32_t>(n);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : -2;
    }
}

// Total packet length announced by a 12-byte header: > 0 for a framed
// packet (the header alone for an empty one), -1 for unframed data, 0 for a
// length no peer may send.
int32_t AnnouncedLength(const uint8_t* header)
{
    uint32_t magic = Net_ReadWord(header), size = Net_ReadWord(header + 4), length = Net_ReadWord(header + 8);
    if (magic == NET_PACKET_MAGIC && size == NET_PACKET_HEADER_SIZE) {
        if (length > static_cast<uint32_t>(NET_MAX_PACKET - NET_PACKET_HEADER_SIZE))
            return 0;
        return static_cast<int32_t>(length) + NET_PACKET_HEADER_SIZE;
    }
    if (magic == NET_DEBUG_MAGIC && size == NET_DEBUG_HEADER_WORD) {
        if (length <= static_cast<uint32_t>(NET_PACKET_HEADER_SIZE) || length > static_cast<uint32_t>(NET_MAX_PACKET))
            return 0;
        return static_cast<int32_t>(length);
    }
    return -1;
}

// Whether the first `n` (< 12) bytes of a packet can still become one of the
// known headers: magic and header-size words as far as they have arrived.
bool MayStartHeader(const uint8_t* bytes, int32_t n)
{
    const size_t compared = static_cast<size_t>(n < 8 ? n : 8);
    uint8_t packet[NET_PACKET_HEADER_SIZE], debug[NET_PACKET_HEADER_SIZE];
    Net_WriteRecord(packet, NET_PACKET_MAGIC, NET_PACKET_HEADER_SIZE, 0);
    Net_WriteRecord(debug, NET_DEBUG_MAGIC, NET_DEBUG_HEADER_WORD, 0);
    return std::memcmp(bytes, packet, compared) == 0 || std::memcmp(bytes, debug, compared) == 0;
}

}  // namespace

int32_t qvSocket::SendPacket(const uint8_t* bytes, int32_t length)
{
    if (Network_Trace()) {
        DebugConsole->Output("WRI : ");
        Network_HexDump(DebugConsole, bytes, length);
    }
    size_t total = static_cast<size_t>(length) + NET_PACKET_HEADER_SIZE;
    if (sendFrame.size() < total)
        sendFrame.resize(total);
    Net_WriteRecord(sendFrame.data(), NET_PACKET_MAGIC, NET_PACKET_HEADER_SIZE, static_cast<uint32_t>(length));
    if (length > 0)
        std::memcpy(sendFrame.data() + NET_PACKET_HEADER_SIZE, bytes, static_cast<size_t>(length));
    return Send(sendFrame.data(), static_cast<int32_t>(total));
}

int32_t qvSocket::SendTo(const char* address, int32_t port, const uint8_t* bytes, int32_t length, bool framed)
{
    const uint8_t* datagram = bytes;
    int32_t total = length;
    if (framed) {
        total = length + NET_PACKET_HEADER_SIZE;
        if (sendFrame.size() < static_cast<size_t>(total))
            sendFrame.resize(static_cast<size_t>(total));
        Net_WriteRecord(sendFrame.data(), NET_PACKET_MAGIC, NET_PACKET_HEADER_SIZE, static_cast<uint32_t>(length));
        if (length > 0)
            std::memcpy(sendFrame.data() + NET_PACKET_HEADER_SIZE, bytes, static_cast<size_t>(length));
        datagram = sendFrame.data();
    }
    int32_t r = SendToAddress(address, port, datagram, total);
    return r == 0 ? total : r;
}

int32_t qvSocket::ReadHeader()
{
    if (receive.size() < 4096)
        receive.resize(4096);
    // A header may arrive over several reads: the bytes so far stay in front
    // of the buffer while they can still become one.
    int32_t n = RecvSome(handle, receive.data() + received, NET_PACKET_HEADER_SIZE - received);
    if (n <= 0)
        return n;
    received += n;
    stepBytes += n;
    if (received < NET_PACKET_HEADER_SIZE) {
        expected = MayStartHeader(receive.data(), received) ? 0 : -1;
        return n;
    }
    // The buffer grows as the packet's bytes arrive, not to what the header
    // announces.
    expected = AnnouncedLength(receive.data());
    return n;
}

NetReadResult qvSocket::ReceiveTcp(qvServer* server)
{
    bool any = false, gone = false;
    int32_t budget = NET_READ_BUDGET;
    while (handle >= 0 && state != eNetState_Closed && budget > 0) {
        if (expected == 0) {
            int32_t n = ReadHeader();
            if (n <= 0) {
                gone = n != -1;
                break;
            }
            any = true;
            budget -= n;
            if (expected == 0 && received < NET_PACKET_HEADER_SIZE)
                continue;
            if (expected == 0) {
                DebugConsole->Output("Bad packet length from %s:%d, connection dropped\n", peerText, peerPort);
                received = 0;
                return NetReadResult::Closed;
            }
        }
        int32_t n = -1;
        if (expected > 0 && received < expected) {
            int32_t room = std::min({ReceiveRoom(expected), expected - received, budget});
            // Nothing more has come, or no receive memory is free now: the
            // rest stays with the kernel.
            if (room <= 0)
                break;
            n = RecvSome(handle, receive.data() + received, room);
        } else if (expected < 0) {
            int32_t room = ReceiveRoom(NET_MAX_PACKET);
            if (room <= 0) {
                // Unframed data is handed on in pieces of at most the cap
                // (or of what receive memory allows).
                DeliverPartial(server);
                continue;
            }
            n = RecvSome(handle, receive.data() + received, std::min(room, budget));
        }
        if (n > 0) {
            received += n;
            budget -= n;
            any = true;
            stepBytes += n;
        } else if (n == 0 || n == -2) {
            gone = true;
        }
        if (expected > 0 && received >= expected) {
            DeliverPartial(server);
            continue;
        }
        if (n <= 0)
            break;
    }
    // Unframed bytes go on as one piece; so does the start of a header that
    // the peer closed on.
    if (handle >= 0 && received > 0 && (expected < 0 || (expected == 0 && gone)))
        DeliverPartial(server);
    if (gone)
        return NetReadResult::Closed;
    return any ? NetReadResult::Data : NetReadResult::Nothing;
}

void qvSocket::DeliverPartial(qvServer* server)
{
    int32_t length = received;
    expected = 0;
    received = 0;
    if (server != nullptr)
        server->OnPacket(this, receive.data(), length);
    else
        Deliver(length, receive.data());
    // The event may have closed this socket (its buffer is then gone already).
    if (handle >= 0)
        ReleaseReceive(true);
}

void qvSocket::ReceiveUdp()
{
    if (receive.size() < 65536)
        receive.resize(65536);
    for (int32_t i = 0; i < NET_DATAGRAM_BUDGET && handle >= 0; ++i) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        ssize_t n = recvfrom(handle, receive.data(), receive.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                             &fromLength);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        Network_AddressText(from.sin_addr, peerText);
        peerPort = ntohs(from.sin_port);
        int32_t length = static_cast<int32_t>(n);
        if (reliable) {
            int32_t at = Rely_Unwrap(tableIndex, receive.data(), length, peerText, peerPort);
            if (at >= 0)
                Deliver(length - at, receive.data() + at);
        } else {
            Deliver(length, receive.data());
        }
    }
}

void qvSocket::Deliver(int32_t length, const uint8_t* bytes)
{
    if (Network_Trace()) {
        DebugConsole->Output("RCV : ");
        Network_HexDump(DebugConsole, bytes, length);
    }
    const uint8_t* payload = bytes;
    int32_t size = length;
    bool framed = false;
    if (length >= NET_PACKET_HEADER_SIZE && Net_ReadWord(bytes) == NET_PACKET_MAGIC &&
        Net_ReadWord(bytes + 4) == static_cast<uint32_t>(NET_PACKET_HEADER_SIZE)) {
        uint32_t announced = Net_ReadWord(bytes + 8);
        int32_t present = length - NET_PACKET_HEADER_SIZE;
        payload = bytes + NET_PACKET_HEADER_SIZE;
        size = announced < static_cast<uint32_t>(present) ? static_cast<int32_t>(announced) : present;
        framed = true;
    }
    // A framed packet with an empty payload arrives as an empty buffer of
    // size 0; an empty unframed block (a datagram of no bytes) is not passed on.
    if (size <= 0 && !framed)
        return;
    int32_t index = Buffer_Create(size, 0, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr)
        return;
    if (size > 0)
        std::memcpy(buffer->GetData(), payload, static_cast<size_t>(size));
    Network_PostDataEvent(tableIndex, index, size);
    // The game may have deleted the buffer itself during the event.
    if (Buffer_Get(index) == buffer)
        Buffer_Delete(index);
}
