// Locale language and region, network state and machine id.
#include "platform/posix/system_info_posix.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cctype>
#include <cstdlib>

#include "platform/posix/language_ids.h"

namespace {

std::string Locale()
{
    // The first variable that is set and not empty decides, so LC_ALL="" falls through to
    // LC_MESSAGES.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && v[0] != '\0')
            return v;
    }
    return std::string();
}

// The letters of the locale's language part (before "_", "." or "@").
std::string LanguagePart(const std::string& locale)
{
    std::string lang;
    for (char c : locale) {
        if (c == '_' || c == '.' || c == '@')
            break;
        lang += c;
    }
    return lang;
}

}  // namespace

std::string SystemInfo_Language() { return LanguageIds_Code(LanguagePart(Locale())); }

std::string SystemInfo_Region()
{
    // "da_DK.UTF-8" has its underscore at 2; the letters D and K are taken and the dot ends the
    // loop. "C" has no underscore and gives "", as does a numeric region such as "es_419".
    std::string locale = Locale();
    size_t under = locale.find('_');
    if (under == std::string::npos)
        return std::string();
    std::string region;
    for (size_t i = under + 1; i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])); ++i)
        region += locale[i];
    return region;
}

bool SystemInfo_NetworkConnected()
{
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool up = false;
    // The list can hold entries without an address, hence the null test. The loop stops at the
    // first interface that qualifies; a failed query counts as not connected.
    for (struct ifaddrs* at = list; at != nullptr && !up; at = at->ifa_next)
        up = at->ifa_addr != nullptr && (at->ifa_flags & IFF_UP) != 0 && (at->ifa_flags & IFF_LOOPBACK) == 0;
    freeifaddrs(list);
    return up;
}
