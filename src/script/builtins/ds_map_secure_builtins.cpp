// ds_map_secure_save, ds_map_secure_load and ds_map_secure_load_buffer: maps
// kept in machine-bound files in the save area.
#include <string>
#include <vector>

#include "core/buffer_registry.h"
#include "core/ds/ds_map_secure.h"
#include "core/file_sandbox.h"
#include "core/ibuffer.h"
#include "core/json/json_convert.h"
#include "core/memory_manager.h"
#include "script/builtin_args.h"
#include "script/builtins/ds_builtins.h"

// Saves a map as encoded JSON in a game file and decodes such data back into a map, from a file or
// a buffer. Both directions apply the same size limit, so whatever is written is small enough to
// load again.
BUILTIN(F_DsMapSecureSave)
{
    BuiltinReader<2> a(argc, args);
    // Stays 0 on every path, even after a completed write.
    DsResult_Real(result, 0);
    int32_t id = DsArg_Id(a, 0);
    const char* name = a.S(1);
    bool tooDeep = false;
    std::string json = DsMap_ToJsonText(id, &tooDeep);
    if (tooDeep)
        return;  // reported; an earlier file is kept rather than replaced by a cut one
    // An id that yields no text is still saved, as an empty object.
    std::string file = DsMapSecure_Encode(json.empty() ? "{ }" : json);
    if (name == nullptr)
        return;
    if (!file.empty() && file.size() <= static_cast<size_t>(DSMAP_SECURE_MAX_FILE_BYTES))
        LoadSave_WriteGameFile(name, file.data(), static_cast<int32_t>(file.size()));
    else
        LoadSave_ReportUnwritten(name);
}

BUILTIN(F_DsMapSecureLoad)
{
    BuiltinReader<1> a(argc, args);
    // Every early return below leaves -1 as the answer.
    DsResult_Real(result, -1);
    const char* name = a.S(0);
    std::string path = LoadSave_SavePath(name);
    if (path.empty())
        return;
    // The size is checked before reading, so an oversized file is not brought into memory.
    int32_t size = LoadSave_FileSize(path.c_str());
    if (size < 0 || size > DSMAP_SECURE_MAX_FILE_BYTES)
        return;
    int32_t got = 0;
    uint8_t* bytes = LoadSave_ReadFile(path.c_str(), &got);
    if (bytes == nullptr)
        return;
    DsResult_Real(result, DsMapSecure_Decode(bytes, static_cast<size_t>(got)));
    // The bytes belong to this function and must be released once decoding is done.
    MemoryManager_Free(bytes);
}

BUILTIN(F_DsMapSecureLoadBuffer)
{
    BuiltinReader<1> a(argc, args);
    DsResult_Real(result, -1);
    IBuffer* buffer = Buffer_Get(DsArg_Id(a, 0));
    if (buffer == nullptr || buffer->Size() <= 0 || buffer->Size() > DSMAP_SECURE_MAX_FILE_BYTES)
        return;
    // From the buffer's position onwards; the read advances it.
    std::vector<uint8_t> bytes(static_cast<size_t>(buffer->Size()));
    // `got` can be less than the full size: a 100-byte buffer at position 40 has only 60 left, so
    // only those are decoded.
    int32_t got = buffer->ReadBytes(bytes.data(), 1, buffer->Size());
    if (got <= 0)
        return;
    DsResult_Real(result, DsMapSecure_Decode(bytes.data(), static_cast<size_t>(got)));
}
