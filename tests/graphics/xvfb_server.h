// An Xvfb server on a free display number for tests that need a real X
// server; Start() is false when Xvfb is not installed. The server picks the
// number itself (-displayfd), so tests running at once never share one.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

struct Xvfb {
    pid_t pid = -1;
    int display = -1;
    std::string screen = "800x600x24";  ///< width x height x depth

    bool Start()
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0)
            return false;
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            // -noreset: by default the server starts over each time its last
            // client leaves, and a connection made meanwhile fails; tests
            // that look at the screen connect and leave again and again
            // while the program opens its own connection.
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                  "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it accepts connections
        // (at most 10 s).
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            Stop();
            return false;
        }
        display = std::atoi(number.c_str());
        return true;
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
