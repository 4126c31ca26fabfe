// The store layer's statistics and achievements.
#include "store/steam/steam_userstats.h"

#include "core/console.h"
#include "store/steam/steam_callbacks.h"
#include "store/steam/steam_layer.h"
#include "store/steam/steam_leaderboards.h"

namespace {

// Reads and writes the player's stats and achievements through the client library.
// Steam_UserStats_Init registers the callbacks and requests the current values; until OnReceived
// sets s_received, Stats() yields null and the getters and setters answer 0. An accepted write
// only sets s_storePending, and Steam_UserStats_Tick later sends what has gathered with one
// StoreStats call.
constexpr int32_t kStatsReceivedId = 1101;
constexpr int32_t kStatsStoredId = 1102;
constexpr int32_t kAchievementStoredId = 1103;

bool s_received = false;
// One flag for all writes: five changed stats between two ticks still cost a single store.
bool s_storePending = false;

// Notices count only for this game (the app id in the low 32 bits).
bool ForThisGame(uint64_t gameId)
{
    void* utils = Steam_Context().utils;
    // The whole 64-bit id is compared, so an id with any high bit set does not match, even if its
    // low half is this app's id.
    return utils != nullptr && gameId == Steam_Api().SteamAPI_ISteamUtils_GetAppID(utils);
}

// The callback members are given this object's address, so it must not move while they are
// registered; it lives on the heap behind s_callbacks.
class UserStatCallbacks {
public:
    UserStatCallbacks()
        : m_stored(this, &UserStatCallbacks::OnStored, kStatsStoredId),
          m_achievement(this, &UserStatCallbacks::OnAchievementStored, kAchievementStoredId),
          m_received(this, &UserStatCallbacks::OnReceived, kStatsReceivedId)
    {
    }

private:
    void OnReceived(void* data)
    {
        auto* r = static_cast<UserStatsReceived_t*>(data);
        if (!ForThisGame(r->gameId))
            return;
        // A failure leaves s_received as it was, so values that arrived earlier stay usable.
        if (r->result == 1) {
            DebugConsole->Output("Received stats and achievements from Steam\n");
            s_received = true;
        } else {
            DebugConsole->Output("RequestStats - failed: %d\n", r->result);
        }
    }
    void OnStored(void* data)
    {
        auto* r = static_cast<UserStatsStored_t*>(data);
        if (!ForThisGame(r->gameId))
            return;
        // Only logs. Neither a failure nor result 8 sets s_storePending again, so the next store
        // waits for another write.
        DebugConsole->Output(r->result == 1   ? "StoreStats - success\n"
                             : r->result == 8 ? "StoreStats - some failed to validate\n"
                                              : "Error storing stats\n");
    }
    void OnAchievementStored(void* data)
    {
        if (ForThisGame(static_cast<UserAchievementStored_t*>(data)->gameId))
            DebugConsole->Output("achievement store SUCCESS\n");
    }

    CCallback<UserStatCallbacks, sizeof(UserStatsStored_t)> m_stored;
    CCallback<UserStatCallbacks, sizeof(UserAchievementStored_t)> m_achievement;
    CCallback<UserStatCallbacks, sizeof(UserStatsReceived_t)> m_received;
};

UserStatCallbacks* s_callbacks = nullptr;

// The gate for the getters, setters and reset: a null here means the values have not arrived.
void* Stats() { return s_received ? Steam_Context().userStats : nullptr; }

// A refused write returns without touching the flag, so an earlier accepted write still waiting
// for its store is not lost.
double Written(bool ok)
{
    if (!ok)
        return 0;
    s_storePending = true;
    return 1;
}

}  // namespace

void Steam_UserStats_Init()
{
    s_callbacks = new UserStatCallbacks();
    Leaderboards_Init();
    s_received = false;
    s_storePending = false;
    // Comes last, so that the callbacks are registered and the flags cleared before an answer can
    // set s_received.
    Steam_Api().SteamAPI_ISteamUserStats_RequestCurrentStats(Steam_Context().userStats);
}

void Steam_UserStats_Shutdown()
{
    delete s_callbacks;
    s_callbacks = nullptr;
    Leaderboards_Shutdown();
    // From here Stats() yields null again; writes not yet handed to StoreStats are dropped.
    s_received = false;
    s_storePending = false;
}

void Steam_UserStats_Tick()
{
    if (!s_received || !s_storePending)
        return;
    DebugConsole->Output("StoreStats called\n");
    // A call that returns false keeps the flag set, so the next tick tries again. True means only
    // that the store was started; its outcome comes to OnStored.
    s_storePending = !Steam_Api().SteamAPI_ISteamUserStats_StoreStats(Steam_Context().userStats);
}

bool Steam_UserStats_StatsReady() { return s_received; }

double Steam_UserStats_SetAchievement(const char* name)
{
    void* s = Stats();
    return s != nullptr ? Written(Steam_Api().SteamAPI_ISteamUserStats_SetAchievement(s, name)) : 0;
}

double Steam_UserStats_ClearAchievement(const char* name)
{
    void* s = Stats();
    return s != nullptr ? Written(Steam_Api().SteamAPI_ISteamUserStats_ClearAchievement(s, name)) : 0;
}

double Steam_UserStats_GetAchievement(const char* name)
{
    void* s = Stats();
    bool achieved = false;
    // Gives 1 only if the lookup succeeds and the achievement is unlocked; a failed lookup looks
    // the same as a locked one.
    return s != nullptr && Steam_Api().SteamAPI_ISteamUserStats_GetAchievement(s, name, &achieved) && achieved ? 1 : 0;
}

double Steam_UserStats_SetStatInt(const char* name, int32_t value)
{
    void* s = Stats();
    return s != nullptr ? Written(Steam_Api().SteamAPI_ISteamUserStats_SetStatInt32(s, name, value)) : 0;
}

double Steam_UserStats_SetStatFloat(const char* name, float value)
{
    void* s = Stats();
    return s != nullptr ? Written(Steam_Api().SteamAPI_ISteamUserStats_SetStatFloat(s, name, value)) : 0;
}

double Steam_UserStats_SetStatAvgRate(const char* name, float count, double length)
{
    void* s = Stats();
    return s != nullptr ? Written(Steam_Api().SteamAPI_ISteamUserStats_UpdateAvgRateStat(s, name, count, length)) : 0;
}

double Steam_UserStats_GetStatInt(const char* name)
{
    void* s = Stats();
    int32_t value = 0;
    // A 0 can be the real value, a failed lookup or values not yet received;
    // Steam_UserStats_StatsReady tells the last case apart.
    return s != nullptr && Steam_Api().SteamAPI_ISteamUserStats_GetStatInt32(s, name, &value) ? value : 0;
}

double Steam_UserStats_GetStatFloat(const char* name)
{
    void* s = Stats();
    float value = 0;
    return s != nullptr && Steam_Api().SteamAPI_ISteamUserStats_GetStatFloat(s, name, &value) ? value : 0;
}

void Steam_UserStats_ResetAllStats(bool achievementsToo)
{
    void* s = Stats();
    if (s != nullptr) {
        Steam_Api().SteamAPI_ISteamUserStats_ResetAllStats(s, achievementsToo);
        // The reset reaches the server with the next store, as a write does.
        s_storePending = true;
    }
}
