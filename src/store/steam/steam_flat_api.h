// The store client library's flat C functions that this runtime calls, by
// their names in the library. Nothing here is linked: the library is opened
// at run time and each name is looked up (steam_library.cpp), and the tests'
// stand-in library implements the same declarations. Interface functions take
// the interface pointer first.
#pragma once

#include <cstdint>

extern "C" {

// The user and pipe handles are passed when an interface is requested from the client object; the
// utils interface needs only the pipe.
typedef int32_t HSteamUser;
typedef int32_t HSteamPipe;
// Handle of an asynchronous call. The function returns at once and the result comes later, inside
// SteamAPI_RunCallbacks. 0 means that the call was not made and will never be answered, which is
// why CallResult_BindOrDelete deletes the handler then.
typedef uint64_t SteamAPICall_t;

/// The library's callback record: flags (1 registered, 2 game server), the
/// callback id, then three virtual slots in this order: run with (result,
/// I/O failure, call handle), run with (result), the result's size in bytes.
class CCallbackBase {
public:
    virtual void Run(void* param, bool ioFailure, SteamAPICall_t call) = 0;
    virtual void Run(void* param) = 0;
    virtual int GetCallbackSizeBytes() = 0;

    // Written by the library, not by the derived classes; CCallback's destructor tests bit 1
    // before it unregisters.
    uint8_t m_nCallbackFlags = 0;
    // Set in the constructors of CCallback and CCallResult, before the object is registered.
    int32_t m_iCallback = 0;

protected:
    // Not virtual, so it adds no slot to the table the library calls through; protected, so nobody
    // can delete an object through this base.
    ~CCallbackBase() = default;
};

// Carries no user pointer, so a hook has to reach its state through globals.
typedef void (*SteamWarningHook)(int severity, const char* text);
// Handle of a board, delivered in LeaderboardFindResult_t. Uploading, downloading and reading the
// name all need it, so the find has to be answered first.
typedef uint64_t SteamLeaderboard_t;
// Handle of one downloaded set of entries, read one by one with GetDownloadedLeaderboardEntry.
typedef uint64_t SteamLeaderboardEntries_t;

// Result records handed to callbacks and call results, by callback id.
struct UserStatsReceived_t {  // 1101
    uint64_t gameId;
    // The library's result code, here and in the other records: 1 is success, so a plain test for
    // nonzero would take failures for success.
    int32_t result;
    uint64_t steamIdUser;
};
struct UserStatsStored_t {  // 1102
    uint64_t gameId;
    int32_t result;
};
struct UserAchievementStored_t {  // 1103
    uint64_t gameId;
    bool groupAchievement;
    // Includes the terminating zero, so a name has at most 127 bytes.
    char achievementName[128];
    // Progress towards the achievement; this and maxProgress are both 0 when it was unlocked
    // outright.
    uint32_t curProgress;
    uint32_t maxProgress;
};
struct LeaderboardFindResult_t {  // 1104
    SteamLeaderboard_t leaderboard;
    // 0 when there is no such board; the handle is then of no use.
    uint8_t found;
};
struct LeaderboardScoresDownloaded_t {  // 1105
    SteamLeaderboard_t leaderboard;
    SteamLeaderboardEntries_t entries;
    // Valid indexes into the entries run from 0 to entryCount - 1.
    int32_t entryCount;
};
struct LeaderboardScoreUploaded_t {  // 1106
    uint8_t success;
    SteamLeaderboard_t leaderboard;
    int32_t score;
    // Separate from success: an upload can succeed and still leave this 0, when the board kept an
    // earlier, better score.
    uint8_t scoreChanged;
    int32_t globalRankNew;
    // 0 when the user had no entry on the board before.
    int32_t globalRankPrevious;
};
struct RemoteStorageFileShareResult_t {  // 1307
    int32_t result;
    uint64_t file;
    char filename[260];
};
struct RemoteStoragePublishFileResult_t {  // 1309
    int32_t result;
    uint64_t publishedFileId;
    // The item was created, but it stays hidden from others until the user accepts the workshop
    // agreement.
    bool userNeedsToAcceptAgreement;
};
struct RemoteStorageSubscribePublishedFileResult_t {  // 1313, also 1315 (unsubscribe)
    int32_t result;
    uint64_t publishedFileId;
};
struct RemoteStorageDownloadUGCResult_t {  // 1317
    int32_t result;
    uint64_t file;
    uint32_t appId;
    int32_t sizeInBytes;
    char fileName[260];
    uint64_t steamIdOwner;
};
struct RemoteStoragePublishedFileSubscribed_t {  // 1321, also 1322 (unsubscribed)
    // There is no result code, as this is a notice of a change and not the answer to a call.
    uint64_t publishedFileId;
    uint32_t appId;
};
struct ItemInstalled_t {  // 3405
    uint32_t appId;
    uint64_t publishedFileId;
};
struct CreateItemResult_t {  // 3403
    int32_t result;
    uint64_t publishedFileId;
    bool userNeedsToAcceptWorkshopLegalAgreement;
};
struct SubmitItemUpdateResult_t {  // 3404
    int32_t result;
    bool userNeedsToAcceptWorkshopLegalAgreement;
};
struct ScreenshotRequested_t {  // 2302
    // The record carries no data; its arrival is the whole message.
    uint8_t unused;
};
/// One workshop item as a query or a details request returns it.
struct SteamUGCDetails_t {
    // The text arrays alone take 129 + 8000 + 1025 + 260 + 256 = 9670 bytes, so mind copies and
    // arrays of this record.
    uint64_t publishedFileId;
    int32_t result;
    int32_t fileType;
    uint32_t creatorAppId;
    uint32_t consumerAppId;
    char title[129];
    char description[8000];
    uint64_t steamIdOwner;
    // This time and the next two are in seconds since 1970.
    uint32_t timeCreated;
    uint32_t timeUpdated;
    uint32_t timeAddedToUserList;
    int32_t visibility;
    bool banned;
    bool acceptedForUse;
    // Set when the tag list didn't fit into tags, whose 1025 bytes include the terminating zero.
    bool tagsTruncated;
    char tags[1025];
    uint64_t file;
    uint64_t previewFile;
    char fileName[260];
    int32_t fileSize;
    int32_t previewFileSize;
    char url[256];
    uint32_t votesUp;
    uint32_t votesDown;
    float score;
    uint32_t numChildren;
};
struct SteamUGCQueryCompleted_t {  // 3401
    // The query handle the results are read from; they stay readable until ReleaseQueryUGCRequest.
    uint64_t handle;
    int32_t result;
    // Results on this page only, and the limit for the index of GetQueryUGCResult.
    uint32_t numResultsReturned;
    // Matches over all pages. A page holds up to 50 and the first is page 1, so 120 matches fill
    // pages 1 to 3 with 50, 50 and 20.
    uint32_t totalMatchingResults;
    bool cachedData;
};
struct SteamUGCRequestUGCDetailsResult_t {  // 3402
    SteamUGCDetails_t details;
    bool cachedData;
};
struct SteamParamStringArray_t {
    // An array of count pointers, with the length given by count and not by a null at the end.
    const char** strings;
    int32_t count;
};
struct LeaderboardEntry_t {
    uint64_t steamIdUser;
    int32_t globalRank;
    int32_t score;
    // The number of extra values stored with the entry, not the values; those go to the details
    // array passed to GetDownloadedLeaderboardEntry.
    int32_t details;
    uint64_t ugc;
};

// Entry points.
bool SteamAPI_Init();
bool SteamAPI_InitSafe();
// The result is the client argument of the SteamAPI_ISteamClient functions.
void* SteamClient();
// Runs the handlers on the calling thread, before it returns.
void SteamAPI_RunCallbacks();
void SteamAPI_Shutdown();
HSteamUser SteamAPI_GetHSteamUser();
HSteamPipe SteamAPI_GetHSteamPipe();
void SteamAPI_RegisterCallback(CCallbackBase* callback, int id);
// The library keeps the bare pointer, so this has to happen before the object goes away.
void SteamAPI_UnregisterCallback(CCallbackBase* callback);
// Serves one result only: CCallResult clears its handle on delivery and does not unregister
// afterwards.
void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call);

