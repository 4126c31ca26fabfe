// zip_unzip (archive, folder): the archive is read from the save copy first,
// else through the save mapping; entries go below the folder's save mapping.
#include "core/archive/unzip.h"
#include "core/file_sandbox.h"
#include "script/builtin_args.h"
#include "script/builtins/file_builtins.h"

BUILTIN(F_ZipUnzip)
{
    BuiltinReader<2> a(argc, args);
    const char* archive = a.S(0);
    const char* folder = a.S(1);
    bool found = false;
    std::string archivePath = LoadSave_ResolveExisting(archive, &found);
    if (!found)
        archivePath = LoadSave_SavePath(archive);
    std::string folderPath = LoadSave_SavePath(folder);
    if (folderPath.empty()) {
        LoadSave_Log("zip_unzip: the folder '%s' is outside the save area\n", folder != nullptr ? folder : "");
        result->val = 0;
        return;
    }
    result->val = Command_Unzip(archivePath, folderPath);
}
