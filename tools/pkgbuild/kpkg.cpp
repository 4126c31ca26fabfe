// kpkg: builds a game package from a readable source file.
//   kpkg SOURCE -o OUTPUT     package from source; every call is checked
//                            against the program's built-ins and the
//                            package's own functions first, and every
//                            built-in variable against the program's; the
//                            debug-symbol file (OUTPUT's name ending
//                            ".qvdebug") is written beside it
//   kpkg --seeds FOLDER [OGG] the built-in seed packages, one file each (OGG:
//                            an Ogg Vorbis file for the compressed sounds)
//   kpkg --help               the usage, on standard output
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "call_check.h"
#include "debug_symbols.h"
#include "run/modules.h"
#include "base/run_log.h"
#include "run/builtins/family_order.h"
#include "script/builtin_variables.h"
#include "script/function_registry.h"
#include "seeds.h"
#include "source.h"

static bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

static bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}

// The program's built-in table, by name (the first entry of a name wins, as
// in the program's own lookup).
static pkgbuild::BuiltinLookup ProgramBuiltins()
{
    auto table = std::make_shared<std::map<std::string, int32_t>>();
    // Each family's registrar alone, with the engine's trace lines kept off
    // the terminal: no start-up step and no log lines.
    Log_Configure(true, nullptr, nullptr);
    size_t groups = 0;
    const BuiltinGroup* list = BuiltinFamilies_List(&groups);
    for (size_t g = 0; g < groups; ++g)
        list[g].registrar();
    for (int32_t i = 0; i < Function_GetCount(); ++i) {
        const char* name = nullptr;
        int32_t count = 0;
        Function_GetEntry(i, &name, nullptr, &count, nullptr);
        if (name != nullptr)
            table->emplace(name, count);
    }
    return [table](const std::string& name, int32_t* count) {
        auto it = table->find(name);
        if (it == table->end())
            return false;
        *count = it->second;
        return true;
    };
}

// The program's built-in variables, by name.
static pkgbuild::BuiltinVariableLookup ProgramVariables()
{
    Variable_Init();
    return [](const std::string& name) { return Variable_BuiltIn_Find(name.c_str()) >= 0; };
}

// Prints the findings of the call and built-in variable checks in line
// order, up to the first unknown name; false when there is one.
static bool CheckNames(const char* source, const pkgbuild::PackageBuilder& package)
{
    if (!Modules_Install()) {
        std::fprintf(stderr, "kpkg: the program's built-in table could not be read\n");
        return false;
    }
    for (const pkgbuild::CallFinding& f : pkgbuild::Source_CheckNames(package, ProgramBuiltins(), ProgramVariables())) {
        std::fprintf(stderr, "kpkg: %s: line %d: %s\n", source, f.line, f.text.c_str());
        if (f.error)
            return false;
    }
    return true;
}

static const char kUsage[] = "usage: kpkg SOURCE -o OUTPUT\n       kpkg --seeds FOLDER [OGG]\n";

int main(int argc, char** argv)
{
    // Asked for, the usage is the answer; after a wrong command line, a fault.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--seeds") == 0) {
        std::vector<uint8_t> ogg;
        if (argc == 4 && !ReadFile(argv[3], &ogg)) {
            std::fprintf(stderr, "kpkg: cannot read %s\n", argv[3]);
            return 1;
        }
        for (const auto& seed : pkgbuild::Seed_All(ogg)) {
            std::string path = std::string(argv[2]) + "/" + seed.first + ".win";
            if (!WriteFile(path, seed.second)) {
                std::fprintf(stderr, "kpkg: cannot write %s\n", path.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (argc != 4 || std::strcmp(argv[2], "-o") != 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    pkgbuild::PackageBuilder package;
    std::string error;
    if (!pkgbuild::Source_ParseFile(argv[1], package, &error)) {
        std::fprintf(stderr, "kpkg: %s\n", error.c_str());
        return 1;
    }
    if (!CheckNames(argv[1], package))
        return 1;
    if (!WriteFile(argv[3], package.Build())) {
        std::fprintf(stderr, "kpkg: cannot write %s\n", argv[3]);
        return 1;
    }
    // Error reports of the game name the source line and show it.
    std::string symbols = pkgbuild::DebugSymbols_PathFor(argv[3]);
    std::vector<uint8_t> source;
    if (!symbols.empty() &&
        (!ReadFile(argv[1], &source) ||
         !WriteFile(symbols, pkgbuild::DebugSymbols_Build(package, std::string(source.begin(), source.end()))))) {
        std::fprintf(stderr, "kpkg: cannot write %s\n", symbols.c_str());
        return 1;
    }
    return 0;
}
