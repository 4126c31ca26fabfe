// Runs the shell scripts under scripts/ with stand-ins for the programs they
// start (cmake, ctest, dpkg-query, apt-get, sudo): small shell scripts in a
// scratch bin folder first on PATH, each appending its arguments to
// <program>.log in the scratch folder, so a script's whole path runs in a
// moment and without touching the machine.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "kinet_program_util.h"
#include "test_dirs.h"

class ScriptStandIns : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kinet_scripts_XXXXXX";
        dir = mkdtemp(pattern);
        build = dir + "/build";
        std::system(("mkdir -p '" + dir + "/bin'").c_str());
        // "Configures" a build.ninja; "builds" the sample package and a kinet
        // that prints its arguments.
        StandIn("cmake",
                "if [ \"$1\" = -S ]; then mkdir -p \"$4\" && : >\"$4/build.ninja\"; fi\n"
                "if [ \"$1\" = --build ]; then\n"
                "  mkdir -p \"$2/sample\" && : >\"$2/sample/data.win\"\n"
                "  printf '#!/bin/sh\\necho kinet \"$@\"\\n' >\"$2/kinet\" && chmod +x \"$2/kinet\"\n"
                "fi\n");
        // Reports every name it is asked about as installed, except those
        // in DPKG_MISSING.
        StandIn("dpkg-query",
                "for a in \"$@\"; do\n"
                "  case \"$a\" in -*) continue;; esac\n"
                "  case \" $DPKG_MISSING \" in\n"
                "    *\" $a \"*) echo \"$a unknown ok not-installed\";;\n"
                "    *) echo \"$a install ok installed\";;\n"
                "  esac\n"
                "done\n");
        StandIn("apt-get", "");
        StandIn("sudo", "exec \"$@\"\n");
    }
    void TearDown() override
    {
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    /// A stand-in program `name` that logs its call, then runs `body`.
    void StandIn(const std::string& name, const std::string& body)
    {
        const std::string path = dir + "/bin/" + name;
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >>\"$STAND_IN_LOGS/" << name << ".log\"\n" << body;
        std::system(("chmod +x '" + path + "'").c_str());
    }
    /// Runs scripts/`script` with `env` assignments and `args`, the build
    /// folder `build`; standard output and error go to out.txt and err.txt.
    /// Returns the exit code (-1 when it did not exit).
    int RunScript(const std::string& script, const std::string& env = "", const std::string& args = "")
    {
        const std::string cmd = "cd '" + dir + "' && PATH='" + dir + "/bin':\"$PATH\" STAND_IN_LOGS='" + dir + "' KINET_BUILD_DIR='" + build +
                                "' " + env + " bash '" + TestSourceDir() + "/scripts/" + script + "' " + args + " >out.txt 2>err.txt";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /// A file of the scratch folder (a stand-in's log: "<program>.log").
    std::string Read(const std::string& name) const { return ReadWholeFile(dir + "/" + name); }
    /// How many times the stand-in `program` was called.
    size_t Calls(const std::string& program) const
    {
        const std::string log = Read(program + ".log");
        size_t n = 0;
        for (char c : log)
            n += c == '\n';
        return n;
    }

    std::string dir;
    std::string build;
};
