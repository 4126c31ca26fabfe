// Fuzz target of what network peers send: the TCP stream cut into framed
// packets (headers arriving in pieces, lengths checked before anything is
// held, unframed data passed on as it comes) and the reliable UDP layer's
// datagrams (checksum, kind, sequence, acknowledgements). The first byte
// picks the path: bit 0 clear, the rest is a stream written to a connected
// socket in pieces of (byte 1) bytes with a read pass after each; bit 0 set,
// the rest is datagrams, each a u16 length and its bytes, whose checksum
// the harness puts right when bit 1 is set so the layer's inside is reached.
// Every packet handed to the game is checked against the buffer it came in.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/buffer_registry.h"
#include "core/checksum.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "core/ibuffer.h"
#include "net/net_table.h"
#include "net/qv_socket.h"
#include "net/reliable_udp.h"

namespace {

double MapReal(CDS_Map* map, const char* key)
{
    RValue k = RValue_String(key);
    DsMapEntry* e = map->Find(&k);
    RValue_Clear(&k);
    return e != nullptr ? e->value.val : -1;
}

// The data event: the buffer holds exactly the packet's bytes.
void CheckEvent(int32_t map)
{
    CDS_Map* m = DsMap_Get(map);
    if (m == nullptr || MapReal(m, "type") != static_cast<double>(eNetEvent_Data))
        return;
    IBuffer* buffer = Buffer_Get(static_cast<int32_t>(MapReal(m, "buffer")));
    auto size = static_cast<int32_t>(MapReal(m, "size"));
    if (buffer == nullptr || size < 0 || buffer->Size() < size)
        __builtin_trap();
    volatile uint8_t sum = 0;
    for (int32_t i = 0; i < size; ++i)
        sum = static_cast<uint8_t>(sum + buffer->GetData()[i]);
}

void Stream(const uint8_t* data, size_t size, size_t piece)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds) != 0)
        return;
    sockaddr_in peer{};
    {
        qvSocket socket(fds[0], NET_SOCKET_TCP, peer);
        bool closed = false;
        for (size_t at = 0; at < size && !closed; at += piece) {
            size_t n = std::min(piece, size - at);
            if (write(fds[1], data + at, n) != static_cast<ssize_t>(n))
                break;
            closed = socket.ReceiveTcp(nullptr) == NetReadResult::Closed;
        }
        shutdown(fds[1], SHUT_WR);
        for (int pass = 0; pass < 8 && !closed; ++pass)
            closed = socket.ReceiveTcp(nullptr) == NetReadResult::Closed;
    }
    close(fds[1]);
    // Every byte a connection held is given back when it goes.
    if (Network_ReceiveHeldTotal() != 0)
        __builtin_trap();
}

void Datagrams(const uint8_t* data, size_t size, bool fixChecksum)
{
    qvSocket socket(NET_SOCKET_UDP);
    socket.reliable = true;
    uint8_t datagram[65536];
    for (size_t at = 0; at + 2 <= size;) {
        size_t n = std::min<size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
        std::memcpy(datagram, data + at + 2, n);
        at += 2 + n;
        if (fixChecksum && n >= 4) {
            uint32_t crc = CRC32_Block(datagram + 4, n - 4);
            std::memcpy(datagram, &crc, 4);
        }
        int32_t length = static_cast<int32_t>(n);
        int32_t payload = Rely_Unwrap(0, datagram, length, "127.0.0.1", 6510);
        if (payload > length)
            __builtin_trap();
        if (payload >= 0)
            socket.Deliver(length - payload, datagram + payload);
    }
    Rely_Tick();
    Rely_Reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 65536)
        return 0;
    g_NetworkEventHooks.fire = CheckEvent;
    if ((data[0] & 1) == 0)
        Stream(data + 2, size - 2, data[1] == 0 ? size : data[1]);
    else
        Datagrams(data + 1, size - 1, (data[0] & 2) != 0);
    Ds_DestroyAll();
    return 0;
}
