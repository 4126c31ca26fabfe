// The store layer's workshop searches and item details.
#include "store/steam/steam_ugc_query.h"

#include <cstring>
#include <string>

#include "core/ds/ds_engine.h"
#include "store/steam/steam_layer.h"
#include "store/steam/steam_ugc_request.h"

namespace {

// Runs workshop queries through the client library's ISteamUGC interface. A handle comes from one
// of the create functions, is narrowed by Steam_UGC_QuerySet and is used up by
// Steam_UGC_SendQuery, so filters must be set between the two. Sending returns an async id at
// once; the answer comes later to PostQuery, which builds a map carrying that id and posts it.
// Single-item requests take the same path to PostDetails without a query handle.
constexpr int32_t kQueryCompletedId = 3401;
constexpr int32_t kDetailsResultId = 3402;

void* Ugc() { return Steam_Context().ugc; }
const SteamApi& Api() { return Steam_Api(); }
uint32_t AppId() { return Api().SteamAPI_ISteamUtils_GetAppID(Steam_Context().utils); }

// N is deduced from the array, so the scan stops at the smaller of max and the array's size even
// when no terminator is present. A 300-character text with max 255 is cut to its first 255.
template <size_t N>
void AddText(int32_t map, const char* key, const char (&text)[N], size_t max)
{
    DsMap_AddString(map, key, std::string(text, strnlen(text, max < N ? max : N)).c_str());
}

void PostQuery(int32_t id, const SteamUGCQueryCompleted_t& r, bool ioFailure, const std::string&)
{
    // An I/O failure reports 0 whatever the record holds, which also skips the list below, since
    // that needs a result of 1.
    int32_t result = ioFailure ? 0 : r.result;
    int32_t map = DsMap_Create();
    DsMap_AddReal(map, "id", id);
    DsMap_AddString(map, "event_type", "ugc_query");
    DsMap_AddReal(map, "result", result);
    DsMap_AddReal(map, "num_results", r.numResultsReturned);
    DsMap_AddReal(map, "total_matching", r.totalMatchingResults);
    DsMap_AddInt64(map, "ugc_query_handle", static_cast<int64_t>(r.handle));
    DsMap_AddReal(map, "cached_data", r.cachedData ? 1 : 0);
    // The results_list key exists only for a successful answer with at least one item, so a reader
    // has to check for it first.
    if (result == 1 && r.numResultsReturned != 0) {
        int32_t list = DsList_Create();
        DsMap_AddList(map, "results_list", list);
        // Only the reading is capped: for 1200 returned items the list gets at most 1000, while
        // num_results still says 1200.
        uint32_t count = r.numResultsReturned < UGC_QUERY_RESULTS_MAX ? r.numResultsReturned : UGC_QUERY_RESULTS_MAX;
        for (uint32_t i = 0; i < count; ++i) {
            SteamUGCDetails_t details{};
            // An item that can't be read is left out, so the list can be shorter than num_results
            // and a list position need not equal the library's index.
            if (!Api().SteamAPI_ISteamUGC_GetQueryUGCResult(Ugc(), r.handle, i, &details))
                continue;
            int32_t item = DsMap_Create();
            SteamUgc_WriteDetails(item, details);
            DsList_AddMap(list, item);
        }
    }
    // A handle serves one send, answered or not.
    if (r.handle != 0)
        Api().SteamAPI_ISteamUGC_ReleaseQueryUGCRequest(Ugc(), r.handle);
    // Posted after the release: the item reads above need the handle alive, and by now their
    // details are in the maps.
    SteamUgc_Post(map);
}

// The details go straight into the event map, not into a nested list as for a query.
void PostDetails(int32_t id, const SteamUGCRequestUGCDetailsResult_t& r, bool ioFailure, const std::string&)
{
    int32_t result = ioFailure ? 0 : r.details.result;
    int32_t map = DsMap_Create();
    DsMap_AddReal(map, "id", id);
    DsMap_AddString(map, "event_type", "ugc_item_details");
    DsMap_AddReal(map, "result", result);
    DsMap_AddReal(map, "cached_data", r.cachedData ? 1 : 0);
    // SteamUgc_WriteDetails writes the "result" key again, here with the same value, 1. On failure
    // the item keys are absent.
    if (result == 1)
        SteamUgc_WriteDetails(map, r.details);
    SteamUgc_Post(map);
}

}  // namespace

// Shared by both posters, so a query's list entries and a single-item event carry the same keys.
// Ids and file handles are added as 64-bit integers because a double holds whole numbers exactly
// only up to 2^53.
void SteamUgc_WriteDetails(int32_t map, const SteamUGCDetails_t& d)
{
    DsMap_AddInt64(map, "published_file_id", static_cast<int64_t>(d.publishedFileId));
    DsMap_AddReal(map, "result", d.result);
    DsMap_AddReal(map, "file_type", d.fileType);
    DsMap_AddReal(map, "creator_app_id", d.creatorAppId);
    DsMap_AddReal(map, "consumer_app_id", d.consumerAppId);
    AddText(map, "title", d.title, 128);
    AddText(map, "description", d.description, 7999);
    DsMap_AddInt64(map, "steam_id_owner", static_cast<int64_t>(d.steamIdOwner));
    DsMap_AddReal(map, "time_created", d.timeCreated);
    DsMap_AddReal(map, "time_updated", d.timeUpdated);
    DsMap_AddReal(map, "time_added_to_user_list", d.timeAddedToUserList);
    DsMap_AddReal(map, "visibility", d.visibility);
    DsMap_AddReal(map, "banned", d.banned ? 1 : 0);
    DsMap_AddReal(map, "accepted_for_use", d.acceptedForUse ? 1 : 0);
    DsMap_AddReal(map, "tags_truncated", d.tagsTruncated ? 1 : 0);
    AddText(map, "tags", d.tags, 1024);
    DsMap_AddInt64(map, "handle_file", static_cast<int64_t>(d.file));
    DsMap_AddInt64(map, "handle_preview_file", static_cast<int64_t>(d.previewFile));
    AddText(map, "filename", d.fileName, 259);
    DsMap_AddReal(map, "file_size", d.fileSize);
    DsMap_AddReal(map, "preview_file_size", d.previewFileSize);
    AddText(map, "url", d.url, 255);
    DsMap_AddReal(map, "votes_up", d.votesUp);
    DsMap_AddReal(map, "votes_down", d.votesDown);
    DsMap_AddReal(map, "score", d.score);
    DsMap_AddReal(map, "num_children", d.numChildren);
    // The low 32 bits of a Steam ID are the account number, so the narrowing cast extracts it.
    DsMap_AddReal(map, "account_id_owner", static_cast<int32_t>(d.steamIdOwner));
}

