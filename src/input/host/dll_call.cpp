// Library functions are called through libffi: real arguments pass as
// doubles, string arguments as pointers to their UTF-8 text. x86-64 has one
// calling convention, so the decorated-name look-up only decides the flag.
#include "input/host/dll_call.h"

#include <dlfcn.h>
#include <ffi.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/ds/ds_engine.h"
#include "core/file_sandbox.h"
#include "core/process_dir.h"
#include "base/async_queue.h"
#include "base/command_line.h"
#include "base/game_header.h"
#include "input/host/system_library.h"

namespace {

// Windows error codes keep the console line games and authors know.
constexpr int ERROR_MOD_NOT_FOUND = 126;
constexpr int ERROR_BAD_EXE_FORMAT = 193;

struct DLLDefinition {
    std::string path;
    void* module = nullptr;
    std::string function;
    void* entry = nullptr;
    int32_t stdcall = 0;
    int32_t argCount = 0;
    uint8_t argKinds[DLL_MAX_ARGUMENTS] = {};
    bool resultIsString = false;
    ffi_cif cif{};
    ffi_type* argTypes[DLL_MAX_ARGUMENTS] = {};
};

std::vector<std::unique_ptr<DLLDefinition>> s_table;

// A name without a folder goes to the system's library search unchanged.
bool SystemSearched(const char* name) { return std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr; }

// A library loads from inside the game folder, by absolute path, or, named
// without a folder and not there, through the system's own library search
// (which looks in no folder the game can write). A name that leaves the game
// folder (absolute, "..") or a file planted in the writable save area never
// runs. A ".dll" name also finds the same name ending in ".so" in the game
// folder.
std::string ResolveLibrary(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return std::string();
    std::string candidates[2] = {name, std::string()};
    size_t len = std::strlen(name);
    if (len > 4 && strcasecmp(name + len - 4, ".dll") == 0)
        candidates[1] = std::string(name, len - 4) + ".so";
    for (const std::string& c : candidates) {
        if (c.empty())
            continue;
        std::string path = LoadSave_GameFolder().empty() ? std::string() : LoadSave_BundlePath(c.c_str());
        if (!path.empty() && Path_HasPrefix(path, LoadSave_GameFolder()) && File_Exists(path.c_str()))
            return path;
    }
    return SystemSearched(name) ? std::string(name) : std::string();
}

void* FindModule(const std::string& path)
{
    void* found = nullptr;
    for (const auto& d : s_table)
        if (d->path == path)
            found = d->module;
    return found;
}

// The four runtime entry points a "RegisterCallbacks" function receives, in
// the order extension libraries rely on.
void HandOverCallbacks(void* entry)
{
    typedef void (*TRegister)(void*, void*, void*, void*);
    HTTP_REQ_CONTEXT* (*post)(int32_t, int32_t) = Async_PostEvent;
    int32_t (*create)(int32_t, ...) = DsMap_CreateWithEntries;
    bool (*addDouble)(int32_t, const char*, double) = DsMap_AddDoubleExt;
    bool (*addString)(int32_t, const char*, const char*) = DsMap_AddStringExt;
    reinterpret_cast<TRegister>(entry)(reinterpret_cast<void*>(post), reinterpret_cast<void*>(create),
                                       reinterpret_cast<void*>(addDouble), reinterpret_cast<void*>(addString));
}

bool PrepareCall(DLLDefinition* d)
{
    for (int32_t i = 0; i < d->argCount; ++i)
        d->argTypes[i] = d->argKinds[i] != 0 ? &ffi_type_pointer : &ffi_type_double;
    ffi_type* result = d->resultIsString ? &ffi_type_pointer : &ffi_type_double;
    return ffi_prep_cif(&d->cif, FFI_DEFAULT_ABI, static_cast<unsigned>(d->argCount), result, d->argTypes) == FFI_OK;
}

// External calls switched off ("-ext", the package header, "-steam", a chained
// game) load no library at all: loading alone would run its constructors.
bool ExternalCallsOff() { return CommandLine_Options().externalCallsOff || Game_Header().externalCallsOff; }

int32_t AddDefinition(std::unique_ptr<DLLDefinition> d)
{
    s_table.push_back(std::move(d));
    return static_cast<int32_t>(s_table.size()) - 1;
}

}  // namespace

