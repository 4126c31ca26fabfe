// scripts/run-game.sh: a package path that does not exist fails at once with
// the path in its message, before any build and without running the sample;
// the build it starts makes only the game program and the sample.
#include <gtest/gtest.h>
#include "test_dirs.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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
    const std::string cmd = "cd '" + dir + "' && bash '" + TestSourceDir() + "/scripts/run-game.sh' '" + missing + "' >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadFile(dir + "/err.txt").find("no game package at " + missing), std::string::npos) << ReadFile(dir + "/err.txt");
    EXPECT_EQ(ReadFile(dir + "/out.txt"), "");  // nothing was built or run
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A stand-in cmake records each call, "configures" a build.ninja and "builds"
// a kinet that prints its arguments, so the script's whole path runs in a
// moment. A second run finds the folder configured and only builds.
TEST(RunGameScript, BuildsOnlyTheGameAndTheSampleThenRunsIt)
{
    char pattern[] = "/tmp/kinet_rungame_XXXXXX";
    const std::string dir = mkdtemp(pattern);
    std::system(("mkdir -p '" + dir + "/bin'").c_str());
    std::ofstream(dir + "/bin/cmake") << "#!/bin/sh\n"
                                        "echo \"$*\" >>\"$CMAKE_LOG\"\n"
                                        "if [ \"$1\" = -S ]; then mkdir -p \"$4\" && : >\"$4/build.ninja\"; fi\n"
                                        "if [ \"$1\" = --build ]; then\n"
                                        "  mkdir -p \"$2/sample\" && : >\"$2/sample/data.win\"\n"
                                        "  printf '#!/bin/sh\\necho kinet \"$@\"\\n' >\"$2/kinet\" && chmod +x \"$2/kinet\"\n"
                                        "fi\n";
    std::system(("chmod +x '" + dir + "/bin/cmake'").c_str());
    const std::string build = dir + "/build";
    const std::string cmd = "cd '" + dir + "' && PATH='" + dir + "/bin':\"$PATH\" CMAKE_LOG='" + dir + "/cmake.log' KINET_BUILD_DIR='" +
                            build + "' bash '" + TestSourceDir() + "/scripts/run-game.sh' >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(dir + "/err.txt");
    std::string log = ReadFile(dir + "/cmake.log");
    EXPECT_NE(log.find("\n--build " + build + " --target kinet sample_package\n"), std::string::npos) << log;
    EXPECT_EQ(ReadFile(dir + "/out.txt"), "kinet -game " + build + "/sample/data.win\n");
    const int again = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(again));
    EXPECT_EQ(WEXITSTATUS(again), 0) << ReadFile(dir + "/err.txt");
    log = ReadFile(dir + "/cmake.log");
    size_t configures = 0;
    for (size_t at = log.find("-S "); at != std::string::npos; at = log.find("-S ", at + 1))
        ++configures;
    EXPECT_EQ(configures, 1u) << log;
    EXPECT_NE(log.rfind("--build " + build + " --target kinet sample_package\n"), log.find("--build ")) << log;
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
