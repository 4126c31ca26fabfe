// Tables of start-up steps (by enumerated step) and chunk readers (by tag).
#include "script/startup_registry.h"

#include <cstdio>
#include <map>
#include <string>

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

bool (*g_RunCodeHook)(int32_t codeIndex) = nullptr;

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

namespace {
std::map<std::string, std::string> s_hookOwners;
bool s_hookClash = false;
}  // namespace

bool Hooks_Claim(const char* table, const char* owner)
{
    auto [it, added] = s_hookOwners.emplace(table, owner);
    if (!added && it->second != owner) {
        std::fprintf(stderr, "Hook table %s is installed by %s and by %s\n", table, it->second.c_str(), owner);
        s_hookClash = true;
        return false;
    }
    return true;
}

bool Hooks_ClaimsHeld() { return !s_hookClash; }

void Hooks_ClearClaims()
{
    s_hookOwners.clear();
    s_hookClash = false;
}

TChunkReader Package_GetChunkReader(const char* tag)
{
    auto it = Readers().find(tag);
    return it == Readers().end() ? nullptr : it->second;
}

void (*g_GlobalObjectCreateHook)(int32_t slotCount) = nullptr;
void (*g_PackageTablesHook)() = nullptr;
void (*g_LoadErrorHook)(const char* text) = nullptr;
bool (*g_CodeVerifyHook)(std::string* error) = nullptr;
bool g_LoadErrorShown = false;
