// The core runtime and the script engine as a module: their start-up and
// shutdown steps, the script chunk reader, and the views of the package that
// the interpreter and the code objects take once the early pass found them.
#include "script/script_module.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "core/alloc_log.h"
#include "core/checksum.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/ds/ds_map_secure.h"
#include "core/ds/ds_registry.h"
#include "core/ds/ds_report.h"
#include "core/file_replace.h"
#include "core/file_sandbox.h"
#include "core/ini.h"
#include "core/memory_manager.h"
#include "core/message_box.h"
#include "core/process_end.h"
#include "core/process_dir.h"
#include "core/random.h"
#include "core/threads.h"
#include "base/command_line.h"
#include "base/folders.h"
#include "base/game_header.h"
#include "base/game_options.h"
#include "base/package_image.h"
#include "base/machine_facts.h"
#include "script/startup_registry.h"
#include "script/alloc_call_stack.h"
#include "script/builtin_variables.h"
#include "script/builtins/ds_builtins.h"
#include "script/builtins/file_builtins.h"
#include "script/builtins/math_functions.h"
#include "script/code.h"
#include "script/constants.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "script/object_base.h"
#include "script/vm_verify.h"
#include "script/script.h"
#include "script/variable_access.h"
#include "script/variable_list.h"
#include "script/vm_exec.h"
#include "script/vm_handlers.h"
#include "script/variable_names.h"
#include "script/vm_string_table.h"

