// A listening socket with its accepted clients: TCP servers greet and check
// each client (unless raw) and read their packets; UDP servers read the
// datagrams of every sender. Polls never wait.
#pragma once

#include <cstdint>
#include <vector>

#include "net/qv_socket.h"

/// Most clients one server may hold.
constexpr int32_t NET_MAX_CLIENTS = 1014;
/// A client that has not answered the greeting after this long is dropped
/// and its slot freed.
constexpr int32_t NET_GREETING_TIMEOUT_MS = 10000;

class qvServer {
public:
    explicit qvServer(bool raw);
    ~qvServer();
    qvServer(const qvServer&) = delete;
    qvServer& operator=(const qvServer&) = delete;

    /// Opens, binds and (TCP) listens; 0 or negative.
    int32_t Start(int32_t type, int32_t port, int32_t maxClients);
    void Poll();
    void PollTcp();
    void PollUdp();
    /// A whole packet (or unframed piece) read from one of the clients.
    void OnPacket(qvSocket* socket, const uint8_t* bytes, int32_t length);
    /// Takes a client out of the set; true when it was there.
    bool RemoveClient(qvSocket* socket);
    bool HasClient(const qvSocket* socket) const;
    /// Logs the client's going, takes it out and frees its table entry,
    /// posting the disconnect event when it had connected.
    void Disconnect(qvSocket* client);
    void SetId(int32_t index);
    void Close();

    qvSocket* listener = nullptr;
    /// The listening socket first, then the accepted clients.
    std::vector<qvSocket*> clients;
    std::vector<uint8_t> udpReceive;
    int32_t tableIndex = -1;
    bool raw = false;
    int32_t type = NET_SOCKET_TCP;
    int32_t maxClients = NET_MAX_CLIENTS;
    int32_t connected = 0;

private:
    // Accepts every connection waiting (up to the listen queue's length).
    void AcceptWaiting();
    // Accepts one connection and greets it, or refuses it; false when none
    // was waiting.
    bool AcceptOne();
    void DropSilentClients();
    // Reads every client (and accepts every connection) poll finds ready.
    void ReadReadyTcp();
    // Brings the clients' stall clocks up to now and drops the one whose
    // packet in progress is furthest past the stall time.
    void DropStalledClient();
};
