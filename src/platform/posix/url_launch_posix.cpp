// Handing an address to xdg-open as one argument of a new process, no shell.
#include "platform/posix/url_launch_posix.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace {

// Openers that have not ended yet; reaped without waiting on later calls so
// that the game never blocks on a browser.
std::vector<pid_t> s_running;

void ReapEnded()
{
    for (size_t i = 0; i < s_running.size();) {
        int status = 0;
        if (waitpid(s_running[i], &status, WNOHANG) != 0) {
            s_running[i] = s_running.back();
            s_running.pop_back();
        } else {
            ++i;
        }
    }
}

}  // namespace

bool UrlLaunch_Open(const char* url)
{
    if (url == nullptr)
        return false;
    ReapEnded();
    char opener[] = "xdg-open";
    char* argv[] = {opener, const_cast<char*>(url), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0)
        return false;
    s_running.push_back(pid);
    return true;
}
