// The socket table, the networking events with their reused async_load map,
// and the per-frame step. Sockets and servers destroyed while the network
// code is still using them (from an event handler, say) are closed at once
// and freed at the end of the step.
#include "net/net_table.h"

#include <vector>

#include "core/buffer_registry.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/ds/ds_engine.h"
#include "core/ds/ds_registry.h"
#include "net/qv_server.h"
#include "net/qv_socket.h"
#include "net/reliable_udp.h"

NetworkEventHooks g_NetworkEventHooks;

void Net_DropEvent(int32_t) {}

namespace {

NetSocketEntry s_table[NET_TABLE_SIZE];
int32_t s_eventMap = -1;
std::vector<qvSocket*> s_deadSockets;
std::vector<qvServer*> s_deadServers;

void Bury(qvSocket* socket)
{
    if (socket == nullptr)
        return;
    socket->Close();
    socket->state = eNetState_Closed;
    s_deadSockets.push_back(socket);
}

void Bury(qvServer* server)
{
    if (server == nullptr)
        return;
    // The listener may be delivering the packet whose event destroyed it.
    Bury(server->listener);
    server->listener = nullptr;
    server->Close();
    s_deadServers.push_back(server);
}

void FreeBuried()
{
    for (qvSocket* s : s_deadSockets)
        delete s;
    for (qvServer* s : s_deadServers)
        delete s;
    s_deadSockets.clear();
    s_deadServers.clear();
}

// The map of every networking event: made on first use, cleared before each.
int32_t EventMap()
{
    if (s_eventMap < 0 || DsMap_Get(s_eventMap) == nullptr)
        s_eventMap = DsMap_Create();
    else
        DsMap_Clear(s_eventMap);
    return s_eventMap;
}

void Fire(int32_t map)
{
    g_NetworkEventHooks.fire(map);
}

// Where an entry's address and port are kept.
const qvSocket* AddressHolder(int32_t index)
{
    NetSocketEntry* e = Network_Entry(index);
    if (e == nullptr)
        return nullptr;
    if (e->socket != nullptr)
        return e->socket;
    return e->server != nullptr ? e->server->listener : nullptr;
}

void AddAddress(int32_t map, int32_t index)
{
    const qvSocket* holder = AddressHolder(index);
    DsMap_AddString(map, "ip", holder != nullptr ? holder->peerText : "");
    DsMap_AddReal(map, "port", holder != nullptr ? holder->peerPort : 0);
}

// Drops the servers' clients whose memory went to a waiting packet.
void ReclaimReceiveMemory()
{
    std::vector<qvSocket*> clients;
    for (const NetSocketEntry& e : s_table)
        if (e.inUse && e.accepted && e.socket != nullptr)
            clients.push_back(e.socket);
    for (qvSocket* client : Network_ReclaimReceiveMemory(clients)) {
        // The event of an earlier drop may have destroyed it or its server
        // (buried sockets stay allocated until the end of the step).
        for (const NetSocketEntry& e : s_table) {
            if (e.inUse && e.server != nullptr && e.server->HasClient(client)) {
                e.server->Disconnect(client);
                break;
            }
        }
    }
}

}  // namespace

void Network_ClearTable()
{
    for (NetSocketEntry& e : s_table)
        e = NetSocketEntry{};
}

NetSocketEntry* Network_Entry(int32_t index)
{
    if (index < 0 || index >= NET_TABLE_SIZE)
        return nullptr;
    return &s_table[index];
}

int32_t Network_AllocSocketSlot()
{
    for (int32_t i = 0; i < NET_TABLE_SIZE; ++i) {
        if (!s_table[i].inUse) {
            s_table[i] = NetSocketEntry{};
            s_table[i].inUse = true;
            return i;
        }
    }
    return -1;
}

int32_t Network_FreeSocketSlotFor(qvSocket* socket)
{
    for (int32_t i = 0; i < NET_TABLE_SIZE; ++i) {
        if (s_table[i].socket == socket) {
            Rely_ForgetSocket(i);
            Bury(s_table[i].socket);
            Bury(s_table[i].server);
            s_table[i] = NetSocketEntry{};
            return i;
        }
    }
    return -1;
}

void Network_Destroy(int32_t index)
{
    NetSocketEntry* e = Network_Entry(index);
    if (e == nullptr || !e->inUse)
        return;
    e->inUse = false;
    e->accepted = false;
    if (e->server != nullptr) {
        qvServer* server = e->server;
        // Its accepted clients stay open as ordinary sockets.
        for (NetSocketEntry& other : s_table)
            if (other.accepted && other.socket != nullptr && server->RemoveClient(other.socket))
                other.accepted = false;
        Bury(server);
    } else if (e->socket != nullptr) {
        for (NetSocketEntry& other : s_table)
            if (other.server != nullptr)
                other.server->RemoveClient(e->socket);
        Bury(e->socket);
    }
    Rely_ForgetSocket(index);
    e->socket = nullptr;
    e->server = nullptr;
}

void Network_CloseAll()
{
    for (int32_t i = 0; i < NET_TABLE_SIZE; ++i)
        Network_Destroy(i);
    Rely_Reset();
    FreeBuried();
    // The event map goes with the sockets that filled it.
    if (s_eventMap >= 0 && DsMap_Get(s_eventMap) != nullptr)
        DsMap_Destroy(s_eventMap);
    s_eventMap = -1;
}

