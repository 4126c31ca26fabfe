// Runtime error reports: VM_Error, the built-in error handler, the report text
// with its call stack, Error_Show, and the line-table lookups.
#include "script/error_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/console.h"
#include "core/error_hook.h"
#include "core/hook_table.h"
#include "core/process_end.h"
#include "script/code.h"
#include "script/startup_registry.h"

// Turns a runtime error into a readable report, shows it and ends the run. VM_Error and the
// built-in handler note the error in g_ErrorState and, unless errors are trapped, pass it through
// Error_Report to Error_BuildReport and Error_Show. The report combines the current event,
// supplied by hooks, with the position and call frames of g_VMState.exec, translated to lines
// through the line tables. Afterwards the caller either requests the end of the game or ends the
// process. The first fatal Error_Show sets the stop flag, which silences later reports until the
// state is reset.
ErrorState g_ErrorState;

FatalExitHooks g_FatalExitHooks;
ErrorDialogHooks g_ErrorDialogHooks;
// Private to this file; other code reaches the table through the reference that Error_EventHooks
// returns.
static ErrorEventHooks s_hooks;

// The files the game left open are written first, as every other end of a
// run writes them; then the process ends without its teardown. A fatal error
// raised while they are written (or on another thread meanwhile) ends the
// process without writing them again.
void Error_ExitProcess(int code)
{
    Startup_WriteGameFiles();
    Process_EndNow(code);
}

// The line goes in as an argument, not as the format, so percent signs in it are printed as they
// are.
void Error_OutputToConsole(const char* line) { OutputConsole->Output("%s", line); }
ErrorEventHooks& Error_EventHooks() { return s_hooks; }

// Replaces the whole state, including the stop flag that would keep later reports from showing.
void Error_ResetState() { g_ErrorState = ErrorState{}; }

// printf into a std::string, cut to `limit` characters.
static std::string FormatV(size_t limit, const char* format, va_list args)
{
    // The extra character is for the terminator: vsnprintf writes at most size - 1 characters,
    // which is exactly `limit`.
    std::string text(limit + 1, '\0');
    int n = std::vsnprintf(text.data(), text.size(), format, args);
    // vsnprintf returns the length the full text would have had, or a negative number on failure.
    // With a limit of 1023, a result of 2000 is cut to 1023 and a failure gives an empty string.
    text.resize(n < 0 ? 0 : (static_cast<size_t>(n) < limit ? static_cast<size_t>(n) : limit));
    return text;
}

// Declared apart from its definition because GCC does not take the attribute on a definition. It
// makes the compiler check the arguments, from the third on, against the format.
static std::string Format(size_t limit, const char* format, ...) __attribute__((format(printf, 2, 3)));
static std::string Format(size_t limit, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = FormatV(limit, format, args);
    va_end(args);
    return s;
}

// Ends the run of the context (if any) after a fatal error was reported.
static void StopRun(VMExec* ctx)
{
    if (ctx != nullptr)
        VM_AbortRun(ctx);
}

// Control can come back to the caller, when the error is trapped, when returnGame is set or when
// the exit hook returns, so callers must be ready to unwind after it.
void VM_Error(VMExec* ctx, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = FormatV(1023, format, args);
    va_end(args);
    g_ErrorState.errorFlag = true;
    // Stored before the trapped test, so that whoever trapped the error can still read its
    // message.
    g_ErrorState.lastCompileError = message;
    if (g_ErrorState.trapped) {
        StopRun(ctx);
        return;
    }
    // Comes before StopRun, because the report reads the program counter and walks the frames of
    // the running code.
    Error_Report(message.c_str(), true);
    if (g_ErrorState.returnGame) {
        s_hooks.requestEnd(-100);
        StopRun(ctx);
        return;
    }
    g_FatalExitHooks.endProcess(-1);
    // The exit handler returned (tests): the run is abandoned.
    StopRun(ctx);
}

// Handles errors raised without a context, so it stops g_VMState.exec. Unlike VM_Error, a trapped
// error here sets just the flag: the message is not stored and the run is not aborted. The process
// exit code is 1 instead of -1.
static void BuiltinHandler(const char* message)
{
    g_ErrorState.errorFlag = true;
    if (g_ErrorState.trapped)
        return;
    g_ErrorState.lastCompileError = message;
    Error_Report(message, true);
    if (g_ErrorState.returnGame) {
        s_hooks.requestEnd(-100);
        StopRun(g_VMState.exec);
        return;
    }
    g_FatalExitHooks.endProcess(1);
    StopRun(g_VMState.exec);
}

