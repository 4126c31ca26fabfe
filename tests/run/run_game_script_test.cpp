// scripts/run-game.sh and the set-up it runs (scripts/setup.sh): a package
// path that does not exist fails at once with the path in its message,
// before any build and without running the sample; so does a run without a
// display that does not ask for -headless; the build it starts
// makes only the game program and the sample; the installed packages are
// asked about in one query, and not at all once a set-up with the same
// package list has passed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "script_stand_ins.h"

namespace {

// The runs have a display unless a test takes it away.
class RunGameScript : public ScriptStandIns {
protected:
    int RunGame(const std::string& env = "", const std::string& args = "")
    {
        return RunScript("run-game.sh", "DISPLAY=:99 " + env, args);
    }
};

constexpr const char* kNoDisplay = "DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER= XDG_RUNTIME_DIR= ";

TEST_F(RunGameScript, MissingPackageFailsWithItsPath)
{
    const std::string missing = dir + "/missing.win";
    EXPECT_EQ(RunGame("", "'" + missing + "'"), 1);
    EXPECT_NE(Read("err.txt").find("no game package at " + missing), std::string::npos) << Read("err.txt");
    EXPECT_EQ(Read("out.txt"), "");  // nothing was built or run
    EXPECT_EQ(Calls("cmake"), 0u);
}

// Without a display a windowed run stops before building and says why;
// -headless (after a package, or first for the sample), a video driver
// chosen through SDL or a Wayland display lets it build and run.
TEST_F(RunGameScript, NoDisplayIsSaidBeforeBuildingUnlessHeadless)
{
    std::ofstream(dir + "/game.win") << "";
    EXPECT_EQ(RunScript("run-game.sh", kNoDisplay), 1);
    EXPECT_NE(Read("err.txt").find("run-game.sh: no display to open the game's window on"), std::string::npos)
        << Read("err.txt");
    EXPECT_NE(Read("err.txt").find("add -headless"), std::string::npos) << Read("err.txt");
    EXPECT_EQ(Calls("cmake"), 0u);
    EXPECT_EQ(Calls("dpkg-query"), 0u);
    EXPECT_EQ(Read("out.txt"), "");
    EXPECT_EQ(RunScript("run-game.sh", kNoDisplay, "game.win -output o.txt"), 1);
    EXPECT_EQ(Calls("cmake"), 0u);

    struct Case {
        const char* label;
        std::string env, args, runs;
    };
    const Case cases[] = {
        {"a package and -headless", "", "game.win -output o.txt -headless", "kinet -game game.win -output o.txt -headless\n"},
        {"-headless first runs the sample", "", "-headless", "kinet -game " + build + "/sample/data.win -headless\n"},
        {"the off-screen video driver", "SDL_VIDEODRIVER=offscreen", "", "kinet -game " + build + "/sample/data.win\n"},
        {"a Wayland display", "WAYLAND_DISPLAY=wayland-1", "game.win", "kinet -game game.win\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(RunScript("run-game.sh", std::string(kNoDisplay) + c.env, c.args), 0) << Read("err.txt");
        const std::string ran = Read("out.txt");
        ASSERT_NE(ran.find("kinet -game"), std::string::npos) << ran;
        EXPECT_EQ(ran.substr(ran.find("kinet -game")), c.runs);
    }
}

// A second run finds the folder configured and only builds.
TEST_F(RunGameScript, BuildsOnlyTheGameAndTheSampleThenRunsIt)
{
    ASSERT_EQ(RunGame(), 0) << Read("err.txt");
    std::string log = Read("cmake.log");
    EXPECT_NE(log.find("\n--build " + build + " --target kinet sample_package\n"), std::string::npos) << log;
    EXPECT_EQ(Read("out.txt"), "kinet -game " + build + "/sample/data.win\n");
    ASSERT_EQ(RunGame(), 0) << Read("err.txt");
    log = Read("cmake.log");
    size_t configures = 0;
    for (size_t at = log.find("-S "); at != std::string::npos; at = log.find("-S ", at + 1))
        ++configures;
    EXPECT_EQ(configures, 1u) << log;
    EXPECT_NE(log.rfind("--build " + build + " --target kinet sample_package\n"), log.find("--build ")) << log;
}

TEST_F(RunGameScript, PackagesAreQueriedOnceAndNotAgainWhileTheListIsUnchanged)
{
    ASSERT_EQ(RunGame(), 0) << Read("err.txt");
    ASSERT_EQ(Calls("dpkg-query"), 1u) << Read("dpkg-query.log");
    const std::string query = Read("dpkg-query.log");
    for (const char* name : {"build-essential", "libsdl2-dev", "glslang-dev", "nodejs"})
        EXPECT_NE(query.find(std::string(" ") + name), std::string::npos) << name;
    EXPECT_EQ(Calls("apt-get"), 0u);

    ASSERT_EQ(RunGame(), 0) << Read("err.txt");
    EXPECT_EQ(Calls("dpkg-query"), 1u) << "a passed set-up with the same list asks again";

    // A build folder set up with another package list asks again.
    std::ofstream(build + "/.kinet-packages") << "cmake";
    ASSERT_EQ(RunGame(), 0) << Read("err.txt");
    EXPECT_EQ(Calls("dpkg-query"), 2u);
}

TEST_F(RunGameScript, OnlyTheMissingPackagesAreInstalledAndTheSetUpIsThenRemembered)
{
    ASSERT_EQ(RunGame("DPKG_MISSING='ninja-build lame'"), 0) << Read("err.txt");
    EXPECT_NE(Read("out.txt").find("Installing: ninja-build lame\n"), std::string::npos) << Read("out.txt");
    EXPECT_NE(Read("apt-get.log").find("install -y -qq --no-install-recommends ninja-build lame\n"), std::string::npos)
        << Read("apt-get.log");

    ASSERT_EQ(RunGame(), 0) << Read("err.txt");
    EXPECT_EQ(Calls("dpkg-query"), 1u);
    EXPECT_EQ(Calls("apt-get"), 2u);  // update and install, once
}

// An installation that fails leaves no stamp: the next run checks again.
TEST_F(RunGameScript, AFailedInstallationIsCheckedAgainNextTime)
{
    StandIn("apt-get", "exit 100\n");
    EXPECT_NE(RunGame("DPKG_MISSING=lame"), 0);
    EXPECT_EQ(Calls("cmake"), 0u);
    StandIn("apt-get", "");
    ASSERT_EQ(RunGame(), 0) << Read("err.txt");
    EXPECT_EQ(Calls("dpkg-query"), 2u);
}

}  // namespace
