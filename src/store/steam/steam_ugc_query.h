// Workshop searches and item details of a started store layer: queries are
// created, narrowed and sent; the matching items arrive as a store event
// whose map holds a list of item-detail maps.
#pragma once

#include <cstdint>

struct SteamUGCDetails_t;

/// Items of one query answer read at most, whatever count the library gives
/// (its pages hold 50).
constexpr uint32_t UGC_QUERY_RESULTS_MAX = 1000;

/// Writes the item-detail keys of `details` into `map`, texts cut to their
/// documented lengths whether or not the library ended them.
void SteamUgc_WriteDetails(int32_t map, const SteamUGCDetails_t& details);

/// Query handles. The short forms take the logged-on user's account, creator
/// app 0 and the running app as consumer.
int64_t Steam_UGC_CreateQueryUser(int32_t listType, int32_t matchType, int32_t sortOrder, uint32_t page);
int64_t Steam_UGC_CreateQueryUserEx(int32_t listType, int32_t matchType, int32_t sortOrder, uint32_t page, uint32_t accountId,
                                    uint32_t creatorApp, uint32_t consumerApp);
int64_t Steam_UGC_CreateQueryAll(int32_t queryType, int32_t matchType, uint32_t page);
int64_t Steam_UGC_CreateQueryAllEx(int32_t queryType, int32_t matchType, uint32_t page, uint32_t creatorApp, uint32_t consumerApp);

/// The query filter setters, by the order of the store built-ins.
enum class UgcQuerySetter {
    CloudFileName,
    MatchAnyTag,
    SearchText,
    RankedByTrendDays,
    RequiredTag,
    ExcludedTag,
    LongDescription,
    TotalOnly,
    CachedResponse,
};
/// One setter with its text or number argument; 1 or 0 from the library.
double Steam_UGC_QuerySet(UgcQuerySetter setter, uint64_t query, const char* text, uint32_t number);

int32_t Steam_UGC_SendQuery(uint64_t query);
int32_t Steam_UGC_RequestItemDetails(uint64_t item, uint32_t maxAgeSeconds);
