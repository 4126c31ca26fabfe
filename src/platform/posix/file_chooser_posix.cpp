/*
 * Builds one argument list per desktop helper from a request, starts the helpers in turn and turns
 * the outcome into a FileDialogResult. FileChooser_Run drives this: Zenity and Kdialog translate
 * the same start path and parsed filters into each program's own syntax, and RunHelper starts one
 * and collects its answer. The `ran` flag separates a helper that could not start, where the next
 * is tried, from one that ended without a choice. The FileFilter functions keep no state and can
 * be used without a dialog.
 */
#include "platform/posix/file_chooser_posix.h"

#include <fnmatch.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/entry_paths.h"

extern char** environ;

namespace {

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::string Trim(const std::string& text)
{
    size_t from = text.find_first_not_of(' '), to = text.find_last_not_of(' ');
    return from == std::string::npos ? std::string() : text.substr(from, to - from + 1);
}

// Runs the helper with its output on a pipe. `ran` tells whether it started;
// true with its first line when it exited with status 0.
bool RunHelper(const std::vector<std::string>& args, std::string* out, bool* ran)
{
    *ran = false;
    // These pointers refer to the strings in `args`, which must stay unchanged until the spawn;
    // the list has to end with a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and the read end, which it has no
    // use for, is closed there.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid;
    // Looks the helper up on PATH and passes on this process's environment, which holds the
    // display settings. A nonzero result leaves `ran` false.
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the read loop below would never see the end of
    // the output.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    *ran = true;
    std::string text;
    char buffer[512];
    ssize_t n;
    // The output is drained before waiting, since a helper blocked on a full pipe would never
    // exit.
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Tried again when waitpid fails, as it does when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0) {
    }
    size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.resize(end);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        return false;
    *out = text;
    return true;
}

// Where the chooser starts: the initial name in the initial folder (the
// current one when none is given).
std::string StartPath(const FileChooserRequest& r)
{
    std::string folder = r.folder.empty() ? "." : r.folder;
    if (folder.back() != '/')
        folder += '/';
    if (!r.name.empty() && r.name[0] == '/')
        return r.name;
    // Entry_AbsolutePath drops the trailing slash, so it is put back to mark a folder to open
    // rather than an entry to select.
    if (r.name.empty())
        return Entry_AbsolutePath(folder) + "/";
    return Entry_AbsolutePath(folder + r.name);
}

std::vector<std::string> Zenity(const FileChooserRequest& r)
{
    std::vector<std::string> args = {"zenity", "--file-selection"};
    if (r.save)
        args.insert(args.end(), {"--save", "--confirm-overwrite"});
    if (!r.title.empty())
        args.push_back("--title=" + r.title);
    args.push_back("--filename=" + StartPath(r));
    for (const FileFilter& f : FileFilter_Parse(r.filter)) {
        std::string patterns;
        // "*.*" becomes "*" because a glob would otherwise miss names without a dot.
        // "Text|*.txt;*.ini" ends up as "--file-filter=Text | *.txt *.ini".
        for (const std::string& p : f.patterns)
            patterns += " " + (p == "*.*" ? std::string("*") : p);
        args.push_back("--file-filter=" + (f.description.empty() ? std::string("Files") : f.description) + " |" +
                       patterns);
    }
    return args;
}

std::vector<std::string> Kdialog(const FileChooserRequest& r)
{
    std::vector<std::string> args = {"kdialog"};
    if (!r.title.empty())
        args.push_back("--title=" + r.title);
    args.push_back(r.save ? "--getsavefilename" : "--getopenfilename");
    // The game's texts cannot pass for options after "--".
    args.push_back("--");
    args.push_back(StartPath(r));
    // Here all filters share one argument, one per line with the patterns first: "*.txt
    // *.ini|Text", then "*|All".
    std::string filters;
    for (const FileFilter& f : FileFilter_Parse(r.filter)) {
        std::string patterns;
        for (const std::string& p : f.patterns)
            patterns += (patterns.empty() ? "" : " ") + (p == "*.*" ? std::string("*") : p);
        filters += (filters.empty() ? "" : "\n") + patterns + "|" + f.description;
    }
    if (!filters.empty())
        args.push_back(filters);
    return args;
}

}  // namespace

std::vector<FileFilter> FileFilter_Parse(const std::string& filter)
{
    std::vector<FileFilter> filters;
    if (filter.empty())
        return filters;
    std::vector<std::string> parts = Split(filter, '|');
    // Parts are taken in pairs, so a last description without patterns is dropped. A pair whose
    // patterns are all blank is kept with an empty list, which matches every name.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter f;
        f.description = Trim(parts[i]);
        for (const std::string& p : Split(parts[i + 1], ';'))
            if (!Trim(p).empty())
                f.patterns.push_back(Trim(p));
        filters.push_back(std::move(f));
    }
    return filters;
}

bool FileFilter_Matches(const FileFilter& filter, const std::string& name)
{
    if (filter.patterns.empty())
        return true;
    for (const std::string& p : filter.patterns)
        if (p == "*.*" || fnmatch(p.c_str(), name.c_str(), 0) == 0)
            return true;
    return false;
}

// In "Text|*.txt;*.ini" the bar is at 4, the dot at 6 and the ';' at 10, so 10 - 6 - 1 = 3
// characters give "txt". With no later separator, substr stops at the end of the text.
std::string FileFilter_DefaultExtension(const std::string& filter)
{
    size_t bar = filter.find('|');
    if (bar == std::string::npos)
        return std::string();
    size_t dot = filter.find('.', bar);
    if (dot == std::string::npos)
        return std::string();
    std::string ext = filter.substr(dot + 1, filter.find_first_of(";|", dot) - dot - 1);
    if (ext.empty() || ext.find_first_of("*? ") != std::string::npos)
        return std::string();
    return ext;
}

FileDialogResult FileChooser_Run(const FileChooserRequest& request, std::string* path)
{
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        return FileDialogResult::Unavailable;
    // Both lists are built before the first helper starts. Zenity goes first; once a helper has
    // started, its failure or empty answer counts as Cancelled and the other is not tried.
    for (const std::vector<std::string>& args : {Zenity(request), Kdialog(request)}) {
        bool ran = false;
        std::string chosen;
        if (RunHelper(args, &chosen, &ran)) {
            *path = Entry_AbsolutePath(chosen);
            return FileDialogResult::Chosen;
        }
        if (ran)
            return FileDialogResult::Cancelled;
    }
    return FileDialogResult::Unavailable;
}
