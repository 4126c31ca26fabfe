// The store client layer in whole games: a copy of the program in its own
// folder (steam_appid.txt is written beside it), the stand-in library in the
// game folder driven by a scenario, and its call log read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class SteamProgram : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        std::filesystem::create_directories(dir + "/bin");
        // The id file is written beside the running binary, so a private copy keeps it inside the
        // test folder and out of the build folder.
        std::filesystem::copy_file(KinetProgramPath(), dir + "/bin/kinet");
        // Replaces the copied mode, so the owner can run the copy whatever mode the source file
        // had.
        std::filesystem::permissions(dir + "/bin/kinet", std::filesystem::perms::owner_all);
    }
    // Has to come before Run. A test that leaves it out has no library in its game folder, which
    // is what the missing library test relies on.
    void AddDouble(const std::string& scenario)
    {
        std::string library = TestBinaryDir() + "/tests/steam_double/libsteam_api.so";
        ASSERT_TRUE(std::filesystem::exists(library)) << library;
        std::filesystem::copy_file(library, dir + "/libsteam_api.so");
        std::ofstream(dir + "/steam_scenario.txt") << scenario;
    }
    int Run()
    {
        // The temporary and save folders are redirected below the test folder, and the cd makes
        // the relative log names land there too. The paths stand in single quotes, so dir must not
        // contain one.
        std::string cmd = "cd '" + dir + "' && TMPDIR='" + dir + "/tmp' XDG_DATA_HOME='" + dir +
                          "/save' timeout 60 ./bin/kinet -headless -game game.win -output out.txt "
                          "-debugoutput debug.txt >stdout.txt 2>stderr.txt";
        // A hung program is stopped after 60 seconds and timeout then exits with 124, so the
        // callers' check for 0 fails instead of blocking the test run.
        int status = std::system(cmd.c_str());
        out = ReadWholeFile(dir + "/out.txt");
        debug = ReadWholeFile(dir + "/debug.txt");
        calls = ReadWholeFile(dir + "/steam_calls.txt");
        // Gives the exit code, or -1 when the shell itself did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Header(int appId)
    {
        return "header project=Store version=15 major=2 speed=60 order=rm_a steam=" + std::to_string(appId) + "\n";
    }
    // Filled by Run and empty before it; out, which Run also fills, comes from the base class.
    std::string debug, calls;
};

// The library is present here, so the empty call log shows that it was left alone, not that it
// could not be found. The header is written by hand because Header always adds a steam entry.
TEST_F(SteamProgram, AppIdZeroLoadsNothingAndAnswersNotRunning)
{
    AddDouble("");
    WriteGame("header project=Store version=15 major=2 order=rm_a\ncode RoomCode\n" + ShowCall("steam_initialised") +
              ShowCall("steam_get_persona_name") + ShowCall("steam_activate_overlay", {"1"}) +
              ShowCall("steam_get_user_steam_id") + "    exit.i\nend\nroom rm_a code=RoomCode\n");
    ASSERT_EQ(Run(), 0) << debug;
    // The blank second line is the empty persona name.
    EXPECT_EQ(out, "0\n\n-1\n-1\n");
    EXPECT_EQ(calls, "");
    EXPECT_FALSE(std::filesystem::exists(dir + "/bin/steam_appid.txt"));
    EXPECT_EQ(debug.find("Steam_Init"), std::string::npos) << debug;
}

// The exit code must still be 0: a failed load turns the store off but does not end the game.
TEST_F(SteamProgram, MissingLibraryLogsItsLinesAndTheGameRunsOn)
{
    WriteGame(Header(12345) + "code RoomCode\n" + ShowCall("steam_initialised") +
              "    exit.i\nend\nroom rm_a code=RoomCode\n");
    ASSERT_EQ(Run(), 0) << debug;
    EXPECT_EQ(out, "0\n");
    // The id file is expected even though the library then fails to load.
    EXPECT_EQ(ReadWholeFile(dir + "/bin/steam_appid.txt"), "12345");
    EXPECT_NE(debug.find("steamfile:" + dir + "/bin/steam_appid.txt\n"), std::string::npos) << debug;
    EXPECT_NE(debug.find("Steam_Init\nERROR: Failed to load steam_api.dll error "), std::string::npos) << debug;
    EXPECT_NE(debug.find("Failed LoadSteamLib() call: Error loading steam_api.dll\n"
                         "SteamInit failed: Error loading steam_api.dll\n"),
              std::string::npos)
        << debug;
}

// The sign only suppresses the file: -12345 is logged as 12345.
TEST_F(SteamProgram, NegativeAppIdWritesNoFileAndLogsTheId)
{
    WriteGame(Header(-12345) + "code RoomCode\n    exit.i\nend\nroom rm_a code=RoomCode\n");
    ASSERT_EQ(Run(), 0) << debug;
    EXPECT_FALSE(std::filesystem::exists(dir + "/bin/steam_appid.txt"));
    EXPECT_NE(debug.find("Steam being initialised with appId 12345\n"), std::string::npos) << debug;
}