void Error_InstallBuiltinHandler()
{
    Hooks_Set(g_BuiltinErrorHooks, &BuiltinErrorHooks::report, BuiltinHandler, "script");
}

// ---- Line tables -------------------------------------------------------------

const uint8_t* VM_FindLineEntry(const VMBuffer* lineTable, int32_t pc)
{
    if (lineTable == nullptr || lineTable->data == nullptr)
        return nullptr;
    // Keeps the last entry that starts at or before pc. With entries at 0, 12 and 30, pc 20 gives
    // the one at 12; a pc before the first entry gives null. The entries must be in ascending
    // order, since the scan stops at the first larger one.
    const uint8_t* found = nullptr;
    // An entry is eight bytes, the code offset and then the source position. The bound leaves an
    // incomplete entry at the end unread.
    for (int32_t off = 0; off + 8 <= lineTable->size; off += 8) {
        uint32_t entryPc;
        // memcpy reads the number without requiring the table bytes to be aligned.
        std::memcpy(&entryPc, lineTable->data + off, 4);
        if (entryPc > static_cast<uint32_t>(pc))
            break;
        found = lineTable->data + off;
    }
    return found;
}

// entry must be non-null; both callers test it first.
static uint32_t EntryPosition(const uint8_t* entry)
{
    uint32_t pos;
    std::memcpy(&pos, entry + 4, 4);
    return pos;
}

// Walks back from the entry's position counting line breaks until it meets a #line directive or
// the start of the text. fileName is optional and is left unchanged when no directive is found. -1
// means that there is no entry or no source.
int32_t VM_GetLineNumber(const uint8_t* entry, const char* source, std::string* fileName)
{
    if (entry == nullptr || source == nullptr || source[0] == '\0')
        return -1;
    size_t len = std::strlen(source);
    size_t pos = EntryPosition(entry);
    // A position beyond the text is taken as its last byte. The empty source was turned away
    // above, so len - 1 cannot wrap.
    if (pos > len - 1)
        pos = len - 1;
    int32_t count = 0;
    for (size_t i = pos; i > 0; --i) {
        if (source[i] != '\n')
            continue;
        if (std::strncmp(source + i + 1, "#line ", 6) == 0) {
            // "#line <name> <number>"
            const char* p = source + i + 7;
            const char* nameEnd = p;
            // The name ends at the first blank, so a name containing a space would be cut there.
            while (*nameEnd != '\0' && *nameEnd != ' ' && *nameEnd != '\t' && *nameEnd != '\r' && *nameEnd != '\n')
                ++nameEnd;
            if (fileName != nullptr)
                fileName->assign(p, nameEnd);
            long number = std::strtol(nameEnd, nullptr, 10);
            // The directive gives the number of the line right after it, and the break ending the
            // directive is already counted. After "#line a 10", the second line down has count 2
            // and gives 10 + 2 - 1 = 11.
            return static_cast<int32_t>(number) + count - 1;
        }
        ++count;
    }
    return count + 1;
}

std::string VM_GetSourceLine(const uint8_t* entry, const char* source)
{
    if (entry == nullptr || source == nullptr)
        return "<unknown source line>";
    // The position counts UTF-8 characters here.
    size_t chars = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a two-byte
    // letter counts once.
    for (const char* p = source; *p != '\0'; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80)
            ++chars;
    // Without this, chars - 1 below would wrap to a huge number.
    if (chars == 0)
        return "";
    size_t target = EntryPosition(entry);
    if (target > chars - 1)
        target = chars - 1;
    // Converts the character position to a byte offset: the loop stops on the first byte of the
    // wanted character, with `byte` as its index.
    size_t byte = 0, seen = 0;
    for (const char* p = source; *p != '\0'; ++p, ++byte) {
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) {
            if (seen == target)
                break;
            ++seen;
        }
    }
    size_t start = byte;
    while (start > 0 && source[start - 1] != '\n')
        --start;
    size_t end = start;
    // Ends at the line break or after 255 bytes, so one very long line cannot swamp the report.
    while (source[end] != '\0' && source[end] != '\r' && source[end] != '\n' && end - start < 255)
        ++end;
    return std::string(source + start, end - start);
}

