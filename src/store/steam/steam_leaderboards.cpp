// The store layer's leaderboards: finding boards, queued uploads and downloads, events.
#include "store/steam/steam_leaderboards.h"

#include <cstdio>
#include <cstring>
#include <list>
#include <memory>

#include "core/base64.h"
#include "core/console.h"
#include "core/ds/ds_engine.h"
#include "core/buffer_registry.h"
#include "base/async_queue.h"
#include "store/steam/steam_callbacks.h"
#include "store/steam/steam_layer.h"

namespace {

// Each id belongs to one record type, and each handler below builds its m_result with the id of
// the record it receives. An id and its record type have to be changed together.
constexpr int32_t kFindResultId = 1104;
constexpr int32_t kDownloadedId = 1105;
constexpr int32_t kUploadedId = 1106;
constexpr int32_t kSteamEvent = 69;
// With this upload method the library replaces a stored score only by a better one. A worse score
// still counts as a successful upload, but its event carries "updated" 0.
constexpr int32_t kKeepBest = 1;

// One board the game has named, from its first use on. The handle is 0 until found is set, so it
// must not be passed to the library before then. createIssued keeps repeated create calls from
// sending more than one create request for the same entry.
struct BoardEntry {
    SteamLeaderboard_t handle = 0;
    std::string name;
    bool found = false;
    bool createIssued = false;
};

// An upload or a download waiting for its board's handle. An upload uses score, postId and
// details; a download uses downloadId, type, start and end. The board is kept by name, because
// entries in s_boards move.
struct PendingOp {
    std::string board;
    bool upload = false;
    int32_t score = 0;
    int32_t postId = 0;
    std::vector<int32_t> details;
    int32_t downloadId = -1;
    int32_t type = 0, start = 0, end = 0;
};

// What a finished download hands its completion.
struct DownloadResult {
    std::string board;
    std::vector<LeaderboardTextEntry> entries;
};

std::vector<BoardEntry> s_boards;
std::list<PendingOp> s_queue;  // newest first
// Uploads are numbered from 1, so a post id cannot be confused with the -1 returned when the user
// is not logged on.
int32_t s_nextPostId = 1;

void* UserStats() { return Steam_Context().userStats; }
const SteamApi& Api() { return Steam_Api(); }

// The user interface is null unless the layer has started, so the null test also keeps the create,
// upload and download calls from going through an unbound function table.
bool LoggedOn()
{
    void* user = Steam_Context().user;
    return user != nullptr && Api().SteamAPI_ISteamUser_BLoggedOn(user);
}

// Names are cut to the limit before they are stored or compared, so two long names that differ
// only beyond it share one entry. A null name becomes the empty string.
std::string BoardName(const char* name)
{
    std::string n = name != nullptr ? name : "";
    if (n.size() > LEADERBOARD_NAME_MAX)
        n.resize(LEADERBOARD_NAME_MAX);
    return n;
}

std::string LibraryBoardName(SteamLeaderboard_t handle)
{
    const char* name = Api().SteamAPI_ISteamUserStats_GetLeaderboardName(UserStats(), handle);
    return BoardName(name);
}

BoardEntry* FindBoard(const std::string& name)
{
    for (BoardEntry& e : s_boards)
        if (e.name == name)
            return &e;
    return nullptr;
}

// Requests are looked up by id each time instead of being held by pointer, since a request may
// have left the pending list before its answer arrives. Callers have to handle null.
HTTP_REQ_CONTEXT* FindRequest(int32_t id)
{
    for (HTTP_REQ_CONTEXT* r = Async_PendingHead(); r != nullptr; r = r->next)
        if (r->id == id)
            return r;
    return nullptr;
}

// Declared early because the find handler's OnResult sends the queue, while the upload and
// download handlers that SendQueued relies on are defined further down.
void SendQueued(const PendingOp& op, SteamLeaderboard_t handle);

// Waits for the answer to one find and owns itself: it is made with new, and OnResult deletes it
// unless it binds itself to a retry. It keeps the board's name and not a BoardEntry pointer, which
// could go stale when s_boards grows or loses an entry. The create flag, sort and display are kept
// so that a retry repeats the same call.
class CLeaderboardFindHandler {
public:
    CLeaderboardFindHandler(std::string name, bool create, int32_t sort, int32_t display)
        : m_name(std::move(name)), m_create(create), m_sort(sort), m_display(display), m_result(kFindResultId)
    {
    }
    // On false the handler has already been deleted, so a caller must not touch it afterwards.
    bool Bind(SteamAPICall_t call) { return CallResult_BindOrDelete(this, m_result, call, &CLeaderboardFindHandler::OnResult); }

private:
    void OnResult(LeaderboardFindResult_t* r, bool ioFailure);

