// Opening web addresses: allowed schemes only, passed as one argument, never through a shell.
#include "input/host/open_url.h"

#include <strings.h>

#include <cstring>

#include "core/file_sandbox.h"
#include "core/memory_stream.h"
#include "input/host/host_platform.h"
#include "script/error_report.h"

namespace {

// Decides whether an address may be opened and hands it to the platform's launcher. OpenURL_Open
// first normalises the text, then checks its scheme, and launches only what passed; OpenURL adds
// an error report on failure. File addresses are decoded and must resolve to a place under the
// game or save folder. OpenURL_Target comes before this, sorting a script's text into a file, an
// address or a refused "file:/" text.
bool HasScheme(const std::string& url, const char* scheme)
{
    size_t n = std::char_traits<char>::length(scheme);
    return url.size() > n && strncasecmp(url.c_str(), scheme, n) == 0;
}

// The path a file address names, its %XX escapes read back as the opener
// reads them; false when one stands for a control character.
bool DecodePath(const std::string& text, std::string* path)
{
    path->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A percent sign without two hex digits after it stays as it is. Each escape is decoded
        // once: "%2541" gives "%41".
        const int high = i + 2 < text.size() ? Hex_DigitValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? Hex_DigitValue(text[i + 2]) : -1;
        if (c == '%' && high >= 0 && low >= 0) {
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
        *path += c;
    }
    return true;
}

// A file address must name a place inside the game or save folder.
bool FileAllowed(const std::string& url)
{
    std::string path;
    if (!DecodePath(url.substr(5), &path))
        return false;
    while (path.size() > 1 && path[0] == '/' && path[1] == '/')
        path.erase(0, 1);
    std::string full = Path_Resolve(path.c_str());
    return (!LoadSave_GameFolder().empty() && Path_HasPrefix(full, LoadSave_GameFolder())) ||
           (!LoadSave_SaveFolder().empty() && Path_HasPrefix(full, LoadSave_SaveFolder()));
}

}  // namespace

std::string OpenURL_Normalise(const std::string& url)
{
    std::string out;
    out.reserve(url.size());
    for (char c : url) {
        if (c == '\\')
            c = '/';
        // "file:///" keeps its third slash: the host is empty and the path absolute
        if (c == '/' && !out.empty() && out.back() == '/' && out.size() >= 2 && out[out.size() - 2] != ':' &&
            strcasecmp(out.c_str(), "file://") != 0)
            continue;
        out += c;
    }
    return out;
}

std::string OpenURL_FileAddress(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    // Bytes must be unsigned here: a negative char would index kHex out of range. A space, 0x20,
    // becomes "%20".
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool OpenURL_Allowed(const std::string& url)
{
    // Comes before the scheme tests, so control characters are refused for every scheme.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F)
            return false;
    if (HasScheme(url, "http://") || HasScheme(url, "https://") || HasScheme(url, "mailto:"))
        return true;
    return HasScheme(url, "file:") && FileAllowed(url);
}

bool OpenURL_Launch(const char* url) { return url != nullptr && Host_Platform().openUrl(url); }

bool OpenURL_Open(const char* url)
{
    std::string text = OpenURL_Normalise(url != nullptr ? url : "");
    // The check and the launch use the same normalised text, so what was checked is what gets
    // opened.
    return OpenURL_Allowed(text) && OpenURL_Launch(text.c_str());
}

int32_t OpenURL(const char* url)
{
    if (OpenURL_Open(url))
        return 0;
    Error_Report("Could not launch openUrl", false);
    return 1;
}

OpenURLTarget OpenURL_Target(const char* text, std::string* address)
{
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr || colon == text + 1) {
        bool found = false;
        std::string path = LoadSave_ResolveExisting(text, &found);
        if (!found)
            return OPENURL_NO_FILE;
        if (!path.empty()) {
            *address = OpenURL_FileAddress(path);
            return OPENURL_ADDRESS;
        }
    }
    if (strncasecmp(text, "file:/", 6) == 0)
        return OPENURL_FILE_SCHEME;
    *address = text;
    return OPENURL_ADDRESS;
}
