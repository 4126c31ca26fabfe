// One game socket (TCP or UDP over IPv4) with the framed-packet reassembly
// state, the client handshake and the non-blocking connect. Handles are
// always non-blocking: waits that the game asks for (blocking connect and
// handshake, sends) go through poll with a time-out, never a blocking call.
#pragma once

#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <utility>
#include <vector>

#include "net/socket_layer.h"

class qvServer;
class qvSocket;

/// Allocates like std::allocator but leaves bytes it makes uncleared: a
/// receive buffer's bytes are each written by a read before they are used,
/// so growing one to 16 MB need not clear it first.
template <class T>
struct NetUnclearedAllocator : std::allocator<T> {
    template <class U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
using NetBytes = std::vector<uint8_t, NetUnclearedAllocator<uint8_t>>;

/// Socket types (`network_socket_*`).
constexpr int32_t NET_SOCKET_TCP = 0;
constexpr int32_t NET_SOCKET_UDP = 1;
constexpr int32_t NET_SOCKET_BLUETOOTH = 2;

/// Handshake states of a socket.
enum NetSocketState : int32_t {
    eNetState_None = 0,
    eNetState_GreetingSent = 1,
    eNetState_Connected = 2,
    eNetState_Closed = 3,
};

/// Program-wide network settings (`network_set_config`).
struct NetworkConfig {
    int32_t connectTimeoutMs = 50000;
    bool nonBlockingConnect = false;
    /// How long a packet in progress may take no byte (NET_PACKET_STALL_MS).
    int32_t packetStallMs = NET_PACKET_STALL_MS;
    /// Receive memory all sockets may hold above their first 4 KB
    /// (NET_MAX_PENDING_TOTAL).
    int64_t receiveBound = NET_MAX_PENDING_TOTAL;
};
NetworkConfig& Network_Config();

/// Receive-buffer bytes all sockets hold above their first 4 KB (at most
/// NetworkConfig::receiveBound).
int64_t Network_ReceiveHeldTotal();
/// Once per network step, after every socket was read: when a packet waited
/// for receive memory, the one of those with the fewest bytes still to come
/// (neither read nor waiting at its socket) takes what it needs from the
/// packets in progress of `clients` (servers' clients) with the most still
/// to come, never from one with fewer still to come than it has. Those are logged, their
/// memory is given back and their connections are shut; the caller drops
/// them from their servers. Nothing is taken when they would not free
/// enough: the packet then waits.
std::vector<qvSocket*> Network_ReclaimReceiveMemory(const std::vector<qvSocket*>& clients);

/// What one TCP read pass found.
enum class NetReadResult { Nothing, Data, Closed };

class qvSocket {
public:
    explicit qvSocket(int32_t type);
    /// Wraps an accepted handle with a 4 KB receive buffer.
    qvSocket(int handle, int32_t type, const sockaddr_in& peer);
    ~qvSocket();
    qvSocket(const qvSocket&) = delete;
    qvSocket& operator=(const qvSocket&) = delete;

    // ---- socket operations ------------------------------------------------
    /// Opens a socket of the type (UDP or TCP).
    bool OpenByType();
    /// Opens when needed, sets the options and non-blocking mode; 0 or -1.
    int32_t Create();
    /// Stores the time-outs (milliseconds) used for sends and waits.
    int32_t SetTimeouts(int32_t receiveMs, int32_t sendMs);
    /// Binds to any local address on the port; 0 or -1 (logged).
    int32_t Bind(int32_t port);
    int32_t Listen(int32_t backlog);
    /// An accepted handle (non-blocking), or -1 (logged unless none was
    /// waiting); the peer goes to `peer`.
    int Accept(sockaddr_in* peer);
    /// TCP connect; 0, or negative on failure. Non-blocking mode leaves the
    /// connect pending for PollConnect.
    int32_t Connect(const char* address, int32_t port);
    /// Sends all bytes, waiting up to the send time-out while the kernel's
    /// buffer is full; bytes sent, or -1 when nothing could be sent.
    int32_t Send(const uint8_t* bytes, int32_t length);
    /// Bytes waiting to be read (0 when none or on error).
    int32_t BytesAvailable() const;
    /// UDP send; 0, -1 bad address, -2 failed, -3 short.
    int32_t SendToAddress(const char* address, int32_t port, const uint8_t* bytes, int32_t length);
    /// UDP broadcast to 255.255.255.255 on the port; 0, -1, -2 or -3.
    int32_t Broadcast(int32_t port, const uint8_t* bytes, int32_t length);
    /// Shuts both ways and closes the handle.
    void Shutdown();
    /// Frees the buffers and closes both handles.
    void Close();
    /// Reads what is there (up to `limit` bytes) into the receive buffer from
    /// its start; bytes read.
    int32_t ReadAvailable(int32_t limit);
    /// ReadAvailable until data arrives or `ms` pass, polling the game's own
    /// servers meanwhile so that a game connecting to itself is answered.
    int32_t WaitRead(int32_t ms, int32_t limit);

