// Host services as a module: the EXTN reader and the interpreter's extension calls.
#include "input/host/host_module.h"

#include "input/host/dialogs.h"
#include "input/host/extension.h"
#include "base/package_image.h"
#include "script/function_registry.h"
#include "script/startup_registry.h"

namespace {

// Connects the extension packages to the rest of the program. The EXTN chunk is read through
// ReadExtensions, the hooks let the interpreter find and call extension functions, and the steps
// prepare, initialise and finalise them. The last step resets the input query of the dialogs.
bool ReadExtensions(const PackageChunk& chunk, std::string* error)
{
    return Extension_Load(chunk.Payload(), chunk.length, chunk.image, chunk.imageSize, error);
}

// The hook returns nothing, so the answer of Extension_Call is dropped here.
void CallExtension(int32_t id, int32_t argc, RValue* args, RValue* result) { Extension_Call(id, argc, args, result); }

void InstallHooks()
{
    ExtensionFunctionHooks extensions;
    extensions.find = Extension_FindFunction;
    extensions.argCount = Extension_GetArgCount;
    extensions.call = CallExtension;
    Hooks_Install(g_ExtensionFunctionHooks, extensions, "host services");
}

const ModuleStep kSteps[] = {
    {StartupStep::Extension_Prepare, Extension_Prepare},
    {StartupStep::Extension_RunInit, Extension_RunInit},
    {StartupStep::Extension_RunFinal, Extension_RunFinal},
    {StartupStep::Dialog_FreeStrings, AlwaysStep<InputQuery_Reset>},
};

const ChunkRow kChunks[] = {{"EXTN", ReadExtensions}};

}  // namespace

const KinetModule g_HostModule = MakeModule("host services", InstallHooks, kSteps, kChunks);