void Network_PollServers()
{
    for (NetSocketEntry& e : s_table)
        if (e.inUse && e.server != nullptr)
            e.server->Poll();
}

qvSocket* Network_SendingSocket(int32_t index)
{
    NetSocketEntry* e = Network_Entry(index);
    if (e == nullptr || !e->inUse)
        return nullptr;
    if (e->socket != nullptr)
        return e->socket;
    return e->server != nullptr ? e->server->listener : nullptr;
}

namespace {

// The socket that sends for an entry and the bytes of a buffer to send: at
// most its used bytes (-1 or more than that sends all of them), so no memory
// past the data goes out. Null for a bad entry or buffer.
qvSocket* SendSource(int32_t index, int32_t bufferIndex, int32_t size, const uint8_t** bytes, int32_t* length)
{
    qvSocket* socket = Network_SendingSocket(index);
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (socket == nullptr || buffer == nullptr)
        return nullptr;
    int32_t used = buffer->UsedSize();
    *bytes = buffer->GetData();
    *length = size < 0 || size > used ? used : size;
    return socket;
}

}  // namespace

int32_t Network_SendUdp(int32_t index, const char* address, int32_t port, int32_t bufferIndex, int32_t size, bool framed)
{
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    qvSocket* socket = SendSource(index, bufferIndex, size, &bytes, &length);
    if (socket == nullptr)
        return -1;
    if (framed && socket->reliable)
        return Rely_SendData(index, address, port, bytes, length);
    return socket->SendTo(address, port, bytes, length, framed);
}

int32_t Network_SendUdpBuffer(int32_t index, const char* address, int32_t port, int32_t bufferIndex, int32_t size)
{
    return Network_SendUdp(index, address, port, bufferIndex, size, false);
}

int32_t Network_SendTcp(int32_t index, int32_t bufferIndex, int32_t size, bool framed)
{
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    qvSocket* socket = SendSource(index, bufferIndex, size, &bytes, &length);
    if (socket == nullptr)
        return -1;
    return framed ? socket->SendPacket(bytes, length) : socket->Send(bytes, length);
}

int32_t Network_SendBroadcast(int32_t index, int32_t port, int32_t bufferIndex, int32_t size)
{
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    qvSocket* socket = SendSource(index, bufferIndex, size, &bytes, &length);
    if (socket == nullptr)
        return -1;
    int32_t r = socket->Broadcast(port, bytes, length);
    return r == 0 ? length : r;
}

void Network_PostConnectEvent(int32_t server, int32_t socket, int32_t port, const char* address, bool connected)
{
    int32_t map = EventMap();
    DsMap_AddReal(map, "type", connected ? eNetEvent_Connect : eNetEvent_Disconnect);
    DsMap_AddReal(map, "id", server);
    DsMap_AddReal(map, "socket", socket);
    DsMap_AddReal(map, "port", port);
    DsMap_AddString(map, "ip", address != nullptr ? address : "");
    Fire(map);
}

void Network_PostNonBlockingConnectEvent(int32_t socket, bool succeeded)
{
    int32_t map = EventMap();
    DsMap_AddReal(map, "type", eNetEvent_NonBlockingConnect);
    DsMap_AddReal(map, "socket", socket);
    DsMap_AddReal(map, "id", socket);
    DsMap_AddReal(map, "succeeded", succeeded ? 1 : 0);
    AddAddress(map, socket);
    Fire(map);
}

void Network_PostDataEvent(int32_t socket, int32_t buffer, int32_t size)
{
    int32_t map = EventMap();
    DsMap_AddReal(map, "type", eNetEvent_Data);
    DsMap_AddReal(map, "id", socket);
    DsMap_AddReal(map, "buffer", buffer);
    DsMap_AddReal(map, "size", size);
    AddAddress(map, socket);
    Fire(map);
}

void Network_Tick()
{
    for (int32_t i = 0; i < NET_TABLE_SIZE; ++i) {
        NetSocketEntry& e = s_table[i];
        if (!e.inUse)
            continue;
        if (e.socket != nullptr)
            e.socket->PollConnect();
        if (e.server != nullptr) {
            e.server->Poll();
            continue;
        }
        qvSocket* s = e.socket;
        if (s == nullptr || !e.inUse || e.accepted || s->handle < 0 || s->connectPending || s->handshakeRunning ||
            s->state == eNetState_Closed || (s->type != NET_SOCKET_UDP && s->state == eNetState_None))
            continue;
        if (s->type == NET_SOCKET_UDP) {
            s->ReceiveUdp();
            continue;
        }
        NetReadResult read = s->ReceiveTcp(nullptr);
        // An event handler may have destroyed the socket meanwhile.
        if (!e.inUse || e.socket != s)
            continue;
        // Judged after the read, like a server's clients.
        s->TrackStall(Timing_Time());
        const bool stalled = s->PacketStall() > 0;
        if (stalled)
            DebugConsole->Output("Server %s:%d stopped sending its packet, connection dropped\n", s->peerText, s->peerPort);
        if (stalled || read == NetReadResult::Closed) {
            // A client whose peer has gone (or sent a bad length, or stalled)
            // stops receiving; it stays in the table until destroyed.
            s->Shutdown();
            s->state = eNetState_Closed;
        }
    }
    // Every socket has been read: a packet that waited for memory may take
    // it from servers' clients with more of their packets still to come.
    ReclaimReceiveMemory();
    Rely_Tick();
    FreeBuried();
}
