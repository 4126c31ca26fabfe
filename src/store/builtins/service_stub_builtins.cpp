// Built-ins of services this platform does not have: advertising, ratings,
// promotions, pictures, Facebook, analytics, phone tiles, the vellin
// service, haptics and missing extension functions. Each checks what it
// checks and answers its fixed value.
#include "store/builtins/service_stub_builtins.h"

#include "core/console.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "store/builtins/platform_checks.h"

namespace {

// Leaves *result untouched, so the answer is whatever the caller put there before the call.
BUILTIN(F_ServiceNothing) {}
BUILTIN(F_ServiceMinusOne) { *result = RValue_Real(-1); }
BUILTIN(F_ServiceEmptyText) { *result = RValue_String(""); }

// Slots 0..4; compared unsigned so a negative slot is refused too.
template <int Index>
bool CheckSlot(int argc, RValue* args)
{
    // The index is a template parameter because the reader's size must be a compile-time constant:
    // checking argument 2 needs a reader of three.
    BuiltinReader<Index + 1> a(argc, args);
    // The count is tested first, so a missing argument is refused without being read. Slot 4
    // passes and slot 5 fails; slot -1 becomes 4294967295 after the cast and fails the same
    // comparison.
    if (argc > Index && static_cast<uint32_t>(a.I(Index)) <= 4)
        return true;
    Error_Report("Illegal advertising slot number", false);
    return false;
}

// Validates and does nothing else: there must be exactly five arguments, each of them a real. No
// advertising state is kept and *result is not written.
BUILTIN(F_QuovaEnableAds)
{
    BuiltinReader<5> a(argc, args);
    // Leaving here on a wrong count keeps the loop below from reading arguments that were not
    // passed, and limits the call to one report.
    if (!Platform_CheckCount(argc, 5))
        return;
    // The flag gathers the outcome for all five, so several wrong arguments still give a single
    // type report.
    bool reals = true;
    for (int i = 0; i < 5; ++i)
        reals = reals && Platform_IsReal(*a.V(i));
    Platform_CheckType(reals);
}

// Shared by two names. Quova_DisableAds is registered with no arguments, so a missing slot is
// accepted here; ads_disable passes one, and that one is checked.
BUILTIN(F_AdsDisable)
{
    if (argc > 0)
        CheckSlot<0>(argc, args);
}
// The slot is the third argument here; the two before it are not checked.
BUILTIN(F_AdsMove) { CheckSlot<2>(argc, args); }
// Serves both the width and the height name. Only the slot is checked, and no size is written to
// *result.
BUILTIN(F_AdsDisplaySize) { CheckSlot<0>(argc, args); }

// The status is constant: a call to facebook_login does not change it, because that name is bound
// to a routine that does nothing.
BUILTIN(F_FacebookStatus) { *result = RValue_String("IDLE"); }

// Pairs of (string key, real value) after the name; an unpaired last value
// is ignored.
BUILTIN(F_AnalyticsEventExt)
{
    VariadicReader<1> a(argc, args);
    // The event name is taken off before halving. With argc 6 this is (6 - 1) / 2 = 2 pairs, in
    // arguments 1 to 4, and argument 5 is the unpaired one.
    int pairs = argc > 0 ? (argc - 1) / 2 : 0;
    // Pair i has its key at 1 + 2i and its value at 2 + 2i, so pair 1 is arguments 3 and 4.
    for (int i = 0; i < pairs; ++i)
        if (!Platform_IsString(*a.V(1 + 2 * i)) || !Platform_IsReal(*a.V(2 + 2 * i))) {
            // The first bad pair ends the check, so one call shows at most one message.
            Error_Show("malformed analytics parameter must be string, number pair", false);
            return;
        }
}

// Phone tiles: the check passes or the tile's own usage line is logged.
void TileLine(bool ok, const char* usage)
{
    // The usage line is passed as an argument and not as the format, so a percent sign in it would
    // print as it stands.
    DebugConsole->Output("%s", ok ? "Windows Phone functionality not supported on this platform\n" : usage);
}

/// The one argument of a tile built-in, of the kind it takes.
bool OneArgument(int argc, RValue* args, uint32_t kind)
{
    // The count is tested first, so the kind is read only when there is exactly one argument.
    // Kinds are compared without conversion: the string "3" does not pass for a real.
    return argc == 1 && BuiltinReader<1>(argc, args).Kind(0) == kind;
}

// The pattern of the one-argument tile built-ins: the argument is checked, one line is logged
// either way, *result is not written and no script error is reported.
BUILTIN(F_WinphoneTileTitle)
{
    TileLine(OneArgument(argc, args, VALUE_STRING), "incorrect arguments to winphone_tile_title( title )\n");
}
// One of the two tile checks that ask for a real; the other is the background colour.
BUILTIN(F_WinphoneTileCount)
{
    TileLine(OneArgument(argc, args, VALUE_REAL), "incorrect arguments to winphone_tile_count( count )\n");
}
BUILTIN(F_WinphoneTileBackTitle)
{
    TileLine(OneArgument(argc, args, VALUE_STRING), "incorrect arguments to winphone_tile_back_title( title )\n");
}
BUILTIN(F_WinphoneTileBackContent)
{
    TileLine(OneArgument(argc, args, VALUE_STRING), "incorrect arguments to winphone_tile_back_content( content )\n");
}
BUILTIN(F_WinphoneTileBackContentWide)
{
    TileLine(OneArgument(argc, args, VALUE_STRING), "incorrect arguments to winphone_tile_back_content_wide( content )\n");
}
BUILTIN(F_WinphoneTileFrontImage)
{
    TileLine(OneArgument(argc, args, VALUE_STRING), "incorrect arguments to winphone_tile_front_image( filename )\n");
}
BUILTIN(F_WinphoneTileFrontImageSmall)
{
    TileLine(OneArgument(argc, args, VALUE_STRING), "incorrect arguments to winphone_tile_front_image_small( filename )\n");
}
BUILTIN(F_WinphoneTileFrontImageWide)
{
    TileLine(OneArgument(argc, args, VALUE_STRING), "incorrect arguments to winphone_tile_front_image_wide( filename )\n");
}
BUILTIN(F_WinphoneTileBackImage)
{
    TileLine(OneArgument(argc, args, VALUE_STRING), "incorrect arguments to winphone_tile_back_image( filename )\n");
}
BUILTIN(F_WinphoneTileBackImageWide)
{
    TileLine(OneArgument(argc, args, VALUE_STRING), "incorrect arguments to winphone_tile_back_image_wide( filename )\n");
}
// Bound to both the color and the colour spelling; the usage line names the first for either.
BUILTIN(F_WinphoneTileBackgroundColour)
{
    TileLine(OneArgument(argc, args, VALUE_REAL), "incorrect arguments to winphone_tile_background_color( color )\n");
}
BUILTIN(F_WinphoneTileIconImage)
{
    TileLine(OneArgument(argc, args, VALUE_STRING), "incorrect arguments to winphone_tile_icon_image( filename )\n");
}
BUILTIN(F_WinphoneTileSmallIconImage)
{
    TileLine(OneArgument(argc, args, VALUE_STRING), "incorrect arguments to winphone_tile_small_icon_image( filename )\n");
}
BUILTIN(F_WinphoneTileSmallBackgroundImage)
{
    TileLine(OneArgument(argc, args, VALUE_STRING), "incorrect arguments to winphone_tile_small_background_image( filename )\n");
}

// Makes no check of its two arguments. Since ok is true, the empty usage text is never printed.
BUILTIN(F_WinphoneTileWideContent) { TileLine(true, ""); }

// Takes one to nine file names and does its own counting, as its row is registered with -1.
BUILTIN(F_WinphoneTileCycleImages)
{
    // Only the first argument's kind is examined, so later ones may be of another kind. The lower
    // bound is tested before the read, which keeps an empty call from touching args.
    if (argc >= 1 && argc <= 9 && BuiltinReader<1>(argc, args).Kind(0) == VALUE_STRING) {
        TileLine(true, "");
        return;
    }
    TileLine(false, "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
    // This one reports a script error, not fatal, on top of the log line; the other tile built-ins
    // only log.
    Error_Report("Illegal argument count", false);
}

// The number after the handler is the argument count of that name. Names may share a handler and
// still differ in count, as Quova_DisableAds (0) and ads_disable (1) do, so a shared handler has
// to cope with each count.
const BuiltinRegistration kAds[] = {
    {"Quova_EnableAds", F_QuovaEnableAds, 5, 0},
    {"Quova_DisableAds", F_AdsDisable, 0, 0},
    {"ads_disable", F_AdsDisable, 1, 0},
    {"Quova_LeaveRating", F_ServiceNothing, 4, 0},
    {"shop_leave_rating", F_ServiceNothing, 4, 0},
    {"ads_enable", F_ServiceNothing, 3, 0},
    {"ads_event", F_ServiceNothing, 1, 0},
    {"ads_event_preload", F_ServiceNothing, 1, 0},
    {"ads_get_display_width", F_AdsDisplaySize, 1, 0},
    {"ads_get_display_height", F_AdsDisplaySize, 1, 0},
    {"ads_move", F_AdsMove, 3, 0},
    {"ads_interstitial_available", F_ServiceNothing, 0, 0},
    {"ads_interstitial_display", F_ServiceNothing, 0, 0},
    {"ads_engagement_available", F_ServiceNothing, 1, 0},
    {"ads_engagement_launch", F_ServiceNothing, 1, 0},
    {"ads_engagement_active", F_ServiceNothing, 1, 0},
    {"ads_setup", F_ServiceNothing, 2, 0},
    {"ads_set_reward_callback", F_ServiceNothing, 1, 0},
    {"playhaven_add_notification_badge", F_ServiceNothing, 5, 0},
    {"playhaven_hide_notification_badge", F_ServiceNothing, 0, 0},
    {"playhaven_update_notification_badge", F_ServiceNothing, 0, 0},
    {"playhaven_position_notification_badge", F_ServiceNothing, 4, 0},
    {"pocketchange_display_reward", F_ServiceNothing, 0, 0},
    {"pocketchange_display_shop", F_ServiceNothing, 0, 0},
    {"clickable_add", F_ServiceNothing, 6, 0},
    {"clickable_add_ext", F_ServiceNothing, 8, 0},
    {"clickable_change", F_ServiceNothing, 4, 0},
    {"clickable_change_ext", F_ServiceNothing, 5, 0},
    {"clickable_delete", F_ServiceNothing, 1, 0},
    {"clickable_exists", F_ServiceNothing, 1, 0},
    {"clickable_set_style", F_ServiceNothing, 2, 0},
};

// All four names answer -1, so a script that tests for a negative value sees that there is no
// picture.
const BuiltinRegistration kPictures[] = {
    {"Quova_SelectPicture", F_ServiceMinusOne, 0, 0},
    {"device_ios_get_imagename", F_ServiceMinusOne, 0, 0},
    {"Quova_GetPictureSprite", F_ServiceMinusOne, 0, 0},
    {"device_ios_get_image", F_ServiceMinusOne, 0, 0},
};

// Only the status, user id and access token rows write a result, and all three are strings. The
// others leave *result as it was.
const BuiltinRegistration kFacebook[] = {
    {"facebook_init", F_ServiceNothing, 0, 0},
    {"facebook_login", F_ServiceNothing, 2, 0},
    {"facebook_status", F_FacebookStatus, 0, 0},
    {"facebook_graph_request", F_ServiceNothing, 4, 0},
    {"facebook_dialog", F_ServiceNothing, 3, 0},
    {"facebook_logout", F_ServiceNothing, 0, 0},
    {"facebook_user_id", F_ServiceEmptyText, 0, 0},
    {"facebook_accesstoken", F_ServiceEmptyText, 0, 0},
    {"facebook_launch_offerwall", F_ServiceNothing, 1, 0},
    {"facebook_post_message", F_ServiceNothing, 7, 0},
    {"facebook_send_invite", F_ServiceNothing, 5, 0},
    {"facebook_check_permission", F_ServiceNothing, 1, 0},
    {"facebook_request_read_permissions", F_ServiceNothing, 1, 0},
    {"facebook_request_publish_permissions", F_ServiceNothing, 1, 0},
};

// The -1 marks a varying argument count; the handler works out the number of pairs from argc.
const BuiltinRegistration kAnalytics[] = {
    {"analytics_event", F_ServiceNothing, 1, 0},
    {"analytics_event_ext", F_AnalyticsEventExt, -1, 0},
};

// One handler per name except for the two spellings of the background colour. A new tile name
// needs its own handler, because the usage text is fixed inside it.
const BuiltinRegistration kPhoneTiles[] = {
    {"winphone_tile_title", F_WinphoneTileTitle, 1, 0},
    {"winphone_tile_count", F_WinphoneTileCount, 1, 0},
    {"winphone_tile_back_title", F_WinphoneTileBackTitle, 1, 0},
    {"winphone_tile_back_content", F_WinphoneTileBackContent, 1, 0},
    {"winphone_tile_back_content_wide", F_WinphoneTileBackContentWide, 1, 0},
    {"winphone_tile_front_image", F_WinphoneTileFrontImage, 1, 0},
    {"winphone_tile_front_image_small", F_WinphoneTileFrontImageSmall, 1, 0},
    {"winphone_tile_front_image_wide", F_WinphoneTileFrontImageWide, 1, 0},
    {"winphone_tile_back_image", F_WinphoneTileBackImage, 1, 0},
    {"winphone_tile_back_image_wide", F_WinphoneTileBackImageWide, 1, 0},
    {"winphone_tile_background_color", F_WinphoneTileBackgroundColour, 1, 0},
    {"winphone_tile_background_colour", F_WinphoneTileBackgroundColour, 1, 0},
    {"winphone_tile_icon_image", F_WinphoneTileIconImage, 1, 0},
    {"winphone_tile_small_icon_image", F_WinphoneTileSmallIconImage, 1, 0},
    {"winphone_tile_wide_content", F_WinphoneTileWideContent, 2, 0},
    {"winphone_tile_cycle_images", F_WinphoneTileCycleImages, -1, 0},
    {"winphone_tile_small_background_image", F_WinphoneTileSmallBackgroundImage, 1, 0},
};

// Every row answers an empty string, the two "is" queries included, so a script gets text from
// them and not a number.
const BuiltinRegistration kVellin[] = {
    {"vellinLogin", F_ServiceEmptyText, 2, 0},
    {"vellinSave", F_ServiceEmptyText, 2, 0},
    {"vellinLoad", F_ServiceEmptyText, 1, 0},
    {"vellinIsLoggedIn", F_ServiceEmptyText, 0, 0},
    {"vellinIsLoaded", F_ServiceEmptyText, 0, 0},
};

const BuiltinRegistration kHaptics[] = {
    {"immersion_play_effect", F_ServiceNothing, 1, 0},
    {"immersion_stop", F_ServiceNothing, 0, 0},
};

// The two stubs differ in their answer: the string one writes an empty text, while the real one
// leaves *result alone.
const BuiltinRegistration kExtensionStubs[] = {
    {"extension_stubfunc_real", F_ServiceNothing, 0, 0},
    {"extension_stubfunc_string", F_ServiceEmptyText, 0, 0},
};

}  // namespace

void Ads_RegisterFunctions() { Function_AddTable(kAds); }
void Pictures_RegisterFunctions() { Function_AddTable(kPictures); }
void Facebook_RegisterFunctions() { Function_AddTable(kFacebook); }
// Kept apart from the three groups above because InitQuovaFunctions registers other families
// between Facebook and these tables. Merging them would change the registration order.
void ServiceStubs_RegisterTail()
{
    Function_AddTable(kAnalytics);
    Function_AddTable(kPhoneTiles);
    Function_AddTable(kVellin);
    Function_AddTable(kHaptics);
}
void ExtensionStubs_RegisterFunctions() { Function_AddTable(kExtensionStubs); }