// A link planted where the id file goes is not followed.
TEST_F(SteamProgram, AppIdFileDoesNotFollowALink)
{
    // The target exists with known text beforehand, so following the link would show as a changed
    // victim.txt.
    std::ofstream(dir + "/victim.txt") << "keep";
    std::filesystem::create_symlink(dir + "/victim.txt", dir + "/bin/steam_appid.txt");
    WriteGame(Header(12345) + "code RoomCode\n    exit.i\nend\nroom rm_a code=RoomCode\n");
    ASSERT_EQ(Run(), 0) << debug;
    EXPECT_EQ(ReadWholeFile(dir + "/victim.txt"), "keep");
    // Opening the file must fail on the link itself, and the run still ends with 0.
    EXPECT_NE(debug.find("Failed to open " + dir + "/bin/steam_appid.txt\n"), std::string::npos) << debug;
}

// Checks the order of start and shutdown. Callbacks registered as 1102, 1103, 1101 are removed as
// 1101, 1103, 1102, reversed within their group, while the groups themselves go in the order they
// were started.
TEST_F(SteamProgram, LibraryStartsWithItsInterfacesAndShutsDown)
{
    AddDouble("");
    WriteGame(Header(12345) + "code RoomCode\n" + ShowCall("steam_initialised") + Do("game_end") +
              "    exit.i\nend\nroom rm_a code=RoomCode\n");
    ASSERT_EQ(Run(), 0) << debug;
    EXPECT_EQ(out, "1\n");
    EXPECT_NE(debug.find("Steam - SteamAPI_InitSafe\nSteam - SteamClient()->SetWarningMessageHook()\n"
                         "double: warning hook installed\nSteam - Steam_UserStats_Init()\n"),
              std::string::npos)
        << debug;
    // The first message ends without a newline, so Steam_Init follows directly after "true".
    EXPECT_NE(debug.find("g_bSteamInitialised being set to trueSteam_Init\nLoadSteamLib and _steamInit both ok\n"),
              std::string::npos)
        << debug;
    // Pins the very beginning of the log: InitSafe, then the user interface, and nothing else
    // before the friends interface. If that one is missing, find returns npos, substr keeps the
    // whole log and the comparison fails.
    EXPECT_EQ(calls.substr(0, calls.find("GetISteamGenericInterface(1, 2, SteamFriends015)")),
              "SteamAPI_InitSafe\nGetISteamGenericInterface(1, 2, SteamUser018)\n");
    EXPECT_NE(calls.find("GetISteamUtils(2, SteamUtils007)\nGetISteamGenericInterface(1, 2, SteamMatchMaking009)\n"),
              std::string::npos)
        << calls;
    // One unbroken search text, so an extra call or a changed order fails. It puts the warning
    // hook after the last interface and the first three registrations before RequestCurrentStats.
    EXPECT_NE(calls.find("GetISteamGenericInterface(1, 2, STEAMVIDEO_INTERFACE_V001)\nSetWarningMessageHook\n"
                         "SteamAPI_RegisterCallback(1102)\nSteamAPI_RegisterCallback(1103)\n"
                         "SteamAPI_RegisterCallback(1101)\nRequestCurrentStats\nSteamAPI_RegisterCallback(2302)\n"
                         "HookScreenshots(1)\nSteamAPI_RegisterCallback(331)\nSteamAPI_RegisterCallback(1321)\n"
                         "SteamAPI_RegisterCallback(1322)\nSteamAPI_RegisterCallback(3405)\nBLoggedOn\nGetSteamID\n"
                         "GetNumSubscribedItems\n"),
              std::string::npos)
        << calls;
    // Shutdown unregisters the modules' callbacks before the library goes.
    EXPECT_NE(calls.find("SteamAPI_UnregisterCallback(1101)\nSteamAPI_UnregisterCallback(1103)\n"
                         "SteamAPI_UnregisterCallback(1102)\nSteamAPI_UnregisterCallback(2302)\nSteamAPI_UnregisterCallback(331)\n"
                         "SteamAPI_UnregisterCallback(3405)\nSteamAPI_UnregisterCallback(1322)\nSteamAPI_UnregisterCallback(1321)\n"
                         "SteamAPI_Shutdown\n"),
              std::string::npos)
        << calls;
}

// The scenario withholds a single interface and leaves InitSafe alone, yet the whole start fails,
// with the same final message as a failing InitSafe.
TEST_F(SteamProgram, MissingInterfaceFailsTheStart)
{
    AddDouble("missing_interface STEAMUGC_INTERFACE_VERSION007\n");
    WriteGame(Header(12345) + "code RoomCode\n" + ShowCall("steam_initialised") +
              "    exit.i\nend\nroom rm_a code=RoomCode\n");
    ASSERT_EQ(Run(), 0) << debug;
    EXPECT_EQ(out, "0\n");
    EXPECT_NE(debug.find("SteamInit failed: Steam must be running to play this game (SteamAPI_InitSafe() failed)\n"),
              std::string::npos)
        << debug;
}

