// Runtime error reports: the interpreter's and built-ins' error entry points,
// the report text with event, object and call stack, the line-table lookups,
// and the replaceable process ending.
#pragma once

#include <cstdint>
#include <string>

#include "script/vm_exec.h"

/// Interpreter error: reports "FATAL" and ends the run; then ends the process
/// (exit code -1) unless a return game is set or errors are trapped.
void VM_Error(VMExec* ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// Builds the report of the innermost running code and shows it.
void Error_Report(const char* text, bool fatal);
/// Logs, keeps and (unless headless or disabled) shows an error text.
void Error_Show(const char* text, bool fatal);
/// Builds the text of a report without showing it (Error_Report's step 1-5).
std::string Error_BuildReport(const char* text, bool fatal);

/// Clears the error state (restart; tests).
void Error_ResetState();
/// The dialog form of a report text (CR LF line breaks, tabs as spaces).
std::string Error_FormatDialogText(const char* text);

/// Installs the interpreter's handler behind VM_BuiltinError (core).
void Error_InstallBuiltinHandler();

// ---- Error state ---------------------------------------------------------------
struct ErrorState {
    bool trapped = false;        ///< debugger watch evaluation running
    bool errorFlag = false;      ///< an error was reported or trapped in this run
    bool errorOccurred = false;  ///< script-visible error_occurred
    bool stop = false;           ///< first fatal error seen
    bool headless = false;
    bool displayErrors = true;   ///< off with "-noerrors"
    bool abortOnAllErrors = false;
    bool returnGame = false;     ///< started with "-exit": errors end the sub-game
    std::string lastError;       ///< error_last
    std::string lastCompileError;
};
extern ErrorState g_ErrorState;

// ---- Hooks installed by higher layers -------------------------------------------------
/// The null row's process ending: writes the files the game left open, then
/// ends at once with `code` (Process_EndNow).
void Error_ExitProcess(int code);
/// Where a fatal interpreter error ends the process. Nothing installs
/// another: the null row ends it; tests install one that records the code
/// and returns, in which case the run is abandoned as if errors were trapped.
struct FatalExitHooks {
    static constexpr const char* kName = "fatal exit";
    void (*endProcess)(int code) = Error_ExitProcess;
};
extern FatalExitHooks g_FatalExitHooks;

/// Event type of a report made while a room's creation code runs; its object
/// index is then the room's index.
constexpr int32_t ERROR_EVENT_ROOM_CREATION = -2;

/// The null row's line output: the output console.
void Error_OutputToConsole(const char* line);

/// What the report says about the running event (world model, renderer).
/// The null row knows no event ("<unknown event>", "<undefined>" names),
/// writes to the output console and ends nothing.
struct ErrorEventHooks {
    static constexpr const char* kName = "error events";
    /// Current event: type (-1 shader, 100000 time line, ERROR_EVENT_ROOM_CREATION),
    /// number, object index, action index.
    void (*currentEvent)(int32_t* type, int32_t* number, int32_t* objectIndex, int32_t* actionIndex) =
        [](int32_t* type, int32_t* number, int32_t* objectIndex, int32_t* actionIndex) {
            *type = 0;
            *number = 0;
            *objectIndex = -1;
            *actionIndex = 0;
        };
    const char* (*eventDescription)(int32_t type, int32_t number) = [](int32_t, int32_t) { return "<unknown event>"; };
    const char* (*objectName)(int32_t objectIndex) = [](int32_t) { return "<undefined>"; };
    const char* (*timelineName)(int32_t index) = [](int32_t) { return "<undefined>"; };
    const char* (*roomName)(int32_t index) = [](int32_t) { return "<undefined>"; };
    /// Current shader compilation: name and whether the fragment shader failed.
    void (*shaderInfo)(const char** name, bool* fragment) = [](const char** name, bool* fragment) {
        *name = "";
        *fragment = false;
    };
    /// Output console and game-end services.
    void (*output)(const char* line) = Error_OutputToConsole;
    void (*requestEnd)(int32_t pendingRoom) = [](int32_t) {};  ///< -100 end sub-game, -400 stop
};
/// The table the reports read.
ErrorEventHooks& Error_EventHooks();

/// The error dialog of windowed runs, installed by the platform back end:
/// shows the report and returns true when the player chose Abort. The null
/// row (headless runs) shows nothing and never aborts.
struct ErrorDialogHooks {
    static constexpr const char* kName = "error dialog";
    bool (*show)(const char* text, bool allowIgnore) = [](const char*, bool) { return false; };
};
extern ErrorDialogHooks g_ErrorDialogHooks;

// ---- Line tables --------------------------------------------------------------
/// Last line entry {pc, source position} at or before pc; null when none.
/// The entry is two little-endian u32 and may be unaligned: read it with memcpy.
const uint8_t* VM_FindLineEntry(const VMBuffer* lineTable, int32_t pc);
/// Line number of an entry (with "#line" markers); -1 without entry or source.
/// fileName (optional) receives the marker's file name.
int32_t VM_GetLineNumber(const uint8_t* entry, const char* source, std::string* fileName);
/// Text of the source line holding the entry; "<unknown source line>" without one.
std::string VM_GetSourceLine(const uint8_t* entry, const char* source);