// The client object.
void* SteamAPI_ISteamClient_GetISteamGenericInterface(void* client, HSteamUser user, HSteamPipe pipe, const char* version);
void* SteamAPI_ISteamClient_GetISteamUtils(void* client, HSteamPipe pipe, const char* version);
void SteamAPI_ISteamClient_SetWarningMessageHook(void* client, SteamWarningHook hook);

// User, friends, utils and apps.
bool SteamAPI_ISteamUser_BLoggedOn(void* user);
uint64_t SteamAPI_ISteamUser_GetSteamID(void* user);
const char* SteamAPI_ISteamFriends_GetPersonaName(void* friends);
// The text belongs to the library and must not be freed.
const char* SteamAPI_ISteamFriends_GetFriendPersonaName(void* friends, uint64_t steamId);
void SteamAPI_ISteamFriends_ActivateGameOverlay(void* friends, const char* dialog);
void SteamAPI_ISteamFriends_ActivateGameOverlayToUser(void* friends, const char* dialog, uint64_t steamId);
void SteamAPI_ISteamFriends_ActivateGameOverlayToWebPage(void* friends, const char* url);
void SteamAPI_ISteamFriends_ActivateGameOverlayToStore(void* friends, uint32_t appId, int flag);
// True means the data is still being fetched; false means it is already there, not that the
// request failed.
bool SteamAPI_ISteamFriends_RequestUserInformation(void* friends, uint64_t steamId, bool requireNameOnly);
bool SteamAPI_ISteamUtils_IsOverlayEnabled(void* utils);
uint32_t SteamAPI_ISteamUtils_GetAppID(void* utils);
bool SteamAPI_ISteamApps_BIsSubscribedApp(void* apps, uint32_t appId);
bool SteamAPI_ISteamApps_BIsDlcInstalled(void* apps, uint32_t appId);
const char* SteamAPI_ISteamApps_GetCurrentGameLanguage(void* apps);
const char* SteamAPI_ISteamApps_GetAvailableGameLanguages(void* apps);