int64_t Steam_UGC_CreateQueryUser(int32_t listType, int32_t matchType, int32_t sortOrder, uint32_t page)
{
    // The user query takes an account number, not a full Steam ID; the cast keeps the low 32 bits.
    auto account = static_cast<uint32_t>(Api().SteamAPI_ISteamUser_GetSteamID(Steam_Context().user));
    return Steam_UGC_CreateQueryUserEx(listType, matchType, sortOrder, page, account, 0, AppId());
}

int64_t Steam_UGC_CreateQueryUserEx(int32_t listType, int32_t matchType, int32_t sortOrder, uint32_t page, uint32_t accountId,
                                    uint32_t creatorApp, uint32_t consumerApp)
{
    // The library wants the account first and the page last, unlike this function's own order. The
    // neighbouring arguments are plain integers, so a swapped pair would still compile.
    return static_cast<int64_t>(Api().SteamAPI_ISteamUGC_CreateQueryUserUGCRequest(Ugc(), accountId, listType, matchType, sortOrder,
                                                                                   creatorApp, consumerApp, page));
}

int64_t Steam_UGC_CreateQueryAll(int32_t queryType, int32_t matchType, uint32_t page)
{
    return Steam_UGC_CreateQueryAllEx(queryType, matchType, page, 0, AppId());
}

int64_t Steam_UGC_CreateQueryAllEx(int32_t queryType, int32_t matchType, uint32_t page, uint32_t creatorApp, uint32_t consumerApp)
{
    return static_cast<int64_t>(
        Api().SteamAPI_ISteamUGC_CreateQueryAllUGCRequest(Ugc(), queryType, matchType, creatorApp, consumerApp, page));
}

// Each setter uses either text or number and ignores the other. The on/off setters take any
// nonzero number as true, so 2 switches MatchAnyTag on. A value outside the enum reaches no case
// and gives 0.
double Steam_UGC_QuerySet(UgcQuerySetter setter, uint64_t query, const char* text, uint32_t number)
{
    const SteamApi& api = Api();
    void* ugc = Ugc();
    bool ok = false;
    switch (setter) {
    case UgcQuerySetter::CloudFileName: ok = api.SteamAPI_ISteamUGC_SetCloudFileNameFilter(ugc, query, text); break;
    case UgcQuerySetter::MatchAnyTag: ok = api.SteamAPI_ISteamUGC_SetMatchAnyTag(ugc, query, number != 0); break;
    case UgcQuerySetter::SearchText: ok = api.SteamAPI_ISteamUGC_SetSearchText(ugc, query, text); break;
    case UgcQuerySetter::RankedByTrendDays: ok = api.SteamAPI_ISteamUGC_SetRankedByTrendDays(ugc, query, number); break;
    case UgcQuerySetter::RequiredTag: ok = api.SteamAPI_ISteamUGC_AddRequiredTag(ugc, query, text); break;
    case UgcQuerySetter::ExcludedTag: ok = api.SteamAPI_ISteamUGC_AddExcludedTag(ugc, query, text); break;
    case UgcQuerySetter::LongDescription: ok = api.SteamAPI_ISteamUGC_SetReturnLongDescription(ugc, query, number != 0); break;
    case UgcQuerySetter::TotalOnly: ok = api.SteamAPI_ISteamUGC_SetReturnTotalOnly(ugc, query, number != 0); break;
    case UgcQuerySetter::CachedResponse: ok = api.SteamAPI_ISteamUGC_SetAllowCachedResponse(ugc, query, number); break;
    }
    return ok ? 1 : 0;
}

int32_t Steam_UGC_SendQuery(uint64_t query)
{
    SteamAPICall_t call = Api().SteamAPI_ISteamUGC_SendQueryUGCRequest(Ugc(), query);
    // A send the library refused is never answered: the handle goes now.
    if (call == 0)
        Api().SteamAPI_ISteamUGC_ReleaseQueryUGCRequest(Ugc(), query);
    // A refused send still gets an id and an event, posted before this returns. Its zeroed record
    // has handle 0, so PostQuery does not release the handle a second time.
    return SteamUgc_Request<SteamUGCQueryCompleted_t>(kQueryCompletedId, call, PostQuery);
}

int32_t Steam_UGC_RequestItemDetails(uint64_t item, uint32_t maxAgeSeconds)
{
    return SteamUgc_Request<SteamUGCRequestUGCDetailsResult_t>(
        kDetailsResultId, Api().SteamAPI_ISteamUGC_RequestUGCDetails(Ugc(), item, maxAgeSeconds), PostDetails);
}
