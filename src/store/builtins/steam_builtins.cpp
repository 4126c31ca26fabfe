// The store built-ins: each answers a fixed value while the client layer is
// not running and calls nothing; otherwise it reads its arguments and calls
// the layer. Operations of the layer not present in this build answer as
// when it is not running.
#include "store/builtins/steam_builtins.h"

#include <cstring>
#include <vector>

#include "script/builtin_args.h"
#include "script/function_registry.h"
#include "store/steam/steam_api_table.h"
#include "store/steam/steam_friends.h"
#include "store/steam/steam_layer.h"
#include "store/steam/steam_leaderboards.h"
#include "store/steam/steam_remotestorage.h"
#include "store/steam/steam_screenshots.h"
#include "store/steam/steam_ugc.h"
#include "store/steam/steam_ugc_query.h"
#include "store/steam/steam_userstats.h"

namespace {

// The idle helpers make the fixed answers. STEAM_ROUTINE pastes the expression into its
// not-running branch, so the value is built only when that branch is taken.
RValue IdleReal(double v) { return RValue_Real(v); }
RValue IdleText() { return RValue_String(""); }
// A 64-bit integer and not a real, so that ids and query handles have the same kind whether the
// layer runs or not.
RValue IdleInt64() { return RValue_Int64(-1); }
// A null from the client becomes empty text, so RValue_String is not handed a null pointer by the
// routines that use this.
RValue Text(const char* text) { return RValue_String(text != nullptr ? text : ""); }

// A query setter with (query handle, text / flag / number).
double QuerySetText(UgcQuerySetter setter, const ArgReader& a)
{
    // Script integers are signed, while handles are unsigned. The cast keeps all 64 bits, so a
    // handle with its top bit set survives the trip through a script. The number parameter is not
    // used by text setters and is passed as 0.
    return Steam_UGC_QuerySet(setter, static_cast<uint64_t>(a.I64(0)), a.S(1), 0);
}
double QuerySetFlag(UgcQuerySetter setter, const ArgReader& a)
{
    // Any nonzero argument becomes 1, so 5 and -1 both mean on.
    return Steam_UGC_QuerySet(setter, static_cast<uint64_t>(a.I64(0)), "", a.I(1) != 0 ? 1 : 0);
}
double QuerySetNumber(UgcQuerySetter setter, const ArgReader& a)
{
    // The value is passed on as an unsigned 32-bit number without being reduced to 0 or 1, which
    // is the difference from QuerySetFlag.
    return Steam_UGC_QuerySet(setter, static_cast<uint64_t>(a.I64(0)), "", a.U32(1));
}

// Defines F_x: the fixed answer while not running, else the body of F_x_Running.
#define STEAM_ROUTINE(name, idle)                                                                   \
    void name##_Running(RValue* result, int argc, RValue* args);                                     \
    BUILTIN(name)                                                                                    \
    {                                                                                                \
        if (!Steam_IsInitialised()) {                                                                \
            *result = idle;                                                                          \
            return;                                                                                  \
        }                                                                                            \
        name##_Running(result, argc, args);                                                          \
    }                                                                                                \
    void name##_Running([[maybe_unused]] RValue* result, [[maybe_unused]] int argc, [[maybe_unused]] RValue* args)

// The macro ends in the header of F_SteamActivateOverlay_Running, so the braces below are the body
// of that function and result, argc and args are its parameters. The registered
// F_SteamActivateOverlay is already complete inside the macro and reaches this body only while the
// layer runs. The same holds for each routine below.
STEAM_ROUTINE(F_SteamActivateOverlay, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_Friends_ActivateOverlay(a.I(0)));
}

STEAM_ROUTINE(F_SteamIsOverlayEnabled, IdleReal(-1))
{
    // Without the utils interface the answer is 0, as for a disabled overlay; -1 is left to mean
    // that the layer is not running.
    void* utils = Steam_Context().utils;
    *result = RValue_Real(utils != nullptr && Steam_Api().SteamAPI_ISteamUtils_IsOverlayEnabled(utils) ? 1 : 0);
}

STEAM_ROUTINE(F_SteamIsOverlayActivated, IdleReal(-1))
{
    *result = RValue_Real(Steam_Friends_IsOverlayActivated() ? 1 : 0);
}

