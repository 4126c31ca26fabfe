// The store layer's workshop items: notices, folders, creation, updates, subscriptions.
#include "store/steam/steam_ugc.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/ds/ds_engine.h"
#include "core/file_sandbox.h"
#include "core/process_dir.h"
#include "store/steam/steam_layer.h"
#include "store/steam/steam_ugc_request.h"

namespace {

// Creates, updates, subscribes to and downloads workshop items for the game, and adds the folders
// of installed items to the write whitelist. Library notices and the answers to requests become
// maps that leave through SteamUgc_Post as one kind of event; an answer's map carries the
// request's id, a notice's map has none. An update starts with Steam_UGC_StartItemUpdate, whose
// handle goes to the setters and then to Steam_UGC_SubmitItemUpdate. Folders are whitelisted at
// Init, on an install notice and when the game asks for install info, each time through
// Steam_UGC_WhitelistFolder.
constexpr int32_t kSubscribedId = 1321;
constexpr int32_t kUnsubscribedId = 1322;
constexpr int32_t kInstalledId = 3405;
constexpr int32_t kCreateItemId = 3403;
constexpr int32_t kSubmitUpdateId = 3404;
constexpr int32_t kSubscribeResultId = 1313;
constexpr int32_t kUnsubscribeResultId = 1315;
constexpr int32_t kDownloadResultId = 1317;
constexpr int32_t kSteamEvent = 69;
// Bits of the item state, tested one by one: a state of 12 is 4 + 8, installed and in need of an
// update.
constexpr uint32_t kStateLegacy = 2, kStateInstalled = 4, kStateNeedsUpdate = 8, kStateDownloading = 16, kStatePending = 32;
// A longer path is refused, not cut, since a cut path would name another file.
constexpr size_t kDownloadPathMax = 2047;

void* Ugc() { return Steam_Context().ugc; }
const SteamApi& Api() { return Steam_Api(); }
uint32_t AppId() { return Api().SteamAPI_ISteamUtils_GetAppID(Steam_Context().utils); }

// Starts the map of a notice, which answers no request and so has no id or result. The item number
// goes in as a 64-bit integer because a double holds whole numbers exactly only up to 2^53.
int32_t NoticeMap(const char* type, uint64_t item)
{
    int32_t map = DsMap_Create();
    DsMap_AddString(map, "event_type", type);
    DsMap_AddInt64(map, "published_file_id", static_cast<int64_t>(item));
    return map;
}

// Does nothing for an item without install info, such as one that is subscribed but not yet on
// disk. The state goes along because it decides how the folder text is read.
void WhitelistItem(uint64_t item)
{
    uint32_t state = Api().SteamAPI_ISteamUGC_GetItemState(Ugc(), item);
    uint64_t size = 0;
    uint32_t stamp = 0;
    char folder[1024] = {};
    if (Api().SteamAPI_ISteamUGC_GetItemInstallInfo(Ugc(), item, &size, folder, sizeof folder, &stamp)) {
        // Makes sure the text ends inside the buffer, however long the path was.
        folder[sizeof folder - 1] = '\0';
        Steam_UGC_WhitelistFolder(folder, state);
    }
}

// Constructing the object registers the three notices, so it has to live from Init to Shutdown.
class CUGCCallbacks {
public:
    CUGCCallbacks()
        : m_subscribed(this, &CUGCCallbacks::OnSubscribed, kSubscribedId),
          m_unsubscribed(this, &CUGCCallbacks::OnUnsubscribed, kUnsubscribedId),
          m_installed(this, &CUGCCallbacks::OnInstalled, kInstalledId)
    {
    }

private:
    void OnSubscribed(void* record) { OnSubscription(*static_cast<RemoteStoragePublishedFileSubscribed_t*>(record), true); }
    // The unsubscribe notice is read through the same record type as the subscribe notice.
    void OnUnsubscribed(void* record) { OnSubscription(*static_cast<RemoteStoragePublishedFileSubscribed_t*>(record), false); }
    void OnSubscription(const RemoteStoragePublishedFileSubscribed_t& r, bool subscribed)
    {
        // Notices about another application's items are dropped here, before they are logged or
        // posted.
        if (r.appId != AppId())
            return;
        // The log shows only the low 32 bits of the item number, as a signed value, so it can
        // differ from the number in the event.
        DebugConsole->Output(subscribed ? "Steam UGC - an item was subscribed (%ld)\n" : "Steam UGC - an item was unsubscribed (%ld)\n",
                             static_cast<long>(static_cast<int32_t>(r.publishedFileId)));
        SteamUgc_Post(NoticeMap(subscribed ? "ugc_item_subscribed" : "ugc_item_unsubscribed", r.publishedFileId));
    }
    void OnInstalled(void* record)
    {
        const auto& r = *static_cast<ItemInstalled_t*>(record);
        if (r.appId != AppId())
            return;
        DebugConsole->Output("SteamUGC - an item was installed (%x)\n", static_cast<uint32_t>(r.publishedFileId));
        // Done before the event is posted, so the folder has been through the whitelist check by
        // the time the game hears of the install.
        WhitelistItem(r.publishedFileId);
        SteamUgc_Post(NoticeMap("ugc_item_installed", r.publishedFileId));
    }

