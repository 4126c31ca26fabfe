// The two statically initialised consoles and their settings.
#include "core/console.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/hook_table.h"
#include "core/memory_manager.h"
#include "core/utf8.h"

namespace {

constexpr size_t CONSOLE_BUFFER_SIZE = 4096;

// Constant-initialised and never destroyed, so that text printed while other
// static objects are torn down at exit still finds a working console.
union ConsoleStorage {
    constexpr explicit ConsoleStorage(bool debug) : console(debug) {}
    ~ConsoleStorage() {}
    TConsole console;
};
constinit ConsoleStorage s_debugConsole(true);
constinit ConsoleStorage s_outputConsole(false);

std::atomic<bool> s_headless{false};

// File names are set by the command-line parser but read from any thread
// that prints, so each file sits behind a small lock, held while a piece is
// written so that pieces stay whole and in order. Never destroyed, like the
// consoles.
struct LogFile {
    std::mutex lock;
    std::string name;
    int fd = -1;           // kept open between pieces for a file other than a regular one
    bool regular = false;  // the open file is a regular one
    bool pipe = false;     // a FIFO or socket, whose reader may leave
    bool warned = false;   // the file could not be written and stderr said so
};
struct LogFiles {
    LogFile output;
    LogFile debugOutput;
};
LogFiles& Files()
{
    static LogFiles* files = new LogFiles;
    return *files;
}

// Opens the file for appending. A regular file is opened anew for each
// piece of text (a log that is removed or moved during the run is made
// again); any other stays open for the run: a FIFO then gets every line from
// one writer (opening and closing it per piece ended its reader's stream
// after the first). A FIFO without a reader is not opened (ENXIO) rather
// than filled with lines nobody reads.
bool OpenLogFile(LogFile& file)
{
    int fd = open(file.name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat st;
    int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return false;
    }
    file.fd = fd;
    file.regular = S_ISREG(st.st_mode);
    file.pipe = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
    return true;
}

// Writes the whole text straight to the file, so a crash or a fatal error
// that ends the process at once loses no piece already given. A pipe whose
// reader left fails with EPIPE instead of ending the run by SIGPIPE.
bool WriteAll(const LogFile& file, const char* text, size_t size)
{
    sigset_t pipeSignal, previous;
    if (file.pipe) {
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    }
    bool ok = true;
    while (size > 0) {
        ssize_t n = write(file.fd, text, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        text += n;
        size -= static_cast<size_t>(n);
    }
    if (file.pipe) {
        int error = errno;
        if (!ok && error == EPIPE) {
            struct timespec none = {};
            sigtimedwait(&pipeSignal, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        errno = error;
    }
    return ok;
}

// A file that cannot be written is skipped for this piece of text and
// opened anew for the next; the first failure for its name says so on
// stderr, so lines are not lost without a word.
void AppendToFile(bool debug, const char* text)
{
    LogFiles& files = Files();
    LogFile& file = debug ? files.debugOutput : files.output;
    std::string failed;
    int error = 0;
    {
        std::lock_guard<std::mutex> guard(file.lock);
        if (file.name.empty())
            return;
        bool written = (file.fd >= 0 || OpenLogFile(file)) && WriteAll(file, text, std::strlen(text));
        if (!written)
            error = errno;
        if (file.fd >= 0 && (!written || file.regular)) {
            if (close(file.fd) != 0 && written) {
                written = false;
                error = errno;
            }
            file.fd = -1;
        }
        if (!written) {
            if (!file.warned) {
                file.warned = true;
                failed = file.name;
            }
        }
    }
    if (!failed.empty())
        std::fprintf(stderr, "Cannot write the %s file %s (%s): its lines are not kept.\n", debug ? "-debugoutput" : "-output",
                     failed.c_str(), std::strerror(error));
}

// A text longer than the buffer keeps what fits, cut at a character start.
// A text that ends its line keeps its line break, so the next line is not
// joined to the cut one.
void CutToBuffer(std::string_view whole, char (&buffer)[CONSOLE_BUFFER_SIZE])
{
    bool line = !whole.empty() && whole.back() == '\n';
    size_t keep = UTF8_CharacterStart(whole, CONSOLE_BUFFER_SIZE - (line ? 2 : 1));
    std::memcpy(buffer, whole.data(), keep);
    if (line)
        buffer[keep++] = '\n';
    buffer[keep] = '\0';
}

void MemoryManagerToDebugConsole(const char* text)
{
    DebugConsole->Output("%s", text);
}

}  // namespace

// Constant-initialised like the consoles.
constinit ConsoleHooks g_ConsoleHooks;

tagIConsole* DebugConsole = &s_debugConsole.console;
tagIConsole* OutputConsole = &s_outputConsole.console;

void TConsole::Output(const char* format, ...)
{
    if (format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    if (!s_headless.load(std::memory_order_relaxed)) {
        va_list echo;
        va_copy(echo, args);
        std::vfprintf(stdout, format, echo);
        va_end(echo);
    }
    char buffer[CONSOLE_BUFFER_SIZE];
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length >= static_cast<int>(sizeof buffer)) {
        std::string whole(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(whole.data(), whole.size(), format, again);
        whole.resize(static_cast<size_t>(length));
        CutToBuffer(whole, buffer);
    }
    va_end(again);
    g_ConsoleHooks.debugLog(buffer);
    AppendToFile(m_debug, buffer);
    std::fflush(stdout);
}

void Console_SetHeadless(bool on)
{
    s_headless = on;
}

bool Console_IsHeadless()
{
    return s_headless;
}

// A new name may be writable where the old one was not: it is reported
// anew, and opened at its first piece of text.
static void SetLogFile(bool debug, const char* fileName)
{
    LogFiles& files = Files();
    LogFile& file = debug ? files.debugOutput : files.output;
    std::lock_guard<std::mutex> guard(file.lock);
    std::string name = fileName != nullptr ? fileName : "";
    if (name == file.name)
        return;
    if (file.fd >= 0)
        close(file.fd);
    file.name = name;
    file.fd = -1;
    file.regular = false;
    file.pipe = false;
    file.warned = false;
}

void Console_SetOutputFile(const char* fileName)
{
    SetLogFile(false, fileName);
}

void Console_SetDebugOutputFile(const char* fileName)
{
    SetLogFile(true, fileName);
}

void Console_AppendToOutputFile(const char* text)
{
    AppendToFile(false, text);
}

void Console_Init()
{
    Hooks_Set(g_MemoryManagerHooks, &MemoryManagerHooks::debugConsole, MemoryManagerToDebugConsole, "consoles",
              "memory manager: debug console");
}

void Console_Shutdown()
{
}
