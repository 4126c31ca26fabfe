// The package's tables handed to the script engine, the code check and
// code run for no instance.
#include "script/script_package.h"

#include <vector>

#include "core/message_box.h"
#include "base/game_header.h"
#include "base/package_image.h"
#include "script/builtin_variables.h"
#include "script/code.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "script/script.h"
#include "script/startup_registry.h"
#include "script/vm_exec.h"
#include "script/vm_verify.h"
#include "script/vm_string_table.h"

namespace {
std::vector<const char*> s_strings;
}  // namespace


// The code and string tables found by the early pass, and the debug symbols.
void Script_TakePackageTables()
{
    LoadedPackage& pkg = Game_Package();
    ByteView v = pkg.View();
    CodePackageInfo info;
    info.image = pkg.image.data();
    info.imageSize = static_cast<uint32_t>(pkg.image.size());
    if (pkg.codeSeen) {
        info.codeChunk = pkg.image.data() + pkg.codeChunk;
        info.codeChunkSize = pkg.codeChunkLength;
        info.compiledCodePresent = true;
    }
    info.newLayout = Game_Header().newLayouts;
    if (!pkg.debugImage.empty()) {
        info.dbgImage = pkg.debugImage.data();
        info.dbgSize = static_cast<uint32_t>(pkg.debugImage.size());
        // The tables are indexed by code index; only whole words inside the
        // file are handed over.
        if (pkg.debugSources != 0)
            info.sourceOffsets = reinterpret_cast<const uint32_t*>(pkg.debugImage.data() + pkg.debugSources + 4);
        if (pkg.debugLines != 0)
            info.lineOffsets = reinterpret_cast<const uint32_t*>(pkg.debugImage.data() + pkg.debugLines + 4);
        ByteView d{pkg.debugImage.data(), pkg.debugImage.size()};
        uint32_t a = pkg.debugSources != 0 ? d.U32(pkg.debugSources) : 0;
        uint32_t b = pkg.debugLines != 0 ? d.U32(pkg.debugLines) : 0;
        uint32_t count = pkg.debugSources == 0 ? b : pkg.debugLines == 0 ? a : (a < b ? a : b);
        info.dbgCount = static_cast<int32_t>(count);
    }
    Code_SetPackage(info);
    const GameHeader& h = Game_Header();
    MessageBox_SetCaption(!h.displayName.empty() ? h.displayName.c_str() : h.projectName.c_str());
    s_strings.assign(pkg.stringCount, nullptr);
    // each entry is the offset of a length word and the text behind it; an
    // entry of 0 stays null
    for (uint32_t i = 0; i < pkg.stringCount; ++i) {
        uint32_t entry = v.U32(pkg.stringChunk + 4 + 4 * i);
        s_strings[i] = entry != 0 ? v.Text(entry + 4ull) : nullptr;
    }
    VM_SetPackageStrings(s_strings.data(), static_cast<int32_t>(s_strings.size()));
}

bool Script_RunCode(int32_t codeIndex)
{
    CCode* code = Code_Get(Code_Add(codeIndex, 0));
    if (code == nullptr)
        return false;
    RValue result = RValue_Real(0.0);
    Code_Execute_Report(nullptr, nullptr, code, &result, 0);
    RValue_Clear(&result);
    return true;
}

// Bytecode is outside input: every entry is checked against the tables it names.
bool Script_VerifyCode(std::string* error)
{
    VMVerifyLimits limits;
    limits.stringCount = static_cast<int32_t>(Game_Package().stringCount);
    limits.builtinCount = Function_GetCount();
    limits.scriptCount = Script_Count();
    limits.builtinVariableCount = g_BuiltinVariableCount;
    limits.oldNumbering = !Game_Header().newLayouts;
    return Code_VerifyAll(limits, error);
}

void Script_ShowLoadError(const char* text)
{
    Error_Show(text, true);
    g_LoadErrorShown = true;
}