// Three answers are possible besides the name: empty text while not running, "Unknown" without the
// friends interface, and empty text again if the client returns null.
STEAM_ROUTINE(F_SteamGetPersonaName, IdleText())
{
    void* friends = Steam_Context().friends;
    *result = Text(friends != nullptr ? Steam_Api().SteamAPI_ISteamFriends_GetPersonaName(friends) : "Unknown");
}

// Getting here already proves that the layer runs, so the body has nothing to test. The idle
// answer is 0 and not -1, which lets a script use the result directly as a condition.
STEAM_ROUTINE(F_SteamInitialised, IdleReal(0))
{
    *result = RValue_Real(1);
}

STEAM_ROUTINE(F_SteamIsCloudEnabledForApp, IdleReal(-1))
{
    *result = RValue_Real(Steam_RemoteStorage_IsCloudEnabledForApp());
}

STEAM_ROUTINE(F_SteamIsCloudEnabledForAccount, IdleReal(-1))
{
    *result = RValue_Real(Steam_RemoteStorage_IsCloudEnabledForAccount());
}

STEAM_ROUTINE(F_SteamFilePersisted, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_RemoteStorage_FilePersisted(a.S(0)));
}

// The quota pair shares one layer function; true asks for the total and false, in the next
// routine, for what is free.
STEAM_ROUTINE(F_SteamGetQuotaTotal, IdleReal(-1))
{
    *result = RValue_Real(Steam_RemoteStorage_GetQuota(true));
}

STEAM_ROUTINE(F_SteamGetQuotaFree, IdleReal(-1))
{
    *result = RValue_Real(Steam_RemoteStorage_GetQuota(false));
}

STEAM_ROUTINE(F_SteamFileWrite, IdleReal(-1))
{
    BuiltinReader<3> a(argc, args);
    // Kept in a local because the pointer is used twice below, as the data and for its length. The
    // length stops at the first zero byte, so the content is text: the bytes "ab", zero, "cd"
    // count as 2. The script's own size goes along as a separate argument.
    const char* text = a.S(1);
    *result = RValue_Real(Steam_RemoteStorage_FileWrite(a.S(0), text, a.I(2), std::strlen(text)));
}

STEAM_ROUTINE(F_SteamFileWriteFile, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(Steam_RemoteStorage_FileWriteFile(a.S(0), a.S(1)));
}

// The content is handed on as a C string, so a file with a zero byte in it reaches the script only
// up to that byte.
STEAM_ROUTINE(F_SteamFileRead, IdleText())
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_String(Steam_RemoteStorage_FileRead(a.S(0)).c_str());
}

STEAM_ROUTINE(F_SteamFileDelete, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_RemoteStorage_FileDelete(a.S(0)));
}

STEAM_ROUTINE(F_SteamFileExists, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_RemoteStorage_FileExists(a.S(0)));
}

STEAM_ROUTINE(F_SteamFileSize, IdleReal(-1))
{
    // The file routines take the name as their first argument and return the layer's number
    // unchanged; -1 from the macro is added only for the case where the layer is not running.
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_RemoteStorage_GetFileSize(a.S(0)));
}

STEAM_ROUTINE(F_SteamFileShare, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_RemoteStorage_FileShare(a.S(0)));
}

// Four strings go through in script order. All are text, so the compiler cannot notice two of them
// being swapped.
STEAM_ROUTINE(F_SteamPublishWorkshopFile, IdleReal(-1))
{
    BuiltinReader<4> a(argc, args);
    *result = RValue_Real(Steam_RemoteStorage_PublishWorkshopFile(a.S(0), a.S(1), a.S(2), a.S(3)));
}

STEAM_ROUTINE(F_SteamIsScreenshotRequested, IdleReal(-1))
{
    *result = RValue_Real(Steam_Screenshots_TakeRequest());
}

STEAM_ROUTINE(F_SteamSendScreenshot, IdleReal(-1))
{
    BuiltinReader<3> a(argc, args);
    *result = RValue_Real(Steam_Screenshots_Send(a.S(0), a.I(1), a.I(2)));
}

// A 0 differs from the idle -1: the client layer runs, but the user has no live connection to the
// Steam servers.
STEAM_ROUTINE(F_SteamIsUserLoggedOn, IdleReal(-1))
{
    *result = RValue_Real(Steam_Api().SteamAPI_ISteamUser_BLoggedOn(Steam_Context().user) ? 1 : 0);
}

