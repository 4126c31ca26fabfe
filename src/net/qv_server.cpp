// TCP and UDP servers: accepting, greeting and checking clients, reading
// them without waiting, and dropping those that leave or fail the check.
#include "net/qv_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <poll.h>
#include <string>
#include <sys/socket.h>

#include "core/clock.h"
#include "core/console.h"
#include "net/net_table.h"
#include "net/packet_header.h"
#include "net/socket_layer.h"

namespace {

// Connections the kernel holds for a server between two polls (the system's
// most): players who join together all get in, and each poll takes at most
// this many, so a stream of arrivals cannot hold up a frame.
constexpr int32_t kListenQueue = SOMAXCONN;

}  // namespace

qvServer::qvServer(bool rawServer) : raw(rawServer) { Network_Startup(); }

qvServer::~qvServer() { Close(); }

// Zero means the server is running. Each failure after the listener is made goes through Close,
// which deletes it, and the client list is filled only at the end, so a failed start leaves no
// listener behind and an empty list.
int32_t qvServer::Start(int32_t serverType, int32_t port, int32_t maximum)
{
    type = serverType;
    maxClients = maximum;
    if (type != NET_SOCKET_TCP && type != NET_SOCKET_UDP)
        return -1;
    listener = new qvSocket(type);
    if (listener->Create() != 0) {
        DebugConsole->Output("Error: Can't open main server socket\n");
        Close();
        return -1;
    }
    if (listener->Bind(port) != 0) {
        DebugConsole->Output("cannot bind port ");
        Close();
        return -1;
    }
    if (type == NET_SOCKET_TCP) {
        if (listener->Listen(kListenQueue) != 0) {
            DebugConsole->Output("cannot listen on selected port");
            Close();
            return -1;
        }
    } else {
        // A UDP datagram's length field is 16 bits, so 65536 bytes hold the largest one and
        // recvfrom never cuts it short.
        udpReceive.resize(65536);
    }
    listener->peerPort = port;
    listener->tableIndex = tableIndex;
    clients.assign(1, listener);
    return 0;
}

// The listener carries the same index, since its events are posted under it. Start copies the
// index too, so the two calls may come in either order.
void qvServer::SetId(int32_t index)
{
    tableIndex = index;
    if (listener != nullptr)
        listener->tableIndex = index;
}

bool qvServer::HasClient(const qvSocket* socket) const
{
    return std::find(clients.begin(), clients.end(), socket) != clients.end();
}

bool qvServer::RemoveClient(qvSocket* socket)
{
    // The search starts after the listener in slot 0, so the listener can't be removed as a
    // client; an empty list has no slot to skip.
    auto it = std::find(clients.begin() + (clients.empty() ? 0 : 1), clients.end(), socket);
    if (it == clients.end())
        return false;
    clients.erase(it);
    --connected;
    return true;
}

// Accepted clients are only forgotten here, not closed: they belong to their table entries. A
// second call finds a null listener and empty lists and does nothing, which the destructor relies
// on.
void qvServer::Close()
{
    delete listener;
    listener = nullptr;
    clients.clear();
    std::vector<uint8_t>().swap(udpReceive);
}

void qvServer::Poll()
{
    if (listener == nullptr || listener->handle < 0)
        return;
    if (type == NET_SOCKET_UDP)
        PollUdp();
    else
        PollTcp();
}

void qvServer::AcceptWaiting()
{
    // The listener is tested before each accept because a raw server's connect event runs script
    // code that may destroy this server.
    for (int32_t i = 0; i < kListenQueue && listener != nullptr && AcceptOne(); ++i) {
    }
}

bool qvServer::AcceptOne()
{
    sockaddr_in peer{};
    int fd = listener->Accept(&peer);
    if (fd < 0)
        return false;
    auto* client = new qvSocket(fd, NET_SOCKET_TCP, peer);
    // A full server never asks for a slot, so none is left marked in use: with maxClients 2 and 2
    // connected, slot is -1. A full socket table gives -1 as well.
    int32_t slot = connected >= maxClients ? -1 : Network_AllocSocketSlot();
    if (slot < 0) {
        DebugConsole->Output("Client Refused: %s\n", client->peerText);
        if (client->Send(reinterpret_cast<const uint8_t*>(NET_REFUSAL), 6) != 6)
            DebugConsole->Output("send error");
        delete client;
        // A refusal still counts as an accepted connection, so AcceptWaiting goes on to the next
        // one in the queue.
        return true;
    }
    NetSocketEntry* entry = Network_Entry(slot);
    entry->accepted = true;
    entry->socket = client;
    client->tableIndex = slot;
    ++connected;
    clients.push_back(client);
    DebugConsole->Output("Client(%d) Connected: %s\n", slot, client->peerText);
    // From here on the client's events report the port the server listens on.
    client->peerPort = listener->peerPort;
    if (raw) {
        client->state = eNetState_Connected;
        Network_PostConnectEvent(tableIndex, slot, client->peerPort, client->peerText, true);
        return true;
    }
    client->state = eNetState_GreetingSent;
    client->handshakeStart = Timing_Time();
    if (client->Send(reinterpret_cast<const uint8_t*>(NET_GREETING), NET_GREETING_SIZE) != NET_GREETING_SIZE) {
        DebugConsole->Output("send error");
        // No connect event went out, so Disconnect will later post no disconnect event for this
        // client either.
        client->state = eNetState_Closed;
    }
    return true;
}

