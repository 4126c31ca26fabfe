// The bound addresses of the client library's functions, one member per
// declaration of steam_flat_api.h under the same name. The first eleven are
// the library's entry points; every name must be found for the layer to start.
#pragma once

#include "store/steam/steam_flat_api.h"

// Lists each name once and applies X to it, so whatever is generated from the list stays in step.
// X gets the bare name, which can serve as a member, a declaration to look up or, with #, as text.
// These functions take no interface pointer, unlike those in the second list. A backslash must be
// the last character of every line but the final one, or the list is cut short.
#define KINET_STEAM_ENTRY_POINTS(X)                                                                              \
    X(SteamAPI_Init) X(SteamAPI_InitSafe) X(SteamClient) X(SteamAPI_RunCallbacks) X(SteamAPI_Shutdown)            \
    X(SteamAPI_GetHSteamUser) X(SteamAPI_GetHSteamPipe) X(SteamAPI_RegisterCallback) X(SteamAPI_UnregisterCallback) \
    X(SteamAPI_RegisterCallResult) X(SteamAPI_UnregisterCallResult)

// The functions called on an interface, whose pointer is their first argument. To add one, declare
// it in steam_flat_api.h and name it here; SteamApi then gains the member by itself. A name listed
// without a declaration fails to compile, and so does a name listed twice, as it would declare the
// same member again.
#define KINET_STEAM_INTERFACE_FUNCTIONS(X)                                                                       \
    X(SteamAPI_ISteamClient_GetISteamGenericInterface) X(SteamAPI_ISteamClient_GetISteamUtils)                  \
    X(SteamAPI_ISteamClient_SetWarningMessageHook) X(SteamAPI_ISteamUser_BLoggedOn)                            \
    X(SteamAPI_ISteamUser_GetSteamID) X(SteamAPI_ISteamFriends_GetPersonaName)                                 \
    X(SteamAPI_ISteamFriends_GetFriendPersonaName) X(SteamAPI_ISteamFriends_ActivateGameOverlay)               \
    X(SteamAPI_ISteamFriends_ActivateGameOverlayToUser) X(SteamAPI_ISteamFriends_ActivateGameOverlayToWebPage) \
    X(SteamAPI_ISteamFriends_ActivateGameOverlayToStore) X(SteamAPI_ISteamFriends_RequestUserInformation)      \
    X(SteamAPI_ISteamUtils_IsOverlayEnabled) X(SteamAPI_ISteamUtils_GetAppID)                                  \
    X(SteamAPI_ISteamApps_BIsSubscribedApp) X(SteamAPI_ISteamApps_BIsDlcInstalled)                             \
    X(SteamAPI_ISteamApps_GetCurrentGameLanguage) X(SteamAPI_ISteamApps_GetAvailableGameLanguages)             \
    X(SteamAPI_ISteamUserStats_RequestCurrentStats) X(SteamAPI_ISteamUserStats_StoreStats)                     \
    X(SteamAPI_ISteamUserStats_SetAchievement) X(SteamAPI_ISteamUserStats_ClearAchievement)                    \
    X(SteamAPI_ISteamUserStats_GetAchievement) X(SteamAPI_ISteamUserStats_SetStatInt32)                        \
    X(SteamAPI_ISteamUserStats_SetStatFloat) X(SteamAPI_ISteamUserStats_UpdateAvgRateStat)                     \
    X(SteamAPI_ISteamUserStats_GetStatInt32) X(SteamAPI_ISteamUserStats_GetStatFloat)                          \
    X(SteamAPI_ISteamUserStats_ResetAllStats) X(SteamAPI_ISteamUserStats_FindLeaderboard)                      \
    X(SteamAPI_ISteamUserStats_FindOrCreateLeaderboard) X(SteamAPI_ISteamUserStats_GetLeaderboardName)         \
    X(SteamAPI_ISteamUserStats_UploadLeaderboardScore) X(SteamAPI_ISteamUserStats_DownloadLeaderboardEntries)  \
    X(SteamAPI_ISteamUserStats_GetDownloadedLeaderboardEntry) X(SteamAPI_ISteamRemoteStorage_IsCloudEnabledForApp) \
    X(SteamAPI_ISteamRemoteStorage_IsCloudEnabledForAccount) X(SteamAPI_ISteamRemoteStorage_FilePersisted)     \
    X(SteamAPI_ISteamRemoteStorage_GetQuota) X(SteamAPI_ISteamRemoteStorage_FileForget)                        \
    X(SteamAPI_ISteamRemoteStorage_FileWrite) X(SteamAPI_ISteamRemoteStorage_SetSyncPlatforms)                 \
    X(SteamAPI_ISteamRemoteStorage_FileRead) X(SteamAPI_ISteamRemoteStorage_FileDelete)                        \
    X(SteamAPI_ISteamRemoteStorage_FileExists) X(SteamAPI_ISteamRemoteStorage_GetFileSize)                     \
    X(SteamAPI_ISteamRemoteStorage_FileShare) X(SteamAPI_ISteamRemoteStorage_PublishWorkshopFile)              \
    X(SteamAPI_ISteamRemoteStorage_UGCDownloadToLocation) X(SteamAPI_ISteamScreenshots_HookScreenshots)       \
    X(SteamAPI_ISteamScreenshots_AddScreenshotToLibrary) X(SteamAPI_ISteamUGC_CreateQueryUserUGCRequest)      \
    X(SteamAPI_ISteamUGC_CreateQueryAllUGCRequest) X(SteamAPI_ISteamUGC_SendQueryUGCRequest)                  \
    X(SteamAPI_ISteamUGC_GetQueryUGCResult) X(SteamAPI_ISteamUGC_ReleaseQueryUGCRequest)                      \
    X(SteamAPI_ISteamUGC_AddRequiredTag) X(SteamAPI_ISteamUGC_AddExcludedTag)                                 \
    X(SteamAPI_ISteamUGC_SetReturnLongDescription) X(SteamAPI_ISteamUGC_SetReturnTotalOnly)                   \
    X(SteamAPI_ISteamUGC_SetAllowCachedResponse) X(SteamAPI_ISteamUGC_SetCloudFileNameFilter)                 \
    X(SteamAPI_ISteamUGC_SetMatchAnyTag) X(SteamAPI_ISteamUGC_SetSearchText)                                  \
    X(SteamAPI_ISteamUGC_SetRankedByTrendDays) X(SteamAPI_ISteamUGC_RequestUGCDetails)                        \
    X(SteamAPI_ISteamUGC_CreateItem) X(SteamAPI_ISteamUGC_StartItemUpdate) X(SteamAPI_ISteamUGC_SetItemTitle) \
    X(SteamAPI_ISteamUGC_SetItemDescription) X(SteamAPI_ISteamUGC_SetItemVisibility)                          \
    X(SteamAPI_ISteamUGC_SetItemTags) X(SteamAPI_ISteamUGC_SetItemContent) X(SteamAPI_ISteamUGC_SetItemPreview) \
    X(SteamAPI_ISteamUGC_SubmitItemUpdate) X(SteamAPI_ISteamUGC_GetItemUpdateProgress)                        \
    X(SteamAPI_ISteamUGC_SubscribeItem) X(SteamAPI_ISteamUGC_UnsubscribeItem)                                 \
    X(SteamAPI_ISteamUGC_GetNumSubscribedItems) X(SteamAPI_ISteamUGC_GetSubscribedItems)                      \
    X(SteamAPI_ISteamUGC_GetItemState) X(SteamAPI_ISteamUGC_GetItemInstallInfo)                               \
    X(SteamAPI_ISteamUGC_GetItemDownloadInfo)

// A plain table of function pointers. CCallback's constructor, and CCallResult::Set for a call
// other than 0, go through the register members without a null test, so such objects need a filled
// table. Their destructors do test the unregister members and can run when those are null.
struct SteamApi {
// Takes the pointer's type from the declaration, so a changed signature reaches the member and its
// callers at compile time. SteamAPI_Init, for one, becomes a member of type bool (*)() that starts
// as null. The :: names the global function rather than the member of the same name. decltype
// doesn't evaluate its operand, so naming the functions here creates no link dependency on the
// library.
#define KINET_STEAM_MEMBER(name) decltype(&::name) name = nullptr;
    // No separators are needed between the names, as the macro ends each member with its own
    // semicolon.
    KINET_STEAM_ENTRY_POINTS(KINET_STEAM_MEMBER)
    KINET_STEAM_INTERFACE_FUNCTIONS(KINET_STEAM_MEMBER)
#undef KINET_STEAM_MEMBER
};

/// The bound functions; all null until the layer starts.
const SteamApi& Steam_Api();
