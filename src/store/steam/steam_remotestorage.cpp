// The store layer's cloud files, file sharing and the older workshop publish.
#include "store/steam/steam_remotestorage.h"

#include <cstring>
#include <vector>

#include "core/console.h"
#include "core/file_sandbox.h"
#include "core/memory_manager.h"
#include "store/steam/steam_callbacks.h"
#include "store/steam/steam_layer.h"

namespace {

// Reads, writes and shares the game's cloud files and runs the two-stage workshop publish.
// Steam_RemoteStorage_PublishWorkshopFile fills s_publish and asks for one share per file; their
// answers reach OnPublishShare, and the last one issues the publish call, whose answer goes to
// RemoteStorageCallbacks and ends the publish. A plain Steam_RemoteStorage_FileShare uses the same
// share handler but leaves s_publish alone. Steam_RemoteStorage_Init must run before a publish,
// because it creates the handler that the publish call is bound to.
constexpr int32_t kFileShareResultId = 1307;
constexpr int32_t kPublishResultId = 1309;
constexpr uint32_t kAllPlatforms = 0xFFFFFFFFu;

void* Storage() { return Steam_Context().remoteStorage; }
const SteamApi& Api() { return Steam_Api(); }

bool LoggedOn()
{
    void* user = Steam_Context().user;
    return user != nullptr && Api().SteamAPI_ISteamUser_BLoggedOn(user);
}

bool Exists(const char* name) { return Api().SteamAPI_ISteamRemoteStorage_FileExists(Storage(), name); }

void OnPublishShare(bool failed);

// One share's answer; a publish share also advances the publish.
class CFileShareResultHandler {
public:
    explicit CFileShareResultHandler(bool forPublish) : m_publish(forPublish), m_result(kFileShareResultId) {}
    void Bind(SteamAPICall_t call)
    {
        // Copied first because a failed bind may already have deleted this handler, so m_publish
        // cannot be read after it.
        bool publish = m_publish;
        // No answer will come: a publish counts the share as failed so it
        // does not wait for ever.
        if (!CallResult_BindOrDelete(this, m_result, call, &CFileShareResultHandler::OnResult) && publish)
            OnPublishShare(true);
    }

private:
    // ioFailure is tested before r is read, and a result other than 1 counts as a failure too.
    void OnResult(RemoteStorageFileShareResult_t* r, bool ioFailure)
    {
        bool failed = true;
        if (ioFailure)
            DebugConsole->Output(m_publish ? "File share failed: IO Failure\n" : "File share failed : IO Failure\n");
        else if (r->result != 1)
            DebugConsole->Output("File share failed with error: %d\n", r->result);
        else {
            DebugConsole->Output("File share success\n");
            failed = false;
        }
        if (m_publish)
            OnPublishShare(failed);
        // The handler was made with new and its maker keeps no pointer, so it frees itself here.
        // m_publish has to be read before this line, and no member may be touched after it.
        delete this;
    }

