// Address parsing, error texts and the trace dump of the socket layer.
#include "net/socket_layer.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <string>

#include "core/console.h"

namespace {

bool s_trace = false;

struct ErrorText {
    int code;
    const char* text;
};

// A code missing from this table is logged as nothing at all by Network_ReportError.
const ErrorText kErrorTexts[] = {
    {EINTR, "Error (EINTR): interrupted system call\n"},
    {EBADF, "Error (EBADF): bad file number\n"},
    {EACCES, "Error (EACCES): permission denied\n"},
    {EFAULT, "Error (EFAULT): bad address\n"},
    {EINVAL, "Error (EINVAL): invalid argument\n"},
    {EMFILE, "Error (EMFILE): too many open files\n"},
    {EWOULDBLOCK, "Error (EWOULDBLOCK): operation would block\n"},
    {EINPROGRESS, "Error (EINPROGRESS): operation now in progress\n"},
    {EALREADY, "Error (EALREADY): operation already in progress\n"},
    {ENOTSOCK, "Error (ENOTSOCK): socket operation on non-socket\n"},
    {EDESTADDRREQ, "Error (EDESTADDRREQ): destination address required\n"},
    {EPROTOTYPE, "Error (EPROTOTYPE): protocol wrong type for socket\n"},
    {EPROTONOSUPPORT, "Error (EPROTONOSUPPORT): protocol not suppported\n"},
    {EOPNOTSUPP, "Error (EOPNOTSUPP): operation not supported on socket\n"},
    {ETIMEDOUT, "Error (ETIMEDOUT): Connection timed out.\n"},
    {ECONNREFUSED, "Error (ECONNREFUSED): Connection refused.\n"},
};

}  // namespace

bool Network_Startup() { return true; }

void Network_ReportError(int error)
{
    for (const ErrorText& e : kErrorTexts) {
        if (e.code == error) {
            DebugConsole->Output("%s", e.text);
            return;
        }
    }
}

bool Network_ParseAddress(const char* text, in_addr* out)
{
    // An empty text is refused here, before it can reach the resolver.
    if (text == nullptr || *text == 0)
        return false;
    if (std::strcmp(text, "localhost") == 0)
        text = "127.0.0.1";
    // inet_pton takes only full four-part addresses; a host name or a shortened form such as
    // "10.1" goes on to the lookup below, which can block while it waits for an answer.
    if (inet_pton(AF_INET, text, out) == 1)
        return true;
    addrinfo hints{};
    // Asking for IPv4 alone is what makes the cast of ai_addr to sockaddr_in valid. Only the first
    // address found is used.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(text, nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    *out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

void Network_AddressText(const in_addr& address, char out[16])
{
    // s_addr is kept in network byte order, so its bytes in memory are already in the order they
    // are written, whatever the machine's own order.
    const auto* b = reinterpret_cast<const uint8_t*>(&address.s_addr);
    std::snprintf(out, 16, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

bool Network_ResolveToText(const char* text, std::string* out)
{
    // The result goes through a local, so the caller's string is left unchanged on failure.
    in_addr address;
    if (!Network_ParseAddress(text, &address))
        return false;
    char dotted[16];
    Network_AddressText(address, dotted);
    *out = dotted;
    return true;
}

void Network_SetTrace(bool on) { s_trace = on; }

bool Network_Trace() { return s_trace; }

void Network_HexDump(tagIConsole* console, const uint8_t* bytes, int32_t length)
{
    // For 20 bytes this gives two rows: 0 to 15, then 16 to 19 with the offset 00000010.
    for (int32_t row = 0; row < length; row += 16) {
        int32_t end = row + 16 < length ? row + 16 : length;
        std::string line(16, 0);
        // The prefix is 12 characters long; cutting the string to that length drops the spare zero
        // bytes, at which "%s" would otherwise stop printing.
        line.resize(static_cast<size_t>(std::snprintf(line.data(), 16, "%08x :: ", row)));
        char cell[8];
        for (int32_t i = row; i < end; ++i) {
            std::snprintf(cell, sizeof cell, " %02x", bytes[i]);
            line += cell;
        }
        line += '\t';
        for (int32_t i = row; i < end; ++i) {
            line += ' ';
            // The bytes are unsigned, so values above 127 reach isalnum as valid arguments and not
            // as negative numbers.
            line += std::isalnum(bytes[i]) ? static_cast<char>(bytes[i]) : '.';
        }
        line += '\n';
        console->Output("%s", line.c_str());
    }
}
