// The store client library's flat C functions that this runtime calls, by
// their names in the library. Nothing here is linked: the library is opened
// at run time and each name is looked up (steam_library.cpp), and the tests'
// stand-in library implements the same declarations. Interface functions take
// the interface pointer first.
#pragma once

#include <cstdint>

extern "C" {

typedef int32_t HSteamUser;
typedef int32_t HSteamPipe;
typedef uint64_t SteamAPICall_t;

/// The library's callback record: flags (1 registered, 2 game server), the
/// callback id, then three virtual slots in this order: run with (result,
/// I/O failure, call handle), run with (result), the result's size in bytes.
class CCallbackBase {
public:
    virtual void Run(void* param, bool ioFailure, SteamAPICall_t call) = 0;
    virtual void Run(void* param) = 0;
    virtual int GetCallbackSizeBytes() = 0;

    uint8_t m_nCallbackFlags = 0;
    int32_t m_iCallback = 0;

protected:
    ~CCallbackBase() = default;
};

typedef void (*SteamWarningHook)(int severity, const char* text);
typedef uint64_t SteamLeaderboard_t;
typedef uint64_t SteamLeaderboardEntries_t;

// Result records handed to callbacks and call results, by callback id.
struct UserStatsReceived_t {  // 1101
    uint64_t gameId;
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
    char achievementName[128];
    uint32_t curProgress;
    uint32_t maxProgress;
};
struct LeaderboardFindResult_t {  // 1104
    SteamLeaderboard_t leaderboard;
    uint8_t found;
};
struct LeaderboardScoresDownloaded_t {  // 1105
    SteamLeaderboard_t leaderboard;
    SteamLeaderboardEntries_t entries;
    int32_t entryCount;
};
struct LeaderboardScoreUploaded_t {  // 1106
    uint8_t success;
    SteamLeaderboard_t leaderboard;
    int32_t score;
    uint8_t scoreChanged;
    int32_t globalRankNew;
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
    bool userNeedsToAcceptAgreement;
};
struct LeaderboardEntry_t {
    uint64_t steamIdUser;
    int32_t globalRank;
    int32_t score;
    int32_t details;
    uint64_t ugc;
};

// Entry points.
bool SteamAPI_Init();
bool SteamAPI_InitSafe();
void* SteamClient();
void SteamAPI_RunCallbacks();
void SteamAPI_Shutdown();
HSteamUser SteamAPI_GetHSteamUser();
HSteamPipe SteamAPI_GetHSteamPipe();
void SteamAPI_RegisterCallback(CCallbackBase* callback, int id);
void SteamAPI_UnregisterCallback(CCallbackBase* callback);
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
const char* SteamAPI_ISteamFriends_GetFriendPersonaName(void* friends, uint64_t steamId);
void SteamAPI_ISteamFriends_ActivateGameOverlay(void* friends, const char* dialog);
void SteamAPI_ISteamFriends_ActivateGameOverlayToUser(void* friends, const char* dialog, uint64_t steamId);
void SteamAPI_ISteamFriends_ActivateGameOverlayToWebPage(void* friends, const char* url);
void SteamAPI_ISteamFriends_ActivateGameOverlayToStore(void* friends, uint32_t appId, int flag);
bool SteamAPI_ISteamFriends_RequestUserInformation(void* friends, uint64_t steamId, bool requireNameOnly);
bool SteamAPI_ISteamUtils_IsOverlayEnabled(void* utils);
uint32_t SteamAPI_ISteamUtils_GetAppID(void* utils);
bool SteamAPI_ISteamApps_BIsSubscribedApp(void* apps, uint32_t appId);
bool SteamAPI_ISteamApps_BIsDlcInstalled(void* apps, uint32_t appId);
const char* SteamAPI_ISteamApps_GetCurrentGameLanguage(void* apps);
const char* SteamAPI_ISteamApps_GetAvailableGameLanguages(void* apps);

// User statistics, achievements and leaderboards.
bool SteamAPI_ISteamUserStats_RequestCurrentStats(void* stats);
bool SteamAPI_ISteamUserStats_StoreStats(void* stats);
bool SteamAPI_ISteamUserStats_SetAchievement(void* stats, const char* name);
bool SteamAPI_ISteamUserStats_ClearAchievement(void* stats, const char* name);
bool SteamAPI_ISteamUserStats_GetAchievement(void* stats, const char* name, bool* achieved);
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
SteamAPICall_t SteamAPI_ISteamUserStats_DownloadLeaderboardEntries(void* stats, SteamLeaderboard_t board, int32_t type, int32_t start,
                                                                  int32_t end);
bool SteamAPI_ISteamUserStats_GetDownloadedLeaderboardEntry(void* stats, SteamLeaderboardEntries_t entries, int32_t index,
                                                            LeaderboardEntry_t* entry, int32_t* details, int32_t detailsMax);

// Remote storage.
bool SteamAPI_ISteamRemoteStorage_IsCloudEnabledForApp(void* storage);
bool SteamAPI_ISteamRemoteStorage_IsCloudEnabledForAccount(void* storage);
bool SteamAPI_ISteamRemoteStorage_FilePersisted(void* storage, const char* name);
bool SteamAPI_ISteamRemoteStorage_GetQuota(void* storage, int32_t* total, int32_t* available);
bool SteamAPI_ISteamRemoteStorage_FileForget(void* storage, const char* name);
bool SteamAPI_ISteamRemoteStorage_FileWrite(void* storage, const char* name, const void* data, int32_t count);
bool SteamAPI_ISteamRemoteStorage_SetSyncPlatforms(void* storage, const char* name, uint32_t platforms);
int32_t SteamAPI_ISteamRemoteStorage_FileRead(void* storage, const char* name, void* data, int32_t count);
bool SteamAPI_ISteamRemoteStorage_FileDelete(void* storage, const char* name);
bool SteamAPI_ISteamRemoteStorage_FileExists(void* storage, const char* name);
int32_t SteamAPI_ISteamRemoteStorage_GetFileSize(void* storage, const char* name);
SteamAPICall_t SteamAPI_ISteamRemoteStorage_FileShare(void* storage, const char* name);
SteamAPICall_t SteamAPI_ISteamRemoteStorage_PublishWorkshopFile(void* storage, const char* file, const char* preview, uint32_t appId,
                                                               const char* title, const char* description, int32_t visibility,
                                                               const void* tags, int32_t fileType);

}  // extern "C"