    bool m_publish;
    CCallResult<CFileShareResultHandler, RemoteStorageFileShareResult_t> m_result;
};

class RemoteStorageCallbacks {
public:
    RemoteStorageCallbacks() : m_result(kPublishResultId) {}
    void Bind(SteamAPICall_t call);

private:
    void OnPublished(RemoteStoragePublishFileResult_t* r, bool ioFailure);
    CCallResult<RemoteStorageCallbacks, RemoteStoragePublishFileResult_t> m_result;
};

// Holds one publish at a time. The texts are copied because the publish call is made later, from a
// share's answer, when the caller's pointers may no longer be valid.
struct PublishState {
    bool inProgress = false;
    bool shareFailed = false;
    int32_t outstanding = 0;
    std::string file, preview, title, description;
    RemoteStorageCallbacks* handler = nullptr;
};
PublishState s_publish;

void RemoteStorageCallbacks::Bind(SteamAPICall_t call)
{
    m_result.Set(call, this, &RemoteStorageCallbacks::OnPublished);
    // No answer will come for a call that was not made.
    if (!m_result.Bound())
        s_publish.inProgress = false;
}

void RemoteStorageCallbacks::OnPublished(RemoteStoragePublishFileResult_t* r, bool ioFailure)
{
    if (ioFailure || r->result != 1)
        DebugConsole->Output("Error publishing to workshop - error code %d\n", ioFailure ? 0 : r->result);
    else
        DebugConsole->Output("workshop publish success\n");
    // Cleared after a failure as well, so that the game can publish again.
    s_publish.inProgress = false;
}

// Counts one share's answer and goes on only when none is outstanding. A failure is remembered:
// with two shares, a failed first one sets shareFailed and takes the count from 2 to 1; a good
// second one takes it to 0, but shareFailed still holds and nothing is published.
void OnPublishShare(bool failed)
{
    s_publish.shareFailed = s_publish.shareFailed || failed;
    if (--s_publish.outstanding > 0)
        return;
    // Without a publish call no later answer would clear inProgress, so it is cleared here.
    if (s_publish.shareFailed) {
        s_publish.inProgress = false;
        return;
    }
    SteamAPICall_t call = Api().SteamAPI_ISteamRemoteStorage_PublishWorkshopFile(
        Storage(), s_publish.file.c_str(), s_publish.preview.c_str(), Api().SteamAPI_ISteamUtils_GetAppID(Steam_Context().utils),
        s_publish.title.c_str(), s_publish.description.c_str(), 0, nullptr, 0);
    s_publish.handler->Bind(call);
}

}  // namespace

void Steam_RemoteStorage_Init()
{
    s_publish = PublishState();
    s_publish.handler = new RemoteStorageCallbacks();
}

void Steam_RemoteStorage_Shutdown()
{
    delete s_publish.handler;
    s_publish = PublishState();
}

double Steam_RemoteStorage_IsCloudEnabledForApp() { return Api().SteamAPI_ISteamRemoteStorage_IsCloudEnabledForApp(Storage()) ? 1 : 0; }
double Steam_RemoteStorage_IsCloudEnabledForAccount()
{
    return Api().SteamAPI_ISteamRemoteStorage_IsCloudEnabledForAccount(Storage()) ? 1 : 0;
}
double Steam_RemoteStorage_FilePersisted(const char* name) { return Api().SteamAPI_ISteamRemoteStorage_FilePersisted(Storage(), name) ? 1 : 0; }

double Steam_RemoteStorage_GetQuota(bool total)
{
    int32_t all = 0, available = 0;
    Api().SteamAPI_ISteamRemoteStorage_GetQuota(Storage(), &all, &available);
    return total ? all : available;
}

double Steam_RemoteStorage_FileWrite(const char* name, const char* data, int32_t count, size_t length)
{
    // Negative counts become 0 before the unsigned comparison, where -1 would turn into a huge
    // number and be cut to the whole length instead. A count of 10 with 4 bytes of data becomes 4.
    if (count < 0)
        count = 0;
    if (static_cast<size_t>(count) > length)
        count = static_cast<int32_t>(length);
    Api().SteamAPI_ISteamRemoteStorage_FileForget(Storage(), name);
    if (!Api().SteamAPI_ISteamRemoteStorage_FileWrite(Storage(), name, data, count))
        return 0;
    Api().SteamAPI_ISteamRemoteStorage_SetSyncPlatforms(Storage(), name, kAllPlatforms);
    return 1;
}

double Steam_RemoteStorage_FileWriteFile(const char* name, const char* localName)
{
    bool found = false;
    std::string path = LoadSave_ResolveExisting(localName, &found);
    if (!found || path.empty()) {
        DebugConsole->Output("Failed to find local file %s\n", localName);
        return 0;
    }
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadFile(path.c_str(), &size);
    if (data == nullptr) {
        DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return 0;
    }
    double result = Steam_RemoteStorage_FileWrite(name, reinterpret_cast<const char*>(data), size, static_cast<size_t>(size));
    // The result is held in a variable so that the buffer is freed whether or not the write
    // succeeded.
    MemoryManager_Free(data);
    return result;
}