    std::string m_name;
    bool m_create;
    int32_t m_sort, m_display;
    CCallResult<CLeaderboardFindHandler, LeaderboardFindResult_t> m_result;
};

// A board that does not exist: its uploads vanish, its downloads answer -1,
// and its entry goes (the last entry takes its place).
void BoardMissing(const std::string& name)
{
    DebugConsole->Output("Failed to find leaderboard \"%s\"\n", name.c_str());
    for (auto it = s_queue.begin(); it != s_queue.end();) {
        if (it->board != name) {
            ++it;
            continue;
        }
        // A download has a pending request that must be finished, so it is marked as failed and
        // done before its entry is erased. An upload has no such request.
        if (!it->upload)
            if (HTTP_REQ_CONTEXT* r = FindRequest(it->downloadId)) {
                r->httpStatus = -1;
                r->status = ASYNC_DONE;
            }
        it = s_queue.erase(it);
    }
    // With boards A, B and C, dropping A leaves C, B. Any BoardEntry pointer or reference taken
    // before this call is therefore stale after it.
    if (BoardEntry* entry = FindBoard(name)) {
        *entry = s_boards.back();
        s_boards.pop_back();
    }
}

SteamAPICall_t FindCall(const std::string& name, bool create, int32_t sort, int32_t display)
{
    return create ? Api().SteamAPI_ISteamUserStats_FindOrCreateLeaderboard(UserStats(), name.c_str(), sort, display)
                  : Api().SteamAPI_ISteamUserStats_FindLeaderboard(UserStats(), name.c_str());
}

// A find that could not be made counts as a board that does not exist, so
// nothing waits for it.
void IssueFind(const std::string& name, bool create, int32_t sort, int32_t display)
{
    if (!(new CLeaderboardFindHandler(name, create, sort, display))->Bind(FindCall(name, create, sort, display)))
        BoardMissing(name);
}

void CLeaderboardFindHandler::OnResult(LeaderboardFindResult_t* r, bool ioFailure)
{
    // The entry may have gone while the find was under way, for example through
    // Leaderboards_Shutdown or BoardMissing, so it is looked up again.
    BoardEntry* entry = FindBoard(m_name);
    if (entry == nullptr) {
        DebugConsole->Output("ERROR: failed to find entry for leaderboard: %s\n", m_name.c_str());
        delete this;
        return;
    }
    if (ioFailure) {
        DebugConsole->Output("IO Error finding leaderboard \"%s\" - retrying\n", m_name.c_str());
        // The name is copied first because a failed Bind deletes this handler, and m_name with it.
        // A successful Bind leaves the handler alive for the next answer, so this path returns
        // without the delete at the end.
        std::string name = m_name;
        if (!Bind(FindCall(m_name, m_create, m_sort, m_display)))
            BoardMissing(name);
        return;
    }
    if (r->found != 0) {
        DebugConsole->Output("found leaderboard: %s\n", m_name.c_str());
        entry->handle = r->leaderboard;
        entry->found = true;
        // The handle and found are set before this loop because it looks each operation's board up
        // again. Operations for any found board are sent, and those for boards still being
        // searched stay. The walk runs from the newest operation to the oldest.
        for (auto it = s_queue.begin(); it != s_queue.end();) {
            BoardEntry* board = FindBoard(it->board);
            if (board != nullptr && board->found) {
                SendQueued(*it, board->handle);
                it = s_queue.erase(it);
            } else {
                ++it;
            }
        }
    } else {
        BoardMissing(m_name);
    }
    delete this;
}

class CLeaderboardUploadHandler {
public:
    explicit CLeaderboardUploadHandler(int32_t postId) : m_postId(postId), m_result(kUploadedId) {}
    bool Bind(SteamAPICall_t call) { return CallResult_BindOrDelete(this, m_result, call, &CLeaderboardUploadHandler::OnResult); }

private:
    void OnResult(LeaderboardScoreUploaded_t* r, bool ioFailure)
    {
        std::string name = LibraryBoardName(r->leaderboard);
        int32_t success = 0, updated = 0;
        if (ioFailure) {
            DebugConsole->Output("IO Error uploading score %d to \"%s\"\n", r->score, name.c_str());
        } else if (r->success != 0) {
            updated = r->scoreChanged != 0 ? 1 : 0;
            DebugConsole->Output(updated ? "uploaded score %d to lb %s - score was updated\n"
                                         : "uploaded score %d to lb %s - score was not updated\n",
                                 r->score, name.c_str());
            success = 1;
        } else {
            DebugConsole->Output("Failed to upload score %d to \"%s\"\n", r->score, name.c_str());
        }
        // The event is posted for all three outcomes: an I/O failure and a refused score both
        // carry success 0 and updated 0. "post_id" is the number Steam_UserStats_UploadScore
        // returned, which lets the game match the event to its call.
        int32_t map = DsMap_Create();
        DsMap_AddString(map, "event_type", "leaderboard_upload");
        DsMap_AddString(map, "lb_name", name.c_str());
        DsMap_AddReal(map, "success", success);
        DsMap_AddReal(map, "updated", updated);
        DsMap_AddReal(map, "post_id", m_postId);
        DsMap_AddReal(map, "score", r->score);
        Async_PostEvent(map, kSteamEvent);
        delete this;
    }

