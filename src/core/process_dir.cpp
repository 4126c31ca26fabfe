// POSIX forms of the file layer's system helpers: posix_spawn with argument
// vectors, directory walks through file descriptors, mkdtemp, fnmatch.
#include "core/process_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "core/clock.h"
#include "core/file_replace.h"

// Wraps POSIX calls for starting programs, handling folders, splitting path text, reading the
// environment and keeping one temporary folder. Both launch functions turn argument text into a
// vector, spawn without a shell and collect the child, either by polling or in a detached thread.
// Start-up, shutdown and the exit handler share the temporary folder's path through a fixed
// buffer, where an empty string means nothing is left to remove. Mask searches and single lookups
// share one mapping from file mode and name to attribute bits.
extern char** environ;

// ---- Programs ---------------------------------------------------------------

std::vector<std::string> Command_SplitArguments(const char* text)
{
    // The text a"b c"d gives the single argument ab cd, and "" alone gives an empty one, because
    // an argument is stored once its first character was seen, whatever it yielded. An unclosed
    // quote runs to the end of the text.
    std::vector<std::string> args;
    if (text == nullptr)
        return args;
    size_t i = 0;
    const size_t n = std::strlen(text);
    for (;;) {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        bool quoted = false;
        while (i < n) {
            char c = text[i];
            if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r'))
                break;
            if (c == '\\') {
                size_t slashes = 0;
                while (i < n && text[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && text[i] == '"') {
                    // 2n backslashes + quote: n backslashes, the quote toggles;
                    // 2n+1: n backslashes and a literal quote.
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
            } else if (c == '"') {
                // Inside quotes a doubled quote stands for one literal quote and the quoting goes
                // on, so "a""b" gives a"b.
                if (quoted && i + 1 < n && text[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += c;
                ++i;
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

// Starts argv[0] (searched on PATH when it has no "/"); 0 on failure.
static pid_t Spawn(const std::vector<std::string>& argv, const char* directory)
{
    std::vector<char*> raw;
    for (const std::string& a : argv)
        raw.push_back(const_cast<char*>(a.c_str()));
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder change happens in the child, so this process keeps its own current directory, and
    // a folder that cannot be entered makes the spawn fail.
    if (directory != nullptr && directory[0] != '\0')
        posix_spawn_file_actions_addchdir_np(&actions, directory);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

// A child nobody waits for is reaped in the background so it leaves no zombie.
static void ReapLater(pid_t pid)
{
    std::thread([pid] {
        // This blocks only the detached thread. A signal that interrupts the call must not end the
        // wait, or the child would stay a zombie.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool File_ExecuteProgram(const char* program, const char* arguments, const char* directory, int wait)
{
    if (program == nullptr || program[0] == '\0')
        return false;
    std::vector<std::string> argv{program};
    for (std::string& a : Command_SplitArguments(arguments))
        argv.push_back(std::move(a));
    pid_t pid = Spawn(argv, directory);
    if (pid == 0)
        return false;
    if (wait != 1) {
        ReapLater(pid);
        return true;
    }
    // The end is learnt from waitpid, not from an exit code, so a program
    // whose exit code happens to be 259 does not keep us waiting.
    for (;;) {
        int status = 0;
        // WNOHANG returns at once, so messages are pumped about every 50 ms while the child runs.
        // An error such as ECHILD also ends the wait, since no later call could succeed.
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            break;
        PumpMessages();
        usleep(50 * 1000);
    }
    return true;
}

bool File_ExecuteShell(const char* file, const char* parameters, const char* directory)
{
    if (file == nullptr || file[0] == '\0')
        return false;
    std::vector<std::string> argv;
    struct stat st;
    // Only a name with a slash that leads to an executable regular file is run directly, with the
    // parameters split into arguments. Anything else, folders included, goes to xdg-open, which
    // gets no parameters.
    if (std::strchr(file, '/') != nullptr && stat(file, &st) == 0 && S_ISREG(st.st_mode) && access(file, X_OK) == 0) {
        argv.push_back(file);
        for (std::string& a : Command_SplitArguments(parameters))
            argv.push_back(std::move(a));
    } else {
        // A leading "-" would be read as an option of the opener.
        argv = {"xdg-open", file[0] == '-' ? std::string("./") + file : std::string(file)};
    }
    pid_t pid = Spawn(argv, directory);
    if (pid == 0)
        return false;
    ReapLater(pid);
    return true;
}

// ---- Current directory, existence -----------------------------------------------

std::string File_GetCurrentDirectory()
{
    std::vector<char> buf(4096);
    for (;;) {
        if (getcwd(buf.data(), buf.size()) != nullptr)
            return std::string(buf.data());
        if (errno != ERANGE)
            return std::string("/");
        buf.resize(buf.size() * 2);
    }
}

bool File_Exists(const char* name)
{
    struct stat st;
    return name != nullptr && stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

bool Directory_Exists(const char* name)
{
    struct stat st;
    return name != nullptr && name[0] != '\0' && stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

bool Directory_CreateOne(const char* name)
{
    return name != nullptr && mkdir(name, 0777) == 0;
}

// Each folder is looked up, and made when missing, relative to the one
// before it, so the cost grows with the number of folders, not its square.
bool Directory_Create(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    // The variable at holds the deepest folder reached: for a/b/c it is the current directory,
    // then a, b and c, each closed once the next lookup is done.
    int at = open(name[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const char* part = name; at >= 0 && *part != '\0';) {
        const char* end = std::strchr(part, '/');
        if (end == nullptr)
            end = part + std::strlen(part);
        std::string folder(part, end);
        part = *end == '/' ? end + 1 : end;
        if (folder.empty() || folder == ".")
            continue;
        int next = openat(at, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // EEXIST counts as success because another process may make the folder between the failed
        // lookup and mkdirat. The second open then decides: it fails when the name turned out not
        // to be a folder.
        if (next < 0 && errno == ENOENT && (mkdirat(at, folder.c_str(), 0777) == 0 || errno == EEXIST))
            next = openat(at, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        close(at);
        at = next;
    }
    if (at < 0)
        return false;
    close(at);
    return true;
}

// Empties the directory open as `dirFd` (which it closes), depth first. It
// reads entries with getdents64 into a stack buffer and allocates nothing, so
// the signal handlers can remove the temporary folder with it too.
static bool EmptyDirectory(int dirFd)
{
    alignas(8) char buffer[1024];
    bool ok = true;
    bool madeWritable = false;
    while (ok) {
        long n = syscall(SYS_getdents64, dirFd, buffer, sizeof buffer);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (long at = 0; ok && at < n;) {
            // struct linux_dirent64: inode, offset, record length, type, name.
            unsigned short length;
            // The length follows two 8-byte fields, at 16, and the name follows the 2-byte length
            // and the type byte, at 19. The step to the next record is taken here, before any
            // continue below.
            std::memcpy(&length, buffer + at + 16, sizeof length);
            const char* name = buffer + at + 19;
            at += length;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            struct stat st;
            // A link is looked at itself, not followed, so it is unlinked like a file and its
            // target stays.
            if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                ok = false;
                break;
            }
            int flag = 0;
            if (S_ISDIR(st.st_mode)) {
                int child = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                // Entries can only be removed from a folder that its owner may write and search,
                // so the owner's bits are added before descending. A failed fchmod matters only
                // when the mode lacked them.
                if (child < 0 || (fchmod(child, (st.st_mode & 07777) | S_IRWXU) != 0 && (st.st_mode & S_IRWXU) != S_IRWXU)) {
                    if (child >= 0)
                        close(child);
                    ok = false;
                    break;
                }
                if (!EmptyDirectory(child)) {
                    ok = false;
                    break;
                }
                flag = AT_REMOVEDIR;
            }
            if (unlinkat(dirFd, name, flag) != 0) {
                // A folder without write permission keeps its entries: allow once.
                if (errno == EACCES && !madeWritable) {
                    madeWritable = true;
                    struct stat self;
                    if (fstat(dirFd, &self) == 0 && fchmod(dirFd, (self.st_mode & 07777) | S_IWUSR) == 0 &&
                        unlinkat(dirFd, name, flag) == 0)
                        continue;
                }
                ok = false;
            }
        }
    }
    close(dirFd);
    return ok;
}

bool Directory_Destroy(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    // O_NOFOLLOW makes a name that is itself a link fail here, so the folder it points to is not
    // emptied.
    int fd = open(name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // EmptyDirectory has closed fd when it returns, also on failure, so closing it here would be a
    // second close.
    if (!EmptyDirectory(fd))
        return false;
    return rmdir(name) == 0;
}

// ---- Path splitting ---------------------------------------------------------------

static size_t LastSeparator(const std::string& path)
{
    // A backslash wins even over a later slash: a\b/c is cut after the a. Slashes count only when
    // there is no backslash.
    size_t cut = path.find_last_of('\\');
    return cut != std::string::npos ? cut : path.find_last_of('/');
}

std::string Filename_Dir(const char* path)
{
    if (path == nullptr)
        return std::string();
    std::string p(path);
    size_t cut = LastSeparator(p);
    if (cut == std::string::npos || cut == 0)
        return std::string();
    return p.substr(0, cut);
}

std::string Filename_Name(const char* path)
{
    if (path == nullptr)
        return std::string();
    std::string p(path);
    size_t cut = LastSeparator(p);
    return cut == std::string::npos ? p : p.substr(cut + 1);
}

std::string Filename_Drive(const char* path)
{
    if (path == nullptr || path[0] == '\0' || path[1] != ':')
        return std::string();
    return std::string(path, 2);
}

std::string Filename_Ext(const char* path)
{
    if (path == nullptr)
        return std::string();
    std::string p(path);
    size_t start = p.find_last_of("\\/");
    start = start == std::string::npos ? 0 : start + 1;
    // The last dot counts only after the last separator: dir.d/file gives nothing, a.tar.gz gives
    // .gz and .rc gives .rc.
    size_t dot = p.find_last_of('.');
    if (dot == std::string::npos || dot < start)
        return std::string();
    return p.substr(dot);
}

std::optional<std::string> Environment_GetVariable(const char* name)
{
    if (name == nullptr)
        return std::nullopt;
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

std::string Environment_HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    // sysconf may answer -1, hence the fallback size. The entry's strings live in buffer, which
    // doubles on ERANGE until it has reached 1 MiB.
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(suggested > 0 ? static_cast<size_t>(suggested) : 4096, '\0');
    struct passwd entry;
    struct passwd* found = nullptr;
    int error;
    while ((error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (size_t{1} << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return std::string();
    return found->pw_dir;
}

int32_t Environment_GetLoweredLimit(const char* name, int32_t limit)
{
    std::optional<std::string> given = Environment_GetVariable(name);
    if (!given)
        return limit;
    char* end = nullptr;
    long long n = std::strtoll(given->c_str(), &end, 10);
    // Only a whole decimal number from 1 to limit - 1 is taken. With a limit of 100, "50" gives
    // 50, while "0", "200", "50x" and an empty text give 100. strtoll clamps a huge number, which
    // then fails the same test.
    return end != given->c_str() && *end == '\0' && n > 0 && n < limit ? static_cast<int32_t>(n) : limit;
}

// ---- Temporary folder -------------------------------------------------------------

static std::string s_tempDirectory;
// The same path for the signal handlers: a fixed buffer that only Init and
// Shutdown change, empty when there is nothing to remove.
static char s_tempToRemove[4096];

const char* File_GetTempDirectory() { return s_tempDirectory.c_str(); }

void TempDirectory_Init()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp");
    while (pattern.size() > 1 && pattern.back() == '/')
        pattern.pop_back();
    pattern += "/cv_ttt_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // mkdtemp makes a fresh folder of mode 0700, so no other user can
    // prepare files or links in it.
    s_tempToRemove[0] = '\0';
    if (mkdtemp(buf.data()) != nullptr) {
        s_tempDirectory = buf.data();
        if (s_tempDirectory.size() < sizeof s_tempToRemove)
            std::memcpy(s_tempToRemove, s_tempDirectory.c_str(), s_tempDirectory.size() + 1);
        // An end through exit() skips the shutdown steps: the folder goes too.
        static bool registered = false;
        // Init can run again after a restart. One registration serves later folders too, since the
        // handler reads the buffer when it runs.
        if (!registered && std::atexit(TempDirectory_RemoveNow) == 0)
            registered = true;
    } else {
        // The six X characters are cut off, which gives for example /tmp/cv_ttt_unavailable. That
        // folder is not made here, and the removal buffer stays empty.
        s_tempDirectory = pattern.substr(0, pattern.size() - 6) + "unavailable";
    }
}

static void RemoveTempFolder()
{
    if (s_tempToRemove[0] == '\0')
        return;
    Directory_Destroy(s_tempToRemove);
    // Clearing the first byte makes a second call return at once, as when exit() follows a
    // shutdown.
    s_tempToRemove[0] = '\0';
}

// The run ends; a restart in this process makes files again.
void TempDirectory_Shutdown()
{
    FileReplace_RemovePartialsNow();
    RemoveTempFolder();
}

void TempDirectory_RemoveNow()
{
    FileReplace_EndWrites();
    RemoveTempFolder();
}

// ---- Search and attributes ----------------------------------------------------------

static int AttributesOf(const struct stat& st, const char* name)
{
    // A file named .x without the owner's write bit gives 1 + 2 + 32 = 35. Bit 1 looks at that
    // permission alone, not at whether this process may write.
    int bits = 0;
    if ((st.st_mode & S_IWUSR) == 0)
        bits |= 1;
    if (name[0] == '.')
        bits |= 2;
    if (S_ISDIR(st.st_mode))
        bits |= 16;
    else
        bits |= 32;
    return bits;
}

static void FindOne(std::vector<std::string>& names, const char* mask, int attributes)
{
    if (mask == nullptr || mask[0] == '\0')
        return;
    std::string m(mask);
    for (char& c : m)
        if (c == '\\')
            c = '/';
    size_t cut = m.find_last_of('/');
    std::string folder = cut == std::string::npos ? "." : (cut == 0 ? "/" : m.substr(0, cut));
    std::string pattern = cut == std::string::npos ? m : m.substr(cut + 1);
    // fnmatch would ask for a real dot in *.*, which leaves out names such as Makefile.
    if (pattern == "*.*")
        pattern = "*";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (struct dirent* e = readdir(dir)) {
        const char* entry = e->d_name;
        if (std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0)
            continue;
        // Masks match names whatever their case, as the file names do.
        if (fnmatch(pattern.c_str(), entry, FNM_CASEFOLD) != 0)
            continue;
        struct stat st;
        // The second lookup describes a dangling link by itself, so it is still listed, as a file.
        if (fstatat(dirfd(dir), entry, &st, 0) != 0 && fstatat(dirfd(dir), entry, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        int bits = AttributesOf(st, entry);
        // Folders need bit 16 in attributes. Files pass when no other bit is asked for or when
        // they have one that is: 16 gives folders and all files, 1 only read-only files, 17
        // folders and read-only files.
        bool wanted = (bits & 16) != 0 ? (attributes & 16) != 0
                                       : ((attributes & ~16) == 0 || (attributes & bits & 0x37) != 0);
        if (!wanted)
            continue;
        bool seen = false;
        // Both masks fill the same list, so a name matched by each is kept once. Names are
        // compared without their folder, and their case counts.
        for (const std::string& n : names)
            seen = seen || n == entry;
        if (!seen)
            names.emplace_back(entry);
    }
    closedir(dir);
}

void File_FindAll(std::vector<std::string>& names, const char* mask1, const char* mask2, int attributes)
{
    FindOne(names, mask1, attributes);
    FindOne(names, mask2, attributes);
}

int File_GetAttributes(const char* path)
{
    struct stat st;
    if (path == nullptr || path[0] == '\0' || stat(path, &st) != 0)
        return 0;
    std::string name = Filename_Name(path);
    // An existing path has bit 16 or 32 set, so 0 can only come from the failed lookup above.
    return AttributesOf(st, name.c_str()) & 0x37;
}
