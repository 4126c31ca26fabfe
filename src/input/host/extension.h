// Extension packages carried in the game package ("EXTN"): groups of files
// whose functions scripts call by name, either exported by a native library
// or implemented as scripts, with an initialisation and a finalisation
// function per file run at game start and end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/rvalue.h"

class CInstance;

constexpr int32_t EXTENSION_FILE_DLL = 1;
constexpr int32_t EXTENSION_FILE_SCRIPTS = 4;
constexpr int32_t EXTENSION_KIND_STRING = 1;
constexpr int32_t EXTENSION_KIND_REAL = 2;

class CExtensionPackage;

struct CExtensionConstant {
    std::string name;
    std::string value;
};

class CExtensionFunction {
public:
    virtual ~CExtensionFunction() = default;
    std::string name;          ///< the name scripts use
    std::string externalName;  ///< the library export
    int32_t kind = 0;
    int32_t id = -1;
    int32_t argCount = 0;
    int32_t argKinds[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    int32_t resultKind = EXTENSION_KIND_REAL;
    std::string extra;
    CExtensionPackage* package = nullptr;
    /// Kind of argument i; 2 (real) from index 16 on.
    int32_t ArgKind(int32_t i) const { return i >= 0 && i < 16 ? argKinds[i] : EXTENSION_KIND_REAL; }
};

class CExtensionFile {
public:
    virtual ~CExtensionFile() = default;
    std::string fileName;
    int32_t kind = 0;
    std::string initFunction;
    std::string finalFunction;
    std::vector<CExtensionFunction> functions;
    std::vector<CExtensionConstant> constants;
};

class CExtensionPackage {
public:
    CExtensionPackage();
    virtual ~CExtensionPackage() = default;
    std::string name;
    std::string text2;
    std::string text3;
    std::vector<CExtensionFile> files;
};

/// What running the initialisation and finalisation functions needs from the
/// world: a temporary instance to serve as self and other.
/// The null row makes none: the functions then run with no instance.
struct ExtensionHostHooks {
    static constexpr const char* kName = "extension host";
    CInstance* (*createTemporary)() = []() -> CInstance* { return nullptr; };
    void (*destroyTemporary)(CInstance* instance) = [](CInstance*) {};
};
ExtensionHostHooks& Extension_HostHooks();

/// Reads the "EXTN" chunk; false with `error` when a record lies outside the
/// package or a count is larger than the chunk can hold.
bool Extension_Load(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize,
                    std::string* error);
/// Binds library functions and builds the id tables; always true.
bool Extension_Prepare();
/// Id of the first function of that exact name, in package, file and
/// function order; -1 when none.
int32_t Extension_FindFunction(const char* name);
/// Argument count of the function with that id, or -100.
int32_t Extension_GetArgCount(int32_t id);
/// Calls function `id` (result preset to real 0); false for an unknown id.
bool Extension_Call(int32_t id, int32_t argc, RValue* args, RValue* result);
bool Extension_RunInit();
bool Extension_RunFinal();
/// Frees every package and table (end of a run).
void Extension_FreeAll();
