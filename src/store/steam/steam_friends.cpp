// The store layer's overlay, friends, user and apps.
#include "store/steam/steam_friends.h"

#include "core/console.h"
#include "core/ds/ds_engine.h"
#include "base/async_queue.h"
#include "store/steam/steam_api_table.h"
#include "store/steam/steam_callbacks.h"
#include "store/steam/steam_layer.h"

namespace {

constexpr int32_t kOverlayActivatedId = 331;
constexpr int32_t kSteamEvent = 69;

// The index a game passes in picks the name by position, so the order is fixed. The range check in
// Steam_Friends_ActivateOverlay has to follow the array's size: six names, indices 0 to 5.
const char* const kOverlayDialogs[] = {"Friends", "Community", "Players", "Settings", "OfficialGameGroup", "Achievements"};

struct GameOverlayActivated {
    uint8_t active;
};

// m_overlay is handed this and the member function on construction, so the object has to stay at
// one address while it is registered.
class CSteamFriendsCallbacks {
public:
    CSteamFriendsCallbacks() : m_overlay(this, &CSteamFriendsCallbacks::OnOverlayActivated, kOverlayActivatedId) {}
    bool overlayActive = false;

private:
    void OnOverlayActivated(void* record)
    {
        overlayActive = static_cast<GameOverlayActivated*>(record)->active != 0;
        DebugConsole->Output(overlayActive ? "Steam overlay now active\n" : "Steam overlay now inactive\n");
    }
    CCallback<CSteamFriendsCallbacks, sizeof(GameOverlayActivated)> m_overlay;
};

CSteamFriendsCallbacks* s_friends = nullptr;

}  // namespace

void Steam_Friends_Init() { s_friends = new CSteamFriendsCallbacks(); }

void Steam_Friends_Shutdown()
{
    delete s_friends;
    s_friends = nullptr;
}

double Steam_Friends_ActivateOverlay(int32_t index)
{
    void* friends = Steam_Context().friends;
    if (friends == nullptr || index < 0 || index > 5)
        return 0;
    Steam_Api().SteamAPI_ISteamFriends_ActivateGameOverlay(friends, kOverlayDialogs[index]);
    return 1;
}

// Answers false before Steam_Friends_Init and after Steam_Friends_Shutdown, which sets the pointer
// back to null.
bool Steam_Friends_IsOverlayActivated() { return s_friends != nullptr && s_friends->overlayActive; }

int32_t Steam_Friends_RequestPersonaName(uint64_t steamId)
{
    const SteamApi& api = Steam_Api();
    void* friends = Steam_Context().friends;
    bool fetching = api.SteamAPI_ISteamFriends_RequestUserInformation(friends, steamId, true);
    int32_t id = Async_TakeNextId();
    // False means the library already holds this user's data, so the event is posted before the
    // caller gets the id back.
    if (!fetching) {
        const char* name = api.SteamAPI_ISteamFriends_GetFriendPersonaName(friends, steamId);
        int32_t map = DsMap_Create();
        DsMap_AddReal(map, "id", id);
        DsMap_AddString(map, "event_type", "user_persona_name");
        DsMap_AddString(map, "persona_name", name != nullptr ? name : "");
        // Store user ids need more than the 53 bits a double holds exactly, so the id is added as
        // an int64 with its bits unchanged.
        DsMap_AddInt64(map, "steamid", static_cast<int64_t>(steamId));
        Async_PostEvent(map, kSteamEvent);
    }
    return id;
}
