// The two log consoles: DebugConsole for the engine's own traces and
// OutputConsole for script output and error lines. Text is echoed on standard
// output, appended to the "-debugoutput" / "-output" file and handed to the
// remote debugger while its server runs. No timestamps, no levels.
#pragma once

/// The log interface; a third implementation can stand behind the pointers.
struct tagIConsole {
    virtual ~tagIConsole() = default;
    /// Has no caller; every implementation answers true.
    virtual bool Query(int, int) { return true; }
    /// printf-style output of one piece of text; callers add their own "\n".
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

/// The console of both globals; `debug` selects the "-debugoutput" file.
class TConsole : public tagIConsole {
public:
    constexpr explicit TConsole(bool debug) : m_debug(debug) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

private:
    bool m_debug;
};

extern tagIConsole* DebugConsole;
extern tagIConsole* OutputConsole;

/// Process-wide headless mode ("-headless"): no echo on standard output and
/// no out-of-memory box. Message boxes follow the platform back end.
void Console_SetHeadless(bool on);
bool Console_IsHeadless();
/// Log files of "-output" and "-debugoutput"; null or "" turns one off. Each
/// piece of text is appended at once: a regular file is opened for each
/// piece, any other (a FIFO, a terminal, a device) at its first piece and
/// kept open to the end of the process. The first piece of text a file
/// cannot take is reported on stderr, once per name.
void Console_SetOutputFile(const char* fileName);
void Console_SetDebugOutputFile(const char* fileName);
/// Appends a short text to the "-output" file alone (no echo, no debugger)
/// without taking new memory: for the out-of-memory report.
void Console_AppendToOutputFile(const char* text);

/// Where every piece of text (cut to 4,095 bytes as the log files are: at
/// a character start, keeping its closing line break) also goes: the debugger
/// installs it and keeps what arrives while its server listens. The null row
/// keeps nothing.
struct ConsoleHooks {
    static constexpr const char* kName = "debug log";
    void (*debugLog)(const char* text) = [](const char*) {};
};
extern ConsoleHooks g_ConsoleHooks;

/// Routes the memory manager's messages to DebugConsole.
void Console_Init();
/// Nothing to release: a log file other than a regular one stays open across
/// restarts to the end of the process, so that a FIFO's reader gets the
/// whole run as one stream.
void Console_Shutdown();
