// scripts/run-tests.sh: a failed entry runs once more, and every run ends
// with the entries that were run again and how each did the second time, so
// an intermittent failure is seen even when the rerun passes. A stand-in
// ctest fails the entries named in CTEST_FAILS on the first run and those in
// CTEST_FAILS_AGAIN on the rerun, writing ctest's list of failed entries as
// ctest does (and, like ctest, leaving it alone when nothing fails).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "script_stand_ins.h"

namespace {

class RunTestsScript : public ScriptStandIns {
protected:
    void SetUp() override
    {
        ScriptStandIns::SetUp();
        StandIn("ctest",
                "prev=; for a in \"$@\"; do [ \"$prev\" = --test-dir ] && t=\"$a/Testing/Temporary\"; prev=$a; done\n"
                "mkdir -p \"$t\"\n"
                "case \" $* \" in *\" --rerun-failed \"*) fails=$CTEST_FAILS_AGAIN;; *) fails=$CTEST_FAILS;; esac\n"
                "[ -n \"$CTEST_BROKEN\" ] && exit 8\n"
                "[ -z \"$fails\" ] && exit 0\n"
                "n=0; : >\"$t/LastTestsFailed.log\"\n"
                "for f in $fails; do n=$((n+1)); echo \"$n:$f\" >>\"$t/LastTestsFailed.log\"; done\n"
                "exit 8\n");
    }
    /// What the run printed after its last line starting "== ".
    std::string Summary() const
    {
        const std::string out = Read("out.txt");
        const size_t at = out.rfind("\n== ");
        return at == std::string::npos ? out : out.substr(at + 1);
    }
};

TEST_F(RunTestsScript, EveryRunEndsWithTheEntriesRunAgain)
{
    struct Case {
        const char* what;
        const char* fails;
        const char* failsAgain;
        int exitCode;
        const char* summary;
    };
    const Case cases[] = {
        {"all pass", "", "", 0, "== entries run again: none ==\n"},
        {"an intermittent failure", "kinet_world_tests_2", "", 0,
         "== entries run again ==\nkinet_world_tests_2: passed when run again\n"},
        {"one intermittent, one lasting", "kinet_net_tests_1 layering_check", "layering_check", 8,
         "== entries run again ==\nkinet_net_tests_1: passed when run again\nlayering_check: failed again\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A list left by an earlier run must not be taken for this run's.
        std::system(("mkdir -p '" + build + "/Testing/Temporary' && echo 1:stale_entry >'" + build +
                     "/Testing/Temporary/LastTestsFailed.log'")
                        .c_str());
        std::system(("rm -f '" + dir + "/ctest.log'").c_str());
        const std::string env = std::string("CTEST_FAILS='") + c.fails + "' CTEST_FAILS_AGAIN='" + c.failsAgain + "'";
        EXPECT_EQ(RunScript("run-tests.sh", env, "-R kinet_"), c.exitCode) << Read("err.txt");
        EXPECT_EQ(Summary(), c.summary) << Read("out.txt");
        EXPECT_EQ(Calls("ctest"), *c.fails != '\0' ? 2u : 1u);
        EXPECT_NE(Read("ctest.log").find("--test-dir " + build + " --output-on-failure"), std::string::npos) << Read("ctest.log");
        EXPECT_NE(Read("ctest.log").find(" -R kinet_\n"), std::string::npos) << Read("ctest.log");
    }
}

TEST_F(RunTestsScript, AFailureBeforeAnyEntryIsNotRunAgain)
{
    std::system(("mkdir -p '" + build + "/Testing/Temporary' && echo 1:stale_entry >'" + build + "/Testing/Temporary/LastTestsFailed.log'").c_str());
    EXPECT_EQ(RunScript("run-tests.sh", "CTEST_BROKEN=1"), 1);
    EXPECT_EQ(Summary(), "== ctest failed before any entry did: nothing to run again ==\n") << Read("out.txt");
    EXPECT_EQ(Calls("ctest"), 1u);
}

}  // namespace
