// The debugger's loopback TCP server: one client, token-checked greeting, request framing.
#include "debug/debug_link.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/clock.h"
#include "core/console.h"
#include "debug/debug_token.h"
#include "net/packet_header.h"

namespace {

// The debugger's answer: the game answer with length word 48, then the token.
constexpr uint32_t kDebugAnswerSize = NET_ANSWER_SIZE + DEBUG_TOKEN_SIZE;
// The longest single wait for room in the send buffer, not a limit on a whole send: each time some
// bytes get out, a later wait starts afresh.
constexpr int kSendWaitMs = 2000;

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Loops until every byte is handed to the socket, since a non-blocking send may take only part of
// them. On false an unknown part may already have gone out, so the stream cannot be continued and
// callers give up the connection.
bool SendAll(int fd, const uint8_t* bytes, size_t length)
{
    size_t sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // would by default end the process.
        ssize_t n = send(fd, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The send buffer is full: wait for the peer to read some of it. A timeout or a failed
            // poll falls through to the false below.
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, kSendWaitMs) > 0)
                continue;
        }
        return false;
    }
    return true;
}

}  // namespace

// At process exit the consoles may be gone: close quietly.
DebugLink::~DebugLink()
{
    if (m_client >= 0)
        close(m_client);
    if (m_listen >= 0)
        close(m_listen);
}

// Closes any earlier server first, so it can be called again. The members for the new socket are
// set only once bind and listen have succeeded; after a failure Listening() stays false.
bool DebugLink::Start(int32_t port, const std::string& token)
{
    Close();
    m_token = token;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int one = 1;
    // Lets the port be bound again while connections of an earlier run still linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0) {
        DebugConsole->Output("Debugger server cannot listen on 127.0.0.1:%d\n", port);
        close(fd);
        return false;
    }
    // With port 0 the system picks a free port, so the real number has to be read back from the
    // socket.
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    // AcceptAll calls accept4 until it fails; on a blocking socket that last call would hang the
    // game.
    SetNonBlocking(fd);
    m_listen = fd;
    return true;
}

void DebugLink::Close()
{
    if (m_client >= 0)
        DropClient();
    if (m_listen >= 0)
        close(m_listen);
    m_listen = -1;
}

// Needs an open client. The old state is saved before the reset and onDisconnect runs last, when
// the link already shows no client; a client dropped during the greeting never triggers it.
void DebugLink::DropClient()
{
    bool wasConnected = m_state == State::Connected;
    close(m_client);
    m_client = -1;
    m_state = State::None;
    // Swapping with an empty vector gives the memory back, which clear() would not, so
    // ReceiveCapacity() falls too.
    std::vector<uint8_t>().swap(m_receive);
    DebugConsole->Output("Client Disconnected: %s\n", m_peer.c_str());
    if (wasConnected && onDisconnect)
        onDisconnect();
}

void DebugLink::Poll()
{
    if (m_listen < 0)
        return;
    AcceptAll();
    if (m_client >= 0)
        ReadClient();
    // Checked after the read, so an answer that has just arrived still counts. The client is
    // tested again because ReadClient may have dropped it.
    if (m_client >= 0 && m_state == State::Greeting && Timing_Time() - m_greetedAt > DEBUG_GREETING_TIMEOUT_US) {
        DebugConsole->Output("Client did not answer the greeting: %s\n", m_peer.c_str());
        DropClient();
    }
}

void DebugLink::Wait(int timeoutMs)
{
    if (m_listen < 0 || timeoutMs <= 0)
        return;
    pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_client, POLLIN, 0}};
    // The client's entry is passed only when there is one; otherwise just the listening socket can
    // end the wait early.
    poll(fds, m_client >= 0 ? 2 : 1, timeoutMs);
}

// Empties the queue of waiting connections. The first becomes the client in the Greeting state;
// later ones are told of the refusal and closed, even while the first has not yet proved its
// token.
void DebugLink::AcceptAll()
{
    for (;;) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        int fd = accept4(m_listen, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        if (m_client >= 0) {
            // One debugger at a time.
            DebugConsole->Output("Client Refused: %s\n", text);
            SendAll(fd, reinterpret_cast<const uint8_t*>(NET_REFUSAL), 6);
            close(fd);
            continue;
        }
        m_client = fd;
        m_peer = text;
        m_state = State::Greeting;
        m_greetedAt = Timing_Time();
        DebugConsole->Output("Client Connected: %s\n", text);
        if (!SendAll(fd, reinterpret_cast<const uint8_t*>(NET_GREETING), NET_GREETING_SIZE))
            DropClient();
    }
}