    // ---- framing and handshake (socket_framing.cpp, socket_handshake.cpp) --
    /// Framed TCP send of header and payload in one piece.
    int32_t SendPacket(const uint8_t* bytes, int32_t length);
    /// UDP send with or without the header; bytes sent or negative.
    int32_t SendTo(const char* address, int32_t port, const uint8_t* bytes, int32_t length, bool framed);
    /// Reads the stream into packets and delivers them (to `server` when
    /// given); Closed when the peer went away or sent a bad length.
    NetReadResult ReceiveTcp(qvServer* server);
    /// Reads the waiting datagrams of a client UDP socket and delivers them.
    void ReceiveUdp();
    /// Makes a buffer of the payload and posts the data event.
    void Deliver(int32_t length, const uint8_t* bytes);
    void DeliverPartial(qvServer* server);
    /// Connect, then the client handshake (blocking unless configured not to).
    int32_t ConnectHandshake(const char* address, int32_t port);
    /// 0 failed (closed), 1 still running, 2 connected.
    int32_t HandshakeStep();
    /// Progress of a non-blocking connect and handshake (each frame).
    void PollConnect();

    int handle = -1;
    int broadcastHandle = -1;
    int32_t type = NET_SOCKET_TCP;
    int32_t state = eNetState_None;
    bool connectPending = false;
    bool handshakeNeeded = false;
    bool handshakeRunning = false;
    bool reliable = false;
    int32_t handshakeStep = 0;
    int64_t handshakeStart = 0;
    int64_t connectStart = 0;
    NetBytes receive;
    std::vector<uint8_t> sendFrame;
    int32_t tableIndex = -1;
    char peerText[16] = {};
    int32_t peerPort = 0;
    int32_t receiveTimeoutMs = 120;
    int32_t sendTimeoutMs = 120;
    /// 0 waiting for a header, -1 unframed data, > 0 total packet bytes.
    int32_t expected = 0;
    int32_t received = 0;
    /// Receive-buffer bytes this socket holds against NET_MAX_PENDING_TOTAL.
    int64_t receiveHeld = 0;
    /// Bytes taken since the last TrackStall.
    int32_t stepBytes = 0;
    /// Microseconds the framed packet in progress has gone without a byte
    /// taken or waiting at the socket (as of the last TrackStall).
    int64_t stalledMicros = 0;
    int64_t stallCheckedAt = 0;

    /// Brings the stall clock up to `now`; called once per step after the
    /// step's reads. Only time in which nothing waits at the socket counts:
    /// bytes the server put off are not a stall.
    void TrackStall(int64_t now);
    /// Microseconds the packet in progress has stalled past the stall time
    /// (NetworkConfig::packetStallMs) as of the last TrackStall; 0 within it.
    int64_t PacketStall() const;
    /// Bytes of the framed packet in progress neither read nor waiting at
    /// the socket; 0 when there is none.
    int64_t BytesToCome() const;

private:
    friend std::vector<qvSocket*> Network_ReclaimReceiveMemory(const std::vector<qvSocket*>& clients);
    // Reads up to a header into the receive buffer and sets the expected
    // length; the recv result (> 0 read, 0 closed, -1 nothing, -2 error).
    int32_t ReadHeader();
    // What the receive buffer grows to next (doubling, up to `limit`
    // bytes), and whether the total for all connections has room for it.
    size_t NextSize(int32_t limit) const;
    bool Fits(size_t size) const;
    // Grows the buffer to `size` and reserves it against the total.
    void Grow(size_t size);
    // Offers a framed packet refused memory to Network_ReclaimReceiveMemory.
    void WaitForMemory();
    // Free space at the end of the receive buffer, which is grown (up to
    // `limit` bytes) when full and bytes wait at the socket; 0 when there
    // are none or the total for all connections leaves no room now.
    int32_t ReceiveRoom(int32_t limit);
    // Gives the grown receive buffer back once its packet is delivered.
    void ReleaseReceive(bool keepSmall);
    bool FinishBlockingConnect();
};