    int32_t m_postId;
    CCallResult<CLeaderboardUploadHandler, LeaderboardScoreUploaded_t> m_result;
};

// Carries a download's answer into its pending request. The handler only fills in the request and
// marks it done; the event itself is built later by OnDownloadComplete.
class CLeaderboardDownloadHandler {
public:
    explicit CLeaderboardDownloadHandler(int32_t downloadId) : m_downloadId(downloadId), m_result(kDownloadedId) {}
    bool Bind(SteamAPICall_t call) { return CallResult_BindOrDelete(this, m_result, call, &CLeaderboardDownloadHandler::OnResult); }

private:
    // Counts and detail counts the library reports are held to their limits.
    void OnResult(LeaderboardScoresDownloaded_t* r, bool ioFailure)
    {
        HTTP_REQ_CONTEXT* request = FindRequest(m_downloadId);
        if (request == nullptr) {
            DebugConsole->Output("ERROR: failed to identify context for leaderboard download result\n");
            delete this;
            return;
        }
        // The request owns this result and FreeDownload deletes it, so the handler only borrows
        // the pointer.
        auto* result = static_cast<DownloadResult*>(request->userData);
        if (ioFailure) {
            request->httpStatus = -1;
            DebugConsole->Output("Download leaderboard scores: IO Failure\n");
        } else {
            request->httpStatus = 1;
            // A negative count becomes 0 and a count above the limit is cut to it, so the loop and
            // the logged number both stay within range.
            int32_t count = r->entryCount < 0 ? 0 : std::min(r->entryCount, LEADERBOARD_MAX_ENTRIES);
            result->board = LibraryBoardName(r->leaderboard);
            DebugConsole->Output("got scores for lb:%s %d entries\n", result->board.c_str(), count);
            void* friends = Steam_Context().friends;
            for (int32_t i = 0; i < count; ++i) {
                // The entry and the details are zeroed for each round, so values from the previous
                // entry cannot carry over into this one.
                LeaderboardEntry_t entry{};
                int32_t details[LEADERBOARD_MAX_DETAILS] = {};
                Api().SteamAPI_ISteamUserStats_GetDownloadedLeaderboardEntry(UserStats(), r->entries, i, &entry, details,
                                                                             LEADERBOARD_MAX_DETAILS);
                LeaderboardTextEntry e;
                const char* persona = Api().SteamAPI_ISteamFriends_GetFriendPersonaName(friends, entry.steamIdUser);
                e.name = persona != nullptr ? persona : "";
                e.score = entry.score;
                e.rank = entry.globalRank;
                // The library's detail count is used as a pointer offset below, so it is held
                // between 0 and the array's length; a larger one would read past the end of
                // details.
                int32_t n = std::max(0, std::min(entry.details, LEADERBOARD_MAX_DETAILS));
                e.details.assign(details, details + n);
                result->entries.push_back(std::move(e));
            }
        }
        // Set last, after the status and all entries are in place, because this marks the result
        // as ready for its completion.
        request->status = ASYNC_DONE;
        delete this;
    }

