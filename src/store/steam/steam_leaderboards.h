// Leaderboards of a started store layer: boards are found once per name,
// posts and downloads for a board not yet found wait in a queue, uploads
// answer with a "leaderboard_upload" event and downloads with a
// "leaderboard_download" event whose entries are JSON text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// At most this many entries of a download are kept, with at most this many
/// detail values each, and this many bytes of a board name.
constexpr int32_t LEADERBOARD_MAX_ENTRIES = 100;
constexpr int32_t LEADERBOARD_MAX_DETAILS = 64;
constexpr size_t LEADERBOARD_NAME_MAX = 128;
/// Detail bytes an upload sends at most.
constexpr int32_t LEADERBOARD_MAX_DETAIL_BYTES = 256;

void Leaderboards_Init();
void Leaderboards_Shutdown();

/// 1 when logged on (the find-or-create is issued once), else 0.
double Steam_UserStats_CreateLeaderboard(const char* name, int32_t sort, int32_t display);
/// The post id, or -1 when not logged on. `buffer` below 0 sends no details.
double Steam_UserStats_UploadScore(const char* name, int32_t score, int32_t buffer);
/// The download id, or -1 when not logged on. Type 0 global, 1 around the
/// user, 2 friends.
double Steam_UserStats_Download(const char* name, int32_t type, int32_t start, int32_t end);

/// One downloaded entry as the entries text shows it.
struct LeaderboardTextEntry {
    std::string name;
    int32_t score = 0;
    int32_t rank = 0;
    std::vector<int32_t> details;
};
/// The entries text of a download: one line per entry, names escaped for
/// JSON (quotes, backslashes and control characters), details in base64.
std::string Leaderboard_EntriesText(const std::vector<LeaderboardTextEntry>& entries);
