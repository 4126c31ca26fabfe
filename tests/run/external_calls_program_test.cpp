// External calls in a running game: extension functions of the EXTN chunk
// called by name (ids from 500,000), initialisation and finalisation in
// order, the tool's own package ignored, a missing library tolerated, and
// external_define / external_call from scripts.
#include <gtest/gtest.h>

#include <filesystem>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class ExternalCalls : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        std::string fixture = TestBinaryDir() + "/tests/ext_fixture.so";
        if (!std::filesystem::exists(fixture))
            GTEST_SKIP() << "fixture library not built";
        std::filesystem::copy_file(fixture, dir + "/ext_fixture.so");
    }
    std::string Stdout() const { return ReadWholeFile(dir + "/stdout.txt") + ReadWholeFile(dir + "/stderr.txt"); }
};

const char* kExtensions =
    "extension QuovaWorks\n"
    "extfile ext_fixture.so kind=1 init=no_such_init\n"
    "extfunction add_two id=3 ext=null_text result=s\n"
    "extension ext_one\n"
    "extfile ext_fixture.so kind=1 init=ext_init final=ext_final\n"
    "extfunction add_two id=0 ext=shape_111 args=r,r\n"
    "extfunction describe id=1 ext=shape_22 args=s result=s\n"
    "extfunction ext_init id=2\n"
    "extfunction ext_final id=4\n"
    "extension ext_two\n"
    "extfile ext_fixture.so kind=1\n"
    "extfunction describe id=5 ext=null_text result=s\n";

TEST_F(ExternalCalls, ExtensionFunctionsRunByNameBetweenInitAndFinal)
{
    WriteGame(std::string(kExtensions) +
              RoomCodeGame("Ext", ShowCall("add_two", {"1.5", "2"}) + ShowCall("describe", {"\"abc\""})));
    ASSERT_EQ(RunHeadless(), 0) << Stdout();
    EXPECT_EQ(out, "3.50\n22|abc\n");
    std::string printed = Stdout();
    size_t init = printed.find("ext_init"), final = printed.find("ext_final");
    ASSERT_NE(init, std::string::npos) << printed;
    ASSERT_NE(final, std::string::npos) << printed;
    EXPECT_LT(init, final);
}

TEST_F(ExternalCalls, MissingLibraryLetsTheGameRunWithZeroResults)
{
    std::filesystem::remove(dir + "/ext_fixture.so");
    WriteGame(std::string("extension ext_one\nextfile ext_fixture.so kind=1\n"
                          "extfunction add_two id=0 ext=shape_111 args=r,r\n"
                          "extfunction other id=1 ext=shape_1 \n") +
              RoomCodeGame("Ext", ShowCall("add_two", {"1.5", "2"})));
    ASSERT_EQ(RunHeadless(), 0) << Stdout();
    EXPECT_NE(out.find("LoadLibraryA failed with error code 126\nLoadLibraryA failed with error code 126\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\n0\n"), std::string::npos) << out;
}

TEST_F(ExternalCalls, MissingInitFunctionIsFatal)
{
    WriteGame(std::string("extension ext_one\nextfile ext_fixture.so kind=1 init=not_there\n") +
              RoomCodeGame("Ext", ShowCall("string_length", {"\"ran\""})));
    EXPECT_NE(RunHeadless(), 0);
    EXPECT_EQ(out.find("3\n"), std::string::npos) << out;
    EXPECT_NE((Stdout() + ReadWholeFile(dir + "/stderr.txt") + out).find("Could not locate initialization function not_there"),
              std::string::npos);
}

TEST_F(ExternalCalls, ExternalDefineAndCallFromScripts)
{
    std::string body = "    push.d 5\n    conv.d.v\n" + Call("external_define0", {"\"ext_fixture.so\"", "\"last_call\"", "1"}) +
                       "    pop.v.v self.lastcall\n" +
                       Call("external_define", {"\"ext_fixture.so\"", "\"shape_121\"", "0", "0", "2", "1", "0"}) +
                       "    pop.v.v self.shape\n";
    body += "    push.d 4\n    conv.d.v\n    push.s \"xy\"\n    conv.s.v\n    push.v self.shape\n"
            "    call.i external_call 3\n" + Show();
    body += "    push.v self.lastcall\n    call.i external_call 1\n" + Show();
    body += ShowCall("external_define", {"\"ext_fixture.so\"", "\"sum5\"", "0", "0", "5", "0", "0", "1", "0", "0"});
    body += ShowCall("external_define", {"\"../ext_fixture.so\"", "\"sum5\"", "0", "0", "0"});
    WriteGame(RoomCodeGame("Ext", body));
    ASSERT_EQ(RunHeadless(), 0) << Stdout();
    EXPECT_NE(out.find("2004\n121|xy|4\n"), std::string::npos) << out;
    EXPECT_NE(out.find("DLL functions with more than 4 arguments cannot have string arguments"), std::string::npos) << out;
    EXPECT_NE(out.find("LoadLibraryA failed with error code 126"), std::string::npos) << out;
}

