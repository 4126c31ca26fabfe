// Opening addresses and files, chaining to another game package, and the
// cloud built-ins (this platform has no cloud service: the id is returned
// and no event follows).
#include "store/builtins/url_cloud_builtins.h"

#include <string>

#include "core/console.h"
#include "core/file_sandbox.h"
#include "core/memory_manager.h"
#include "input/host/open_url.h"
#include "base/async_queue.h"
#include "base/chained_game.h"
#include "base/run_globals.h"
#include "base/command_line.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "store/builtins/platform_checks.h"

namespace {

// A bare name is a file of the save area or the game folder; file addresses
// otherwise are refused; the rest goes to the opener, which accepts only
// http, https and mailto and starts no shell.
int32_t OpenAddress(const char* text)
{
    std::string address;
    switch (OpenURL_Target(text, &address)) {
    case OPENURL_NO_FILE:
        Error_Report("Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or "
                     "included file.",
                     false);
        return 0;
    case OPENURL_FILE_SCHEME:
        Error_Report("file URI protocol not support.", false);
        return 0;
    case OPENURL_ADDRESS:
        break;
    }
    return OpenURL(address.c_str());
}

void UrlOpen(RValue* result, int argc, RValue* args, int expected)
{
    BuiltinReader<1> a(argc, args);
    if (!Platform_CheckCount(argc, expected) || !Platform_CheckType(Platform_IsString(*a.V(0))))
        return;
    *result = RValue_Real(OpenAddress(a.S(0)));
}

BUILTIN(F_UrlOpen) { UrlOpen(result, argc, args, 1); }
BUILTIN(F_UrlOpenExt) { UrlOpen(result, argc, args, 2); }
BUILTIN(F_UrlOpenFull) { UrlOpen(result, argc, args, 3); }
BUILTIN(F_UrlGetDomain) { *result = RValue_String("localhost"); }

// Asks for another package to run in this process once this tick ends,
// with this game to return to. The package is a file of the game folder
// (unless the save area has one of that name) or of the save area, and must
// exist; its save folder lies in the save area. The restart passes both in
// double quotes on its command line, so a name holding one is refused.
BUILTIN(F_QvwPlayerRun)
{
    BuiltinReader<2> a(argc, args);
    const char* name = a.S(0);
    const char* saveName = a.S(1);
    std::string package = LoadSave_BundleFileExists(name) && !LoadSave_SaveFileExists(name) ? LoadSave_BundlePath(name)
                                                                                            : LoadSave_SavePath(name);
    std::string saveFolder = LoadSave_SavePath(saveName);
    if (package.empty() || saveFolder.empty() || !LoadSave_FileExists(package.c_str()) ||
        package.find('"') != std::string::npos || saveFolder.find('"') != std::string::npos) {
        DebugConsole->Output("qvw_player_run: cannot run %s\n", name);
        return;
    }
    ChainedGameRequest& chain = Run_ChainedGame();
    chain.package = package;
    chain.saveFolder = saveFolder;
    chain.requested = true;
}
// A run after the first in this process was started by a restart.
BUILTIN(F_QvwPlayerRestarted) { *result = RValue_Real(Run_Globals().firstRun ? 0 : 1); }
BUILTIN(F_QvwPlayerLaunchArgs) { *result = RValue_String(CommandLine_Options().launchText.c_str()); }

bool CheckCloudArgs(const ArgReader& a)
{
    return Platform_CheckCount(a.Count(), 2) &&
           Platform_CheckType(Platform_IsString(*a.V(0)) || Platform_IsString(*a.V(1)));
}

BUILTIN(F_CloudStringSave)
{
    BuiltinReader<2> a(argc, args);
    if (!CheckCloudArgs(a))
        return;
    a.S(0);
    *result = RValue_Real(Async_PeekNextId());
}

// The file is read (save copy first) as the upload would need it.
BUILTIN(F_CloudFileSave)
{
    BuiltinReader<2> a(argc, args);
    if (!CheckCloudArgs(a))
        return;
    const char* name = a.S(0);
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadExistingFile(name, &size);
    if (data == nullptr) {
        DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    MemoryManager_Free(data);
    *result = RValue_Real(Async_PeekNextId());
}

BUILTIN(F_CloudSynchronise) { *result = RValue_Real(Async_PeekNextId()); }

const BuiltinRegistration kCloud[] = {
    {"cloud_file_save", F_CloudFileSave, 2, 1},
    {"cloud_string_save", F_CloudStringSave, 2, 1},
    {"cloud_synchronise", F_CloudSynchronise, 0, 1},
};

const BuiltinRegistration kUrls[] = {
    {"Quova_OpenURL", F_UrlOpen, 1, 0},
    {"url_open", F_UrlOpen, 1, 0},
    {"Quova_OpenURL_ext", F_UrlOpenExt, 2, 0},
    {"url_open_ext", F_UrlOpenExt, 2, 0},
    {"Quova_OpenURL_full", F_UrlOpenFull, 3, 0},
    {"url_open_full", F_UrlOpenFull, 3, 0},
    {"url_get_domain", F_UrlGetDomain, 1, 0},
};

const BuiltinRegistration kPlayerLaunch[] = {
    {"qvw_player_run", F_QvwPlayerRun, 4, 0},
    {"qvw_player_restarted", F_QvwPlayerRestarted, 0, 0},
    {"qvw_player_launch_args", F_QvwPlayerLaunchArgs, 0, 0},
};

}  // namespace

void Cloud_RegisterFunctions() { Function_AddTable(kCloud); }
void Url_RegisterFunctions() { Function_AddTable(kUrls); }
void PlayerLaunch_RegisterFunctions() { Function_AddTable(kPlayerLaunch); }