// The size the library reports is held to a limit and the read checked
// against it; the text ends at its first 0 byte.
std::string Steam_RemoteStorage_FileRead(const char* name)
{
    if (!Exists(name)) {
        DebugConsole->Output("File read failed: file does not exist\n");
        return std::string();
    }
    int32_t size = Api().SteamAPI_ISteamRemoteStorage_GetFileSize(Storage(), name);
    if (size <= 0 || size > CLOUD_FILE_READ_MAX)
        return std::string();
    // One byte more than the file, set to 0, so the text ends inside the block even when the file
    // holds no 0 byte.
    std::vector<char> block(static_cast<size_t>(size) + 1, '\0');
    // A short read gives an empty text, not the part that arrived.
    if (Api().SteamAPI_ISteamRemoteStorage_FileRead(Storage(), name, block.data(), size) != size)
        return std::string();
    return std::string(block.data());
}

double Steam_RemoteStorage_FileDelete(const char* name) { return Api().SteamAPI_ISteamRemoteStorage_FileDelete(Storage(), name) ? 1 : 0; }
double Steam_RemoteStorage_FileExists(const char* name) { return Exists(name) ? 1 : 0; }
double Steam_RemoteStorage_GetFileSize(const char* name) { return Api().SteamAPI_ISteamRemoteStorage_GetFileSize(Storage(), name); }

double Steam_RemoteStorage_FileShare(const char* name)
{
    if (!LoggedOn()) {
        DebugConsole->Output("File share failed: must be logged on\n");
        return 0;
    }
    if (!Exists(name)) {
        DebugConsole->Output("File share failed: \"%s\" does not exist, must write first\n", name);
        return 0;
    }
    DebugConsole->Output("Uploading %s to cloud...\n", name);
    (new CFileShareResultHandler(false))->Bind(Api().SteamAPI_ISteamRemoteStorage_FileShare(Storage(), name));
    // This says only that the share was asked for; its outcome goes to the console.
    return 1;
}

double Steam_RemoteStorage_PublishWorkshopFile(const char* file, const char* preview, const char* title, const char* description)
{
    if (s_publish.inProgress) {
        DebugConsole->Output("Workshop publish already in progress...\n");
        return 0;
    }
    // The preview is optional, so an empty one is skipped. A file that is named must already be in
    // cloud storage, because sharing works on stored files.
    for (const char* name : {file, preview}) {
        if (name == preview && name[0] == '\0')
            continue;
        if (!Exists(name)) {
            DebugConsole->Output("Write file \"%s\" to remote storage first\n", name);
            return 0;
        }
    }
    if (!LoggedOn()) {
        DebugConsole->Output("Workshop publish error - user must be logged on\n");
        return 0;
    }
    DebugConsole->Output("workshop publish - uploading to cloud...\n");
    // The checks above come before the first change, so a refused publish leaves s_publish as it
    // was.
    s_publish.inProgress = true;
    s_publish.shareFailed = false;
    s_publish.file = file;
    s_publish.preview = preview;
    s_publish.title = title;
    s_publish.description = description;
    // Set before either bind, since a bind that fails calls OnPublishShare at once. Counting up
    // share by share would let a failed first bind reach 0 and end the publish while the preview's
    // share was still to be made.
    s_publish.outstanding = preview[0] != '\0' ? 2 : 1;
    (new CFileShareResultHandler(true))->Bind(Api().SteamAPI_ISteamRemoteStorage_FileShare(Storage(), file));
    if (preview[0] != '\0')
        (new CFileShareResultHandler(true))->Bind(Api().SteamAPI_ISteamRemoteStorage_FileShare(Storage(), preview));
    return 1;
}
