// Replace-by-rename writes through the target folder's descriptor, so the
// temporary name's length never counts against the system's path limit,
// a fixed table of the files being written for the exit paths, and the
// removal of those a killed process left.
#include "core/file_replace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// Files being written, for the ends of the process: a slot is claimed (1),
// filled, then published (2); removal reads only published slots, so a
// signal handler never sees half a path. Downloads and unpacking write a
// few files at a time; one that finds no free slot is simply not listed.
constexpr int kPartialSlots = 32;
struct PartialSlot {
    std::atomic<int> state{0};
    char path[PATH_MAX];
};
PartialSlot s_partials[kPartialSlots];

int Partial_Add(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < kPartialSlots; ++i) {
        int expected = 0;
        if (s_partials[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(s_partials[i].path, path.c_str(), path.size() + 1);
            s_partials[i].state.store(2);
            return i;
        }
    }
    return -1;
}

void Partial_Remove(int slot)
{
    if (slot >= 0 && slot < kPartialSlots)
        s_partials[slot].state.store(0);
}

// Once the process ends, no temporary file is made any more: a writer on
// another thread (a download) that starts one after the removal below would
// leave it behind. Makings in progress are counted, and the removal waits
// for them (a little while at most: it may run in a signal handler that
// interrupted one on its own thread).
std::atomic<bool> s_ending{false};
std::atomic<int> s_making{0};

void WaitForMakings()
{
    for (int i = 0; i < 200 && s_making.load() != 0; ++i) {
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

// A name no other writer uses at the same time (the pid tells processes
// apart, the counter the files of one process). The backslash keeps it out
// of every game's reach: a game's file names turn "\\" into a folder
// separator, so no file a game makes can bear this name, and the sweep of a
// later run never takes one of them.
constexpr char kTempPrefix[] = ".tmp\\";
constexpr size_t kTempPrefixLength = sizeof kTempPrefix - 1;

std::string TempName()
{
    static std::atomic<unsigned> counter{0};
    return kTempPrefix + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// The process named in a temporary file's name: the prefix, its pid, "_"
// and its counter, digits only. 0 for any other name.
pid_t TempNameOwner(const char* name)
{
    if (std::strncmp(name, kTempPrefix, kTempPrefixLength) != 0)
        return 0;
    const char* at = name + kTempPrefixLength;
    if (*at == '0')
        return 0;
    long pid = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        pid = pid * 10 + (*at - '0');
        if (pid > INT_MAX)
            return 0;
    }
    if (at == name + kTempPrefixLength || *at != '_' || at[1] < '1' || at[1] > '9')
        return 0;
    for (const char* n = at + 1; *n != '\0'; ++n)
        if (*n < '0' || *n > '9')
            return 0;
    return static_cast<pid_t>(pid);
}

// Signal 0 only asks whether the process exists: ESRCH says it is gone (a
// process of another user answers EPERM and keeps its files). Our own pid
// may be in use by a write of this run.
int RemoveIfOrphan(const char* path, const struct stat* st, int kind, struct FTW* where)
{
    if (kind != FTW_F || !S_ISREG(st->st_mode))
        return 0;
    pid_t owner = TempNameOwner(path + where->base);
    if (owner > 0 && owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH)
        unlink(path);
    return 0;
}

void CloseFolder(ReplaceFile* file)
{
    Partial_Remove(file->slot);
    file->slot = -1;
    if (file->folder >= 0)
        close(file->folder);
    file->folder = -1;
    file->temp.clear();
    file->name.clear();
}

}  // namespace

bool FileReplace_Begin(ReplaceFile* file, const std::string& path)
{
    FileReplace_Discard(file);
    size_t cut = path.find_last_of('/');
    std::string folder = cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (name.empty())
        return false;
    int dir = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    s_making.fetch_add(1);
    // Listed before it is made, so the ends of the process never miss it.
    for (int attempt = 0; attempt < 100 && !s_ending.load(); ++attempt) {
        std::string temp = TempName();
        int slot = Partial_Add(folder + "/" + temp);
        int fd = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            s_making.fetch_sub(1);
            file->folder = dir;
            file->fd = fd;
            file->temp = temp;
            file->name = name;
            file->slot = slot;
            return true;
        }
        Partial_Remove(slot);
        if (errno != EEXIST)
            break;
    }
    s_making.fetch_sub(1);
    close(dir);
    return false;
}

bool FileReplace_Write(ReplaceFile* file, const void* data, size_t size)
{
    if (file->fd < 0)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = write(file->fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool FileReplace_Finish(ReplaceFile* file)
{
    if (file->fd < 0)
        return FileReplace_Active(*file);
    bool ok = fsync(file->fd) == 0;
    ok = close(file->fd) == 0 && ok;
    file->fd = -1;
    if (!ok)
        FileReplace_Discard(file);
    return ok;
}

bool FileReplace_Commit(ReplaceFile* file)
{
    if (!FileReplace_Finish(file))
        return false;
    if (renameat(file->folder, file->temp.c_str(), file->folder, file->name.c_str()) != 0) {
        FileReplace_Discard(file);
        return false;
    }
    CloseFolder(file);
    return true;
}

void FileReplace_Discard(ReplaceFile* file)
{
    if (file->fd >= 0)
        close(file->fd);
    file->fd = -1;
    if (file->folder >= 0)
        unlinkat(file->folder, file->temp.c_str(), 0);
    CloseFolder(file);
}

void FileReplace_EndWrites()
{
    s_ending.store(true);
    WaitForMakings();
    FileReplace_RemovePartialsNow();
}

void FileReplace_RemovePartialsNow()
{
    for (PartialSlot& slot : s_partials) {
        if (slot.state.load() != 2)
            continue;
        unlink(slot.path);
        slot.state.store(0);
    }
}

void FileReplace_RemoveOrphans(const std::string& folder)
{
    if (!folder.empty())
        nftw(folder.c_str(), RemoveIfOrphan, 16, FTW_PHYS);
}
