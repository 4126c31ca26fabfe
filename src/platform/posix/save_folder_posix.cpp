// XDG save and cache folders. Names come from the game package, so they are
// reduced to one component before they become part of a path.
#include "platform/posix/save_folder_posix.h"

#include <cstdlib>

#include "core/process_dir.h"
#include "platform/posix/entry_paths.h"

namespace {

/// "$<variable>/" when set to an absolute path, else "<home>/<underHome>/";
/// empty when neither is known.
std::string XdgFolder(const char* variable, const char* underHome)
{
    // A relative value is treated as unset and falls through to the home folder.
    const char* set = std::getenv(variable);
    if (set != nullptr && set[0] == '/')
        return Entry_NormalisePath(set) + "/";
    std::string home = Environment_HomeFolder();
    if (!home.empty())
        return Entry_NormalisePath(home + "/" + underHome) + "/";
    return std::string();
}

}  // namespace

std::string SaveFolder_Root()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string CacheFolder_Root()
{
    return XdgFolder("XDG_CACHE_HOME", ".cache");
}

// ".." becomes "_." and "a/b" becomes "a_b", so the result cannot step to another folder. The cast
// keeps UTF-8 bytes above 127 from comparing as negative and being replaced.
std::string SaveFolder_Component(const std::string& name)
{
    std::string out;
    for (char c : name)
        out.push_back((c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) ? '_' : c);
    if (!out.empty() && out[0] == '.')
        out[0] = '_';
    return out;
}

std::string SaveFolder_ForGame(const std::string& projectName)
{
    std::string root = SaveFolder_Root();
    std::string component = SaveFolder_Component(projectName);
    // Without this check an empty name would yield the root itself, shared by all games.
    if (root.empty() || component.empty())
        return std::string();
    return root + component + "/";
}

// With root "/data/saves", "slot1" gives "/data/saves/slot1/", while "../../etc" normalises to
// "/etc" and is turned into "/data/saves/etc/".
std::string SaveFolder_Confine(const std::string& root, const std::string& requested)
{
    if (root.empty())
        return std::string();
    std::string base = Entry_NormalisePath(root);
    std::string full = Entry_NormalisePath(requested.size() > 0 && requested[0] == '/' ? requested : base + "/" + requested);
    // The '/' right after the base is required so that "/data/saves2" does not pass as being
    // inside "/data/saves". The root itself does not pass either, as it is not longer than the
    // base.
    if (full.size() > base.size() && full.compare(0, base.size(), base) == 0 && full[base.size()] == '/')
        return full + "/";
    std::string trimmed = requested;
    // Trailing separators go first, or the last component would come out empty.
    while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\'))
        trimmed.pop_back();
    size_t cut = trimmed.find_last_of("/\\");
    std::string last = SaveFolder_Component(cut == std::string::npos ? trimmed : trimmed.substr(cut + 1));
    // Requests such as "", "." and ".." leave no usable name ("", "_" and "_."), so a fixed one
    // stands in.
    if (last.empty() || last == "_" || last == "_.")
        last = "game";
    return base + "/" + last + "/";
}
