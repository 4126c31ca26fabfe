// Executable and absolute paths through /proc/self/exe, getcwd and realpath.
#include "platform/posix/entry_paths.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

std::string Entry_ExecutablePath()
{
    // Given a null buffer, realpath allocates the result, which must be freed once copied.
    char* resolved = realpath("/proc/self/exe", nullptr);
    if (resolved == nullptr)
        return std::string();
    std::string path(resolved);
    std::free(resolved);
    return path;
}

std::string Entry_FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Works on text alone, without looking at the disk: "/a/./b/../c" becomes "/a/c". A ".." with
// nothing left to remove is dropped, so the result cannot climb above "/".
std::string Entry_NormalisePath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t i = 0;
    // The pass with i equal to the size only sees an empty part; it then moves i past the end and
    // stops the loop.
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

std::string Entry_AbsolutePath(const std::string& path)
{
    if (path.empty())
        return std::string();
    // realpath also resolves symbolic links, but fails for a path that does not exist yet, such as
    // a new save file; those take the lexical route below.
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        std::string out(resolved);
        std::free(resolved);
        return out;
    }
    if (path[0] == '/')
        return Entry_NormalisePath(path);
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr)
        return std::string();
    return Entry_NormalisePath(std::string(cwd) + "/" + path);
}
