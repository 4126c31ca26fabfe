// Socket operations of qvSocket over POSIX sockets: every handle is
// non-blocking, every send carries MSG_NOSIGNAL, and waits use poll.
#include "net/qv_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/clock.h"
#include "core/console.h"
#include "net/net_table.h"
#include "net/socket_layer.h"

namespace {

bool SetNonBlocking(int fd)
{
    int flags = fcntl(fd, F_GETFL, 0);
    // The flags are read first and O_NONBLOCK is added to them, so other flags on the handle
    // survive.
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

void CloseHandle(int* fd)
{
    // Resetting to -1 makes a repeated call harmless: the kernel may reuse a closed number, and a
    // second close would then hit someone else's descriptor.
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}

sockaddr_in AddressOf(const in_addr& ip, int32_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr = ip;
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

// Waits up to `ms` for the handle to be ready for `events`.
bool WaitReady(int fd, short events, int32_t ms)
{
    pollfd p{fd, events, 0};
    // Timing_Time counts microseconds, so 50 ms becomes a deadline 50000 ahead. The deadline stays
    // fixed while a signal (EINTR) restarts the loop, so interruptions do not lengthen the wait.
    int64_t end = Timing_Time() + static_cast<int64_t>(ms) * 1000;
    for (;;) {
        int64_t left = (end - Timing_Time()) / 1000;
        int r = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        // A positive result can also mean an error or hang-up on the handle, so callers must still
        // check the outcome of what they waited for.
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

}  // namespace

NetworkConfig& Network_Config()
{
    static NetworkConfig config;
    return config;
}

qvSocket::qvSocket(int32_t socketType) : type(socketType) {}

qvSocket::qvSocket(int acceptedHandle, int32_t socketType, const sockaddr_in& peer)
    : handle(acceptedHandle), type(socketType)
{
    // These 4096 bytes match kReceiveBase, so they are not counted in receiveHeld; only growth
    // beyond them is charged to the shared total.
    receive.resize(4096);
    Network_AddressText(peer.sin_addr, peerText);
    peerPort = ntohs(peer.sin_port);
}

// Close gives the held receive memory back to the total and clears the waiting-socket pointer if
// it is this one, which would otherwise dangle.
qvSocket::~qvSocket() { Close(); }

bool qvSocket::OpenByType()
{
    // Any type other than NET_SOCKET_UDP opens a TCP stream.
    handle = type == NET_SOCKET_UDP ? socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP) : socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    return handle >= 0;
}

int32_t qvSocket::Create()
{
    // A handle that is already open is kept and only has its options set.
    if (handle < 0 && !OpenByType()) {
        DebugConsole->Output("Error: Can't create socket\n");
        return -1;
    }
    if (type != NET_SOCKET_UDP) {
        int on = 1;
        if (setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
            DebugConsole->Output("Error (0x%8x): Could not set socket option\n", errno);
        // With lingering off, close returns at once and the kernel goes on sending what is still
        // queued.
        linger off{0, 0};
        if (setsockopt(handle, SOL_SOCKET, SO_LINGER, &off, sizeof off) != 0)
            DebugConsole->Output("Error (0x%08x): Could not set socket option\n", errno);
    }
    if (!SetNonBlocking(handle)) {
        DebugConsole->Output("Error: Can't put socket into ASYNC mode\n");
        return -1;
    }
    return SetTimeouts(receiveTimeoutMs, sendTimeoutMs);
}

int32_t qvSocket::SetTimeouts(int32_t receiveMs, int32_t sendMs)
{
    // The handles never block; the send time-out bounds how long a send
    // waits for room in the kernel's buffer.
    receiveTimeoutMs = receiveMs < 0 ? 0 : receiveMs;
    // With 0, Send gives up as soon as the kernel's buffer is full.
    sendTimeoutMs = sendMs < 0 ? 0 : sendMs;
    return 0;
}

int32_t qvSocket::Bind(int32_t port)
{
    // Listening ports can be taken again at once after a previous run.
    int on = 1;
    if (type != NET_SOCKET_UDP)
        setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    in_addr any{};
    any.s_addr = htonl(INADDR_ANY);
    sockaddr_in a = AddressOf(any, port);
    if (bind(handle, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        DebugConsole->Output("Error (0x%8x): Can't bind port\n", errno);
        return -1;
    }
    return 0;
}

int32_t qvSocket::Listen(int32_t backlog)
{
    if (listen(handle, backlog) != 0) {
        DebugConsole->Output("Error: Can't listen to socket\n");
        return -1;
    }
    return 0;
}

int qvSocket::Accept(sockaddr_in* peer)
{
    // accept reads this as the room in `peer` and writes back the length used, so it must be set
    // before the call.
    socklen_t length = sizeof *peer;
    int fd = accept(handle, reinterpret_cast<sockaddr*>(peer), &length);
    if (fd < 0) {
        // none waiting is how a server's accepting ends, not an error
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            Network_ReportError(errno);
        return -1;
    }
    // On Linux an accepted handle does not inherit O_NONBLOCK from the listening one, so it is set
    // here.
    SetNonBlocking(fd);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

int32_t qvSocket::Connect(const char* address, int32_t port)
{
    in_addr ip;
    if (!Network_ParseAddress(address, &ip))
        return -1;
    Network_AddressText(ip, peerText);
    peerPort = port;
    if (handle < 0 && !OpenByType())
        return -1;
    int on = 1;
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (!SetNonBlocking(handle))
        DebugConsole->Output("ioctlsocket failed with error: %ld\n", static_cast<long>(errno));
    sockaddr_in a = AddressOf(ip, port);
    // On a non-blocking handle EINPROGRESS is the normal answer: the connect goes on in the
    // background.
    if (connect(handle, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        DebugConsole->Output("Error (0x%8x): Could not set socket option\n", errno);
        CloseHandle(&handle);
        return -1;
    }
    // Returning 0 here means only that the connect has started; `state` is left unchanged.
    if (Network_Config().nonBlockingConnect) {
        connectPending = true;
        connectStart = Timing_Time();
        return 0;
    }
    if (!FinishBlockingConnect())
        return -1;
    state = eNetState_Connected;
    return 0;
}

bool qvSocket::FinishBlockingConnect()
{
    // The handle turns writable when the attempt ends, whether it worked or not; SO_ERROR below
    // tells which.
    if (!WaitReady(handle, POLLOUT, Network_Config().connectTimeoutMs)) {
        DebugConsole->Output("Socket timeout connecting\n");
        CloseHandle(&handle);
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) {
        // Refused or unreachable: fail now rather than keep a dead handle.
        Network_ReportError(error);
        CloseHandle(&handle);
        return false;
    }
    return true;
}

int32_t qvSocket::Send(const uint8_t* bytes, int32_t length)
{
    if (handle < 0)
        return -1;
    int32_t sent = 0;
    // One deadline covers the whole call, not each wait. If 600 of 1000 bytes go out and the
    // buffer then stays full until it passes, the result is 600, and the caller has 400 left
    // unsent.
    int64_t end = Timing_Time() + static_cast<int64_t>(sendTimeoutMs) * 1000;
    while (sent < length) {
        ssize_t n = send(handle, bytes + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<int32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int64_t left = (end - Timing_Time()) / 1000;
            if (left > 0 && WaitReady(handle, POLLOUT, static_cast<int32_t>(left)))
                continue;
        }
        break;
    }
    // An empty send yields 0, while -1 means that not one byte of a non-empty one was taken.
    return sent > 0 || length == 0 ? sent : -1;
}

int32_t qvSocket::BytesAvailable() const
{
    int count = 0;
    if (handle < 0 || ioctl(handle, FIONREAD, &count) != 0)
        return 0;
    // The count is also 0 once the peer has closed and all is read, so it cannot tell an idle
    // connection from an ended one.
    return count;
}

int32_t qvSocket::SendToAddress(const char* address, int32_t port, const uint8_t* bytes, int32_t length)
{
    in_addr ip;
    if (!Network_ParseAddress(address, &ip))
        return -1;
    if (handle < 0)
        return -2;
    sockaddr_in a = AddressOf(ip, port);
    ssize_t n = sendto(handle, bytes, static_cast<size_t>(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (n < 0)
        return -2;
    return n < length ? -3 : 0;
}

int32_t qvSocket::Broadcast(int32_t port, const uint8_t* bytes, int32_t length)
{
    // Broadcasts use their own UDP handle, so they work whatever this socket's type. It is opened
    // on first use and kept until Close; after a failed setup it is -1 again, so the next call
    // retries.
    if (broadcastHandle < 0) {
        broadcastHandle = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        int on = 1;
        if (broadcastHandle < 0 || setsockopt(broadcastHandle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            CloseHandle(&broadcastHandle);
            return -1;
        }
        SetNonBlocking(broadcastHandle);
    }
    in_addr all{};
    all.s_addr = htonl(INADDR_BROADCAST);
    sockaddr_in a = AddressOf(all, port);
    ssize_t n = sendto(broadcastHandle, bytes, static_cast<size_t>(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a),
                       sizeof a);
    if (n < 0)
        return -2;
    return n < length ? -3 : 0;
}

void qvSocket::Shutdown()
{
    // The broadcast handle and the buffers are left alone; Close deals with those.
    if (handle >= 0)
        shutdown(handle, SHUT_RDWR);
    CloseHandle(&handle);
}

void qvSocket::Close()
{
    // This must run while receiveHeld still has its value, since that amount is subtracted from
    // the total for all sockets.
    ReleaseReceive(false);
    // Swapping with an empty vector frees the capacity, which clear() would keep.
    std::vector<uint8_t>().swap(sendFrame);
    Shutdown();
    CloseHandle(&broadcastHandle);
    expected = 0;
    received = 0;
}

int32_t qvSocket::ReadAvailable(int32_t limit)
{
    int32_t available = BytesAvailable();
    if (available <= 0 || handle < 0)
        return 0;
    int32_t want = available < limit ? available : limit;
    // Growth adds 16 KB of slack: with a 4096-byte buffer and 5000 bytes wanted, the new size is
    // 21384.
    if (static_cast<int32_t>(receive.size()) < want)
        receive.resize(static_cast<size_t>(want) + 16 * 1024);
    ssize_t n = recv(handle, receive.data(), static_cast<size_t>(want), 0);
    return n > 0 ? static_cast<int32_t>(n) : 0;
}

int32_t qvSocket::WaitRead(int32_t ms, int32_t limit)
{
    int64_t end = Timing_Time() + static_cast<int64_t>(ms) * 1000;
    for (;;) {
        int32_t n = ReadAvailable(limit);
        // The read comes before the time check, so even `ms` of 0 makes one attempt.
        if (n > 0 || Timing_Time() >= end || handle < 0)
            return n;
        Network_PollServers();
        // Waiting just 1 ms at a time keeps the servers polled without spinning. If the handle was
        // closed meanwhile, poll ignores the negative number and the next pass returns 0.
        WaitReady(handle, POLLIN, 1);
    }
}
