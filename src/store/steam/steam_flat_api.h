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

}  // extern "C"
