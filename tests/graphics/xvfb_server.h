// An Xvfb server on a free display number for tests that need a real X
// server; Start() is false when Xvfb is not installed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

struct Xvfb {
    pid_t pid = -1;
    int display = -1;

    bool Start()
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0)
            return false;
        for (int n = 90; n < 140; ++n) {
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (access(lock.c_str(), F_OK) == 0 || access(socket.c_str(), F_OK) == 0)
                continue;
            pid = fork();
            if (pid == 0) {
                std::string name = std::string(":") + std::to_string(n);
                int null = open("/dev/null", 1);
                dup2(null, 1);
                dup2(null, 2);
                execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                      static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int tries = 0; tries < 100; ++tries) {
                if (access(socket.c_str(), F_OK) == 0) {
                    display = n;
                    return true;
                }
                int status;
                if (waitpid(pid, &status, WNOHANG) == pid)
                    break;  // lost a race for this number; try the next
                usleep(50000);
            }
            Stop();
        }
        return false;
    }

    void Stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~Xvfb() { Stop(); }
};
