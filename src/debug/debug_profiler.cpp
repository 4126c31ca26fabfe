// The profiler's "-profiledump" report, its debugger status block, start and stop steps.
#include "debug/debug_profiler.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "base/command_line.h"
#include "base/folders.h"
#include "base/machine_facts.h"
#include "base/profiler.h"
#include "base/run_globals.h"
#include "core/console.h"
#include "debug/debug_wire.h"
#include "script/code.h"
#include "script/function_registry.h"

namespace {

// Names by the platform's OS type.
const char* const kOSNames[] = {"Win32", "MacOSX", "PSP", "iOS", "Android", "Symbian", "Linux",
                                "WindowsPhone", "Tizen", "Windows8Native", "WiiU", "3DS", "PSVita", "BB10",
                                "PS4", "XboxOne", "PS3", "Xbox360", "Windows UWP"};

// The type indexes the table directly, so the order of the names matters: 6 gives "Linux", while
// -1 or 19, one past the last entry, gives "?".
const char* OSName(int32_t type)
{
    constexpr int32_t count = static_cast<int32_t>(sizeof kOSNames / sizeof kOSNames[0]);
    return type >= 0 && type < count ? kOSNames[type] : "?";
}

std::vector<std::string> s_codeNames;  // by code index, built on the first report

// Splits the key into a kind in the top 4 bits and an id in the low 28: 0x20000005 is kind 2, id
// 5. A phase name is built in the caller's buffer, so that result lasts only until the buffer is
// reused; unknown ids and kinds give a placeholder.
const char* RowName(uint32_t key, char* phase, size_t phaseSize)
{
    uint32_t kind = key >> 28, id = key & 0x0FFFFFFFu;
    if (kind == PROFILE_BUILTIN) {
        const BuiltinFunctionEntry* e = Function_GetEntryRecord(static_cast<int32_t>(id));
        return e != nullptr ? e->name : "<?>";
    }
    if (kind == PROFILE_CODE)
        return id < s_codeNames.size() && !s_codeNames[id].empty() ? s_codeNames[id].c_str() : "<?>";
    if (kind == PROFILE_PHASE) {
        const char* name = Profiler_PhaseName(static_cast<int32_t>(id));
        // A name that starts with '<' is passed on as it is, without the square brackets put
        // around the others.
        if (name[0] == '<')
            return name;
        std::snprintf(phase, phaseSize, "[%s]", name);
        return phase;
    }
    return "<?>";
}

// One report line: formatted into a 1022-byte buffer, a newline appended.
void PrintLine(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PrintLine(std::string& out, const char* format, ...)
{
    char line[1022];
    va_list ap;
    va_start(ap, format);
    // Longer text is cut at 1021 characters plus the terminator, so a very long package path loses
    // its end but cannot overrun the buffer.
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    out += line;
    out += '\n';
}

}  // namespace

// A run that waits for the debugger wins over the profiling option and starts with no report file.
// With neither, the profiler is left uninitialised, which is no failure.
bool Profiler_StartForRun()
{
    Profiler& p = Profiler_Get();
    const CommandLineOptions& cmd = CommandLine_Options();
    if (Run_Globals().waitingForDebugger)
        p.Init(nullptr, 0);
    else if (cmd.profiling)
        p.Init(cmd.profileFile.c_str(), cmd.profileFrames);
    else
        return true;
    // Lets the profiler trigger the report itself, without depending on this code.
    p.dumpHook = Profiler_Dump;
    return true;
}

// Builds the whole report in memory from the current totals and changes none of them, so it can be
// asked for repeatedly.
std::string Profiler_ReportText()
{
    Profiler& p = Profiler_Get();
    if (s_codeNames.empty()) {
        for (CCode* c = Code_ListHead(); c != nullptr; c = c->next) {
            // The index sizes the vector below, so negative ones and those above 16777216 are
            // skipped rather than allocated for.
            if (c->codeIndex < 0 || c->codeIndex > (1 << 24))
                continue;
            // Indexes may come in any order and with gaps; the gaps stay empty strings, which
            // RowName shows as "<?>".
            if (static_cast<size_t>(c->codeIndex) >= s_codeNames.size())
                s_codeNames.resize(static_cast<size_t>(c->codeIndex) + 1);
            s_codeNames[static_cast<size_t>(c->codeIndex)] = c->name != nullptr ? c->name : "";
        }
    }
    std::string out;
    float frames = static_cast<float>(p.frameCount);
    // A run that ended before its first frame has no per-frame figures: 0,
    // not the quotient of nothing by nothing.
    auto perFrame = [frames](float total) { return frames > 0.0f ? total / frames : 0.0f; };
    // The newline in the format comes on top of the one PrintLine adds, which leaves a blank line
    // under the title.
    PrintLine(out, "%s (%s)\n", Folders_PackagePath().c_str(), OSName(Platform_GetOSType()));
    PrintLine(out, "%-30s %d", "Frame Count:", p.frameCount);
    // The cast drops the fraction: a total of 16670 prints as 16.
    PrintLine(out, "%-30s %d", "Frame total ms:", static_cast<int>(static_cast<float>(p.totalFrameTime) / 1000.0f));
    PrintLine(out, "%-30s %.2f", "Average frame time(ms):",
              static_cast<double>(perFrame(static_cast<float>(p.totalFrameTime) / 1000.0f)));
    PrintLine(out, "%-30s %.2f", "Average step time(ms):",
              static_cast<double>(perFrame(static_cast<float>(p.totalStepTime) / 1000.0f)));
    PrintLine(out, "%s", "");
    PrintLine(out, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    char phase[64];
    for (const ProfileRow& row : p.FoldedRows()) {
        float total = static_cast<float>(row.total), calls = static_cast<float>(row.calls);
        // A row with total 6000 and 3 calls over 2 frames prints 3.000 ms per frame, 2.000 ms per
        // call and 1.500 calls per frame.
        PrintLine(out, "%-50s %-12.3f %-12.3f %.3f", RowName(row.key, phase, sizeof phase),
                  static_cast<double>(perFrame(total) * 0.001f), static_cast<double>(total / calls * 0.001f),
                  static_cast<double>(perFrame(calls)));
    }
    return out;
}

// An empty path takes the same way out as a file that cannot be opened: a console message and no
// report. Mode "w" replaces an earlier report at that path.
void Profiler_Dump()
{
    Profiler& p = Profiler_Get();
    DebugConsole->Output("Dumping profile data to %s\n", p.reportPath.c_str());
    FILE* f = p.reportPath.empty() ? nullptr : std::fopen(p.reportPath.c_str(), "w");
    if (f == nullptr) {
        DebugConsole->Output("...FAILED to open file\n");
        return;
    }
    std::string text = Profiler_ReportText();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Sends a single 0 while a frame is being measured or before the first one is complete; otherwise
// the frame count, three times in milliseconds, the entries and the samples. It is not a pure
// read, because it resets the profiler's totals.
void Profiler_WriteToBuffer(DebugWriter& out)
{
    Profiler& p = Profiler_Get();
    if (p.inFrame || p.frameCount == 0) {
        out.S32(0);
    } else {
        out.S32(p.frameCount);
        out.F32(static_cast<float>(p.totalFrameTime) / 1000.0f);
        out.F32(static_cast<float>(p.totalStepTime) / 1000.0f);
        out.F32(static_cast<float>(p.totalFrameToFrame) / 1000.0f);
        out.S32(static_cast<int32_t>(p.entries.size()));
        // The count above is sent in any case, but a count of 1 has no entry records behind it, so
        // a reader must not expect one.
        if (p.entries.size() > 1) {
            for (const ProfileEntry& e : p.entries) {
                // Repacks the key in decimal: kind 2 with id 5 becomes 200005.
                out.U32((e.key >> 28) * 100000u + (e.key & 0x0FFFFFFFu));
                out.U32(static_cast<uint32_t>(e.calls));
                out.U32(static_cast<uint32_t>(e.total));
                out.S32(e.firstChild);
                out.S32(e.nextSibling);
            }
        }
        out.U32(p.collectSamples ? 1 : 0);
        if (p.collectSamples) {
            for (int32_t w : p.samples)
                out.S32(w);
            // Samples that have been sent are discarded, so the next block carries only newer
            // ones.
            p.samples.clear();
        }
    }
    // Also reached after the single 0. The next block therefore counts from this call, not from
    // the start of the run.
    if (p.initialised)
        p.ResetTotals();
}

// Writes a report only if the profiler was started, asked to dump and given a path. The step
// succeeds even when the file cannot be opened, so a lost report does not count as a failed exit.
bool Profiler_DumpAtExit()
{
    Profiler& p = Profiler_Get();
    if (p.initialised && p.dumpToFile && !p.reportPath.empty())
        Profiler_Dump();
    return true;
}

bool Profiler_ShutdownStep()
{
    Profiler_Get().Shutdown();
    // The names are cached by code index; emptying the list makes the next report build it again
    // from the code loaded by then.
    s_codeNames.clear();
    return true;
}
