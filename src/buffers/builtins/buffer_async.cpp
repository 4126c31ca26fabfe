// Asynchronous buffer save and load: the group state, submission, and the
// per-request work run from the pending-request list.
#include "buffers/builtins/buffer_async.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/buffer_registry.h"
#include "core/console.h"
#include "core/ds/ds_engine.h"
#include "core/error_hook.h"
#include "core/file_sandbox.h"
#include "core/memory_manager.h"
#include "core/process_dir.h"
#include "buffers/builtins/buffer_builtins.h"
#include "base/async_queue.h"
#include "script/builtin_args.h"

// Turns script calls into save or load jobs and later does their file work. A save or load call
// builds one item; outside a group Queue submits it at once, inside one it waits in s_group until
// the group end submits the list. AsyncSaveLoad_Submit wraps the list in a job and hands it to the
// submit hook, after which the request runs Process, Complete and Free in that order. Saves carry
// a copy of their bytes from the moment of the call, while loads carry the buffer's index and
// serial and touch the buffer when processed.
AsyncSaveLoadHooks g_AsyncSaveLoadHooks;

// The submit hook takes ownership of the job, so refusing one also has to free it. The -1 travels
// back through AsyncSaveLoad_Submit to the script.
int32_t AsyncSaveLoad_Refuse(AsyncSaveLoadJob* job)
{
    AsyncSaveLoad_Free(job);
    return -1;
}

namespace {

// At most one of the two lists is non-empty, because Queue turns away an item of the other kind.
// The lists own their items until AsyncSaveLoad_Submit takes them over or AsyncSaveLoad_ResetGroup
// frees them.
struct AsyncSaveLoadGroup {
    bool open = false;
    std::string name;
    AsyncSaveLoadItem* saves = nullptr;
    AsyncSaveLoadItem* loads = nullptr;
    std::string subtitle;
    std::string slotTitle;
    bool showDialog = true;
    int32_t savePadIndex = -1;
    int32_t saveSlotSize = -1;
};

AsyncSaveLoadGroup s_group;

// Frees a whole list and accepts null. The next pointer is read before the item is deleted, and
// free ignores the null data pointer of a load.
void FreeItems(AsyncSaveLoadItem* item)
{
    while (item != nullptr) {
        AsyncSaveLoadItem* next = item->next;
        std::free(item->fileName);
        std::free(item->data);
        delete item;
        item = next;
    }
}

// A group folder and file name stay inside the areas they are mapped onto:
// no absolute name and no ".." component.
bool InsideArea(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path[0] == '\\')
        return false;
    size_t start = 0;
    // Whole components are compared, so "a/../b" is refused at its second component while "a..b"
    // passes. Using <= lets the empty piece after a trailing slash be compared too; end + 1 then
    // passes the size and ends the loop.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// The whole file of a name, save area first, else the game folder.
uint8_t* ReadEither(const std::string& name, int32_t* length)
{
    return InsideArea(name) ? LoadSave_ReadExistingFile(name.c_str(), length) : nullptr;
}

// Writes to "group/file", so a save made outside a group lands in "default/". The check covers the
// joined path, and a refused one is reported and counts as a failed file.
bool SaveItem(const std::string& group, const AsyncSaveLoadItem* item)
{
    std::string path = group + "/" + (item->fileName != nullptr ? item->fileName : "");
    if (item->fileName == nullptr || !InsideArea(path) || path.size() > 1024) {
        LoadSave_ReportUnwritten(path.c_str());
        return false;
    }
    return LoadSave_WriteGameFile(path.c_str(), item->data, item->size);
}

bool LoadItem(const std::string& group, const AsyncSaveLoadItem* item)
{
    // The buffer may have been deleted since the call, and its index given
    // to a new buffer: the load then goes nowhere.
    IBuffer* buffer = Buffer_Get(item->buffer);
    // The serial tells the buffer seen at the call from a later one that reuses the same index.
    if (buffer == nullptr || Buffer_Serial(item->buffer) != item->bufferSerial || item->fileName == nullptr)
        return false;
    int32_t length = 0;
    // The group folder is tried first, then the bare name, so a load of "a.bin" outside a group
    // looks for "default/a.bin" before "a.bin".
    uint8_t* bytes = ReadEither(group + "/" + item->fileName, &length);
    if (bytes == nullptr)
        bytes = ReadEither(item->fileName, &length);
    if (bytes == nullptr)
        return false;
    // An empty file leaves the buffer unchanged but still counts as loaded.
    if (length > 0)
        Buffer_CopyIn(buffer, bytes, length, 0, item->size, item->offset, true, false, false);
    MemoryManager_Free(bytes);
    return true;
}

// Queues an item in the open group, or submits it alone as "default".
void Queue(RValue* result, bool save, AsyncSaveLoadItem* item)
{
    AsyncSaveLoadItem** own = save ? &s_group.saves : &s_group.loads;
    AsyncSaveLoadItem* other = save ? s_group.loads : s_group.saves;
    // The refused item is freed here because no list has taken it. The group stays open with what
    // it already holds, and the result keeps the -1 set by the caller.
    if (other != nullptr) {
        FreeItems(item);
        VM_BuiltinError("mixing async save and loads in the same group");
        return;
    }
    if (!s_group.open) {
        result->val = AsyncSaveLoad_Submit(save, item, "default", false);
        return;
    }
    // Items are pushed at the head, so files queued as a, b, c are processed as c, b, a. The
    // script gets -1 for now; the request id comes from the group end.
    item->next = *own;
    *own = item;
    result->val = -1;
}

}  // namespace

