// Tables of start-up steps (by enumerated step) and chunk readers (by tag).
#include "script/startup_registry.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <string>

#include "core/way_out.h"

namespace {
TStartupStep s_steps[kStartupStepCount];

std::map<std::string, TChunkReader>& Readers()
{
    static std::map<std::string, TChunkReader> readers;
    return readers;
}

bool Valid(StartupStep step)
{
    int32_t i = static_cast<int32_t>(step);
    return i >= 0 && i < kStartupStepCount;
}
}  // namespace

bool Startup_SetStep(StartupStep step, TStartupStep run)
{
    if (!Valid(step))
        return false;
    TStartupStep& slot = s_steps[static_cast<int32_t>(step)];
    if (run != nullptr && slot != nullptr && slot != run) {
        std::fprintf(stderr, "Start-up step %s is installed twice\n", StartupStep_Name(step));
        return false;
    }
    slot = run;
    return true;
}

bool Startup_RunStep(StartupStep step)
{
    if (!Valid(step))
        return true;
    TStartupStep run = s_steps[static_cast<int32_t>(step)];
    return run == nullptr || run();
}

bool Startup_HasStep(StartupStep step) { return Valid(step) && s_steps[static_cast<int32_t>(step)] != nullptr; }

void Startup_WriteGameFiles()
{
    // A fatal end met while they are written (running out of memory in a
    // write, or a fatal error on another thread) does not write them again.
    static std::atomic<bool> writing{false};
    if (writing.exchange(true))
        return;
    WayOut_SetWriting(true);
    Startup_RunStep(StartupStep::AsyncSave_WritePending);
    Startup_RunStep(StartupStep::File_CloseAll);
    WayOut_SetWriting(false);
    writing = false;
}

bool Package_SetChunkReader(const char* tag, TChunkReader reader)
{
    if (reader == nullptr) {
        Readers().erase(tag);
        return true;
    }
    auto [it, added] = Readers().emplace(tag, reader);
    if (!added && it->second != reader) {
        std::fprintf(stderr, "Chunk reader %s is installed twice\n", tag);
        return false;
    }
    return true;
}

TChunkReader Package_GetChunkReader(const char* tag)
{
    auto it = Readers().find(tag);
    return it == Readers().end() ? nullptr : it->second;
}

bool g_LoadErrorShown = false;
