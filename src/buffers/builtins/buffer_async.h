// Asynchronous buffer saves and loads: items queued by the built-ins (alone
// or in a named group) and processed in the next asynchronous phase, which
// fires the "Save-Load" event with "id", "status" and "error".
#pragma once

#include <cstdint>

/// One file of a request.
struct AsyncSaveLoadItem {
    AsyncSaveLoadItem* next = nullptr;
    int32_t buffer = -1;        // target buffer index (loads)
    uint64_t bufferSerial = 0;  // and the serial of the buffer it held then
    char* fileName = nullptr;   // owned copy
    uint8_t* data = nullptr;    // saves: the bytes taken at the call, owned
    int32_t size = 0;
    int32_t offset = 0;
};

/// The work of one request.
struct AsyncSaveLoadJob {
    AsyncSaveLoadItem* items = nullptr;
    char* groupName = nullptr;
    bool save = true;
    int32_t status = 1;  // 1 every file done, 0 some file failed
    int32_t error = 0;
    bool fromGroup = false;
};

/// Puts a job on the pending-request list and returns the request id; the
/// request runs AsyncSaveLoad_Process in its per-frame callback, then posts
/// AsyncSaveLoad_Complete's map and frees the job with AsyncSaveLoad_Free.
/// Without the main loop: frees the job and returns -1.
int32_t AsyncSaveLoad_Refuse(AsyncSaveLoadJob* job);
/// Installed by the main loop.
struct AsyncSaveLoadHooks {
    static constexpr const char* kName = "asynchronous save and load";
    int32_t (*submit)(AsyncSaveLoadJob* job) = AsyncSaveLoad_Refuse;
};
extern AsyncSaveLoadHooks g_AsyncSaveLoadHooks;

/// Event sub-type of the "Save-Load" event.

/// Submits items (taking them) as one request; the request id, or -1.
int32_t AsyncSaveLoad_Submit(bool save, AsyncSaveLoadItem* items, const char* groupName, bool fromGroup);
/// Writes or reads every file of the job and sets its status.
void AsyncSaveLoad_Process(AsyncSaveLoadJob* job);
/// The result map ("id", "status", "error"); returns the event sub-type.
int32_t AsyncSaveLoad_Complete(const AsyncSaveLoadJob* job, int32_t id, int32_t* mapOut);
/// Frees a job with its items.
void AsyncSaveLoad_Free(AsyncSaveLoadJob* job);
/// Closes the group state and drops its queued items (tests, restart).
void AsyncSaveLoad_ResetGroup();