int32_t AsyncSaveLoad_Submit(bool save, AsyncSaveLoadItem* items, const char* groupName, bool fromGroup)
{
    // The items now belong to this call, so the group must drop its pointers before they can be
    // freed here or by the job.
    s_group.saves = nullptr;
    s_group.loads = nullptr;
    if (!save) {
        int32_t files = 0, bundled = 0;
        for (AsyncSaveLoadItem* item = items; item != nullptr; item = item->next) {
            DebugConsole->Output("LOAD: checking file %s\n", item->fileName);
            ++files;
            if (LoadSave_BundleFileExists(item->fileName))
                ++bundled;
        }
        DebugConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", files, bundled);
        // Either none or all of the files may come from the bundle: with three files, a count of 0
        // or 3 passes and 1 or 2 is refused.
        if (bundled != 0 && bundled != files) {
            FreeItems(items);
            VM_BuiltinError("Do not mix buffer loads from bundle and savedata in one group.");
            return -1;
        }
    }
    auto* job = new AsyncSaveLoadJob;
    job->items = items;
    job->groupName = strdup(groupName != nullptr ? groupName : "default");
    job->save = save;
    job->fromGroup = fromGroup;
    // The job belongs to the hook from here on and must not be touched afterwards, since the
    // default hook has already freed it on return.
    return g_AsyncSaveLoadHooks.submit(job);
}

// One failed file sets the status to 0 for the whole job, but the remaining files are still
// processed.
void AsyncSaveLoad_Process(AsyncSaveLoadJob* job)
{
    std::string group = job->groupName != nullptr ? job->groupName : "default";
    for (AsyncSaveLoadItem* item = job->items; item != nullptr; item = item->next) {
        bool done = job->save ? SaveItem(group, item) : LoadItem(group, item);
        if (!done)
            job->status = 0;
    }
}

// Reads the job without taking it; the request still owns it and frees it in its destructor.
int32_t AsyncSaveLoad_Complete(const AsyncSaveLoadJob* job, int32_t id, int32_t* mapOut)
{
    *mapOut = DsMap_CreateWithEntries(3, "id", static_cast<double>(id), nullptr, "status",
                                      static_cast<double>(job->status), nullptr, "error",
                                      static_cast<double>(job->error), nullptr);
    return ASYNC_EVENT_SAVE_LOAD;
}

void AsyncSaveLoad_Free(AsyncSaveLoadJob* job)
{
    if (job == nullptr)
        return;
    FreeItems(job->items);
    std::free(job->groupName);
    delete job;
}

// The lists are freed first, because assigning a fresh group would otherwise lose the pointers.
// The assignment also restores the option defaults.
void AsyncSaveLoad_ResetGroup()
{
    FreeItems(s_group.saves);
    FreeItems(s_group.loads);
    s_group = AsyncSaveLoadGroup();
}

// ---- Built-ins -------------------------------------------------------------------

BUILTIN(F_BUFFER_Save_Async)
{
    BuiltinReader<4> a(argc, args);
    result->val = -1;
    IBuffer* buffer = BufferFn_Checked(a.I(0));
    const char* name = a.S(1);
    int32_t offset = a.I(2);
    int32_t size = a.I(3);
    if (buffer == nullptr || name == nullptr)
        return;
    // The bytes are taken now, so the range must lie inside the buffer.
    if (offset < 0 || size < 0 || static_cast<int64_t>(offset) + size > buffer->Size()) {
        BufferFn_Report("buffer_save_async: offset and size must lie inside the buffer");
        return;
    }
    auto* item = new AsyncSaveLoadItem;
    item->fileName = strdup(name);
    item->size = size;
    item->offset = offset;
    // A size of 0 still allocates one byte, so malloc is not asked for zero bytes, whose result
    // may be null.
    item->data = static_cast<uint8_t*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (size > 0)
        std::memcpy(item->data, buffer->GetData() + offset, static_cast<size_t>(size));
    Queue(result, true, item);
}

