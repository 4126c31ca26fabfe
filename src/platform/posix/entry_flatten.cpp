// Flattened-file unpacking confined to one folder: folders are created and
// walked with *at() calls that never follow a symbolic link.
#include "platform/posix/entry_flatten.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

static std::vector<std::string> SplitAt(const std::string& name)
{
    std::vector<std::string> parts;
    size_t i = 0;
    for (;;) {
        size_t j = name.find('@', i);
        parts.push_back(name.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos)
            return parts;
        i = j + 1;
    }
}

bool UnpackFlattenedFile(const std::string& folder, const std::string& name)
{
    if (name.find('@') == std::string::npos)
        return false;
    std::vector<std::string> parts = SplitAt(name);
    // A '/' inside a part would let one openat step cross several folders, while O_NOFOLLOW checks
    // just the last of them.
    for (const std::string& p : parts)
        if (p.empty() || p == "." || p == ".." || p.find('/') != std::string::npos)
            return false;
    int root = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return false;
    // The walk closes each folder as it leaves it, so it starts on a duplicate; `root` stays open
    // as the source side of renameat.
    int dir = dup(root);
    bool ok = dir >= 0;
    for (size_t i = 0; ok && i + 1 < parts.size(); ++i) {
        // The result is ignored because the openat below decides: it fails if the entry is a file
        // or a link.
        mkdirat(dir, parts[i].c_str(), 0755);  // may already exist
        int next = openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(dir);
        dir = next;
        ok = dir >= 0;
    }
    if (ok) {
        struct stat st;
        // With AT_SYMLINK_NOFOLLOW a dangling link also counts as an existing target.
        if (fstatat(dir, parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            ok = false;  // never replace an existing file
        else
            ok = renameat(root, name.c_str(), dir, parts.back().c_str()) == 0;
    }
    if (dir >= 0)
        close(dir);
    close(root);
    return ok;
}

int UnpackFlattenedFiles(const std::string& folder)
{
    DIR* d = opendir(folder.c_str());
    if (d == nullptr)
        return 0;
    // Names are gathered first and moved after closedir, since renaming entries during readdir
    // could change what the scan returns.
    std::vector<std::string> names;
    int fd = dirfd(d);
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.empty() || name[0] == '.' || name.find('@') == std::string::npos)
            continue;  // hidden files are left alone
        struct stat st;
        // The link itself is examined, so a symbolic link is not a regular file and is skipped.
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if ((st.st_mode & S_IWUSR) == 0)
            continue;  // read-only files are left alone
        names.push_back(name);
    }
    closedir(d);
    int moved = 0;
    for (const std::string& name : names)
        moved += UnpackFlattenedFile(folder, name) ? 1 : 0;
    return moved;
}