    int32_t m_downloadId;
    CCallResult<CLeaderboardDownloadHandler, LeaderboardScoresDownloaded_t> m_result;
};

void Upload(SteamLeaderboard_t handle, int32_t score, const std::vector<int32_t>& details, int32_t postId)
{
    // Without details the library gets a null pointer and a count of 0. The count is in int32
    // values, not bytes, so 8 bytes of buffer data are passed as 2.
    SteamAPICall_t call = Api().SteamAPI_ISteamUserStats_UploadLeaderboardScore(
        UserStats(), handle, kKeepBest, score, details.empty() ? nullptr : details.data(), static_cast<int32_t>(details.size()));
    (new CLeaderboardUploadHandler(postId))->Bind(call);
}

void DownloadNow(SteamLeaderboard_t handle, int32_t downloadId, int32_t type, int32_t start, int32_t end)
{
    SteamAPICall_t call = Api().SteamAPI_ISteamUserStats_DownloadLeaderboardEntries(UserStats(), handle, type, start, end);
    if ((new CLeaderboardDownloadHandler(downloadId))->Bind(call))
        return;
    // No answer will come: the request answers as failed instead of waiting.
    if (HTTP_REQ_CONTEXT* r = FindRequest(downloadId)) {
        r->httpStatus = -1;
        r->status = ASYNC_DONE;
    }
}

// Sends one operation that waited for its board. The caller erases it from the queue afterwards,
// so nothing here may change s_queue.
void SendQueued(const PendingOp& op, SteamLeaderboard_t handle)
{
    std::string name = LibraryBoardName(handle);
    if (op.upload) {
        DebugConsole->Output("Sending queued LB post: %s, %d \n", name.c_str(), op.score);
        Upload(handle, op.score, op.details, op.postId);
    } else {
        DebugConsole->Output("Sending queued LB get: %s, %d, %d, %d, %d \n", name.c_str(), op.downloadId, op.type, op.start,
                             op.end);
        DownloadNow(handle, op.downloadId, op.type, op.start, op.end);
    }
}

// (found, handle); a board seen for the first time gets its find.
bool FindOrQueue(const std::string& name, SteamLeaderboard_t* handle)
{
    // While the find is still under way the handle written here is 0 and the answer is false, so
    // the caller queues its operation instead of using the handle.
    if (BoardEntry* e = FindBoard(name)) {
        *handle = e->handle;
        return e->found;
    }
    // The entry has to exist before the find is issued, because the find handler looks it up by
    // name when the answer comes. Adding it can move the other entries in memory.
    s_boards.push_back(BoardEntry{0, name, false, false});
    IssueFind(name, false, 0, 0);
    return false;
}

// The first bytes written to the buffer, at most 256, as int32 values (the
// last one padded with zero bytes).
std::vector<int32_t> DetailsFromBuffer(int32_t index)
{
    std::vector<int32_t> details;
    if (index < 0)
        return details;
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        DebugConsole->Output("buffer index %d does not exist - no data will be uploaded\n", index);
        return details;
    }
    // The write position marks how much the game has put into the buffer, and the size caps it so
    // the copy stays within the data.
    int32_t n = std::min(buffer->Position(), buffer->Size());
    if (n <= 0 || buffer->GetData() == nullptr)
        return details;
    if (n > LEADERBOARD_MAX_DETAIL_BYTES) {
        DebugConsole->Output("steam_upload_score_buffer: requested upload of %d bytes was truncated to max of 256 bytes\n", n);
        n = LEADERBOARD_MAX_DETAIL_BYTES;
    }
    // The zeroed block supplies the padding: 5 written bytes round up to (5 + 3) / 4 = 2 values,
    // and the last 3 bytes of the second are zero. The full 256 bytes give 64 values, so the
    // second copy never reads beyond the block.
    uint8_t block[LEADERBOARD_MAX_DETAIL_BYTES] = {};
    std::memcpy(block, buffer->GetData(), static_cast<size_t>(n));
    details.resize(static_cast<size_t>((n + 3) / 4));
    std::memcpy(details.data(), block, details.size() * 4);
    return details;
}

void AppendEscaped(std::string& out, const std::string& text)
{
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
}

// Turns a finished request into the event's map and returns the event kind. The sign of httpStatus
// decides the outcome: the failure paths set -1 and the download handler sets 1, which the game
// sees as "status" -1 and 0.
int32_t OnDownloadComplete(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapOut)
{
    auto* result = static_cast<DownloadResult*>(userData);
    bool failed = request->httpStatus < 0;
    int32_t map = DsMap_Create();
    DsMap_AddString(map, "event_type", "leaderboard_download");
    DsMap_AddReal(map, "id", request->id);
    DsMap_AddReal(map, "status", failed ? -1 : 0);
    if (failed) {
        // A failed download keeps the same keys but gives all three the number 0, so "lb_name" and
        // "entries" are strings only on success.
        DsMap_AddReal(map, "lb_name", 0);
        DsMap_AddReal(map, "num_entries", 0);
        DsMap_AddReal(map, "entries", 0);
    } else {
        DsMap_AddString(map, "lb_name", result->board.c_str());
        DsMap_AddReal(map, "num_entries", static_cast<double>(result->entries.size()));
        DsMap_AddString(map, "entries", Leaderboard_EntriesText(result->entries).c_str());
    }
    *mapOut = map;
    return kSteamEvent;
}