// ---- Reports -------------------------------------------------------------------

static const char kHashLine[] =
    "############################################################################################\n";
static const char kDashLine[] =
    "--------------------------------------------------------------------------------------------\n";

// Action number taken from a "cvl_Object_...<digits>" file name.
static void ApplyActionRule(const std::string& file, int32_t* action)
{
    if (file.compare(0, 10, "cvl_Object_", 10) != 0)
        return;
    // Steps back over the digits at the end: "cvl_Object_door_12" gives 12. A name without final
    // digits leaves the action as it was.
    size_t i = file.size();
    while (i > 0 && file[i - 1] >= '0' && file[i - 1] <= '9')
        --i;
    if (i < file.size())
        *action = std::atoi(file.c_str() + i);
}

// Deep recursion would list hundreds of thousands of frames: the report keeps
// this many innermost and outermost ones and counts the frames between.
static constexpr int32_t kFramesShownEachEnd = 50;

static std::string CallStackText(VMExec* ctx, int32_t line, const std::string& file, int32_t* action)
{
    std::string out;
    if (ctx == nullptr || ctx->depth <= 0)
        return out;
    out += kDashLine;
    out += Format(4096, "stack frame is\n%s (line %d)\n", file.empty() ? ctx->codeName : file.c_str(), line);
    // A first pass counts the frames, because the second has to know where the outermost ones
    // begin. It stops before a frame without code, which is why the second pass can use `code`
    // without a test.
    int32_t frames = 0;
    for (const uint8_t* at = ctx->framePointer; frames < ctx->depth && at != nullptr; ++frames) {
        const CCode* code = nullptr;
        at = VM_OuterFrame(ctx, at, &code);
        if (code == nullptr)
            break;
    }
    // With 120 frames these are 50 and 70, so frames 50 to 69 are left out and reported as 20.
    // With 80 frames skipTo is 30, below skipFrom, and every frame is shown.
    int32_t skipFrom = kFramesShownEachEnd, skipTo = frames - kFramesShownEachEnd;
    const uint8_t* framePos = ctx->framePointer;
    for (int32_t i = 0; i < frames && framePos != nullptr; ++i) {
        // Loaded before framePos moves outward, since the saved program counter belongs to the
        // frame at the old position.
        VMCallFrame frame = VM_Load<VMCallFrame>(framePos);
        const CCode* code = nullptr;
        framePos = VM_OuterFrame(ctx, framePos, &code);
        bool shown = i < skipFrom || i >= skipTo;
        if (i == skipFrom && !shown)
            out += Format(4096, "... %d frames not shown ...\n", skipTo - skipFrom);
        const char* name = code->name != nullptr ? code->name : "";
        if (code->lineTable != nullptr) {
            // Frames not shown still give the action number.
            const uint8_t* entry = VM_FindLineEntry(code->lineTable, frame.savedPc);
            std::string frameFile;
            int32_t frameLine = VM_GetLineNumber(entry, code->source, &frameFile);
            // The walk goes outward, so when several frames carry an action number the outermost
            // one decides.
            ApplyActionRule(frameFile, action);
            if (shown)
                out += Format(4096, "called from - %s (line %d) - %s\n", frameFile.empty() ? name : frameFile.c_str(),
                          frameLine, VM_GetSourceLine(entry, code->source).c_str());
        } else if (shown) {
            out += Format(4096, "%s\n", name);
        }
    }
    return out;
}

