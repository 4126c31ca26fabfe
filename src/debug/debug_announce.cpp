// The UDP announcement that tells a waiting debugger where the game is.
// It goes to loopback addresses only: the server takes no other peers.
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/clock.h"
#include "core/console.h"
#include "debug/debug_session.h"
#include "net/packet_header.h"

namespace {

bool LoopbackAddress(const std::string& address, in_addr* out)
{
    if (address == "localhost") {
        out->s_addr = htonl(INADDR_LOOPBACK);
        return true;
    }
    return inet_pton(AF_INET, address.c_str(), out) == 1 && (ntohl(out->s_addr) >> 24) == 127;
}

}  // namespace

// The address is checked before the old socket is closed, so an empty or refused one leaves an
// earlier announcement running.
void DebuggerCreateIPSocket(const std::string& address, int32_t port)
{
    DebugSession& s = Debug_Session();
    if (address.empty())
        return;
    in_addr a{};
    if (!LoopbackAddress(address, &a)) {
        DebugConsole->Output("debugIP %s is not a loopback address: no announcement\n", address.c_str());
        return;
    }
    DebugConsole->Output("DebuggerCreateIPSocket\n");
    // Closes the earlier descriptor, which the next line would otherwise overwrite and leak.
    DebuggerDestroyIPSocket();
    s.announceSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    s.announceAddress = address;
    s.announcePort = port;
    // Zero lets the next PingIP send at once instead of waiting out a period.
    s.lastAnnounce = 0;
}

void DebuggerDestroyIPSocket()
{
    DebugSession& s = Debug_Session();
    if (s.announceSocket < 0)
        return;
    DebugConsole->Output("DebuggerDestroyIPSocket %d\n", s.announceSocket);
    close(s.announceSocket);
    // -1 marks "no socket": it makes a second call harmless and keeps PingIP quiet.
    s.announceSocket = -1;
}

void PingIP()
{
    DebugSession& s = Debug_Session();
    int64_t now = Timing_Time();
    if (s.announceSocket < 0 || (s.lastAnnounce != 0 && now - s.lastAnnounce < DEBUG_ANNOUNCE_PERIOD_US))
        return;
    // Stamped before sending, so a failed attempt also waits a full period.
    s.lastAnnounce = now;
    DebugConsole->Output("PingIP %s Port:%d\n", s.announceAddress.c_str(), s.announcePort);
    in_addr address{};
    if (!LoopbackAddress(s.announceAddress, &address))
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(s.announcePort));
    to.sin_addr = address;
    // The 8 is the payload length; the buffer, the header record and the copy must agree on it.
    uint8_t datagram[NET_PACKET_HEADER_SIZE + 8];
    Net_WriteRecord(datagram, NET_PACKET_MAGIC, NET_PACKET_HEADER_SIZE, 8);
    std::memcpy(datagram + NET_PACKET_HEADER_SIZE, DEBUG_ANNOUNCEMENT, 8);
    ssize_t sent = sendto(s.announceSocket, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    // A failed send shows as -1 and is only logged; the next period tries again.
    DebugConsole->Output("---sent= %d\n", static_cast<int>(sent));
}
