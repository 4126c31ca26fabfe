// The socket table behind the script's socket handles, the networking
// events and the per-frame network step.
#pragma once

#include <cstdint>

class qvSocket;
class qvServer;

/// Entries of the table; an index is a script socket handle.
constexpr int32_t NET_TABLE_SIZE = 1024;

/// Networking event types ("type" of async_load).
enum NetworkEventType : int32_t {
    eNetEvent_Connect = 1,
    eNetEvent_Disconnect = 2,
    eNetEvent_Data = 3,
    eNetEvent_NonBlockingConnect = 4,
};

struct NetSocketEntry {
    bool inUse = false;
    /// Made by a server for a client it accepted; that server reads it.
    bool accepted = false;
    qvSocket* socket = nullptr;
    qvServer* server = nullptr;
};

/// The hook before the event dispatcher installs it: the event goes nowhere.
void Net_DropEvent(int32_t map);
/// Fires the networking event (other event 68) with `map` as async_load on
/// every instance that has it; installed by the networking module.
struct NetworkEventHooks {
    static constexpr const char* kName = "network events";
    void (*fire)(int32_t map) = Net_DropEvent;
};
extern NetworkEventHooks g_NetworkEventHooks;

/// Empties the table (closing nothing: at registration).
void Network_ClearTable();
NetSocketEntry* Network_Entry(int32_t index);
/// First free entry marked in use, or -1.
int32_t Network_AllocSocketSlot();
/// Frees the entry holding the socket (closing it); its index or -1.
int32_t Network_FreeSocketSlotFor(qvSocket* socket);
void Network_Destroy(int32_t index);
void Network_CloseAll();
void Network_PollServers();
/// The socket that sends for an entry: its own, or its server's listener.
qvSocket* Network_SendingSocket(int32_t index);
/// UDP send of the first `size` bytes of a buffer (clamped to its used
/// bytes); framed sends on a reliable socket go through reliable UDP.
int32_t Network_SendUdp(int32_t index, const char* address, int32_t port, int32_t buffer, int32_t size, bool framed);
int32_t Network_SendUdpBuffer(int32_t index, const char* address, int32_t port, int32_t buffer, int32_t size);

void Network_PostConnectEvent(int32_t server, int32_t socket, int32_t port, const char* address, bool connected);
void Network_PostNonBlockingConnectEvent(int32_t socket, bool succeeded);
void Network_PostDataEvent(int32_t socket, int32_t buffer, int32_t size);

/// The frame's network step.
void Network_Tick();

/// Framed (SendPacket) or raw TCP send of a buffer's first `size` bytes
/// (clamped to its used bytes); -1 for a bad entry or buffer.
int32_t Network_SendTcp(int32_t index, int32_t buffer, int32_t size, bool framed);
/// UDP broadcast of a buffer's bytes: the bytes sent or a negative error.
int32_t Network_SendBroadcast(int32_t index, int32_t port, int32_t buffer, int32_t size);