// Takes in at most 64 chunks of 64 KiB, 4 MiB, per call, so a client that keeps sending cannot
// hold the caller here; the rest waits in the socket for the next poll.
void DebugLink::ReadClient()
{
    uint8_t chunk[65536];
    for (int reads = 0; reads < 64 && m_client >= 0; ++reads) {
        ssize_t n = recv(m_client, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // Zero means the peer closed its side; a negative result here is a real error, as the
        // retry cases are handled above.
        if (n <= 0) {
            DropClient();
            return;
        }
        m_receive.insert(m_receive.end(), chunk, chunk + n);
        if (m_state == State::Greeting && !CheckAnswer()) {
            DropClient();
            return;
        }
        if (m_state == State::Connected && !CutPackets()) {
            DropClient();
            return;
        }
    }
}

// Returns true both when the answer is accepted and when more bytes are needed; m_state tells the
// two apart.
bool DebugLink::CheckAnswer()
{
    // A wrong start fails at once; a right one waits for the whole answer.
    uint8_t expected[NET_PACKET_HEADER_SIZE];
    Net_WriteRecord(expected, NET_ANSWER_A, NET_ANSWER_B, kDebugAnswerSize);
    // Compares only what has arrived: with 5 bytes received, those 5 are checked against the first
    // 5 expected.
    size_t compared = m_receive.size() < sizeof expected ? m_receive.size() : sizeof expected;
    bool startOk = std::equal(expected, expected + compared, m_receive.begin());
    if (startOk && m_receive.size() < kDebugAnswerSize)
        return true;
    if (!startOk || !DebugToken_Matches(m_token, m_receive.data() + NET_ANSWER_SIZE, DEBUG_TOKEN_SIZE)) {
        DebugConsole->Output("ERROR: login failed\n");
        return false;
    }
    // Removes only the answer, so requests sent right behind it stay in the buffer for CutPackets.
    m_receive.erase(m_receive.begin(), m_receive.begin() + kDebugAnswerSize);
    uint8_t confirm[NET_CONFIRM_SIZE];
    Net_WriteRecord(confirm, NET_CONFIRM_C, NET_CONFIRM_D, NET_CONFIRM_SIZE);
    if (!SendAll(m_client, confirm, sizeof confirm))
        return false;
    // Set only after the confirmation went out: if that send fails, the drop does not report a
    // disconnect for a connect never announced.
    m_state = State::Connected;
    if (onConnect)
        onConnect();
    // onConnect may have dropped the client; true then keeps the caller from dropping it a second
    // time. Otherwise requests that came with the answer are served now.
    return m_client < 0 || CutPackets();
}

// Walks the buffer with an offset and erases the used bytes once at the end. The length word
// covers the header as well, so it is also the step to the next request.
bool DebugLink::CutPackets()
{
    size_t at = 0;
    while (m_client >= 0 && m_receive.size() - at >= NET_PACKET_HEADER_SIZE) {
        const uint8_t* p = m_receive.data() + at;
        uint32_t length = Net_ReadWord(p + 8);
        if (Net_ReadWord(p) != NET_DEBUG_MAGIC || Net_ReadWord(p + 4) != NET_DEBUG_HEADER_WORD || length < 16 ||
            length > DEBUG_MAX_REQUEST) {
            DebugConsole->Output("Bad debugger request header from %s, connection dropped\n", m_peer.c_str());
            return false;
        }
        // The request is still incomplete; it stays in the buffer until a later read brings the
        // rest.
        if (m_receive.size() - at < length)
            break;
        // The handler may drop the client; the bytes stay valid meanwhile.
        std::vector<uint8_t> packet(p, p + length);
        at += length;
        if (onPacket)
            onPacket(packet.data(), packet.size());
    }
    // After a drop m_receive is already empty and erasing up to the offset would run past its end.
    // Otherwise, with requests of 20 and 30 bytes and 10 bytes of a third, 50 go and 10 stay.
    if (m_client >= 0)
        m_receive.erase(m_receive.begin(), m_receive.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

bool DebugLink::Send(const uint8_t* bytes, size_t length)
{
    if (m_client < 0)
        return false;
    if (SendAll(m_client, bytes, length))
        return true;
    // Part of the message may have been sent, and the peer could not find the start of the next
    // one.
    DropClient();
    return false;
}
