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
/// arrive, doubling from its first 4 KB up to the packet's length (at most
/// NET_MAX_PACKET), and all connections together hold at most
/// NET_MAX_PENDING_TOTAL above their first 4 KB: sixteen packets of the
/// longest length in progress at once (256 MB) and 64 MB besides, enough
/// for a 64 KB packet on every other connection the socket table can hold.
/// Honest use stays below it, so nobody waits for memory, whatever their
/// pace. A packet that would pass it waits with its bytes at its socket;
/// when it has no more bytes still to come than the packets in progress of
/// servers' clients with the most, those give it their memory, each closed
/// with a logged line, the one with the most still to come first.
constexpr int64_t NET_MAX_PENDING_TOTAL = 320LL * 1024 * 1024;
/// A connection whose packet in progress takes no byte for this long while
/// the server would have read one is dropped (the longest-stalled first), so
/// peers that announce packets and never send them cannot keep receive memory.
constexpr int32_t NET_PACKET_STALL_MS = 30000;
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