// User statistics, achievements and leaderboards.
bool SteamAPI_ISteamUserStats_RequestCurrentStats(void* stats);
// Setting or clearing stats and achievements changes only the client's copy; this call sends the
// changes to the servers.
bool SteamAPI_ISteamUserStats_StoreStats(void* stats);
bool SteamAPI_ISteamUserStats_SetAchievement(void* stats, const char* name);
bool SteamAPI_ISteamUserStats_ClearAchievement(void* stats, const char* name);
// The return value tells whether the achievement could be looked up, and *achieved whether it is
// unlocked; check the first before trusting the second.
bool SteamAPI_ISteamUserStats_GetAchievement(void* stats, const char* name, bool* achieved);
// Integer and float stats have separate functions, and the one used must match the type the stat
// was defined with.
bool SteamAPI_ISteamUserStats_SetStatInt32(void* stats, const char* name, int32_t value);
bool SteamAPI_ISteamUserStats_SetStatFloat(void* stats, const char* name, float value);
bool SteamAPI_ISteamUserStats_UpdateAvgRateStat(void* stats, const char* name, float countThisSession, double sessionLength);
bool SteamAPI_ISteamUserStats_GetStatInt32(void* stats, const char* name, int32_t* value);
bool SteamAPI_ISteamUserStats_GetStatFloat(void* stats, const char* name, float* value);
bool SteamAPI_ISteamUserStats_ResetAllStats(void* stats, bool achievementsToo);
SteamAPICall_t SteamAPI_ISteamUserStats_FindLeaderboard(void* stats, const char* name);
SteamAPICall_t SteamAPI_ISteamUserStats_FindOrCreateLeaderboard(void* stats, const char* name, int32_t sort, int32_t display);
const char* SteamAPI_ISteamUserStats_GetLeaderboardName(void* stats, SteamLeaderboard_t board);
SteamAPICall_t SteamAPI_ISteamUserStats_UploadLeaderboardScore(void* stats, SteamLeaderboard_t board, int32_t method, int32_t score,
                                                              const int32_t* details, int32_t detailCount);