namespace {

bool PrepareConstants()
{
    const GameOptions& o = Game_Options();
    std::vector<const char*> names, values;
    for (const GameConstant& c : o.constants) {
        names.push_back(c.name.c_str());
        values.push_back(c.hasValue ? c.value.c_str() : nullptr);
    }
    return Code_Constant_Prepare(static_cast<int32_t>(names.size()), names.data(), values.data());
}

void SetFolders()
{
    LoadSave_SetFolders(GetGameDirectory().c_str(), GetSavePrePend().c_str(), ProgramDirectory_Init().c_str());
    // What a run killed while writing left in the save folder goes now.
    FileReplace_RemoveOrphans(LoadSave_SaveFolder());
    // Machine-bound map files are bound to this machine and this game.
    DsMapSecure_SetIdentity(Machine_Id(), static_cast<uint32_t>(Game_Header().gameId));
}

// Command-line settings the script engine reads (after every parse).
void ApplyCommandLine()
{
    const CommandLineOptions& cmd = CommandLine_Options();
    g_ErrorState.headless = cmd.headless;
    g_ErrorState.displayErrors = !cmd.noErrors;
    g_ErrorState.returnGame = cmd.hasReturnGame;
    g_CodeExecutorEnabled = cmd.codeExecution;
    g_VMTrace = cmd.trace;
}

// Header settings, as soon as the early pass read the header ("options.ini"
// has been read by then, so its Trace key is in the settings too).
void ApplyHeader()
{
    const GameHeader& h = Game_Header();
    g_SlotVariableMode = h.newLayouts;
    g_VMJSMode = h.jsMode;
    g_VMTrace = CommandLine_Options().trace;
}

// Game options, once the full pass read OPTN.
void ApplyOptions()
{
    const GameOptions& o = Game_Options();
    g_ErrorState.displayErrors = o.displayErrors && !CommandLine_Options().noErrors;
    g_ErrorState.abortOnAllErrors = o.allErrorsFatal;
    g_ReadUnsetAsError = o.uninitialisedAreErrors;
    g_ScriptHasCodeChunk = Game_Package().codeSeen;
}

// The game's generator starts from the seed of game preparation.
void SeedRandom() { Random_SetSeed(RANDOM_GAME_SEED); }

// Release mode binds the unchecked grid accessors; bounds checking the checked ones.
void SelectCheckedGridAccessors() { DsGrid_SelectAccessors(true); }
void SelectFastGridAccessors() { DsGrid_SelectAccessors(false); }

// Running out of memory on the game's thread writes the game's files as a
// fatal error's end does. Another thread ends the process without them: the
// game's thread owns their state and may be changing it; so does a process
// forked from the program.
void WriteFilesAfterOutOfMemory()
{
    if (Thread_GetMainThreadMark() != 0 && !Process_IsForkedChild())
        Startup_WriteGameFiles();
}

// Memory ran out again while the game's files were written: the ones still
// open are named. Only on the thread that writes them, which owns their state.
void NameUnwrittenAfterOutOfMemory()
{
    if (Thread_GetMainThreadMark() != 0 && !Process_IsForkedChild())
        File_NameUnwritten();
}

void InstallHooks()
{
    Console_Init();
    Script_InstallLookup();
    Hooks_LeaveUnset(g_ScriptFunctionHooks, &ScriptFunctionHooks::precompiled,
                     "every run here executes bytecode: none is precompiled");
    Error_InstallBuiltinHandler();
    ObjectBase_InstallValueHooks();
    Hooks_Set(g_FileParameterHooks, &FileParameterHooks::parameters, &CommandLine_Tokens, "script");
    Hooks_Set(g_MemLogHooks, &MemLogHooks::callStack, VM_AllocCallStack, "script");
    const char* atRegistration = "set when the data-structure built-ins are registered";
    Hooks_SetLater(g_DsHooks, &DsHooks::error, "script", atRegistration);
    Hooks_SetLater(g_DsHooks, &DsHooks::readReal, "script", atRegistration);
    Hooks_LeaveUnset(g_DsHooks, &DsHooks::line, "lines go to the consoles, which the null row writes to");
    // Seams of the interpreter's own that only tests replace.
    Hooks_LeaveUnset(g_VMMessageHooks, &VMMessageHooks::pump, "the interpreter paces the window's message pump itself");
    Hooks_LeaveUnset(g_RandomizeHooks, &RandomizeHooks::clockTicks, "randomize reads the clock, as the null row does");
    Hooks_LeaveUnset(g_FatalExitHooks, &FatalExitHooks::endProcess,
                     "a fatal error ends the process, as the null row does");
    Hooks_Set(g_MemoryManagerHooks, &MemoryManagerHooks::writeGameFiles, WriteFilesAfterOutOfMemory, "script",
              "memory manager: game files");
    Hooks_Set(g_MemoryManagerHooks, &MemoryManagerHooks::nameUnwrittenFiles, NameUnwrittenAfterOutOfMemory, "script",
              "memory manager: unwritten game files");
}

const ModuleStep kSteps[] = {
    {StartupStep::Console_Configure, AlwaysStep<ApplyCommandLine>},
    {StartupStep::Header_Apply, AlwaysStep<ApplyHeader>},
    {StartupStep::Options_Apply, AlwaysStep<ApplyOptions>},
    {StartupStep::Random_SeedStart, AlwaysStep<SeedRandom>},
    {StartupStep::Thread_MarkMain, AlwaysStep<Thread_SetMainThreadMark>},
    {StartupStep::MemoryManager_DumpTotal, AlwaysStep<MemoryManager_DumpTotal>},
    {StartupStep::Timing_Init, AlwaysStep<Timing_Init>},
    {StartupStep::CRC32_InitTable, AlwaysStep<CRC32_InitTable>},
    {StartupStep::TempDirectory_Init, AlwaysStep<TempDirectory_Init>},
    {StartupStep::Constant_RegisterBuiltins, AlwaysStep<Constant_RegisterBuiltins>},
    {StartupStep::LoadSave_Init, AlwaysStep<SetFolders>},
    {StartupStep::DsGrid_SelectCheckedAccessors, AlwaysStep<SelectCheckedGridAccessors>},
    {StartupStep::DsGrid_SelectFastAccessors, AlwaysStep<SelectFastGridAccessors>},
    {StartupStep::Script_DeleteAll, AlwaysStep<Script_DeleteAll>},
    {StartupStep::Code_Constant_Prepare, PrepareConstants},
    {StartupStep::Script_Prepare, Script_Prepare},
    {StartupStep::Variable_InitGlobalUsed, AlwaysStep<Variable_InitGlobalUsed>},
    {StartupStep::Constant_FreeAll, AlwaysStep<Constant_FreeAll>},
    {StartupStep::Function_Clear, AlwaysStep<Function_Clear>},
    {StartupStep::Code_Variable_Shutdown, AlwaysStep<Code_Variable_Shutdown>},
    {StartupStep::Ds_DestroyAll, AlwaysStep<Ds_DestroyAll>},
    {StartupStep::Script_Shutdown, AlwaysStep<Script_Shutdown>},
    // Room and start-up code objects wrap the package's bytecode: they go with
    // the run, so a restart's next package never meets them.
    {StartupStep::Code_Main_Shutdown, AlwaysStep<Code_TableClear>},
    {StartupStep::Variable_BuiltIn_Clear, AlwaysStep<Variable_BuiltIn_Clear>},
    {StartupStep::TempDirectory_Shutdown, AlwaysStep<TempDirectory_Shutdown>},
    {StartupStep::File_CloseAll, AlwaysStep<File_CloseAll>},
    {StartupStep::VM_Init, AlwaysStep<VM_Init>},
    {StartupStep::Console_Shutdown, AlwaysStep<Console_Shutdown>},
    {StartupStep::Error_ClearFatal, AlwaysStep<Error_ResetState>},
    {StartupStep::QVObjectBase_FreeAll, AlwaysStep<GlobalObject_Destroy>},
};

const ChunkRow kChunks[] = {
    {.tag = "SCPT", .read = Script_Load, .check = Script_CheckChunk, .entrySize = 8, .once = true}};

}  // namespace

const KinetModule g_ScriptModule = MakeModule("script", InstallHooks, kSteps, kChunks);
