// The "-memlog" binary allocation log: records of allocations, releases, names
// and events, with the main thread's allocation context and script call stack.
#pragma once

#include <cstdint>
#include <string>

enum MemLogKind : int32_t {
    MEMLOG_ALLC = 0,
    MEMLOG_REAL = 1,
    MEMLOG_FREE = 2,
};

/// Main thread: pushes an allocation-context name, returns the new depth.
/// Other threads: returns 0 and changes nothing.
int32_t MemoryManager_PushContext(const char* name);
/// Main thread: pops the allocation context; other threads: nothing.
void MemoryManager_PopContext();

/// An allocation-context name pushed for the lifetime of the scope (the
/// name must outlive it).
class MemoryContextScope {
public:
    explicit MemoryContextScope(const char* name) { MemoryManager_PushContext(name); }
    ~MemoryContextScope() { MemoryManager_PopContext(); }
    MemoryContextScope(const MemoryContextScope&) = delete;
    MemoryContextScope& operator=(const MemoryContextScope&) = delete;
};

/// Writes an EVNT record with the formatted text when the log is open.
void MemLog_Event(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Builds and writes one ALLC or REAL record (nothing unless the log is open).
void MemLog_Alloc(int32_t kind, const void* oldBlock, const void* newBlock, int64_t size);
/// Writes a FREE record (nothing unless the log is open).
void MemLog_Free(const void* block);
/// Registers a name; writes its NAME record on first use. Returns its id.
int32_t MemLog_Name(const char* name);
/// Id of a registered name, or -1.
int32_t MemLog_NameId(const char* name);

/// Opens the log when the process command line holds "-memlog <file>".
void MemLog_OpenFromCommandLine();
/// The file name after "-memlog " up to the next blank (at most 2,047
/// characters, quotes kept), or "" when the option is absent.
std::string MemLog_FileNameFromCommandLine(const std::string& commandLine);
/// Opens the log on a file name with the given write-buffer capacity
/// (0: unbuffered); the file is created empty. False when it cannot be.
bool MemLog_Open(const char* fileName, int32_t capacity);
/// Writes out what the write buffer holds.
void MemLog_Flush();
/// Flushes and closes the log (the name table is kept).
void MemLog_Close();
bool MemLog_IsOpen();

/// Sets or clears this thread's main-thread mark.
void MemLog_SetMainThreadMark(bool isMain);
bool MemLog_IsMainThread();

/// One entry of the script call stack: code name and current source line.
struct MemLogFrame {
    const char* codeName;
    int32_t line;
};
/// The script call stack, which the script engine installs.
struct MemLogHooks {
    static constexpr const char* kName = "allocation log";
    /// Fills up to `max` frames, innermost first, and returns how many.
    /// Called only on the main thread. The null row (no interpreter) knows
    /// no script frames.
    int32_t (*callStack)(MemLogFrame* frames, int32_t max) = [](MemLogFrame*, int32_t) { return 0; };
};
extern MemLogHooks g_MemLogHooks;
