// The store's platform row (library loader, file writer, locale, network) and its null row.
#include "store/store_platform.h"

namespace {

// Holds the one platform row in use, which starts as a null row whose functions fail or give
// placeholder answers, so callers of Store_Platform() need no null check.
void* NullOpen(const std::string&, std::string* error)
{
    *error = "no library loader on this platform";
    return nullptr;
}
void* NullSymbol(void*, const char*) { return nullptr; }
void NullClose(void*) {}
bool NullWrite(const std::string&, const std::string&) { return false; }
std::string NullFolderOf(const std::string&) { return std::string(); }
std::string NullLanguage() { return "--"; }
std::string NullRegion() { return std::string(); }
bool NullNetwork() { return false; }

const StorePlatform kNullStorePlatform = {
    .openLibrary = NullOpen,
    .librarySymbol = NullSymbol,
    .closeLibrary = NullClose,
    .writeFileNoFollow = NullWrite,
    .folderOf = NullFolderOf,
    .language = NullLanguage,
    .region = NullRegion,
    .networkConnected = NullNetwork,
};

const StorePlatform* s_storePlatform = &kNullStorePlatform;

}  // namespace

void Store_SetPlatform(const StorePlatform* platform)
{
    // Only the pointer is kept, so an installed row must outlive its use. A reference taken from
    // Store_Platform() earlier still names the old row.
    s_storePlatform = platform != nullptr ? platform : &kNullStorePlatform;
}

const StorePlatform& Store_Platform() { return *s_storePlatform; }