// A name without a folder that the game folder lacks goes to the system's
// library search: the maths library's cos answers through it. A library
// found nowhere answers -1 at its definition, with "-ext" too.
TEST_F(ExternalCalls, BareNameLoadsThroughTheSystemSearch)
{
    std::string body = Call("external_define", {"\"libm.so.6\"", "\"cos\"", "0", "0", "1", "0"}) +
                       "    pop.v.v self.cos\n" + ShowCall("external_call", {"self.cos", "0.5"}) +
                       ShowCall("external_define", {"\"libkinet_not_there.so.1\"", "\"cos\"", "0", "0", "1", "0"});
    WriteGame(RoomCodeGame("Ext", body));
    const struct {
        const char* args;
        const char* shown;
    } cases[] = {{"", "0.88\nLoadLibraryA failed with error code 126\n-1\n"},
                 {"-ext", "0\nLoadLibraryA failed with error code 126\n-1\n"}};
    for (const auto& c : cases) {
        ASSERT_EQ(RunHeadless("", c.args), 0) << Stdout();
        EXPECT_EQ(WithoutErrorReports(out), c.shown) << c.args;
    }
}

TEST_F(ExternalCalls, NoExternalCallsWithTheHeaderFlag)
{
    WriteGame("header project=Ext version=15 major=2 order=rm_a flags=0x1002\ncode RoomCode\n" +
              ShowCall("external_free", {"\"x\""}) + "    exit.i\nend\nroom rm_a code=RoomCode\n");
    EXPECT_NE(RunHeadless(), 0);
}

// The calling-convention constants come and go with the external-call
// built-ins: a game that may not call out has no dll_stdcall, while
// ty_string stays.
TEST_F(ExternalCalls, CallConventionConstantsOnlyWithExternalCalls)
{
    struct Case {
        const char* flags;
        const char* args;
        const char* expect;
    };
    const Case cases[] = {{"0", "", "1\n1\n"}, {"0x1000", "", "-1\n1\n"}, {"0", "-steam", "-1\n1\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flags) + " " + c.args);
        WriteGame(std::string("header project=Ext version=15 major=2 order=rm_a flags=") + c.flags + "\ncode RoomCode\n" +
                  ShowCall("asset_get_index", {"\"dll_stdcall\""}) + ShowCall("asset_get_index", {"\"ty_string\""}) +
                  "    exit.i\nend\nroom rm_a code=RoomCode\n");
        ASSERT_EQ(RunHeadless("", c.args), 0) << Stdout();
        EXPECT_EQ(out, c.expect);
    }
}

// With external calls off the library is never loaded, so its constructors
// never run; the game itself goes on with zero results.
TEST_F(ExternalCalls, ExternalCallsOffLoadNoLibrary)
{
    struct Case {
        const char* flags;
        const char* args;
    };
    const Case cases[] = {{"0", "-ext"}, {"0x1000", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string mark = dir + "/loaded";
        std::filesystem::remove(mark);
        WriteGame(std::string("header project=Ext version=15 major=2 order=rm_a flags=") + c.flags +
                  "\nextension ext_one\nextfile ext_fixture.so kind=1 init=ext_init\n"
                  "extfunction add_two id=0 ext=shape_111 args=r,r\nextfunction ext_init id=1\n"
                  "code RoomCode\n" +
                  ShowCall("add_two", {"1.5", "2"}) + "    exit.i\nend\nroom rm_a code=RoomCode\n");
        ASSERT_EQ(RunHeadless("EXT_FIXTURE_MARK='" + mark + "'", c.args), 0) << Stdout();
        EXPECT_FALSE(std::filesystem::exists(mark));
        EXPECT_EQ(out, "0\n");
        EXPECT_EQ(Stdout().find("ext_init"), std::string::npos) << Stdout();
    }
    // The mark itself works: the same game with calls on loads the library.
    std::string mark = dir + "/loaded";
    WriteGame("header project=Ext version=15 major=2 order=rm_a\nextension ext_one\nextfile ext_fixture.so kind=1\n"
              "extfunction add_two id=0 ext=shape_111 args=r,r\ncode RoomCode\n" +
              ShowCall("add_two", {"1.5", "2"}) + "    exit.i\nend\nroom rm_a code=RoomCode\n");
    ASSERT_EQ(RunHeadless("EXT_FIXTURE_MARK='" + mark + "'"), 0) << Stdout();
    EXPECT_TRUE(std::filesystem::exists(mark));
}

// "-ext" keeps the external-call built-ins: a game calling them loads and
// runs, its definitions get ids, its calls return 0 at once and no library is
// loaded. "-steam" (like the header flag) leaves them unregistered, so such a
// game is refused at load.
TEST_F(ExternalCalls, ExtReturnsAtOnceAndSteamUnregisters)
{
    std::string mark = dir + "/loaded";
    std::string body = Call("external_define", {"\"ext_fixture.so\"", "\"shape_121\"", "0", "0", "2", "1", "0"}) +
                       "    pop.v.v self.shape\n    push.v self.shape\n" + Show() +
                       ShowCall("external_call", {"self.shape", "\"xy\"", "4"});
    WriteGame(RoomCodeGame("Ext", body));
    ASSERT_EQ(RunHeadless("EXT_FIXTURE_MARK='" + mark + "'", "-ext"), 0) << Stdout() << out;
    EXPECT_EQ(out, "0\n0\n");
    EXPECT_FALSE(std::filesystem::exists(mark));
    EXPECT_NE(RunHeadless("EXT_FIXTURE_MARK='" + mark + "'", "-steam"), 0) << out;
    EXPECT_EQ(out.find("0\n"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(mark));
    // The same game with calls on reaches the library.
    ASSERT_EQ(RunHeadless("EXT_FIXTURE_MARK='" + mark + "'"), 0) << Stdout() << out;
    EXPECT_EQ(out, "0\n2004\n");
    EXPECT_TRUE(std::filesystem::exists(mark));
}

}  // namespace
