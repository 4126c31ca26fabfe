// Name-keyed tables of start-up steps and chunk readers.
#include "run/startup_hooks.h"

#include <map>
#include <string>

namespace {
// Built on first use, so a step set during another file's static initialisation still finds a
// constructed map.
std::map<std::string, TStartupStep>& Steps()
{
    static std::map<std::string, TStartupStep> steps;
    return steps;
}
std::map<std::string, TChunkReader>& Readers()
{
    static std::map<std::string, TChunkReader> readers;
    return readers;
}
}  // namespace

bool (*g_RunCodeHook)(int32_t codeIndex) = nullptr;

void Startup_SetStep(const char* name, TStartupStep step)
{
    // Setting a name again replaces its step; null erases the entry, so Startup_HasStep turns
    // false again.
    if (step != nullptr)
        Steps()[name] = step;
    else
        Steps().erase(name);
}

bool Startup_RunStep(const char* name)
{
    // True means either no step or a step that succeeded; Startup_HasStep tells the two apart.
    auto it = Steps().find(name);
    return it == Steps().end() || it->second();
}

bool Startup_HasStep(const char* name) { return Steps().count(name) != 0; }

void Package_SetChunkReader(const char* tag, TChunkReader reader)
{
    if (reader != nullptr)
        Readers()[tag] = reader;
    else
        Readers().erase(tag);
}

TChunkReader Package_GetChunkReader(const char* tag)
{
    // Uses find because operator[] would add a null entry for an unknown tag.
    auto it = Readers().find(tag);
    return it == Readers().end() ? nullptr : it->second;
}

void (*g_GlobalObjectCreateHook)(int32_t slotCount) = nullptr;
void (*g_PackageTablesHook)() = nullptr;
void (*g_LoadErrorHook)(const char* text) = nullptr;
bool (*g_CodeVerifyHook)(std::string* error) = nullptr;
bool g_LoadErrorShown = false;
