// The per-run debugger token: from KINET_DEBUG_TOKEN or random into a user-only file.
#include "debug/debug_token.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

bool RandomHex(std::string* out)
{
    uint8_t bits[DEBUG_TOKEN_SIZE / 2];
    size_t got = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from `got` until all 16 are filled.
    while (got < sizeof bits) {
        ssize_t n = getrandom(bits + got, sizeof bits - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        got += static_cast<size_t>(n);
    }
    static const char kHex[] = "0123456789abcdef";
    out->clear();
    for (uint8_t b : bits) {
        // High digit first: 0xA7 becomes "a7".
        out->push_back(kHex[b >> 4]);
        out->push_back(kHex[b & 15]);
    }
    return true;
}

// A new file of mode 0600 (never through a link, never an existing one).
bool WritePrivateFile(const std::string& path, const std::string& text)
{
    // Clears a leftover of the same name, which would make O_EXCL fail the open.
    unlink(path.c_str());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close stands first in the expression so the descriptor is released even after a short write.
    ok = close(fd) == 0 && ok;
    if (!ok)
        unlink(path.c_str());
    return ok;
}

}  // namespace

bool DebugToken_Make(const std::string& folder, std::string* token, std::string* filePath)
{
    filePath->clear();
    const char* given = std::getenv("KINET_DEBUG_TOKEN");
    if (given != nullptr && given[0] != '\0') {
        *token = given;
        // A given token of the wrong length fails here; no random one replaces it.
        return token->size() == DEBUG_TOKEN_SIZE;
    }
    if (!RandomHex(token))
        return false;
    std::string base = folder;
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
    }
    *filePath = base + "/kinet_debugger_" + std::to_string(getpid()) + ".token";
    return WritePrivateFile(*filePath, *token);
}

bool DebugToken_Matches(const std::string& token, const uint8_t* given, size_t n)
{
    // Every byte is looked at whatever differs first.
    uint32_t diff = static_cast<uint32_t>(token.size() ^ n);
    // A missing byte counts as 0, and the length difference already in diff keeps the result
    // false: 31 bytes against 32 start it at 63.
    for (size_t i = 0; i < token.size(); ++i)
        diff |= static_cast<uint8_t>(token[i]) ^ (i < n ? given[i] : 0u);
    return diff == 0;
}