std::string Error_BuildReport(const char* text, bool fatal)
{
    if (text == nullptr)
        text = "";
    VMExec* ctx = g_VMState.exec;
    const char* prefix = fatal ? "FATAL " : "";
    int32_t type, number, objectIndex, actionIndex;
    s_hooks.currentEvent(&type, &number, &objectIndex, &actionIndex);
    // The hook's index counts from zero and the report from one. ApplyActionRule may still replace
    // the number, from the current file and then from the call stack.
    int32_t action = actionIndex + 1;

    const uint8_t* entry = nullptr;
    std::string file;
    int32_t line = -1;
    if (ctx != nullptr && ctx->lineTable != nullptr) {
        entry = VM_FindLineEntry(ctx->lineTable, ctx->instructionPc);
        line = VM_GetLineNumber(entry, ctx->source, &file);
        ApplyActionRule(file, &action);
    }
    // Has to run before the header is formatted: it can change `action`, which the header prints,
    // although its text goes at the end of the report.
    std::string stack = CallStackText(ctx, line, file, &action);

    std::string header;
    // An event type of -1 marks a shader compilation error, where names and stage come from the
    // shader hook and no action or object is printed.
    if (type == -1) {
        const char* shader = "";
        bool fragment = false;
        s_hooks.shaderInfo(&shader, &fragment);
        header = Format(32767, "%s%s\n\n\n%s\n",
                        fragment ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                 : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ",
                        shader, text);
    } else if (type == 100000) {
        header = Format(32767, "%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s", prefix, action,
                        number, s_hooks.timelineName(objectIndex), text);
    } else if (type == ERROR_EVENT_ROOM_CREATION) {
        // Room creation code belongs to no event or object: the report names the room.
        header = Format(32767, "%sERROR in\naction number %d\nof Room Creation Code\nfor room %s:\n\n\n%s", prefix, action,
                        s_hooks.roomName(objectIndex), text);
    } else {
        header = Format(32767, "%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", prefix, action,
                        s_hooks.eventDescription(type, number), s_hooks.objectName(objectIndex), text);
    }

    std::string report = kHashLine;
    report += header;
    report += "\n";
    if (ctx != nullptr) {
        if (ctx->lineTable != nullptr)
            report += Format(4096, " at %s (line %d) - %s\n", file.empty() ? ctx->codeName : file.c_str(), line,
                             VM_GetSourceLine(entry, ctx->source).c_str());
        else
            report += Format(4096, "at %s\n", ctx->codeName);
    }
    report += kHashLine;
    report += stack;
    return report;
}

void Error_Report(const char* text, bool fatal)
{
    std::string report = Error_BuildReport(text, fatal);
    if (!g_ErrorState.stop)
        Error_Show(report.c_str(), fatal);
}

std::string Error_FormatDialogText(const char* text)
{
    std::string out = "\r\n" + std::string(43, '_') + "\r\n";
    // The limit covers the heading too. Tabs grow to seven characters, so a text of 100 tabs would
    // reach 747 characters and is cut to 456.
    size_t limit = 2 * std::strlen(text) + 256;
    std::string line;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\r' || *p == '\n') {
            out += line + "\r\n";
            line.clear();
            // Two break characters in a row count as one break, which handles "\r\n" but also
            // folds "\n\n", so an empty line in the report disappears from the dialog.
            if ((p[1] == '\r' || p[1] == '\n'))
                ++p;
        } else if (*p == '\t') {
            line += "       ";
        } else {
            line += *p;
        }
    }
    // Adds the text after the last line break, which the loop has collected but not written out.
    out += line;
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

void Error_Show(const char* text, bool fatal)
{
    if (g_ErrorState.stop)
        return;
    if (text == nullptr)
        text = "";
    // Raised before the dialog, so that the user is not offered to continue after an error that
    // will end the run anyway.
    if (g_ErrorState.abortOnAllErrors)
        fatal = true;
    if (!g_ErrorState.headless && g_ErrorState.displayErrors) {
        std::string dialog = Error_FormatDialogText(text);
        // A fatal error ignores the dialog's answer. For others the second argument is true, and a
        // true result makes the error fatal from here on.
        if (fatal)
            g_ErrorDialogHooks.show(dialog.c_str(), false);
        else if (g_ErrorDialogHooks.show(dialog.c_str(), true))
            fatal = true;
    }
    // Keys held or typed before the error do not act after it.
    Startup_RunStep(StartupStep::IO_Clear);
    g_ErrorState.lastError = text;
    if (!g_ErrorState.trapped)
        s_hooks.output(("ERROR!!! :: " + std::string(text) + "\n").c_str());
    // A headless run shows no dialog and echoes no log: a fatal error still
    // reaches standard error.
    if (fatal && g_ErrorState.headless && !g_ErrorState.trapped)
        std::fprintf(stderr, "%s\n", text);
    g_ErrorState.errorOccurred = true;
    if (fatal) {
        // Set before the end is requested, so errors raised while the game shuts down do not open
        // further dialogs.
        g_ErrorState.stop = true;
        s_hooks.requestEnd(-400);
    }
}