// The id must stay a 64-bit integer. Individual account ids start at 76561197960265728, above 2^53
// (9007199254740992), so a real would round away the last digits. The cast to signed only changes
// the type, not the bits.
STEAM_ROUTINE(F_SteamGetUserSteamId, IdleInt64())
{
    *result = RValue_Int64(static_cast<int64_t>(Steam_Api().SteamAPI_ISteamUser_GetSteamID(Steam_Context().user)));
}

// Asks about ownership only. A DLC that is owned but not installed gives 1 here and 0 from the
// next routine.
STEAM_ROUTINE(F_SteamUserOwnsDlc, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_Api().SteamAPI_ISteamApps_BIsSubscribedApp(Steam_Context().apps, a.U32(0)) ? 1 : 0);
}

STEAM_ROUTINE(F_SteamUserInstalledDlc, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_Api().SteamAPI_ISteamApps_BIsDlcInstalled(Steam_Context().apps, a.U32(0)) ? 1 : 0);
}

STEAM_ROUTINE(F_SteamCurrentGameLanguage, IdleText())
{
    *result = Text(Steam_Api().SteamAPI_ISteamApps_GetCurrentGameLanguage(Steam_Context().apps));
}

// Steam gives the languages as one comma-separated text, which is passed on unsplit.
STEAM_ROUTINE(F_SteamAvailableLanguages, IdleText())
{
    *result = Text(Steam_Api().SteamAPI_ISteamApps_GetAvailableGameLanguages(Steam_Context().apps));
}

// The client call returns nothing, so 1 says that the request was made and not that a page opened.
// The idle answer is 0, which makes the pair a plain yes or no. The user and store routines below
// answer in the same way.
STEAM_ROUTINE(F_SteamActivateOverlayBrowser, IdleReal(0))
{
    BuiltinReader<1> a(argc, args);
    Steam_Api().SteamAPI_ISteamFriends_ActivateGameOverlayToWebPage(Steam_Context().friends, a.S(0));
    *result = RValue_Real(1);
}

STEAM_ROUTINE(F_SteamActivateOverlayUser, IdleReal(0))
{
    BuiltinReader<2> a(argc, args);
    // The dialog name comes first and the user id second. The id is read as 64 bits, since a
    // 32-bit read would cut off its upper half.
    Steam_Api().SteamAPI_ISteamFriends_ActivateGameOverlayToUser(Steam_Context().friends, a.S(0), static_cast<uint64_t>(a.I64(1)));
    *result = RValue_Real(1);
}

STEAM_ROUTINE(F_SteamActivateOverlayStore, IdleReal(0))
{
    BuiltinReader<1> a(argc, args);
    Steam_Api().SteamAPI_ISteamFriends_ActivateGameOverlayToStore(Steam_Context().friends, a.U32(0), 0);
    *result = RValue_Real(1);
}

// Answers a number from the request, not the name itself, so a script cannot use the result as
// text.
STEAM_ROUTINE(F_SteamGetUserPersonaName, IdleReal(0))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_Friends_RequestPersonaName(static_cast<uint64_t>(a.I64(0))));
}

STEAM_ROUTINE(F_SteamSetAchievement, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_UserStats_SetAchievement(a.S(0)));
}

STEAM_ROUTINE(F_SteamGetAchievement, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_UserStats_GetAchievement(a.S(0)));
}

STEAM_ROUTINE(F_SteamClearAchievement, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_UserStats_ClearAchievement(a.S(0)));
}

// The value is read as an integer here and as a float in the next routine. Steam keeps the two
// stat types apart, so a stat has to be written and read with the routines of its own type.
STEAM_ROUTINE(F_SteamSetStatInt, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(Steam_UserStats_SetStatInt(a.S(0), a.I(1)));
}

STEAM_ROUTINE(F_SteamSetStatFloat, IdleReal(-1))
{
    // F reads single precision, the type of a Steam float stat. A value such as 0.1 is therefore
    // stored as the nearest float and does not compare equal to the script's 0.1 when read back.
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(Steam_UserStats_SetStatFloat(a.S(0), a.F(1)));
}

