// Achievement posts still to reach the platform's achievement service, kept
// in order in the save area ("<user>achievementcache.dat") and drained one at
// a time while the player is logged in to the service.
#pragma once

#include <cstdint>
#include <string>

/// At most this many posts wait; a further one is dropped.
constexpr int32_t ACHIEVEMENT_CACHE_LIMIT = 2049;
/// Frames the sender pauses after a failed or discarded post.
constexpr int32_t ACHIEVEMENT_CACHE_WAIT = 600;

enum class AchievementCacheState : int32_t { Idle = 0, Sending = 1, Sent = 2, Failed = 3, Waiting = 4 };

/// Appends a post (dropped past the limit) and saves the file.
void AchievementCache_Add(int32_t type, const char* id, uint32_t valueBits);
/// Loads the file once at start-up (nothing when posts already wait).
void AchievementCache_Load();
/// Writes the file; an emptied cache writes an empty file.
void AchievementCache_Save();
void AchievementCache_Tick();
void AchievementCache_SetLoggedIn(bool on);
bool AchievementCache_IsLoggedIn();
/// The platform's report on the post being sent (any thread).
void AchievementCache_SetState(AchievementCacheState state);
AchievementCacheState AchievementCache_State();
int32_t AchievementCache_Count();
/// Empties the cache without saving (new run, tests).
void AchievementCache_Clear();

/// How a platform sends one post: (type, id, value); results are not used.
struct AchievementSender {
    void (*sendInt)(int32_t type, const char* id, int32_t value) = nullptr;
    void (*sendReal)(int32_t type, const char* id, float value) = nullptr;
};
void AchievementCache_SetSender(const AchievementSender& sender);
