// Opening the store client library from the game folder or the system loader.
#include "platform/posix/store_library_posix.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <climits>
#include <cstdlib>

namespace {

// Without a slash in the name, dlopen searches the loader's own library paths instead of opening a
// given file.
constexpr const char* kLibraryName = "libsteam_api.so";

// The real path of the game folder's copy, or "" when there is none or a
// link leads it out of the folder.
std::string GameFolderCopy(const std::string& gameFolder)
{
    if (gameFolder.empty())
        return std::string();
    char folder[PATH_MAX];
    char file[PATH_MAX];
    // realpath resolves links and "..", and fails when the path does not exist. Both sides are
    // resolved, so the prefix test below compares real locations.
    if (realpath(gameFolder.c_str(), folder) == nullptr)
        return std::string();
    std::string candidate = std::string(folder) + "/" + kLibraryName;
    if (realpath(candidate.c_str(), file) == nullptr)
        return std::string();
    // The closing slash keeps a sibling folder from matching: "/games/ab/x.so" does not start with
    // "/games/a/". The root is already a slash and gets no second one.
    std::string inside = std::string(folder) == "/" ? "/" : std::string(folder) + "/";
    std::string real(file);
    if (real.compare(0, inside.size(), inside) != 0)
        return std::string();
    return real;
}

}  // namespace

void* StoreLibrary_Open(const std::string& gameFolder, std::string* error)
{
    // The game folder's copy wins. The system loader is asked when there is no such copy or when
    // it fails to load.
    std::string local = GameFolderCopy(gameFolder);
    void* library = nullptr;
    if (!local.empty())
        library = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && error != nullptr) {
        // dlerror describes the latest failure, so with both attempts failed the message is about
        // the bare name.
        const char* message = dlerror();
        *error = message != nullptr ? message : "unknown error";
    }
    return library;
}

void* StoreLibrary_Symbol(void* library, const char* name)
{
    return library != nullptr ? dlsym(library, name) : nullptr;
}

void StoreLibrary_Close(void* library)
{
    if (library != nullptr)
        dlclose(library);
}

bool StoreLibrary_WriteFileNoFollow(const std::string& path, const std::string& text)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    // write may take only part of the text, so the loop goes on from `done`. An interrupted call
    // is repeated; another error or a zero count ends the loop and makes the result false.
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    bool ok = done == text.size();
    // close comes first in the condition so that the descriptor is released after a short write
    // too; an error it reports also counts as failure.
    return close(fd) == 0 && ok;
}
