// A Python test server on 127.0.0.1 started for one test: the script is
// given its arguments and must write the port it listens on to a file.
#pragma once

#include <chrono>
#include "test_dirs.h"
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "run/kinet_program_util.h"
#include "run/program_test_util.h"

struct LoopbackServer {
    pid_t pid = -1;
    std::string port;

    /// Starts `script` (under tests/net/http) with `args`, then waits up to
    /// 30 s for the port to appear in `portFile`; false when it did not.
    bool Start(const std::string& script, std::vector<std::string> args, const std::string& portFile)
    {
        std::string path = TestSourceDir() + "/tests/net/http/" + script;
        pid = fork();
        if (pid == 0) {
            std::vector<char*> argv{const_cast<char*>("python3"), const_cast<char*>(path.c_str())};
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp("python3", argv.data());
            _exit(127);
        }
        for (int i = 0; i < 1200 && port.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            port = ReadWholeFile(portFile);
        }
        return !port.empty();
    }
    void Stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
};

/// A program test whose game reaches a loopback server started by
/// StartServer; the server stops with the test.
class LoopbackProgramTest : public ProgramTest {
protected:
    void StartServer(const std::string& script, std::vector<std::string> args)
    {
        ASSERT_TRUE(server.Start(script, std::move(args), dir + "/port")) << "the test server did not start";
        port = server.port;
    }
    void TearDown() override
    {
        server.Stop();
        ProgramTest::TearDown();
    }
    /// The quoted address of `path` on the server, for a script line.
    std::string Url(const std::string& path) const { return "\"http://127.0.0.1:" + port + path + "\""; }

    LoopbackServer server;
    std::string port;
};
