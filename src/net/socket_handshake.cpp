// The client side of the connection handshake, blocking (network_connect
// in blocking mode) and stepped once per frame (non-blocking mode), and the
// progress of a non-blocking connect.
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

#include "core/clock.h"
#include "core/console.h"
#include "net/net_table.h"
#include "net/packet_header.h"
#include "net/qv_socket.h"

namespace {

// Takes exactly `count` waiting bytes into `into`; false when fewer came.
bool TakeBytes(int handle, uint8_t* into, int32_t count)
{
    // A short read and an error (-1) both differ from the count and give false. The bytes of a
    // short read have then left the socket, so callers first check that the exact count is
    // waiting.
    return recv(handle, into, static_cast<size_t>(count), MSG_DONTWAIT) == count;
}

int32_t SendAnswer(qvSocket* socket)
{
    // Zeroed first, so whatever the record does not fill goes out as zeros and not as old stack
    // contents.
    uint8_t answer[NET_ANSWER_SIZE] = {};
    Net_WriteRecord(answer, NET_ANSWER_A, NET_ANSWER_B, NET_ANSWER_SIZE);
    return socket->Send(answer, NET_ANSWER_SIZE);
}

bool TimedOut(int64_t since)
{
    // The clock counts microseconds and the setting milliseconds: 3000 ms becomes 3,000,000. The
    // cast comes before the multiplication because a 32-bit product would overflow from 2,147,484
    // ms on.
    return Timing_Time() - since > static_cast<int64_t>(Network_Config().connectTimeoutMs) * 1000;
}

}  // namespace

int32_t qvSocket::ConnectHandshake(const char* address, int32_t port)
{
    int32_t r = Connect(address, port);
    if (r != 0)
        return r;
    // In this mode 0 means only that the connect has begun. PollConnect sees handshakeNeeded once
    // the socket is writable and runs HandshakeStep from there.
    if (Network_Config().nonBlockingConnect) {
        handshakeNeeded = true;
        return 0;
    }
    int32_t n = WaitRead(5000, NET_GREETING_SIZE);
    // The size is tested first, so the comparison never looks at bytes left in the buffer from an
    // earlier read.
    if (n != NET_GREETING_SIZE || std::memcmp(receive.data(), NET_GREETING, NET_GREETING_SIZE) != 0) {
        Close();
        return -1;
    }
    SendAnswer(this);
    n = WaitRead(5000, NET_CONFIRM_SIZE);
    if (!Net_StartsWith(receive.data(), n, NET_CONFIRM_C, NET_CONFIRM_D, NET_CONFIRM_SIZE)) {
        Close();
        return -1;
    }
    state = eNetState_Connected;
    DebugConsole->Output("Socket Connected.\n");
    return 0;
}

// Returns 0 when the handshake has failed and the socket is closed, 1 to be called again next
// time, and 2 once connected. handshakeStep goes from 0 to 1 (waiting for the greeting) to 3
// (waiting for the confirmation).
int32_t qvSocket::HandshakeStep()
{
    if (handle < 0)
        return 0;
    if (handshakeStep == 0) {
        handshakeStart = Timing_Time();
        DebugConsole->Output("handshake start %lld\n", static_cast<long long>(handshakeStart));
        handshakeStep = 1;
        return 1;
    }
    int32_t n = BytesAvailable();
    if (handshakeStep == 1) {
        DebugConsole->Output("handshake wait1 peek %d\n", n);
        // Once the time is up, an empty socket ends the handshake, but a complete greeting is
        // still accepted. Any other count, early or late, that gets past the two tests below ends
        // in the Close of this step.
        bool late = TimedOut(handshakeStart);
        if (late && n == 0) {
            DebugConsole->Output("handshake wait1 time_expired %lld %lld\n", static_cast<long long>(handshakeStart),
                                 static_cast<long long>(Timing_Time()));
            Close();
            return 0;
        }
        if (!late && n < NET_GREETING_SIZE) {
            DebugConsole->Output("handshake wait1 %d < %d\n", n, NET_GREETING_SIZE);
            return 1;
        }
        uint8_t greeting[NET_GREETING_SIZE];
        if (n == NET_GREETING_SIZE && TakeBytes(handle, greeting, NET_GREETING_SIZE)) {
            DebugConsole->Output("handshake wait1 read %d\n", n);
            if (std::memcmp(greeting, NET_GREETING, NET_GREETING_SIZE) == 0) {
                SendAnswer(this);
                // The clock starts again here, so the confirmation gets a full time-out of its
                // own.
                handshakeStart = Timing_Time();
                handshakeStep = 3;
                return 1;
            }
        }
        Close();
        return 0;
    }
    DebugConsole->Output("handshake wait2 peek %d\n", n);
    if (n == 0 && TimedOut(handshakeStart)) {
        Close();
        return 0;
    }
    // Nothing is taken from the socket until exactly the confirmation's size is waiting, so a
    // partly arrived one stays whole for a later call.
    if (n != NET_CONFIRM_SIZE)
        return 1;
    uint8_t confirm[NET_CONFIRM_SIZE];
    if (TakeBytes(handle, confirm, NET_CONFIRM_SIZE) &&
        Net_StartsWith(confirm, NET_CONFIRM_SIZE, NET_CONFIRM_C, NET_CONFIRM_D, NET_CONFIRM_SIZE)) {
        state = eNetState_Connected;
        DebugConsole->Output("Socket Connected.\n");
        return 2;
    }
    Close();
    return 0;
}

void qvSocket::PollConnect()
{
    if (connectPending) {
        pollfd p{handle, POLLOUT, 0};
        // A zero time-out makes poll return at once, so the frame is not held up. A failed connect
        // also counts as ready, which is why SO_ERROR is read to tell success from refusal.
        bool ready = handle >= 0 && poll(&p, 1, 0) > 0;
        int error = 0;
        socklen_t length = sizeof error;
        if (ready)
            getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length);
        if (ready && error == 0) {
            connectStart = 0;
            connectPending = false;
            if (handshakeNeeded) {
                handshakeStep = 0;
                handshakeRunning = true;
            } else {
                state = eNetState_Connected;
                Network_PostNonBlockingConnectEvent(tableIndex, true);
            }
        } else if (ready || handle < 0 || TimedOut(connectStart)) {
            // Refused connects fail at once instead of waiting for the time-out.
            connectPending = false;
            handshakeNeeded = false;
            Close();
            Network_PostNonBlockingConnectEvent(tableIndex, false);
            return;
        }
    }
    // A handshake started just above takes its first step in this same call. A result of 1 changes
    // nothing here, so the next call carries on; the game hears of the connection only on 0 or 2.
    if (handshakeRunning) {
        int32_t r = HandshakeStep();
        if (r == 0) {
            Close();
            handshakeRunning = false;
            handshakeNeeded = false;
            Network_PostNonBlockingConnectEvent(tableIndex, false);
        } else if (r == 2) {
            handshakeRunning = false;
            handshakeNeeded = false;
            Network_PostNonBlockingConnectEvent(tableIndex, true);
        }
    }
}