// The meaning of start and end depends on type: ranks counted from 1 for a global request, offsets
// for one around the user, where -4 to 5 asks for ten entries.
SteamAPICall_t SteamAPI_ISteamUserStats_DownloadLeaderboardEntries(void* stats, SteamLeaderboard_t board, int32_t type, int32_t start,
                                                                  int32_t end);
bool SteamAPI_ISteamUserStats_GetDownloadedLeaderboardEntry(void* stats, SteamLeaderboardEntries_t entries, int32_t index,
                                                            LeaderboardEntry_t* entry, int32_t* details, int32_t detailsMax);

// Remote storage.
bool SteamAPI_ISteamRemoteStorage_IsCloudEnabledForApp(void* storage);
bool SteamAPI_ISteamRemoteStorage_IsCloudEnabledForAccount(void* storage);
bool SteamAPI_ISteamRemoteStorage_FilePersisted(void* storage, const char* name);
bool SteamAPI_ISteamRemoteStorage_GetQuota(void* storage, int32_t* total, int32_t* available);
// Removes the file from the cloud but keeps it on disk, unlike FileDelete, which removes both.
bool SteamAPI_ISteamRemoteStorage_FileForget(void* storage, const char* name);
bool SteamAPI_ISteamRemoteStorage_FileWrite(void* storage, const char* name, const void* data, int32_t count);
bool SteamAPI_ISteamRemoteStorage_SetSyncPlatforms(void* storage, const char* name, uint32_t platforms);
// Returns the number of bytes read, 0 on failure; GetFileSize gives the size for the buffer.
int32_t SteamAPI_ISteamRemoteStorage_FileRead(void* storage, const char* name, void* data, int32_t count);
bool SteamAPI_ISteamRemoteStorage_FileDelete(void* storage, const char* name);
bool SteamAPI_ISteamRemoteStorage_FileExists(void* storage, const char* name);
int32_t SteamAPI_ISteamRemoteStorage_GetFileSize(void* storage, const char* name);
SteamAPICall_t SteamAPI_ISteamRemoteStorage_FileShare(void* storage, const char* name);
// tags is an untyped pointer here, so the compiler can't catch a wrong argument as it does for
// SetItemTags.
SteamAPICall_t SteamAPI_ISteamRemoteStorage_PublishWorkshopFile(void* storage, const char* file, const char* preview, uint32_t appId,
                                                               const char* title, const char* description, int32_t visibility,
                                                               const void* tags, int32_t fileType);

// Remote storage: workshop downloads.
SteamAPICall_t SteamAPI_ISteamRemoteStorage_UGCDownloadToLocation(void* storage, uint64_t content, const char* location, uint32_t priority);

// Screenshots.
void SteamAPI_ISteamScreenshots_HookScreenshots(void* screenshots, bool hook);
uint32_t SteamAPI_ISteamScreenshots_AddScreenshotToLibrary(void* screenshots, const char* file, const char* thumbnail, int32_t width,
                                                           int32_t height);

// Workshop items and queries.
uint64_t SteamAPI_ISteamUGC_CreateQueryUserUGCRequest(void* ugc, uint32_t accountId, int32_t listType, int32_t matchingType,
                                                      int32_t sortOrder, uint32_t creatorAppId, uint32_t consumerAppId, uint32_t page);
uint64_t SteamAPI_ISteamUGC_CreateQueryAllUGCRequest(void* ugc, int32_t queryType, int32_t matchingType, uint32_t creatorAppId,
                                                     uint32_t consumerAppId, uint32_t page);
