// scripts/run-game.sh: a package path that does not exist fails at once with
// the path in its message, before any build and without running the sample.
#include <gtest/gtest.h>
#include "test_dirs.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string SourceDir()
{
    return TestSourceDir();
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(RunGameScript, MissingPackageFailsWithItsPath)
{
    char pattern[] = "/tmp/kinet_rungame_XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string missing = dir + "/missing.win";
    const std::string cmd = "cd '" + dir + "' && bash '" + SourceDir() + "/scripts/run-game.sh' '" + missing + "' >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadFile(dir + "/err.txt").find("no game package at " + missing), std::string::npos) << ReadFile(dir + "/err.txt");
    EXPECT_EQ(ReadFile(dir + "/out.txt"), "");  // nothing was built or run
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