STEAM_ROUTINE(F_SteamSetStatAvgRate, IdleReal(-1))
{
    // The count is read as a float and the session length as a double, which matches the argument
    // types of Steam's average rate update.
    BuiltinReader<3> a(argc, args);
    *result = RValue_Real(Steam_UserStats_SetStatAvgRate(a.S(0), a.F(1), a.R(2)));
}

STEAM_ROUTINE(F_SteamGetStatInt, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_UserStats_GetStatInt(a.S(0)));
}

STEAM_ROUTINE(F_SteamGetStatFloat, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_UserStats_GetStatFloat(a.S(0)));
}

// Uses the float getter on purpose of the data type: Steam computes the average itself and offers
// the result as a float stat.
STEAM_ROUTINE(F_SteamGetStatAvgRate, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_UserStats_GetStatFloat(a.S(0)));
}

STEAM_ROUTINE(F_SteamResetAllStats, IdleReal(0))
{
    // False keeps the achievements and clears only the stats. The body does not write *result, so
    // only the idle branch sets an answer.
    Steam_UserStats_ResetAllStats(false);
}

STEAM_ROUTINE(F_SteamResetAllStatsAchievements, IdleReal(0))
{
    // True clears the achievements together with the stats.
    Steam_UserStats_ResetAllStats(true);
}

STEAM_ROUTINE(F_SteamStatsReady, IdleReal(-1))
{
    *result = RValue_Real(Steam_UserStats_StatsReady() ? 1 : 0);
}

STEAM_ROUTINE(F_SteamCreateLeaderboard, IdleReal(-1))
{
    BuiltinReader<3> a(argc, args);
    *result = RValue_Real(Steam_UserStats_CreateLeaderboard(a.S(0), a.I(1), a.I(2)));
}

// Shares Steam_UserStats_UploadScore with steam_upload_score_buffer; the -1 sits where that
// routine passes its third argument, and so marks a score without a buffer.
STEAM_ROUTINE(F_SteamUploadScore, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(Steam_UserStats_UploadScore(a.S(0), a.I(1), -1));
}

// The second argument of the download picks the kind of request: 0 for the whole board, 1 for
// entries around the user, 2 for friends. The range is read as signed because positions around the
// user are relative, so -4 and 5 ask for four entries before and five after.
STEAM_ROUTINE(F_SteamDownloadScoresAroundUser, IdleReal(-1))
{
    BuiltinReader<3> a(argc, args);
    *result = RValue_Real(Steam_UserStats_Download(a.S(0), 1, a.I(1), a.I(2)));
}

STEAM_ROUTINE(F_SteamDownloadScores, IdleReal(-1))
{
    BuiltinReader<3> a(argc, args);
    *result = RValue_Real(Steam_UserStats_Download(a.S(0), 0, a.I(1), a.I(2)));
}

STEAM_ROUTINE(F_SteamDownloadFriendsScores, IdleReal(-1))
{
    // A friends request has no range in its script form, so both ends are passed as 0.
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_UserStats_Download(a.S(0), 2, 0, 0));
}

STEAM_ROUTINE(F_SteamUploadScoreBuffer, IdleReal(-1))
{
    BuiltinReader<3> a(argc, args);
    *result = RValue_Real(Steam_UserStats_UploadScore(a.S(0), a.I(1), a.I(2)));
}

// An app id has 32 bits, so a real holds it exactly.
STEAM_ROUTINE(F_SteamGetAppId, IdleReal(-1))
{
    *result = RValue_Real(Steam_Api().SteamAPI_ISteamUtils_GetAppID(Steam_Context().utils));
}

// The account id is the low 32 bits of the Steam id, and the cast drops the rest. Since
// 76561197960265728 has only zeros in its low half, that number plus n gives n. The result fits a
// real without rounding, unlike the full id.
STEAM_ROUTINE(F_SteamGetUserAccountId, IdleReal(-1))
{
    *result = RValue_Real(static_cast<uint32_t>(Steam_Api().SteamAPI_ISteamUser_GetSteamID(Steam_Context().user)));
}

STEAM_ROUTINE(F_SteamUgcDownload, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(Steam_UGC_Download(static_cast<uint64_t>(a.I64(0)), a.S(1)));
}