void FreeDownload(HTTP_REQ_CONTEXT* request)
{
    delete static_cast<DownloadResult*>(request->userData);
    request->userData = nullptr;
}

}  // namespace

// Builds JSON text by hand, so names have to pass through AppendEscaped or a quote in one would
// end the string early. An empty list still gives a complete object with an empty array.
std::string Leaderboard_EntriesText(const std::vector<LeaderboardTextEntry>& entries)
{
    std::string text = "{\n\"entries\": [\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const LeaderboardTextEntry& e = entries[i];
        text += "{ \"name\":\"";
        AppendEscaped(text, e.name);
        text += "\" , \"score\":" + std::to_string(e.score) + " , \"rank\":" + std::to_string(e.rank);
        if (!e.details.empty()) {
            // The details are encoded as their raw bytes in the machine's own byte order. Two
            // values are 8 bytes and give 12 Base64 characters.
            size_t bytes = e.details.size() * 4;
            std::string encoded(Base64_EncodedSize(bytes), '\0');
            Base64_Encode(e.details.data(), bytes, encoded.data());
            // The string was sized by Base64_EncodedSize, so it is cut at the first zero byte to
            // keep terminators out of the JSON text.
            encoded.resize(std::strlen(encoded.c_str()));
            text += ", \"data\":\"" + encoded + "\"";
        }
        // The comma goes after each entry but the last, as JSON does not allow a trailing one.
        text += i + 1 < entries.size() ? " },\n" : " }\n";
    }
    return text + "]}";
}

// Starts with no boards and an empty queue. s_nextPostId is left alone, so post ids are not reused
// when the layer starts again in the same run.
void Leaderboards_Init()
{
    s_boards.clear();
    s_boards.reserve(64);
    s_queue.clear();
}

void Leaderboards_Shutdown()
{
    s_boards.clear();
    s_queue.clear();
}

// The 1 returned means that the call was accepted, not that the board exists; the answer to the
// find arrives later. A board that is already found gets no second request.
double Steam_UserStats_CreateLeaderboard(const char* nameText, int32_t sort, int32_t display)
{
    if (!LoggedOn()) {
        DebugConsole->Output("Create leaderboard failed: must be logged on\n");
        return 0;
    }
    std::string name = BoardName(nameText);
    BoardEntry* e = FindBoard(name);
    if (e == nullptr) {
        s_boards.push_back(BoardEntry{0, name, false, false});
        e = &s_boards.back();
    }
    if (!e->found && !e->createIssued) {
        // Set before IssueFind, which may remove the entry through BoardMissing when the call
        // cannot be made. For the same reason e must not be used after that call.
        e->createIssued = true;
        IssueFind(name, true, sort, display);
    }
    return 1;
}

double Steam_UserStats_UploadScore(const char* nameText, int32_t score, int32_t buffer)
{
    if (!LoggedOn()) {
        DebugConsole->Output("Upload score failed: must be logged on\n");
        return -1;
    }
    // The buffer is read now, so a queued upload keeps its own copy and the game may reuse the
    // buffer while the board is still being searched.
    std::vector<int32_t> details = DetailsFromBuffer(buffer);
    std::string name = BoardName(nameText);
    int32_t postId = s_nextPostId++;
    SteamLeaderboard_t handle = 0;
    if (FindOrQueue(name, &handle)) {
        Upload(handle, score, details, postId);
    } else {
        PendingOp op;
        op.board = name;
        op.upload = true;
        op.score = score;
        op.postId = postId;
        op.details = std::move(details);
        s_queue.push_front(std::move(op));
    }
    return postId;
}

double Steam_UserStats_Download(const char* nameText, int32_t type, int32_t start, int32_t end)
{
    if (!LoggedOn()) {
        DebugConsole->Output("Download scores failed: must be logged on\n");
        return -1;
    }
    auto* request = new HTTP_REQ_CONTEXT(nullptr, 0, OnDownloadComplete, FreeDownload, new DownloadResult(), false);
    // The id is copied before anything is sent. From here on the request is reached through
    // FindRequest, and DownloadNow may already mark it as done before this method returns.
    int32_t id = request->id;
    std::string name = BoardName(nameText);
    SteamLeaderboard_t handle = 0;
    if (FindOrQueue(name, &handle)) {
        DownloadNow(handle, id, type, start, end);
    } else {
        PendingOp op;
        op.board = name;
        op.downloadId = id;
        op.type = type;
        op.start = start;
        op.end = end;
        s_queue.push_front(std::move(op));
    }
    return id;
}