BUILTIN(F_BUFFER_Load_Async)
{
    BuiltinReader<4> a(argc, args);
    result->val = -1;
    int32_t index = a.I(0);
    IBuffer* buffer = BufferFn_Checked(index);
    const char* name = a.S(1);
    int32_t offset = a.I(2);
    int32_t size = a.I(3);
    if (buffer == nullptr || name == nullptr)
        return;
    // A size of -1 is accepted here, unlike in a save, and is handed on unchanged to the copy when
    // the file has been read.
    if (offset < 0 || size < -1) {
        BufferFn_Report("buffer_load_async: illegal offset or size");
        return;
    }
    auto* item = new AsyncSaveLoadItem;
    item->buffer = index;
    item->bufferSerial = Buffer_Serial(index);
    item->fileName = strdup(name);
    item->size = size;
    item->offset = offset;
    Queue(result, false, item);
}

BUILTIN(F_BUFFER_Async_Group_Begin)
{
    BuiltinReader<1> a(argc, args);
    const char* name = a.S(0);
    if (s_group.open) {
        VM_BuiltinError("only one buffer group at a time");
        return;
    }
    if (name == nullptr)
        return;
    // The name becomes a folder in front of each file name, so it has to be a single path
    // component.
    if (std::strpbrk(name, " \t\r\n\\/") != nullptr) {
        VM_BuiltinError("Group name should not contain whitespace or slash characters.");
        return;
    }
    s_group.open = true;
    s_group.name = name;
}

BUILTIN(F_BUFFER_Async_Group_End)
{
    if (!s_group.open) {
        VM_BuiltinError("no matching buffer_group_begin");
        return;
    }
    // With no loads queued the group counts as a save, which also covers an empty group; that case
    // is caught by the null check below.
    bool save = s_group.loads == nullptr;
    AsyncSaveLoadItem* items = save ? s_group.saves : s_group.loads;
    // The name is copied before the group state is cleared. Closing the group ahead of the empty
    // check lets a new group begin even after that error.
    std::string name = s_group.name;
    s_group.open = false;
    s_group.name.clear();
    if (items == nullptr) {
        VM_BuiltinError("no content in group to save");
        return;
    }
    result->val = AsyncSaveLoad_Submit(save, items, name.c_str(), true);
}

BUILTIN(F_BUFFER_Async_Group_Option)
{
    BuiltinReader<2> a(argc, args);
    const char* option = a.S(0);
    if (option == nullptr)
        return;
    RValue* value = a.Value(1);
    // Text stays null for a value that is not a string; the two title options then store an empty
    // text and "temprloc" does nothing.
    const char* text = RValue_Kind(*value) == VALUE_STRING ? RValue_GetString(value) : nullptr;
    if (std::strcmp(option, "subtitle") == 0) {
        s_group.subtitle = text != nullptr ? text : "";
        result->val = 1;
    } else if (std::strcmp(option, "slottitle") == 0) {
        s_group.slotTitle = text != nullptr ? text : "";
        result->val = 1;
    } else if (std::strcmp(option, "showdialog") == 0) {
        s_group.showDialog = RValue_ToReal(value) > 0.5;
        result->val = 1;
    } else if (std::strcmp(option, "savepadindex") == 0) {
        s_group.savePadIndex = RValue_ToInt32(value);
    } else if (std::strcmp(option, "saveslotsize") == 0) {
        s_group.saveSlotSize = RValue_ToInt32(value);
    } else if (std::strcmp(option, "temprloc") == 0) {
        // Later saves may go below this path, but only inside the save or
        // temporary areas.
        if (text == nullptr)
            return;
        std::string path = Path_Resolve(text);
        const char* temp = File_GetTempDirectory();
        // The emptiness checks keep an unset folder from serving as a prefix.
        bool allowed = (!LoadSave_SaveFolder().empty() && Path_HasPrefix(path, LoadSave_SaveFolder())) ||
                       (temp != nullptr && temp[0] != '\0' && Path_HasPrefix(path, Path_Resolve(temp)));
        if (allowed)
            PathWhitelist_Add(WriteWhitelist, path.c_str(), true);
        else
            DebugConsole->Output("temprloc path outside the save and temporary areas ignored: %s\n", text);
    } else {
        DebugConsole->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option);
    }
}
