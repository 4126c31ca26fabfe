// Achievement and OpenFeint built-ins. This platform has no achievement
// service: the player is never logged in, so posts are checked and dropped,
// and the queries answer their fixed values.
#include "store/builtins/achievement_builtins.h"

#include "core/console.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"
#include "store/achievement_cache.h"
#include "store/builtins/platform_checks.h"

namespace {

// Answers the achievement and OpenFeint script names with argument checks, a login query and
// do-nothing stubs. Posts are checked for count, types and login, but are not put in the
// achievement cache; the login flag is all that is read from it. Many names come in pairs that
// share one function, so a change to a function reaches both spellings. The two tables at the end
// tie names to functions and are registered by separate calls.
BUILTIN(F_AchievementLogin) { Platform_CheckCount(argc, 0); }
BUILTIN(F_AchievementLogout) { Platform_CheckCount(argc, 0); }

// The flag comes from the cache, so the answer follows AchievementCache_SetLoggedIn. With a wrong
// argument count the result is left as it was on entry.
BUILTIN(F_AchievementAvailable)
{
    if (Platform_CheckCount(argc, 0))
        *result = RValue_Real(AchievementCache_IsLoggedIn() ? 1 : 0);
}

// A name and a value; a logged-in platform would send them here.
bool CheckPost(int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    // The order matters: the count is checked first, so the two values are looked at only when
    // exactly two arguments were given. The login test comes last, so wrong arguments are still
    // checked while nobody is logged in.
    return Platform_CheckCount(argc, 2) && Platform_CheckType(Platform_IsString(*a.V(0)) && Platform_IsReal(*a.V(1))) &&
           AchievementCache_IsLoggedIn();
}

// The answer of CheckPost is ignored here and in the next two; they run it for its argument
// checks. Code that really sends a post would go behind a true answer.
BUILTIN(F_AchievementPost) { CheckPost(argc, args); }
BUILTIN(F_AchievementIncrement) { CheckPost(argc, args); }
BUILTIN(F_AchievementPostScore) { CheckPost(argc, args); }

// Prints a fixed line and neither reads nor checks its argument.
BUILTIN(F_AchievementEvent) { OutputConsole->Output("Calling F_Quova_AchievementEvent\n"); }

// Calls the platform, which has nothing to do; the result stays 0.
BUILTIN(F_PlatformNothing) {}

// Returns a string, unlike the do-nothing stub, so a script that handles the answer as text gets
// the right type.
BUILTIN(F_OpenFeintAcceptChallenge) { *result = RValue_String(""); }

// The third column is the argument count and has to agree with the check inside the function: the
// posting functions insist on 2, the login ones on 0. Most rows come as a Quova_ name followed by
// its achievement_ twin; achievement_increment has no such twin.
const BuiltinRegistration kAchievements[] = {
    {"Quova_LoginAchievements", F_AchievementLogin, 0, 0},
    {"achievement_login", F_AchievementLogin, 0, 0},
    {"Quova_LogoutAchievements", F_AchievementLogout, 0, 0},
    {"achievement_logout", F_AchievementLogout, 0, 0},
    {"Quova_PostAchievement", F_AchievementPost, 2, 0},
    {"achievement_post", F_AchievementPost, 2, 0},
    {"Quova_PostScore", F_AchievementPostScore, 2, 0},
    {"achievement_post_score", F_AchievementPostScore, 2, 0},
    {"Quova_AchievementsAvailable", F_AchievementAvailable, 0, 0},
    {"achievement_available", F_AchievementAvailable, 0, 0},
    {"achievement_increment", F_AchievementIncrement, 2, 0},
    {"achievement_event", F_AchievementEvent, 1, 0},
    {"achievement_reset", F_PlatformNothing, 0, 0},
    {"achievement_show_achievements", F_PlatformNothing, 0, 0},
    {"achievement_show", F_PlatformNothing, 2, 0},
    {"achievement_show_leaderboards", F_PlatformNothing, 0, 0},
    {"achievement_load_friends", F_PlatformNothing, 0, 0},
    {"achievement_load_leaderboard", F_PlatformNothing, 4, 0},
    {"achievement_get_pic", F_PlatformNothing, 1, 0},
    {"achievement_get_info", F_PlatformNothing, 1, 0},
    {"achievement_load_progress", F_PlatformNothing, 0, 0},
    {"achievement_send_challenge", F_PlatformNothing, 5, 0},
    {"achievement_get_challenges", F_PlatformNothing, 0, 0},
    {"achievement_show_challenge_notifications", F_PlatformNothing, 3, 0},
};

// Rows go in twos, an older-style Quova_OF_ name and a plain one, with the same function and
// count. Some plain names start with achievement_ rather than openfeint_, so look for a partner by
// position, not by prefix.
const BuiltinRegistration kOpenFeint[] = {
    {"Quova_OF_StartDashboard", F_PlatformNothing, 0, 0},
    {"openfeint_start", F_PlatformNothing, 0, 0},
    {"Quova_OF_AddAchievement", F_PlatformNothing, 2, 0},
    {"achievement_map_achievement", F_PlatformNothing, 2, 0},
    {"Quova_OF_AddLeaderboard", F_PlatformNothing, 3, 0},
    {"achievement_map_leaderboard", F_PlatformNothing, 3, 0},
    {"Quova_OF_SendChallenge", F_PlatformNothing, 3, 0},
    {"openfeint_send_challenge", F_PlatformNothing, 3, 0},
    {"Quova_OF_SendInvite", F_PlatformNothing, 1, 0},
    {"openfeint_send_invite", F_PlatformNothing, 1, 0},
    {"Quova_OF_SendSocial", F_PlatformNothing, 3, 0},
    {"openfeint_send_social", F_PlatformNothing, 3, 0},
    {"Quova_OF_SetURL", F_PlatformNothing, 1, 0},
    {"openfeint_set_url", F_PlatformNothing, 1, 0},
    {"Quova_OF_AcceptChallenge", F_OpenFeintAcceptChallenge, 0, 0},
    {"openfeint_accept_challenge", F_OpenFeintAcceptChallenge, 0, 0},
    {"Quova_OF_IsOnline", F_PlatformNothing, 0, 0},
    {"achievement_login_status", F_PlatformNothing, 0, 0},
    {"Quova_OF_SendChallengeResult", F_PlatformNothing, 2, 0},
    {"openfeint_send_result", F_PlatformNothing, 2, 0},
};

}  // namespace

void Achievement_RegisterFunctions() { Function_AddTable(kAchievements); }
// Kept apart from the achievement table so that the caller can choose where each group falls in
// the registration order.
void OpenFeint_RegisterFunctions() { Function_AddTable(kOpenFeint); }
