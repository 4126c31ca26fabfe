// Open-file dialog through a desktop helper program run with posix_spawnp and
// read back through a pipe.
#include "platform/posix/entry_dialog.h"

#include <cstdlib>
#include <initializer_list>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static bool RunDialog(char* const argv[], std::string* out, bool* ran)
{
    *ran = false;
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    *ran = true;
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        return false;
    *out = text;
    return true;
}

FileDialogResult Entry_OpenFileDialog(std::string* path)
{
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        return FileDialogResult::Unavailable;
    static const char* const zenity[] = {"zenity", "--file-selection", "--title=Choose a game package", nullptr};
    static const char* const kdialog[] = {"kdialog", "--getopenfilename", ".", "All Files (*)", nullptr};
    for (const char* const* argv : {zenity, kdialog}) {
        bool ran = false;
        if (RunDialog(const_cast<char* const*>(argv), path, &ran))
            return FileDialogResult::Chosen;
        if (ran)
            return FileDialogResult::Cancelled;
    }
    return FileDialogResult::Unavailable;
}
