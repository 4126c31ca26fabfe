// File-name built-ins, program start, command-line parameters and the
// environment.
#include "core/console.h"
#include "core/file_sandbox.h"
#include "core/process_dir.h"
#include "script/builtin_args.h"
#include "script/builtins/file_builtins.h"
#include "script/error_report.h"

namespace {

// Folder part before the last "\" or "/" (empty without one); `sep` gets
// the separator that ended it.
std::string FolderPart(const std::string& name, char* sep)
{
    // Either separator counts, whichever comes last: "a/b\c.txt" gives the folder "a/b" and the
    // separator "\".
    size_t cut = name.find_last_of("\\/");
    if (cut == std::string::npos)
        return std::string();
    *sep = name[cut];
    return name.substr(0, cut);
}

// The folder part of a name; for a name without one, the folder of the file
// it names in the save area or the game folder (empty when in neither).
std::string NameFolder(const char* name, char* sep)
{
    std::string folder = FolderPart(name, sep);
    if (folder.empty()) {
        bool found = false;
        std::string path = LoadSave_ResolveExisting(name, &found);
        // The separator is now taken from the resolved path, so it suits the folder returned
        // rather than the bare name.
        if (found)
            folder = FolderPart(path, sep);
    }
    return folder;
}

}  // namespace

// Before the command line is known the game has no parameters.
const std::vector<std::string>& File_NoParameters()
{
    // A static list, because callers receive a reference that has to outlive the call.
    static const std::vector<std::string> none;
    return none;
}

// Starts out pointing at File_NoParameters, so the parameter built-ins can call the hook without a
// null check.
FileParameterHooks g_FileParameterHooks;

BUILTIN(F_FilenameName)
{
    BuiltinReader<1> a(argc, args);
    const char* name = a.OptS(0, nullptr);
    FileFn_SetString(result, Filename_Name(name));
}

BUILTIN(F_FilenamePath)
{
    BuiltinReader<1> a(argc, args);
    const char* name = a.OptS(0, nullptr);
    if (name == nullptr) {
        // Raised with true, unlike FileFn_Report, which passes false for its non-fatal reports.
        Error_Report("null string passed to filename_path", true);
        return;
    }
    char sep = '\\';
    std::string folder = NameFolder(name, &sep);
    // The separator appended is the kind the path itself uses.
    if (!folder.empty())
        folder += sep;
    FileFn_SetString(result, folder);
}

BUILTIN(F_FilenameDir)
{
    BuiltinReader<1> a(argc, args);
    const char* name = a.OptS(0, nullptr);
    if (name == nullptr) {
        Error_Report("null string passed to filename_dir", true);
        return;
    }
    char sep = '\\';
    std::string folder = NameFolder(name, &sep);
    // A doubled separator leaves one at the end of the folder: "a//b" is cut to "a/" and then to
    // "a". The size test keeps a folder that is nothing but a separator.
    if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    FileFn_SetString(result, folder);
}

BUILTIN(F_FilenameDrive) { BuiltinReader<1> a(argc, args); FileFn_SetString(result, Filename_Drive(a.OptS(0, nullptr))); }
BUILTIN(F_FilenameExt) { BuiltinReader<1> a(argc, args); FileFn_SetString(result, Filename_Ext(a.OptS(0, nullptr))); }

BUILTIN(F_FilenameChangeExt)
{
    BuiltinReader<2> a(argc, args);
    const char* name = a.OptS(0, nullptr);
    const char* ext = a.OptS(1, nullptr);
    if (name == nullptr) {
        FileFn_SetString(result, "");
        return;
    }
    std::string n(name);
    std::string e(ext != nullptr ? ext : "");
    // Only the last dot counts: "a.tar.gz" with ".zip" gives "a.tar.zip". A name without a dot
    // gets one if the extension lacks it, so "save" with "bak" gives "save.bak", while an empty
    // extension leaves it unchanged.
    size_t dot = n.find_last_of('.');
    if (dot != std::string::npos)
        n = n.substr(0, dot) + e;
    else
        n += (!e.empty() && e[0] != '.' ? "." : "") + e;
    FileFn_SetString(result, n);
}

BUILTIN(F_ExecuteProgram)
{
    BuiltinReader<3> a(argc, args);
    const char* program = a.OptS(0, nullptr);
    const char* arguments = a.OptS(1, nullptr);
    int wait = a.OptI(2, 0);
    // 0 stands for a successful start, not for the program's own exit code; a failed start turns
    // it into -1.
    result->val = 0;
    if (!File_ExecuteProgram(program, arguments, nullptr, wait)) {
        DebugConsole->Output("Cannot execute %s\n", program != nullptr ? program : "");
        result->val = -1;
    }
}

BUILTIN(F_ExecuteShell)
{
    BuiltinReader<2> a(argc, args);
    const char* file = a.OptS(0, nullptr);
    if (file == nullptr)
        return;
    const char* arguments = a.OptS(1, nullptr);
    // Only a failure sets the result; after a successful start it keeps the value it had on entry.
    if (!File_ExecuteShell(file, arguments, nullptr)) {
        DebugConsole->Output("Cannot execute %s\n", file);
        result->val = -1;
    }
}

BUILTIN(F_ParameterCount)
{
    // The hook is called on every use rather than cached, so a list installed later is picked up.
    result->val = static_cast<double>(g_FileParameterHooks.parameters().size());
}

BUILTIN(F_ParameterString)
{
    BuiltinReader<1> a(argc, args);
    int n = a.OptI(0, -1);
    std::string text;
    // Counts from zero: with two parameters, 0 and 1 return text, while -1, 2 or a missing
    // argument give an empty string.
    if (n >= 0 && static_cast<size_t>(n) < g_FileParameterHooks.parameters().size())
        text = g_FileParameterHooks.parameters()[n];
    FileFn_SetString(result, text);
}

BUILTIN(F_EnvironmentGetVariable)
{
    BuiltinReader<1> a(argc, args);
    const char* name = a.OptS(0, nullptr);
    // An unset variable reads as an empty string, so a script cannot tell it from one set to
    // nothing.
    FileFn_SetString(result, Environment_GetVariable(name).value_or(std::string()));
}