STEAM_ROUTINE(F_SteamUgcCreateItem, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(Steam_UGC_CreateItem(a.U32(0), a.I(1)));
}

// Begins an item update. The handle goes back as a 64-bit integer, and the set routines below and
// the submit take it as their first argument, so a script must keep it unrounded. The idle answer
// is a real 0 and not -1.
STEAM_ROUTINE(F_SteamUgcStartItemUpdate, IdleReal(0))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Int64(Steam_UGC_StartItemUpdate(a.U32(0), static_cast<uint64_t>(a.I64(1))));
}

STEAM_ROUTINE(F_SteamUgcSetItemTitle, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(Steam_UGC_SetItemTitle(static_cast<uint64_t>(a.I64(0)), a.S(1)));
}

STEAM_ROUTINE(F_SteamUgcSetItemDescription, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(Steam_UGC_SetItemDescription(static_cast<uint64_t>(a.I64(0)), a.S(1)));
}

// Unlike the title and description, the second argument is an integer, passed on without a range
// check here.
STEAM_ROUTINE(F_SteamUgcSetItemVisibility, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(Steam_UGC_SetItemVisibility(static_cast<uint64_t>(a.I64(0)), a.I(1)));
}

// The list holds pointers into the script's own strings and copies nothing, so it is valid only
// while the array is unchanged, which is the case during this call.
STEAM_ROUTINE(F_SteamUgcSetItemTags, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    // The strings of the array's first row, in order; other elements are skipped.
    std::vector<const char*> tags;
    // V gives the raw value with its kind, which is needed because the argument may be something
    // other than an array.
    const RValue* array = a.V(1);
    // The pointer is tested before the row count is read through it. If any test fails, the list
    // stays empty and the layer is still called, with a count of 0.
    if (RValue_Kind(*array) == VALUE_ARRAY && array->pRefArray != nullptr && array->pRefArray->rowCount > 0) {
        const RefArrayRow& row = array->pRefArray->rows[0];
        // With "map", 3, "coop" in the row, the list becomes "map", "coop" and the count 2; a
        // skipped element leaves no gap.
        for (int32_t i = 0; i < row.length; ++i)
            if (RValue_Kind(row.values[i]) == VALUE_STRING && row.values[i].pRefString != nullptr)
                tags.push_back(row.values[i].pRefString->text);
    }
    *result = RValue_Real(Steam_UGC_SetItemTags(static_cast<uint64_t>(a.I64(0)), tags.data(), static_cast<int32_t>(tags.size())));
}

STEAM_ROUTINE(F_SteamUgcSetItemContent, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(Steam_UGC_SetItemContent(static_cast<uint64_t>(a.I64(0)), a.S(1)));
}

STEAM_ROUTINE(F_SteamUgcSetItemPreview, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(Steam_UGC_SetItemPreview(static_cast<uint64_t>(a.I64(0)), a.S(1)));
}

// Comes after the set routines for the same handle, since this hands the collected changes to
// Steam. The second argument is a text that goes with the submission.
STEAM_ROUTINE(F_SteamUgcSubmitItemUpdate, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(Steam_UGC_SubmitItemUpdate(static_cast<uint64_t>(a.I64(0)), a.S(1)));
}

STEAM_ROUTINE(F_SteamUgcGetItemUpdateProgress, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(Steam_UGC_GetItemUpdateProgress(static_cast<uint64_t>(a.I64(0)), a.I(1)));
}

// Subscribing and unsubscribing are one layer function with opposite flags, so a change to
// Steam_UGC_SubscribeItem affects both names.
STEAM_ROUTINE(F_SteamUgcSubscribeItem, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_UGC_SubscribeItem(static_cast<uint64_t>(a.I64(0)), true));
}

STEAM_ROUTINE(F_SteamUgcUnsubscribeItem, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_UGC_SubscribeItem(static_cast<uint64_t>(a.I64(0)), false));
}

STEAM_ROUTINE(F_SteamUgcNumSubscribedItems, IdleReal(-1))
{
    *result = RValue_Real(Steam_UGC_GetNumSubscribedItems());
}

STEAM_ROUTINE(F_SteamUgcGetSubscribedItems, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_UGC_GetSubscribedItems(a.I(0)));
}

