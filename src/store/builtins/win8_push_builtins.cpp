// Store-app features and local push notifications, which this desktop build
// does not offer: fixed answers and one log line.
#include "store/builtins/win8_push_builtins.h"

#include "core/console.h"
#include "script/function_registry.h"

namespace {

// Answers script calls to push and store-app features with three stubs that read none of their
// arguments and reach no system service. Two tables bind the script names to those stubs, and each
// init function hands one table to the function registry, so scripts that use these names still
// find a function to call. The stubs keep no state, so they can be called in any order.
BUILTIN(F_PushLocalNotification)
{
    DebugConsole->Output("Push notification functionality not supported on this platform\n");
}
// Answers the two lookups and the cancel call with -1, whatever argument they pass. It is the one
// stub here that writes a result; the two logging stubs leave it as they received it.
BUILTIN(F_PushMinusOne) { *result = RValue_Real(-1); }
BUILTIN(F_Win8Unsupported) { DebugConsole->Output("Windows8 functionality not supported\n"); }

const BuiltinRegistration kPush[] = {
    {"push_local_notification", F_PushLocalNotification, 4, 0},
    {"push_get_first_local_notification", F_PushMinusOne, 1, 0},
    {"push_get_next_local_notification", F_PushMinusOne, 1, 0},
    {"push_cancel_local_notification", F_PushMinusOne, 1, 0},
};

// The rows share one stub and one message, so the log shows that some store-app call was made but
// not which. A feature that becomes available needs a handler of its own in its row.
const BuiltinRegistration kWin8[] = {
    {"win8_livetile_tile_notification", F_Win8Unsupported, 4, 0},
    {"win8_livetile_tile_clear", F_Win8Unsupported, 0, 0},
    {"win8_livetile_badge_notification", F_Win8Unsupported, 1, 0},
    {"win8_livetile_badge_clear", F_Win8Unsupported, 0, 0},
    {"win8_livetile_queue_enable", F_Win8Unsupported, 1, 0},
    {"win8_appbar_enable", F_Win8Unsupported, 1, 0},
    {"win8_appbar_add_element", F_Win8Unsupported, 6, 0},
    {"win8_appbar_remove_element", F_Win8Unsupported, 1, 0},
    {"win8_share_image", F_Win8Unsupported, 3, 0},
    {"win8_share_screenshot", F_Win8Unsupported, 2, 0},
    {"win8_share_file", F_Win8Unsupported, 3, 0},
    {"win8_share_url", F_Win8Unsupported, 3, 0},
    {"win8_share_text", F_Win8Unsupported, 3, 0},
    {"win8_settingscharm_add_entry", F_Win8Unsupported, 2, 0},
    {"win8_settingscharm_add_html_entry", F_Win8Unsupported, 3, 0},
    {"win8_settingscharm_add_xaml_entry", F_Win8Unsupported, 4, 0},
    {"win8_settingscharm_set_xaml_property", F_Win8Unsupported, 4, 0},
    {"win8_settingscharm_get_xaml_property", F_Win8Unsupported, 3, 0},
    {"win8_settingscharm_remove_entry", F_Win8Unsupported, 1, 0},
    {"win8_search_enable", F_Win8Unsupported, 1, 0},
    {"win8_search_disable", F_Win8Unsupported, 0, 0},
    {"win8_search_add_suggestions", F_Win8Unsupported, 1, 0},
    {"win8_device_touchscreen_available", F_Win8Unsupported, 0, 0},
    {"win8_secondarytile_pin", F_Win8Unsupported, 8, 0},
    {"win8_secondarytile_delete", F_Win8Unsupported, 1, 0},
    {"win8_secondarytile_badge_notification", F_Win8Unsupported, 2, 0},
    {"win8_livetile_notification_begin", F_Win8Unsupported, 1, 0},
    {"win8_livetile_notification_secondary_begin", F_Win8Unsupported, 2, 0},
    {"win8_livetile_notification_expiry", F_Win8Unsupported, 1, 0},
    {"win8_livetile_notification_tag", F_Win8Unsupported, 1, 0},
    {"win8_livetile_notification_text_add", F_Win8Unsupported, 1, 0},
    {"win8_livetile_notification_image_add", F_Win8Unsupported, 1, 0},
    {"win8_livetile_notification_end", F_Win8Unsupported, 0, 0},
};

}  // namespace

void InitPushFunctions()
{
    // Unlike the stubs' messages, this text carries no line break of its own.
    DebugConsole->Output("InitPushFunctions...");
    Function_AddTable(kPush);
}

void InitWin8Functions() { Function_AddTable(kWin8); }
