// The thin layer under the game's sockets: start-up, address parsing and
// resolution, error logging, the trace switch and its hex dump, and the
// limits that keep what a peer can make us allocate bounded.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <string>

struct tagIConsole;

/// Largest framed packet (header included) a peer may announce; a longer one
/// drops the connection instead of being allocated.
constexpr int32_t NET_MAX_PACKET = 16 * 1024 * 1024;
/// Receive memory: a connection's buffer grows only as a packet's bytes
/// arrive, and what it reserves against the total follows: up to
/// NET_RECEIVE_GROWTH it doubles with the bytes that came; a longer packet
/// then reserves its whole length (at most NET_MAX_PACKET, the most one
/// connection holds), so packets that outgrow that step finish instead of
/// all waiting on each other. All connections together hold at most
/// NET_MAX_PENDING_TOTAL above their first 4 KB. Of that, packets in
/// progress leave NET_COMPLETION_ROOM to packets that complete through it,
/// each reserving its whole length there: one whose remaining bytes all
/// wait at its socket (read whole at once), and one waiting packet at a
/// time that the room is granted to (the one of a server's client with the
/// fewest bytes still to come). Whole-length reservations leave
/// NET_RECEIVE_GROWTH_ROOM more to the packets still growing. A connection
/// that would pass its cap is read again once others have given memory back;
/// the time it waits is the server's, never counted against it.
constexpr int64_t NET_MAX_PENDING_TOTAL = 64 * 1024 * 1024;
constexpr int32_t NET_RECEIVE_GROWTH = 1024 * 1024;
constexpr int64_t NET_COMPLETION_ROOM = NET_MAX_PACKET;
constexpr int64_t NET_RECEIVE_GROWTH_ROOM = 16 * 1024 * 1024;
/// A connection whose packet in progress takes no byte for this long while
/// the server would have read one is dropped (the longest-stalled first), so
/// peers that announce packets and never send them cannot keep receive memory.
constexpr int32_t NET_PACKET_STALL_MS = 30000;
/// While another packet waits for receive memory, a server's client that
/// holds some and whose packet took fewer bytes than this over its last
/// second of readable time is dropped (the holder of the completion room
/// first, then the slowest), so uploads that trickle cannot keep a complete
/// packet out. 16 KB per second (128 kbit/s): a sender actively uploading
/// on any working link delivers more. A connection the server holds back is
/// not judged.
constexpr int32_t NET_PRESSURE_FLOOR = 16 * 1024;
/// The readable time that progress is measured over, from the packet's
/// header on; a packet is judged only once it has had that much.
constexpr int32_t NET_PROGRESS_WINDOW_MS = 1000;
/// Bytes one socket may read in one frame, so a flooding peer cannot hold
/// the frame; what is left waits for the next frame.
constexpr int32_t NET_READ_BUDGET = 4 * 1024 * 1024;
/// Datagrams one socket may take in one frame.
constexpr int32_t NET_DATAGRAM_BUDGET = 256;

/// Once per run: nothing to start on this platform, but every send carries
/// MSG_NOSIGNAL so a closed peer never raises SIGPIPE.
bool Network_Startup();
/// Logs the text of a socket error code on the debug console (only the
/// codes with a text).
void Network_ReportError(int error);
/// IPv4 address of a text: "localhost" is 127.0.0.1, a dotted address is
/// taken as it is, anything else is looked up; false when it cannot be.
bool Network_ParseAddress(const char* text, in_addr* out);
/// Dotted text of an address text; false when it cannot be parsed.
bool Network_ResolveToText(const char* text, std::string* out);
/// Dotted text of an address.
void Network_AddressText(const in_addr& address, char out[16]);

/// Network tracing ("-networkdebug"): hex dumps of sent and received data.
void Network_SetTrace(bool on);
bool Network_Trace();
/// One line per 16 bytes: "%08x :: ", " %02x" per byte, a tab, then each
/// byte as " %c" when it is a letter or digit, else " .".
void Network_HexDump(tagIConsole* console, const uint8_t* bytes, int32_t length);