// The first argument here is an item id, not an update handle. Both are 64-bit integers, so
// passing the wrong one is not detected in this routine.
STEAM_ROUTINE(F_SteamUgcGetItemInstallInfo, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(Steam_UGC_GetItemInstallInfo(static_cast<uint64_t>(a.I64(0)), a.I(1)));
}

STEAM_ROUTINE(F_SteamUgcGetItemUpdateInfo, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(Steam_UGC_GetItemUpdateInfo(static_cast<uint64_t>(a.I64(0)), a.I(1)));
}

STEAM_ROUTINE(F_SteamUgcRequestItemDetails, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(Steam_UGC_RequestItemDetails(static_cast<uint64_t>(a.I64(0)), a.U32(1)));
}

// Begins a query: create a handle, apply the set and add routines to it, then send it. The idle -1
// has the same 64 bits as Steam's invalid query handle, 0xFFFFFFFFFFFFFFFF, so a script can use
// one test for both failures.
STEAM_ROUTINE(F_SteamUgcCreateQueryUser, IdleInt64())
{
    BuiltinReader<4> a(argc, args);
    *result = RValue_Int64(Steam_UGC_CreateQueryUser(a.I(0), a.I(1), a.I(2), a.U32(3)));
}

// The first four arguments are those of the short form in the same order; three unsigned numbers
// follow.
STEAM_ROUTINE(F_SteamUgcCreateQueryUserEx, IdleInt64())
{
    BuiltinReader<7> a(argc, args);
    *result = RValue_Int64(Steam_UGC_CreateQueryUserEx(a.I(0), a.I(1), a.I(2), a.U32(3),
                                                       a.U32(4), a.U32(5), a.U32(6)));
}

// Has no user argument, so the page comes third here, where the user form has it fourth.
STEAM_ROUTINE(F_SteamUgcCreateQueryAll, IdleInt64())
{
    BuiltinReader<3> a(argc, args);
    *result = RValue_Int64(Steam_UGC_CreateQueryAll(a.I(0), a.I(1), a.U32(2)));
}

// Adds two unsigned numbers to the three of the short form.
STEAM_ROUTINE(F_SteamUgcCreateQueryAllEx, IdleInt64())
{
    BuiltinReader<5> a(argc, args);
    *result = RValue_Int64(
        Steam_UGC_CreateQueryAllEx(a.I(0), a.I(1), a.U32(2), a.U32(3), a.U32(4)));
}

// Query options must be applied before the query is sent. This routine and the ones like it differ
// only in the setter they name and in whether the second argument is text, a flag or a number.
STEAM_ROUTINE(F_SteamUgcQuerySetCloudFilenameFilter, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(QuerySetText(UgcQuerySetter::CloudFileName, a));
}

STEAM_ROUTINE(F_SteamUgcQuerySetMatchAnyTag, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(QuerySetFlag(UgcQuerySetter::MatchAnyTag, a));
}

STEAM_ROUTINE(F_SteamUgcQuerySetSearchText, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(QuerySetText(UgcQuerySetter::SearchText, a));
}

STEAM_ROUTINE(F_SteamUgcQuerySetRankedByTrendDays, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(QuerySetNumber(UgcQuerySetter::RankedByTrendDays, a));
}

// Adds one tag per call, so a script that needs several calls this once for each.
STEAM_ROUTINE(F_SteamUgcQueryAddRequiredTag, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(QuerySetText(UgcQuerySetter::RequiredTag, a));
}

STEAM_ROUTINE(F_SteamUgcQueryAddExcludedTag, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(QuerySetText(UgcQuerySetter::ExcludedTag, a));
}

STEAM_ROUTINE(F_SteamUgcQuerySetReturnLongDescription, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(QuerySetFlag(UgcQuerySetter::LongDescription, a));
}

STEAM_ROUTINE(F_SteamUgcQuerySetReturnTotalOnly, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(QuerySetFlag(UgcQuerySetter::TotalOnly, a));
}

// Goes through QuerySetNumber although the name sounds like a switch: 300 stays 300, where
// QuerySetFlag would turn it into 1.
STEAM_ROUTINE(F_SteamUgcQuerySetAllowCachedResponse, IdleReal(-1))
{
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(QuerySetNumber(UgcQuerySetter::CachedResponse, a));
}