int32_t DLL_Define(const char* dllName, const char* functionName, int32_t, int32_t argCount, const int32_t* argKinds,
                   bool resultIsString)
{
    const char* fname = functionName != nullptr ? functionName : "";
    if (argCount > DLL_MAX_ARGUMENTS) {
        DebugConsole->Output("ERROR :: DLL_Define :: function %s has too many parameters (limit 16) - has %d\n", fname,
                             argCount);
        return -1;
    }
    if (argCount < 0)
        return -1;
    if (argCount > 4) {
        bool anyString = false;
        for (int32_t i = 0; i < argCount; ++i)
            if (argKinds != nullptr && argKinds[i] != 0) {
                DebugConsole->Output(
                    "ERROR :: DLL_Define :: function %s has more than 4 parameters and they are not all numbers\n", fname);
                anyString = true;
            }
        if (anyString)
            return -1;
    }
    auto d = std::make_unique<DLLDefinition>();
    d->function = fname;
    d->argCount = argCount;
    for (int32_t i = 0; i < argCount; ++i)
        d->argKinds[i] = argKinds != nullptr && argKinds[i] != 0 ? 1 : 0;
    d->resultIsString = resultIsString;
    std::string path = ResolveLibrary(dllName);
    bool inGameFolder = !path.empty() && !SystemSearched(path.c_str());
    // Switched off, the definition of a library that exists is kept without
    // loading it: its calls return real 0 at once.
    if (ExternalCallsOff()) {
        if (!inGameFolder && !SystemLibrary_Exists(path.c_str())) {
            OutputConsole->Output("LoadLibraryA failed with error code %d\n", ERROR_MOD_NOT_FOUND);
            return -1;
        }
        d->path = path;
        return AddDefinition(std::move(d));
    }
    void* module = path.empty() ? nullptr : FindModule(path);
    if (module == nullptr) {
        if (path.empty()) {
            OutputConsole->Output("LoadLibraryA failed with error code %d\n", ERROR_MOD_NOT_FOUND);
            return -1;
        }
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = dlerror();
            DebugConsole->Output("%s\n", why != nullptr ? why : path.c_str());
            bool exists = inGameFolder || SystemLibrary_Exists(path.c_str());
            OutputConsole->Output("LoadLibraryA failed with error code %d\n",
                                  exists ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
            return -1;
        }
    }
    d->path = path;
    d->module = module;
    d->entry = dlsym(module, fname);
    if (d->entry == nullptr) {
        int32_t bytes = 0;
        for (int32_t i = 0; i < argCount; ++i)
            bytes += argKinds != nullptr && argKinds[i] != 0 ? 4 : 8;
        char decorated[300];
        std::snprintf(decorated, sizeof decorated, "_%s@%d", fname, bytes);
        d->entry = dlsym(module, decorated);
        d->stdcall = 1;
    }
    if (d->entry == nullptr || !PrepareCall(d.get()))
        return -1;
    void* entry = d->entry;
    int32_t index = AddDefinition(std::move(d));
    if (std::strstr(fname, "RegisterCallbacks") != nullptr)
        HandOverCallbacks(entry);
    return index;
}

void DLL_Call(int32_t index, int32_t argCount, const RValue* args, RValue* result)
{
    RValue_Clear(result);
    *result = RValue_Real(0.0);
    if (index < 0 || index >= static_cast<int32_t>(s_table.size()))
        return;
    DLLDefinition& d = *s_table[static_cast<size_t>(index)];
    if (argCount != d.argCount || d.module == nullptr || d.entry == nullptr)
        return;
    if (ExternalCallsOff())
        return;
    double reals[DLL_MAX_ARGUMENTS];
    const void* pointers[DLL_MAX_ARGUMENTS];
    void* values[DLL_MAX_ARGUMENTS];
    for (int32_t i = 0; i < argCount; ++i) {
        const RValue& a = args[i];
        if (d.argKinds[i] != 0) {
            if (RValue_Kind(a) == VALUE_STRING)
                pointers[i] = RValue_GetString(&a);
            else if (RValue_Kind(a) == VALUE_PTR)
                pointers[i] = a.ptr;
            else
                pointers[i] = nullptr;
            values[i] = &pointers[i];
        } else {
            // Numbers of every kind pass as their real value; other kinds as 0.
            reals[i] = RValue_Kind(a) == VALUE_STRING || RValue_Kind(a) == VALUE_PTR ? 0.0 : RValue_ToReal(&a);
            values[i] = &reals[i];
        }
    }
    if (d.resultIsString) {
        void* text = nullptr;
        ffi_call(&d.cif, FFI_FN(d.entry), &text, values);
        *result = RValue_String(static_cast<const char*>(text));
    } else {
        double value = 0.0;
        ffi_call(&d.cif, FFI_FN(d.entry), &value, values);
        *result = RValue_Real(value);
    }
}

void DLL_Free(const char* dllName)
{
    if (dllName == nullptr)
        return;
    bool freed = false;
    for (auto& d : s_table) {
        if (d->path != dllName)
            continue;
        if (!freed && d->module != nullptr) {
            dlclose(d->module);
            freed = true;
        }
        d->module = nullptr;
    }
}

int32_t DLL_Count() { return static_cast<int32_t>(s_table.size()); }

const char* DLL_Path(int32_t index)
{
    if (index < 0 || index >= DLL_Count())
        return nullptr;
    return s_table[static_cast<size_t>(index)]->path.c_str();
}

bool DLL_IsStdcall(int32_t index) { return index >= 0 && index < DLL_Count() && s_table[static_cast<size_t>(index)]->stdcall != 0; }
