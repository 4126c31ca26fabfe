// Opening web addresses: allowed schemes only, passed as one argument, never through a shell.
#include "input/host/open_url.h"

#include <strings.h>

#include "core/file_sandbox.h"
#include "input/host/host_platform.h"
#include "script/error_report.h"

namespace {

bool HasScheme(const std::string& url, const char* scheme)
{
    size_t n = std::char_traits<char>::length(scheme);
    return url.size() > n && strncasecmp(url.c_str(), scheme, n) == 0;
}

// A file address must name a place inside the game or save folder.
bool FileAllowed(const std::string& url)
{
    std::string path = url.substr(5);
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
        if (c == '/' && !out.empty() && out.back() == '/' && out.size() >= 2 && out[out.size() - 2] != ':')
            continue;
        out += c;
    }
    return out;
}

bool OpenURL_Allowed(const std::string& url)
{
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F)
            return false;
    if (HasScheme(url, "http://") || HasScheme(url, "https://") || HasScheme(url, "mailto:"))
        return true;
    return HasScheme(url, "file:") && FileAllowed(url);
}

bool OpenURL_Launch(const char* url) { return url != nullptr && Host_Platform().openUrl(url); }

int32_t OpenURL(const char* url)
{
    std::string text = OpenURL_Normalise(url != nullptr ? url : "");
    if (OpenURL_Allowed(text) && OpenURL_Launch(text.c_str()))
        return 0;
    Error_Report("Could not launch openUrl", false);
    return 1;
}