// Filters and options have to be set between creating the query and this call; the answer is
// SteamUGCQueryCompleted_t.
SteamAPICall_t SteamAPI_ISteamUGC_SendQueryUGCRequest(void* ugc, uint64_t query);
bool SteamAPI_ISteamUGC_GetQueryUGCResult(void* ugc, uint64_t query, uint32_t index, SteamUGCDetails_t* details);
// Every created query has to be released, including one whose call failed.
bool SteamAPI_ISteamUGC_ReleaseQueryUGCRequest(void* ugc, uint64_t query);
bool SteamAPI_ISteamUGC_AddRequiredTag(void* ugc, uint64_t query, const char* tag);
bool SteamAPI_ISteamUGC_AddExcludedTag(void* ugc, uint64_t query, const char* tag);
bool SteamAPI_ISteamUGC_SetReturnLongDescription(void* ugc, uint64_t query, bool on);
bool SteamAPI_ISteamUGC_SetReturnTotalOnly(void* ugc, uint64_t query, bool on);
bool SteamAPI_ISteamUGC_SetAllowCachedResponse(void* ugc, uint64_t query, uint32_t maxAgeSeconds);
bool SteamAPI_ISteamUGC_SetCloudFileNameFilter(void* ugc, uint64_t query, const char* name);
bool SteamAPI_ISteamUGC_SetMatchAnyTag(void* ugc, uint64_t query, bool on);
bool SteamAPI_ISteamUGC_SetSearchText(void* ugc, uint64_t query, const char* text);
bool SteamAPI_ISteamUGC_SetRankedByTrendDays(void* ugc, uint64_t query, uint32_t days);
SteamAPICall_t SteamAPI_ISteamUGC_RequestUGCDetails(void* ugc, uint64_t item, uint32_t maxAgeSeconds);
SteamAPICall_t SteamAPI_ISteamUGC_CreateItem(void* ugc, uint32_t consumerAppId, int32_t fileType);
// Returns an update handle, not a call handle, so no result follows it. The SetItem functions
// collect changes under the handle, and SubmitItemUpdate sends them together.
uint64_t SteamAPI_ISteamUGC_StartItemUpdate(void* ugc, uint32_t consumerAppId, uint64_t item);
bool SteamAPI_ISteamUGC_SetItemTitle(void* ugc, uint64_t update, const char* title);
bool SteamAPI_ISteamUGC_SetItemDescription(void* ugc, uint64_t update, const char* description);
bool SteamAPI_ISteamUGC_SetItemVisibility(void* ugc, uint64_t update, int32_t visibility);
bool SteamAPI_ISteamUGC_SetItemTags(void* ugc, uint64_t update, const SteamParamStringArray_t* tags);
bool SteamAPI_ISteamUGC_SetItemContent(void* ugc, uint64_t update, const char* folder);
bool SteamAPI_ISteamUGC_SetItemPreview(void* ugc, uint64_t update, const char* file);
SteamAPICall_t SteamAPI_ISteamUGC_SubmitItemUpdate(void* ugc, uint64_t update, const char* note);
// Returns the stage the update has reached, not success or failure; the byte counts come back
// through the pointers.
int32_t SteamAPI_ISteamUGC_GetItemUpdateProgress(void* ugc, uint64_t update, uint64_t* processed, uint64_t* total);
SteamAPICall_t SteamAPI_ISteamUGC_SubscribeItem(void* ugc, uint64_t item);
SteamAPICall_t SteamAPI_ISteamUGC_UnsubscribeItem(void* ugc, uint64_t item);
uint32_t SteamAPI_ISteamUGC_GetNumSubscribedItems(void* ugc);
// Writes at most max ids and returns how many it wrote; GetNumSubscribedItems gives the size for
// the array.
uint32_t SteamAPI_ISteamUGC_GetSubscribedItems(void* ugc, uint64_t* items, uint32_t max);
// A set of bit flags, so test single bits rather than compare the whole value.
uint32_t SteamAPI_ISteamUGC_GetItemState(void* ugc, uint64_t item);
// False when the item has no installed content; folderSize is the size of the folder buffer in
// bytes.
bool SteamAPI_ISteamUGC_GetItemInstallInfo(void* ugc, uint64_t item, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                                           uint32_t* timeStamp);
bool SteamAPI_ISteamUGC_GetItemDownloadInfo(void* ugc, uint64_t item, uint64_t* downloaded, uint64_t* total);

}  // extern "C"