    CCallback<CUGCCallbacks, sizeof(RemoteStoragePublishedFileSubscribed_t)> m_subscribed;
    CCallback<CUGCCallbacks, sizeof(RemoteStoragePublishedFileSubscribed_t)> m_unsubscribed;
    CCallback<CUGCCallbacks, sizeof(ItemInstalled_t)> m_installed;
};

CUGCCallbacks* s_callbacks = nullptr;
// Counts the folders added through Steam_UGC_WhitelistFolder and is held to UGC_FOLDERS_MAX.
// Shutdown does not reset it, nor does it take folders off the whitelist.
int32_t s_foldersAdded = 0;

// Starts the map of a request's answer with the three keys they share. An IO failure is reported
// as result 0, which cannot be mistaken for success, since success is 1.
int32_t ResultMap(int32_t asyncId, const char* type, bool ioFailure, int32_t result)
{
    int32_t map = DsMap_Create();
    DsMap_AddReal(map, "id", asyncId);
    DsMap_AddString(map, "event_type", type);
    DsMap_AddReal(map, "result", ioFailure ? 0 : result);
    return map;
}

// The unnamed last parameter is there because the answer functions share one signature; only
// PostDownloaded uses its text.
void PostCreated(int32_t id, const CreateItemResult_t& r, bool ioFailure, const std::string&)
{
    int32_t map = ResultMap(id, "ugc_create_item", ioFailure, r.result);
    DsMap_AddReal(map, "legal_agreement_required", r.userNeedsToAcceptWorkshopLegalAgreement ? 1 : 0);
    DsMap_AddInt64(map, "published_file_id", static_cast<int64_t>(r.publishedFileId));
    SteamUgc_Post(map);
}

void PostSubmitted(int32_t id, const SubmitItemUpdateResult_t& r, bool ioFailure, const std::string&)
{
    int32_t map = ResultMap(id, "ugc_update_item", ioFailure, r.result);
    DsMap_AddReal(map, "legal_agreement_required", r.userNeedsToAcceptWorkshopLegalAgreement ? 1 : 0);
    SteamUgc_Post(map);
}

// The direction is a template parameter, so each one is a plain function with the signature
// SteamUgc_Request is given, and no flag has to be carried along with the request.
template <bool Subscribe>
void PostSubscription(int32_t id, const RemoteStorageSubscribePublishedFileResult_t& r, bool ioFailure, const std::string&)
{
    int32_t map = ResultMap(id, Subscribe ? "ugc_subscribe_item" : "ugc_unsubscribe_item", ioFailure, r.result);
    DsMap_AddInt64(map, "published_file_id", static_cast<int64_t>(r.publishedFileId));
    SteamUgc_Post(map);
}

// The destination is the name the game gave, not the full path, so the game can match the event to
// its own file name.
void PostDownloaded(int32_t id, const RemoteStorageDownloadUGCResult_t& r, bool ioFailure, const std::string& destination)
{
    int32_t map = ResultMap(id, "ugc_download", ioFailure, r.result);
    // The name sits in a fixed array, so the scan stops before its last byte and the copy adds the
    // ending 0 even if the array has none.
    DsMap_AddString(map, "original_filename", std::string(r.fileName, strnlen(r.fileName, sizeof r.fileName - 1)).c_str());
    DsMap_AddString(map, "dest_filename", destination.c_str());
    DsMap_AddInt64(map, "ugc_handle", static_cast<int64_t>(r.file));
    SteamUgc_Post(map);
}

// A folder that may be opened: absolute, as the system names it (no links,
// "." or ".."), an existing folder, not the root and not holding the save or
// home folder.
bool FolderMayOpen(const std::string& folder)
{
    if (folder.empty() || folder[0] != '/' || folder == "/" || !Directory_Exists(folder.c_str()))
        return false;
    // Trailing slashes go first, since otherwise "/a/b/" could differ from its resolved form
    // "/a/b" and be refused for its spelling alone.
    std::string plain = folder;
    while (plain.size() > 1 && plain.back() == '/')
        plain.pop_back();
    // A path that resolves to anything but itself passes through a link or a dot part, so the
    // folder opened would not be the one named.
    if (Path_Resolve(plain.c_str()) != plain)
        return false;
    std::string home = Environment_HomeFolder();
    // Both folders are resolved before the comparison, so that a link in them cannot hide the
    // overlap. With the home folder at "/home/u", the folder "/home" is refused because opening it
    // would open the whole home folder too.
    for (const std::string& inside : {LoadSave_SaveFolder(), home})
        if (!inside.empty() && Path_HasPrefix(Path_Resolve(inside.c_str()), plain))
            return false;
    return true;
}

// A destination inside the save area: relative, no ".." part.
bool DestinationIsPlain(const char* name)
{
    // Refuses an empty name, a leading slash of either kind and a drive prefix such as "C:".
    if (name[0] == '\0' || name[0] == '/' || name[0] == '\\' || (name[0] != '\0' && name[1] == ':'))
        return false;
    const char* part = name;
    while (true) {
        // Takes one part at a time, with both slashes as separators. In "a/../b" the second part
        // is exactly two dots and the name is refused; "a..b" is one part of four characters and
        // passes.
        size_t n = std::strcspn(part, "/\\");
        if (n == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (part[n] == '\0')
            return true;
        part += n + 1;
    }
}

// Hands a found content folder or preview file to the library, with the
// lines that say which path went and what the library answered.
double SetItemPath(uint64_t update, const std::string& path, bool content)
{
    DebugConsole->Output(content ? "Found content directory: %s\n" : "found preview file: %s\n", path.c_str());
    bool ok = content ? Api().SteamAPI_ISteamUGC_SetItemContent(Ugc(), update, path.c_str())
                      : Api().SteamAPI_ISteamUGC_SetItemPreview(Ugc(), update, path.c_str());
    DebugConsole->Output(content ? "SetItemContent result=%d\n" : "SetItemPreview result=%d\n", ok ? 1 : 0);
    return ok ? 1 : 0;
}

// Flags go into the map as the numbers 1 and 0.
void AddFlag(int32_t map, const char* key, uint32_t state, uint32_t bit) { DsMap_AddReal(map, key, (state & bit) != 0 ? 1 : 0); }

}  // namespace

// The single way out for this module's maps, so its events share one event number and the game
// tells them apart by "event_type".
void SteamUgc_Post(int32_t map) { Async_PostEvent(map, kSteamEvent); }

// The receiver is created before the interface is checked, so it exists even when the rest of the
// start is skipped. Items already subscribed get their folders whitelisted here, as no install
// notice is to be expected for those already on disk.
void Steam_UGC_Init()
{
    s_callbacks = new CUGCCallbacks();
    void* user = Steam_Context().user;
    if (user != nullptr && Api().SteamAPI_ISteamUser_BLoggedOn(user))
        DebugConsole->Output("Logged in steam user id %ld\n",
                             static_cast<long>(static_cast<int32_t>(Api().SteamAPI_ISteamUser_GetSteamID(user))));
    if (Ugc() == nullptr) {
        DebugConsole->Output("SteamUGC is NULL, stopping init\n");
        return;
    }
    uint32_t n = Api().SteamAPI_ISteamUGC_GetNumSubscribedItems(Ugc());
    DebugConsole->Output("Found %d subscribed items\n", static_cast<int32_t>(n));
    if (n == 0)
        return;
    // Capped before the list is allocated, so the library's count cannot ask for more memory than
    // UGC_SUBSCRIBED_MAX entries.
    n = std::min(n, UGC_SUBSCRIBED_MAX);
    std::vector<uint64_t> items(n);
    // The second answer may be smaller than the first count, so only the entries really filled are
    // used; the outer minimum keeps the loop inside the list.
    uint32_t got = std::min(Api().SteamAPI_ISteamUGC_GetSubscribedItems(Ugc(), items.data(), n), n);
    for (uint32_t i = 0; i < got; ++i)
        WhitelistItem(items[i]);
}

void Steam_UGC_Shutdown()
{
    delete s_callbacks;
    s_callbacks = nullptr;
}

void Steam_UGC_WhitelistFolder(const char* folder, uint32_t state)
{
    // For a legacy item the library names the item's file instead of a folder, so the folder
    // holding it is used.
    std::string path = (state & kStateLegacy) != 0 ? Filename_Dir(folder) : std::string(folder);
    // Tested first, so a folder that is already covered adds no second entry and does not count
    // towards the limit. That makes repeated calls for the same item harmless.
    if (PathWhitelist_ContainsPrefix(WriteWhitelist, path.c_str()))
        return;
    if (!FolderMayOpen(path)) {
        DebugConsole->Output("Not adding Workshop Item folder to whitelist: %s\n", path.c_str());
        return;
    }
    if (s_foldersAdded >= UGC_FOLDERS_MAX) {
        DebugConsole->Output("Too many Workshop Item folders, not adding: %s\n", path.c_str());
        return;
    }
    DebugConsole->Output("Adding Workshop Item to whitelist: %s\n", path.c_str());
    PathWhitelist_Add(WriteWhitelist, path.c_str(), true);
    ++s_foldersAdded;
}

// Returns at once with the request's id. The new item's number comes later, as "published_file_id"
// in the "ugc_create_item" event.
int32_t Steam_UGC_CreateItem(uint32_t appId, int32_t fileType)
{
    return SteamUgc_Request<CreateItemResult_t>(kCreateItemId, Api().SteamAPI_ISteamUGC_CreateItem(Ugc(), appId, fileType), PostCreated);
}

// The handle is only recast to a signed number for the game; cast back to unsigned for the
// setters, it has the same bits.
int64_t Steam_UGC_StartItemUpdate(uint32_t appId, uint64_t item)
{
    return static_cast<int64_t>(Api().SteamAPI_ISteamUGC_StartItemUpdate(Ugc(), appId, item));
}

double Steam_UGC_SetItemTitle(uint64_t update, const char* text) { return Api().SteamAPI_ISteamUGC_SetItemTitle(Ugc(), update, text) ? 1 : 0; }
double Steam_UGC_SetItemDescription(uint64_t update, const char* text)
{
    return Api().SteamAPI_ISteamUGC_SetItemDescription(Ugc(), update, text) ? 1 : 0;
}
double Steam_UGC_SetItemVisibility(uint64_t update, int32_t visibility)
{
    return Api().SteamAPI_ISteamUGC_SetItemVisibility(Ugc(), update, visibility) ? 1 : 0;
}

double Steam_UGC_SetItemTags(uint64_t update, const char* const* tags, int32_t count)
{
    // An empty list returns 0 without reaching the library, so this call cannot be used to clear
    // an item's tags.
    if (count <= 0)
        return 0;
    // Copies the pointers, not the texts, so the caller's strings have to stay valid during the
    // call.
    std::vector<const char*> list(tags, tags + count);
    SteamParamStringArray_t array{list.data(), count};
    return Api().SteamAPI_ISteamUGC_SetItemTags(Ugc(), update, &array) ? 1 : 0;
}

// Looks in the save area first and in the game's own folder second, so a folder in the save area
// hides one of the same name shipped with the game.
double Steam_UGC_SetItemContent(uint64_t update, const char* folder)
{
    std::string path = LoadSave_SavePath(folder);
    if (path.empty() || !Directory_Exists(path.c_str())) {
        path = LoadSave_BundlePath(folder);
        if (path.empty() || !Directory_Exists(path.c_str())) {
            DebugConsole->Output("ERROR:failed to find content directory %s\n", folder);
            return 0;
        }
    }
    return SetItemPath(update, path, true);
}

double Steam_UGC_SetItemPreview(uint64_t update, const char* file)
{
    bool found = false;
    std::string path = LoadSave_ResolveExisting(file, &found);
    if (!found || path.empty()) {
        DebugConsole->Output("ERROR:failed to find preview file %s\n", file);
        return 0;
    }
    return SetItemPath(update, path, false);
}

// The id returned belongs to the "ugc_update_item" event, which tells whether the upload
// succeeded; until then Steam_UGC_GetItemUpdateProgress can be polled with the same handle.
int32_t Steam_UGC_SubmitItemUpdate(uint64_t update, const char* note)
{
    return SteamUgc_Request<SubmitItemUpdateResult_t>(kSubmitUpdateId, Api().SteamAPI_ISteamUGC_SubmitItemUpdate(Ugc(), update, note),
                                                      PostSubmitted);
}

double Steam_UGC_GetItemUpdateProgress(uint64_t update, int32_t map)
{
    uint64_t processed = 0, total = 0;
    int32_t status = Api().SteamAPI_ISteamUGC_GetItemUpdateProgress(Ugc(), update, &processed, &total);
    static const char* const kStatus[] = {"Invalid", "PreparingConfig", "PreparingContent", "UploadingContent",
                                          "UploadingPreviewFile", "CommittingChanges"};
    // A negative map index skips the report, and the function still returns 1. DsMap_Clear comes
    // first so that no keys of an earlier poll remain.
    if (map >= 0 && DsMap_Clear(map)) {
        DsMap_AddReal(map, "status_code", status);
        // The range check guards the table of six names: status 5 gives "CommittingChanges", while
        // 6 or -1 gives "unknown".
        DsMap_AddString(map, "status_string", status >= 0 && status <= 5 ? kStatus[status] : "unknown");
        DsMap_AddReal(map, "bytes_processed", static_cast<double>(processed));
        DsMap_AddReal(map, "bytes_total", static_cast<double>(total));
    }
    return 1;
}

// Both directions answer with the same record type and differ in the call made, the result id and
// the event name.
int32_t Steam_UGC_SubscribeItem(uint64_t item, bool subscribe)
{
    if (subscribe)
        return SteamUgc_Request<RemoteStorageSubscribePublishedFileResult_t>(
            kSubscribeResultId, Api().SteamAPI_ISteamUGC_SubscribeItem(Ugc(), item), PostSubscription<true>);
    return SteamUgc_Request<RemoteStorageSubscribePublishedFileResult_t>(
        kUnsubscribeResultId, Api().SteamAPI_ISteamUGC_UnsubscribeItem(Ugc(), item), PostSubscription<false>);
}

double Steam_UGC_GetNumSubscribedItems() { return Api().SteamAPI_ISteamUGC_GetNumSubscribedItems(Ugc()); }

// Returns how many items the library delivered, even if the list index names no list. The list is
// cleared before the test for zero items, so it does not keep old entries when nothing is
// subscribed.
double Steam_UGC_GetSubscribedItems(int32_t list)
{
    uint32_t n = std::min(Api().SteamAPI_ISteamUGC_GetNumSubscribedItems(Ugc()), UGC_SUBSCRIBED_MAX);
    if (list < 0)
        return 0;
    // A list index that names no list is reported once; the count is still the library's.
    bool listed = DsList_Clear(list);
    if (n == 0)
        return 0;
    std::vector<uint64_t> items(n);
    uint32_t got = std::min(Api().SteamAPI_ISteamUGC_GetSubscribedItems(Ugc(), items.data(), n), n);
    for (uint32_t i = 0; listed && i < got; ++i)
        DsList_AddInt64(list, static_cast<int64_t>(items[i]));
    return got;
}

double Steam_UGC_GetItemInstallInfo(uint64_t item, int32_t map)
{
    uint32_t state = Api().SteamAPI_ISteamUGC_GetItemState(Ugc(), item);
    uint64_t size = 0;
    uint32_t stamp = 0;
    char folder[512] = {};
    bool ok = Api().SteamAPI_ISteamUGC_GetItemInstallInfo(Ugc(), item, &size, folder, sizeof folder, &stamp);
    folder[sizeof folder - 1] = '\0';
    // The map is cleared before ok is looked at, so an item without install info leaves it empty
    // instead of with another item's values.
    if (map >= 0 && DsMap_Clear(map)) {
        if (!ok)
            return 0;
        DsMap_AddReal(map, "size_on_disk", static_cast<double>(size));
        AddFlag(map, "legacy_item", state, kStateLegacy);
        DsMap_AddString(map, "folder", folder);
    }
    // Also runs when the game passed no map, so asking for the info is enough to have the folder
    // considered for the whitelist.
    if (ok)
        Steam_UGC_WhitelistFolder(folder, state);
    return ok ? 1 : 0;
}

// The return value tells whether download info was available. If not, a valid map is left empty,
// and the state flags are held back too although the state was read.
double Steam_UGC_GetItemUpdateInfo(uint64_t item, int32_t map)
{
    uint64_t downloaded = 0, total = 0;
    bool ok = Api().SteamAPI_ISteamUGC_GetItemDownloadInfo(Ugc(), item, &downloaded, &total);
    uint32_t state = Api().SteamAPI_ISteamUGC_GetItemState(Ugc(), item);
    if (map >= 0 && DsMap_Clear(map)) {
        if (ok) {
            AddFlag(map, "needs_update", state, kStateNeedsUpdate);
            AddFlag(map, "is_downloading", state, kStateDownloading);
            DsMap_AddReal(map, "bytes_downloaded", static_cast<double>(downloaded));
            DsMap_AddReal(map, "bytes_total", static_cast<double>(total));
            AddFlag(map, "is_legacy", state, kStateLegacy);
            AddFlag(map, "is_download_pending", state, kStatePending);
            AddFlag(map, "is_installed", state, kStateInstalled);
        }
    }
    return ok ? 1 : 0;
}

int32_t Steam_UGC_Download(uint64_t content, const char* name)
{
    // The name is checked before it is turned into a path; a refused name gives an empty path, so
    // both kinds of refusal end in the same message and -1.
    std::string path = DestinationIsPlain(name) ? LoadSave_SavePath(name) : std::string();
    if (path.empty() || path.size() > kDownloadPathMax) {
        DebugConsole->Output("steam_ugc_download: refusing destination %s\n", name);
        return -1;
    }
    // Kept with the request for its event and cut at 1023 bytes; the download itself uses the full
    // path made above.
    std::string destination(name, strnlen(name, 1023));
    SteamAPICall_t call =
        Api().SteamAPI_ISteamRemoteStorage_UGCDownloadToLocation(Steam_Context().remoteStorage, content, path.c_str(), 0);
    return SteamUgc_Request<RemoteStorageDownloadUGCResult_t>(kDownloadResultId, call, PostDownloaded, destination);
}