// The last step of a query, taking the handle from any of the four create routines. The answer is
// a real number from the layer, not the results.
STEAM_ROUTINE(F_SteamUgcSendQuery, IdleReal(-1))
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(Steam_UGC_SendQuery(static_cast<uint64_t>(a.I64(0))));
}

// Rows name the guarded routines and not the _Running bodies, which do not test whether the layer
// runs. Where a body reads arguments, the count in its row equals the size of its BuiltinReader,
// such as 7 for steam_ugc_create_query_user_ex, so both have to change together.
const BuiltinRegistration kSteamFunctions[] = {
    {"steam_activate_overlay", F_SteamActivateOverlay, 1, 0},
    {"steam_is_overlay_enabled", F_SteamIsOverlayEnabled, 0, 0},
    {"steam_is_overlay_activated", F_SteamIsOverlayActivated, 0, 0},
    {"steam_get_persona_name", F_SteamGetPersonaName, 0, 0},
    {"steam_initialised", F_SteamInitialised, 0, 0},
    {"steam_is_cloud_enabled_for_app", F_SteamIsCloudEnabledForApp, 0, 0},
    {"steam_is_cloud_enabled_for_account", F_SteamIsCloudEnabledForAccount, 0, 0},
    {"steam_file_persisted", F_SteamFilePersisted, 1, 0},
    {"steam_get_quota_total", F_SteamGetQuotaTotal, 0, 0},
    {"steam_get_quota_free", F_SteamGetQuotaFree, 0, 0},
    {"steam_file_write", F_SteamFileWrite, 3, 0},
    {"steam_file_write_file", F_SteamFileWriteFile, 2, 0},
    {"steam_file_read", F_SteamFileRead, 1, 0},
    {"steam_file_delete", F_SteamFileDelete, 1, 0},
    {"steam_file_exists", F_SteamFileExists, 1, 0},
    {"steam_file_size", F_SteamFileSize, 1, 0},
    {"steam_file_share", F_SteamFileShare, 1, 0},
    {"steam_publish_workshop_file", F_SteamPublishWorkshopFile, 4, 0},
    {"steam_is_screenshot_requested", F_SteamIsScreenshotRequested, 0, 0},
    {"steam_send_screenshot", F_SteamSendScreenshot, 3, 0},
    {"steam_is_user_logged_on", F_SteamIsUserLoggedOn, 0, 0},
    {"steam_get_user_steam_id", F_SteamGetUserSteamId, 0, 0},
    {"steam_user_owns_dlc", F_SteamUserOwnsDlc, 1, 0},
    {"steam_user_installed_dlc", F_SteamUserInstalledDlc, 1, 0},
    {"steam_current_game_language", F_SteamCurrentGameLanguage, 1, 0},
    {"steam_available_languages", F_SteamAvailableLanguages, 1, 0},
    {"steam_activate_overlay_browser", F_SteamActivateOverlayBrowser, 1, 0},
    {"steam_activate_overlay_user", F_SteamActivateOverlayUser, 2, 0},
    {"steam_activate_overlay_store", F_SteamActivateOverlayStore, 1, 0},
    {"steam_get_user_persona_name", F_SteamGetUserPersonaName, 1, 0},
    {"steam_set_achievement", F_SteamSetAchievement, 1, 0},
    {"steam_get_achievement", F_SteamGetAchievement, 1, 0},
    {"steam_clear_achievement", F_SteamClearAchievement, 1, 0},
    {"steam_set_stat_int", F_SteamSetStatInt, 2, 0},
    {"steam_set_stat_float", F_SteamSetStatFloat, 2, 0},
    {"steam_set_stat_avg_rate", F_SteamSetStatAvgRate, 3, 0},
    {"steam_get_stat_int", F_SteamGetStatInt, 1, 0},
    {"steam_get_stat_float", F_SteamGetStatFloat, 1, 0},
    {"steam_get_stat_avg_rate", F_SteamGetStatAvgRate, 1, 0},
    {"steam_reset_all_stats", F_SteamResetAllStats, 0, 0},
    {"steam_reset_all_stats_achievements", F_SteamResetAllStatsAchievements, 0, 0},
    {"steam_stats_ready", F_SteamStatsReady, 0, 0},
    {"steam_create_leaderboard", F_SteamCreateLeaderboard, 3, 0},
    {"steam_upload_score", F_SteamUploadScore, 2, 0},
    {"steam_download_scores_around_user", F_SteamDownloadScoresAroundUser, 3, 0},
    {"steam_download_scores", F_SteamDownloadScores, 3, 0},
    {"steam_download_friends_scores", F_SteamDownloadFriendsScores, 1, 0},
    {"steam_upload_score_buffer", F_SteamUploadScoreBuffer, 3, 0},
    {"steam_get_app_id", F_SteamGetAppId, 0, 0},
    {"steam_get_user_account_id", F_SteamGetUserAccountId, 0, 0},
    {"steam_ugc_download", F_SteamUgcDownload, 2, 0},
    {"steam_ugc_create_item", F_SteamUgcCreateItem, 2, 0},
    {"steam_ugc_start_item_update", F_SteamUgcStartItemUpdate, 2, 0},
    {"steam_ugc_set_item_title", F_SteamUgcSetItemTitle, 2, 0},
    {"steam_ugc_set_item_description", F_SteamUgcSetItemDescription, 2, 0},
    {"steam_ugc_set_item_visibility", F_SteamUgcSetItemVisibility, 2, 0},
    {"steam_ugc_set_item_tags", F_SteamUgcSetItemTags, 2, 0},
    {"steam_ugc_set_item_content", F_SteamUgcSetItemContent, 2, 0},
    {"steam_ugc_set_item_preview", F_SteamUgcSetItemPreview, 2, 0},
    {"steam_ugc_submit_item_update", F_SteamUgcSubmitItemUpdate, 2, 0},
    {"steam_ugc_get_item_update_progress", F_SteamUgcGetItemUpdateProgress, 2, 0},
    {"steam_ugc_subscribe_item", F_SteamUgcSubscribeItem, 1, 0},
    {"steam_ugc_unsubscribe_item", F_SteamUgcUnsubscribeItem, 1, 0},
    {"steam_ugc_num_subscribed_items", F_SteamUgcNumSubscribedItems, 0, 0},
    {"steam_ugc_get_subscribed_items", F_SteamUgcGetSubscribedItems, 1, 0},
    {"steam_ugc_get_item_install_info", F_SteamUgcGetItemInstallInfo, 2, 0},
    {"steam_ugc_get_item_update_info", F_SteamUgcGetItemUpdateInfo, 2, 0},
    {"steam_ugc_request_item_details", F_SteamUgcRequestItemDetails, 2, 0},
    {"steam_ugc_create_query_user", F_SteamUgcCreateQueryUser, 4, 0},
    {"steam_ugc_create_query_user_ex", F_SteamUgcCreateQueryUserEx, 7, 0},
    {"steam_ugc_create_query_all", F_SteamUgcCreateQueryAll, 3, 0},
    {"steam_ugc_create_query_all_ex", F_SteamUgcCreateQueryAllEx, 5, 0},
    {"steam_ugc_query_set_cloud_filename_filter", F_SteamUgcQuerySetCloudFilenameFilter, 2, 0},
    {"steam_ugc_query_set_match_any_tag", F_SteamUgcQuerySetMatchAnyTag, 2, 0},
    {"steam_ugc_query_set_search_text", F_SteamUgcQuerySetSearchText, 2, 0},
    {"steam_ugc_query_set_ranked_by_trend_days", F_SteamUgcQuerySetRankedByTrendDays, 2, 0},
    {"steam_ugc_query_add_required_tag", F_SteamUgcQueryAddRequiredTag, 2, 0},
    {"steam_ugc_query_add_excluded_tag", F_SteamUgcQueryAddExcludedTag, 2, 0},
    {"steam_ugc_query_set_return_long_description", F_SteamUgcQuerySetReturnLongDescription, 2, 0},
    {"steam_ugc_query_set_return_total_only", F_SteamUgcQuerySetReturnTotalOnly, 2, 0},
    {"steam_ugc_query_set_allow_cached_response", F_SteamUgcQuerySetAllowCachedResponse, 2, 0},
    {"steam_ugc_send_query", F_SteamUgcSendQuery, 1, 0},
};

}  // namespace

// Adds the names without testing the client layer. Each routine tests it on every call, so scripts
// can call these names before the layer has started and get the fixed answers.
void Steam_RegisterFunctions() { Function_AddTable(kSteamFunctions); }
