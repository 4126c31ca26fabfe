// Name resolution through descriptors: links of the existing part followed
// as the system would, the missing rest joined on as written.
#include "core/path_walk.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

#include "core/process_dir.h"

// Splits on "/" and folds "." and ".." lexically; the result is absolute.
static std::string FoldComponents(const std::string& absolute)
{
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= absolute.size()) {
        size_t j = absolute.find('/', i);
        if (j == std::string::npos)
            j = absolute.size();
        std::string part = absolute.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

namespace {

// Most links followed while resolving one name, as the system allows.
constexpr int kMaxLinks = 40;

// Appends the components of `text` in front of `pending`, keeping their order.
void PushFront(std::deque<std::string>& pending, const std::string& text)
{
    std::vector<std::string> parts;
    for (size_t i = 0; i <= text.size();) {
        size_t j = text.find('/', i);
        if (j == std::string::npos)
            j = text.size();
        parts.emplace_back(text, i, j - i);
        i = j + 1;
    }
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        pending.push_front(std::move(*it));
}

// The target of link `name` in folder `at`.
bool ReadLink(int at, const std::string& name, std::string* target)
{
    std::vector<char> text(256);
    for (;;) {
        ssize_t n = readlinkat(at, name.c_str(), text.data(), text.size());
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) < text.size()) {
            target->assign(text.data(), static_cast<size_t>(n));
            return true;
        }
        if (text.size() >= PATH_MAX)
            return false;
        text.resize(text.size() * 2);
    }
}

// Resolves one component of a name at `at` (whose real path is `out`),
// following links; false, with `out` as it was, when it or a link's target
// does not exist.
bool ResolveStep(PathFd& at, std::string& out, const std::string& component, int& links)
{
    const size_t kept = out.size();
    std::string saved;  // `out` before the step, once a link makes it shorter
    bool shortened = false;
    auto fail = [&] {
        if (shortened)
            out = std::move(saved);
        else
            out.resize(kept);
        return false;
    };
    auto shorten = [&] {
        if (!shortened)
            saved = out.substr(0, kept);
        shortened = true;
    };
    std::deque<std::string> pending{component};
    while (!pending.empty()) {
        std::string c = std::move(pending.front());
        pending.pop_front();
        if (c.empty() || c == ".")
            continue;
        if (c == "..") {
            int up = openat(at.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (up < 0)
                return fail();
            at.Reset(up);
            shorten();
            size_t cut = out.find_last_of('/');
            out.resize(cut == std::string::npos ? 0 : cut);
            continue;
        }
        struct stat st;
        if (fstatat(at.Get(), c.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return fail();
        if (S_ISLNK(st.st_mode)) {
            std::string target;
            if (++links > kMaxLinks || !ReadLink(at.Get(), c, &target))
                return fail();
            if (!target.empty() && target[0] == '/') {
                int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (root < 0)
                    return fail();
                at.Reset(root);
                shorten();
                out.clear();
            }
            PushFront(pending, target);
            continue;
        }
        int next = openat(at.Get(), c.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return fail();
        at.Reset(next);
        out += "/" + c;
    }
    return true;
}

}  // namespace

std::string Path_Resolve(const char* name)
{
    if (name == nullptr)
        return std::string();
    std::string path(name);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.empty() || path[0] != '/')
        path = File_GetCurrentDirectory() + "/" + path;
    path = FoldComponents(path);

    // Links are resolved in the longest leading part that exists; the missing
    // rest cannot hold links, so the joined result is where the file would
    // really be. Each component is looked up in the folder before it, which
    // keeps the cost linear in the name's length.
    PathFd at(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (at.Get() < 0)
        return path;
    std::string out;
    int links = 0;
    for (size_t i = 1; i < path.size();) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        if (!ResolveStep(at, out, path.substr(i, j - i), links))
            return FoldComponents(out + path.substr(i - 1));
        i = j + 1;
    }
    return out.empty() ? "/" : out;
}

bool Path_FitsFileSystem(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return false;
    PathFd at(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    bool existing = at.Get() >= 0;
    for (size_t i = 1; existing && i < path.size();) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        std::string part = path.substr(i, j - i);
        struct stat st;
        if (!part.empty() && fstatat(at.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENAMETOOLONG)
                return false;
            // The rest is missing: each name is tried where the first would be.
            for (size_t k = j + 1; k < path.size();) {
                size_t end = path.find('/', k);
                if (end == std::string::npos)
                    end = path.size();
                if (end > k && fstatat(at.Get(), path.substr(k, end - k).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
                    errno == ENAMETOOLONG)
                    return false;
                k = end + 1;
            }
            return true;
        }
        if (!part.empty() && j < path.size()) {
            at.Reset(openat(at.Get(), part.c_str(), O_PATH | O_CLOEXEC));
            existing = at.Get() >= 0;
        }
        i = j + 1;
    }
    return true;
}