// The order matters: whether it had connected is read before the state is overwritten, and port
// and address are copied before the table entry is given up. The event comes last, so its handler
// sees the client already gone from both the list and the table.
void qvServer::Disconnect(qvSocket* client)
{
    DebugConsole->Output("Client(%d) Disconnected: %s\n", client->tableIndex, client->peerText);
    bool wasConnected = client->state == eNetState_Connected;
    RemoveClient(client);
    client->Shutdown();
    client->state = eNetState_Closed;
    int32_t port = client->peerPort;
    std::string address = client->peerText;
    int32_t index = Network_FreeSocketSlotFor(client);
    if (wasConnected)
        Network_PostConnectEvent(tableIndex, index, port, address.c_str(), false);
}

void qvServer::DropSilentClients()
{
    const int64_t now = Timing_Time();
    // Collected first, because Disconnect erases from the client list being walked.
    std::vector<qvSocket*> silent;
    for (size_t i = 1; i < clients.size(); ++i)
        if (clients[i]->state == eNetState_GreetingSent &&
            now - clients[i]->handshakeStart > static_cast<int64_t>(NET_GREETING_TIMEOUT_MS) * 1000)
            silent.push_back(clients[i]);
    for (qvSocket* client : silent) {
        DebugConsole->Output("Client(%d) did not answer the greeting: %s\n", client->tableIndex, client->peerText);
        Disconnect(client);
    }
}

void qvServer::DropStalledClient()
{
    // The packet furthest past the stall time goes, one a step.
    const int64_t now = Timing_Time();
    qvSocket* stalled = nullptr;
    // Starting from 0 leaves out clients that are not stalled. With stalls of 0, 300 and 900 the
    // third client goes; on a tie the earlier one does.
    int64_t most = 0;
    for (size_t i = 1; i < clients.size(); ++i) {
        qvSocket* client = clients[i];
        client->TrackStall(now);
        const int64_t stall = client->PacketStall();
        if (stall > most) {
            most = stall;
            stalled = client;
        }
    }
    if (stalled != nullptr) {
        DebugConsole->Output("Client(%d) stopped sending its packet: %s, connection dropped\n", stalled->tableIndex,
                             stalled->peerText);
        Disconnect(stalled);
    }
}

void qvServer::PollTcp()
{
    if (!raw)
        DropSilentClients();
    ReadReadyTcp();
    // Judged after this poll's reads: bytes that arrived while the game was
    // busy (a long frame, a debugger pause) are progress, not a stall.
    if (listener != nullptr)
        DropStalledClient();
}

void qvServer::ReadReadyTcp()
{
    // A copy of the sockets, since accepting and event handlers change the client list while these
    // are served. Clients accepted in this pass are first read in the next poll.
    std::vector<qvSocket*> ready;
    {
        std::vector<pollfd> fds;
        fds.reserve(clients.size());
        for (qvSocket* s : clients)
            fds.push_back(pollfd{s->handle, POLLIN, 0});
        int r = poll(fds.data(), fds.size(), 0);
        if (r < 0)
            Network_ReportError(errno);
        if (r <= 0)
            return;
        // Entries still match the client list by position here. Testing for any flag also picks up
        // hang-ups and errors, so that reading the socket can find it closed.
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents != 0)
                ready.push_back(clients[i]);
    }
    for (qvSocket* s : ready) {
        // An event handler may have destroyed this server or that client.
        if (listener == nullptr)
            return;
        if (s == listener) {
            AcceptWaiting();
            continue;
        }
        if (!HasClient(s))
            continue;
        NetReadResult r = s->state == eNetState_Closed ? NetReadResult::Closed : s->ReceiveTcp(this);
        if (listener == nullptr)
            return;
        // Membership is checked again because the read may have run a handler that removed the
        // client. A failed login arrives here through its Closed state.
        if (HasClient(s) && (r == NetReadResult::Closed || s->state == eNetState_Closed || s->handle < 0))
            Disconnect(s);
    }
}

void qvServer::PollUdp()
{
    // The budget keeps a flood of datagrams from holding up the frame; what is left waits in the
    // kernel for the next poll. An interrupted read uses up one turn.
    for (int32_t i = 0; i < NET_DATAGRAM_BUDGET && listener != nullptr && listener->handle >= 0; ++i) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        ssize_t n = recvfrom(listener->handle, udpReceive.data(), udpReceive.size(), MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The sender is written onto the listener before delivery because data events take their
        // address and port from there; each datagram overwrites the last.
        Network_AddressText(from.sin_addr, listener->peerText);
        listener->peerPort = ntohs(from.sin_port);
        OnPacket(listener, udpReceive.data(), static_cast<int32_t>(n));
    }
}

void qvServer::OnPacket(qvSocket* socket, const uint8_t* bytes, int32_t length)
{
    if (type == NET_SOCKET_TCP && socket->state == eNetState_GreetingSent) {
        // Net_StartsWith is content with 12 bytes, so the second test turns away an answer that
        // has the right three words but lacks the fourth. That fourth word's value is not checked.
        if (Net_StartsWith(bytes, length, NET_ANSWER_A, NET_ANSWER_B, NET_ANSWER_SIZE) && length >= NET_ANSWER_SIZE) {
            uint8_t confirm[NET_CONFIRM_SIZE];
            Net_WriteRecord(confirm, NET_CONFIRM_C, NET_CONFIRM_D, NET_CONFIRM_SIZE);
            socket->Send(confirm, NET_CONFIRM_SIZE);
            // Confirmation and state come before the event, so anything a connect handler sends
            // follows the confirmation on the wire.
            socket->state = eNetState_Connected;
            Network_PostConnectEvent(tableIndex, socket->tableIndex, socket->peerPort, socket->peerText, true);
        } else {
            // The poll drops it once its read ends (no connect event was sent).
            DebugConsole->Output("ERROR: login failed\n");
            socket->state = eNetState_Closed;
        }
        return;
    }
    socket->Deliver(length, bytes);
}