TEST_F(SteamProgram, InitSafeFailing)
{
    AddDouble("init 0\n");
    WriteGame(Header(12345) + "code RoomCode\n" + ShowCall("steam_initialised") +
              "    exit.i\nend\nroom rm_a code=RoomCode\n");
    ASSERT_EQ(Run(), 0) << debug;
    EXPECT_EQ(out, "0\n");
    EXPECT_NE(debug.find("SteamAPI_InitSafe() failed\nSteam_Init\nSteamInit failed: Steam must be running to play this "
                         "game (SteamAPI_InitSafe() failed)\n"),
              std::string::npos)
        << debug;
    // Compared exactly: after a failed InitSafe no interface is requested and SteamAPI_Shutdown is
    // not called.
    EXPECT_EQ(calls, "SteamAPI_InitSafe\n");
}

// Overlay pages by index, user and app queries, and a cached persona name
// posted in the same call; the overlay notice arrives in the second frame's
// callbacks and the flag is read in the third. The posted event takes the
// next request id too, so the second request's id is 2.
TEST_F(SteamProgram, OverlayFriendsUserAndApps)
{
    // Friend 42's name is available at once and 43's is not, so only 42 can post its event in the
    // same call. App 500 is owned and 501 is not.
    AddDouble("persona Some \"One\"\nfriend 42 Fred cached\nfriend 43 Ann fetch\nnotice 2 overlay 1\n"
              "dlc_owned 500\n");
    // Indexes 6 and -1 lie outside the page list and print 0; 5 opens Achievements and prints 1.
    // The overlay flag is read last and is still 0 here.
    std::string create = ShowCall("steam_activate_overlay", {"6"}) + ShowCall("steam_activate_overlay", {"-1"}) +
                         ShowCall("steam_activate_overlay", {"5"}) + ShowCall("steam_get_persona_name") +
                         ShowCall("steam_user_owns_dlc", {"500"}) + ShowCall("steam_user_owns_dlc", {"501"}) +
                         ShowCall("steam_get_app_id") + ShowCall("steam_current_game_language", {"0"}) +
                         ShowCall("steam_get_user_persona_name", {"42"}) +
                         ShowCall("steam_get_user_persona_name", {"43"}) + ShowCall("steam_is_overlay_activated") +
                         "    push.i 0\n    pop.v.i global.frames\n";
    // The create code ends by setting the counter to 0, so the third step reads the flag again and
    // ends the game.
    std::string step = "    push.v global.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.frames\n"
                       "    push.v global.frames\n    push.i 3\n    conv.i.v\n    set.v.v eq\n    bf later\n" +
                       ShowCall("steam_is_overlay_activated") + Do("game_end") + "later:\n";
    // Prints four keys of each event in this order, which gives user_persona_name, 0, Fred and 42
    // for the only event.
    std::string async;
    for (const char* key : {"event_type", "id", "persona_name", "steamid"})
        async += "    push.s \"" + std::string(key) + "\"\n    conv.s.v\n    push.v builtin.async_load\n"
                 "    call.i ds_map_find_value 2\n" + Show();
    WriteGame(Header(12345) + "code C\n" + create + "    exit.i\nend\ncode S\n" + step + "    exit.i\nend\ncode A\n" +
              async + "    exit.i\nend\nobject obj\nevent obj create 0 C\nevent obj step 0 S\nevent obj other 69 A\n"
                      "room rm_a speed=60\ninstance rm_a obj 0 0\n");
    ASSERT_EQ(Run(), 0) << debug;
    // The requests for 42 and 43 print 0 and 2. The event's lines follow the create output, and
    // the final 1 is the overlay flag in frame 3.
    EXPECT_EQ(WithoutErrorReports(out),
              "0\n0\n1\nSome \"One\"\n1\n0\n12345\nenglish\n0\n2\n0\nuser_persona_name\n0\nFred\n42\n1\n")
        << out;
    // The list ends with the request for 43: its name is not cached, so no GetFriendPersonaName
    // follows as it does for 42.
    EXPECT_NE(calls.find("ActivateGameOverlay(Achievements)\nGetPersonaName\nBIsSubscribedApp(500)\n"
                         "BIsSubscribedApp(501)\nGetAppID\nGetCurrentGameLanguage\nRequestUserInformation(42, 1)\n"
                         "GetFriendPersonaName(42)\nRequestUserInformation(43, 1)\n"),
              std::string::npos)
        << calls;
    // A rejected index must not fall back to the Friends page.
    EXPECT_EQ(calls.find("ActivateGameOverlay(Friends)"), std::string::npos);
    EXPECT_NE(debug.find("Steam overlay now active\n"), std::string::npos) << debug;
}

}  // namespace
