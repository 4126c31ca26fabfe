// Achievement posts kept in order in the save area until the service takes them.
#include "store/achievement_cache.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "core/file_sandbox.h"
#include "core/memory_manager.h"

namespace {

// Holds posts in a queue, mirrors the queue to a file after changes, and sends them one at a time
// through a small state machine. The tick sends the head when idle, then stays in Sending until
// the platform reports Sent or Failed through the atomic state. Sent removes the head, while
// Failed moves it to the tail and starts a pause. Nothing goes out until a sender is set and the
// player is marked as logged in.
struct CacheEntry {
    // Decides how the value is read: 1 as a signed integer, 2 and 3 as a float. The tick discards
    // a post of any other type.
    int32_t type;
    std::string id;
    // Raw bits, not a converted number: a float post of 1.0 is held as 0x3F800000.
    uint32_t value;
};

// The pending posts in order; a deque keeps the head and tail operations cheap.
struct CacheState {
    std::deque<CacheEntry> pending;
    bool sending = false;  // the head is the post being sent
    // Ticks left in the pause; it has meaning only in the Waiting state.
    int32_t wait = 0;
    bool loggedIn = false;
    bool fileInUse = false;  // loaded from or written to the save area
    AchievementSender sender;
};

CacheState s_cache;
// Written by the platform layer from any thread.
std::atomic<int32_t> s_state{0};
std::mutex s_lock;  // "comsachievementcache"

constexpr const char* kUserId = "player";

// The user prefix is part of the name, so a different kUserId would look for a different file and
// leave the old posts unread.
std::string FileName() { return std::string(kUserId) + "achievementcache.dat"; }

// Does not save, so that a load can add many records and write once. With 2049 posts waiting the
// next one is refused; a null id is stored as empty text.
bool AddEntry(int32_t type, const char* id, uint32_t valueBits)
{
    if (static_cast<int32_t>(s_cache.pending.size()) >= ACHIEVEMENT_CACHE_LIMIT)
        return false;
    s_cache.pending.push_back(CacheEntry{type, id != nullptr ? id : "", valueBits});
    return true;
}

// Shifting fixes the byte order whatever the machine: 258 is written as 02 01 00 00. GetLE must
// mirror it.
void PutLE(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetLE(const uint8_t* p)
{
    // The casts come before the shifts because a plain byte is promoted to signed int, and a top
    // byte of 0x80 or more would be shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The queue must not be empty. Saving straight away keeps the removed post from coming back at the
// next load.
void RemoveHead()
{
    s_cache.pending.pop_front();
    s_cache.sending = false;
    AchievementCache_Save();
}

void Send(const CacheEntry& e)
{
    if (e.type == 1) {
        if (s_cache.sender.sendInt != nullptr)
            s_cache.sender.sendInt(e.type, e.id.c_str(), static_cast<int32_t>(e.value));
    } else if (s_cache.sender.sendReal != nullptr) {
        float f;
        // Copies the bits into the float; a cast would convert the number instead.
        std::memcpy(&f, &e.value, sizeof f);
        s_cache.sender.sendReal(e.type, e.id.c_str(), f);
    }
}

}  // namespace

void AchievementCache_Add(int32_t type, const char* id, uint32_t valueBits)
{
    if (AddEntry(type, id, valueBits))
        AchievementCache_Save();
}

// Records are read while whole; a record cut short by the end of the file
// ends the load. The file is written once afterwards, not once per record.
void AchievementCache_Load()
{
    // Loading on top of waiting posts could add the same ones twice. Without a save folder there
    // is nothing to read.
    if (!s_cache.pending.empty() || LoadSave_SaveFolder().empty())
        return;
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadSaveFile(FileName().c_str(), &size);
    if (data == nullptr)
        return;
    // Set even when no whole record follows, so that a later save with an empty queue still writes
    // the file.
    s_cache.fileInUse = true;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    bool added = false;
    // Nine bytes is the smallest record: four of type, the zero ending an empty id, and four of
    // value. An id of "ab" makes it eleven.
    while (end - p >= 9) {
        const uint8_t* idStart = p + 4;
        const void* nul = std::memchr(idStart, 0, static_cast<size_t>(end - idStart));
        if (nul == nullptr)
            break;
        const uint8_t* idEnd = static_cast<const uint8_t*>(nul);
        if (end - (idEnd + 1) < 4)
            break;
        int32_t type = static_cast<int32_t>(GetLE(p));
        std::string id(reinterpret_cast<const char*>(idStart), static_cast<size_t>(idEnd - idStart));
        // AddEntry must stay on the left of the ||; the other way round, the first success would
        // stop all later records from being added.
        added = AddEntry(type, id.c_str(), GetLE(idEnd + 1)) || added;
        // Skips the id's zero and the four value bytes.
        p = idEnd + 5;
    }
    MemoryManager_Free(data);
    if (added)
        AchievementCache_Save();
}

// An emptied cache empties its file, so sent posts do not return next run;
// a cache that never held anything writes no file.
void AchievementCache_Save()
{
    if ((s_cache.pending.empty() && !s_cache.fileInUse) || LoadSave_SaveFolder().empty())
        return;
    s_cache.fileInUse = true;
    std::vector<uint8_t> bytes;
    // Writes the whole queue in the record layout the load expects: type, id, zero byte, value.
    // The zero is what marks the end of the id, so both sides must change together.
    for (const CacheEntry& e : s_cache.pending) {
        PutLE(bytes, static_cast<uint32_t>(e.type));
        bytes.insert(bytes.end(), e.id.begin(), e.id.end());
        bytes.push_back(0);
        PutLE(bytes, e.value);
    }
    LoadSave_WriteSaveFile(FileName().c_str(), bytes.data(), static_cast<int32_t>(bytes.size()));
}

void AchievementCache_Tick()
{
    std::lock_guard<std::mutex> hold(s_lock);
    if (!s_cache.loggedIn || s_cache.pending.empty())
        return;
    switch (static_cast<AchievementCacheState>(s_state.load())) {
    case AchievementCacheState::Idle: {
        const CacheEntry& head = s_cache.pending.front();
        if (head.type >= 1 && head.type <= 3) {
            s_cache.sending = true;
            // The state is set before the call, so a sender that reports Sent or Failed at once is
            // not overwritten by Sending.
            s_state = static_cast<int32_t>(AchievementCacheState::Sending);
            Send(head);
        } else {
            // This destroys the entry that head refers to, so head must not be used after it.
            RemoveHead();
            s_cache.wait = ACHIEVEMENT_CACHE_WAIT;
            s_state = static_cast<int32_t>(AchievementCacheState::Waiting);
        }
        break;
    }
    case AchievementCacheState::Sending:
        break;
    case AchievementCacheState::Sent:
        // A report that arrives with no post under way, for instance after a clear, removes
        // nothing.
        if (s_cache.sending)
            RemoveHead();
        s_state = static_cast<int32_t>(AchievementCacheState::Idle);
        break;
    case AchievementCacheState::Failed:
        s_cache.wait = ACHIEVEMENT_CACHE_WAIT;
        s_state = static_cast<int32_t>(AchievementCacheState::Waiting);
        if (s_cache.sending) {
            // The failed post goes to the back so that it does not block the others: A, B, C
            // becomes B, C, A. The sending mark is dropped because the new head has not been sent.
            s_cache.pending.push_back(s_cache.pending.front());
            s_cache.pending.pop_front();
            s_cache.sending = false;
            AchievementCache_Save();
        }
        break;
    case AchievementCacheState::Waiting:
        // From 600, that many ticks count down to 0, the next one returns to Idle and the one
        // after sends. Ticks count only while the player is logged in and posts wait.
        if (s_cache.wait > 0)
            --s_cache.wait;
        else
            s_state = static_cast<int32_t>(AchievementCacheState::Idle);
        break;
    }
}

void AchievementCache_SetLoggedIn(bool on) { s_cache.loggedIn = on; }
bool AchievementCache_IsLoggedIn() { return s_cache.loggedIn; }
void AchievementCache_SetState(AchievementCacheState state) { s_state = static_cast<int32_t>(state); }
AchievementCacheState AchievementCache_State() { return static_cast<AchievementCacheState>(s_state.load()); }
int32_t AchievementCache_Count() { return static_cast<int32_t>(s_cache.pending.size()); }
void AchievementCache_SetSender(const AchievementSender& sender) { s_cache.sender = sender; }

void AchievementCache_Clear()
{
    // The sender is carried over the reset because it belongs to the platform, not to the run.
    // Everything else returns to its default, including the login mark, so sending stays off until
    // it is set again.
    AchievementSender sender = s_cache.sender;
    s_cache = CacheState();
    s_cache.sender = sender;
    s_state = 0;
}
