// The two statically initialised consoles and their settings.
#include "core/console.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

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
std::atomic<bool> s_debugEcho{true};

// File names are set by the command-line parser but read from any thread
// that prints, so they sit behind a small lock. Never destroyed, like the
// consoles.
struct LogFile {
    std::string name;
    bool warned = false;  // the file could not be written and stderr said so
};
struct LogFiles {
    std::mutex lock;
    LogFile output;
    LogFile debugOutput;
};
LogFiles& Files()
{
    static LogFiles* files = new LogFiles;
    return *files;
}

// A file that cannot be written is skipped for this piece of text; the
// first failure for its name says so on stderr, so lines are not lost
// without a word.
void ReportUnwritable(bool debug, const std::string& name, int error)
{
    {
        LogFiles& files = Files();
        std::lock_guard<std::mutex> guard(files.lock);
        LogFile& file = debug ? files.debugOutput : files.output;
        if (file.warned || file.name != name)
            return;
        file.warned = true;
    }
    std::fprintf(stderr, "Cannot write the %s file %s (%s): its lines are not kept.\n", debug ? "-debugoutput" : "-output",
                 name.c_str(), std::strerror(error));
}

void AppendToFile(bool debug, const char* text)
{
    std::string name;
    {
        LogFiles& files = Files();
        std::lock_guard<std::mutex> guard(files.lock);
        name = debug ? files.debugOutput.name : files.output.name;
    }
    if (name.empty())
        return;
    FILE* f = std::fopen(name.c_str(), "a+");
    if (f == nullptr) {
        ReportUnwritable(debug, name, errno);
        return;
    }
    bool written = std::fputs(text, f) >= 0;
    int error = errno;
    if (std::fclose(f) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written)
        ReportUnwritable(debug, name, error);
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
    if (!s_headless.load(std::memory_order_relaxed) && (!m_debug || s_debugEcho.load(std::memory_order_relaxed))) {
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

void Console_SetDebugEcho(bool on)
{
    s_debugEcho = on;
}

// A new name may be writable where the old one was not: it is reported anew.
static void SetLogFile(bool debug, const char* fileName)
{
    LogFiles& files = Files();
    std::lock_guard<std::mutex> guard(files.lock);
    LogFile& file = debug ? files.debugOutput : files.output;
    std::string name = fileName != nullptr ? fileName : "";
    if (name != file.name)
        file = LogFile{name, false};
}

void Console_SetOutputFile(const char* fileName)
{
    SetLogFile(false, fileName);
}

void Console_SetDebugOutputFile(const char* fileName)
{
    SetLogFile(true, fileName);
}

void Console_Init()
{
    Hooks_Set(g_MemoryManagerHooks, &MemoryManagerHooks::debugConsole, MemoryManagerToDebugConsole, "consoles",
              "memory manager: debug console");
}

void Console_Shutdown()
{
}
