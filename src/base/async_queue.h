// The pending list of asynchronous requests and the frame phase that turns
// finished (and in-progress) requests into async events with async_load.
#pragma once

#include <cstdint>

struct HTTP_REQ_CONTEXT;

/// Builds the result map (index stored through mapOut) and returns the event
/// sub-type; a value below 60 fires nothing.
typedef int32_t (*TAsyncCompletion)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapOut);
typedef void (*TAsyncCleanup)(HTTP_REQ_CONTEXT* request);
typedef void (*TAsyncPerFrame)(HTTP_REQ_CONTEXT* request);

/// Sub-numbers of the asynchronous other events.
enum AsyncEvent : int32_t {
    ASYNC_EVENT_IMAGE_LOADED = 60,
    ASYNC_EVENT_SOUND_LOADED = 61,
    ASYNC_EVENT_HTTP = 62,
    ASYNC_EVENT_DIALOG = 63,
    ASYNC_EVENT_IAP = 66,
    ASYNC_EVENT_CLOUD = 67,
    ASYNC_EVENT_NETWORKING = 68,
    ASYNC_EVENT_STEAM = 69,
    ASYNC_EVENT_SOCIAL = 70,
    ASYNC_EVENT_PUSH = 71,
    ASYNC_EVENT_SAVE_LOAD = 72,
    ASYNC_EVENT_AUDIO_RECORDING = 73,
    ASYNC_EVENT_AUDIO_PLAYBACK = 74,
    ASYNC_EVENT_SYSTEM = 75,
};

/// Request status values.
constexpr int32_t ASYNC_CREATED = 1;
constexpr int32_t ASYNC_IN_PROGRESS = 3;
constexpr int32_t ASYNC_DONE = 7;

struct HTTP_REQ_CONTEXT {
    /// Fills the record and links it into the pending list (at the tail when
    /// `atTail` and the list is not empty, else at the head).
    HTTP_REQ_CONTEXT(const char* name, int32_t bufferSize, TAsyncCompletion completion, TAsyncCleanup cleanup, void* userData,
                     bool atTail);
    /// Frees the buffer and the name and destroys the result map.
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    HTTP_REQ_CONTEXT* next = nullptr;
    uint8_t active = 1;
    volatile int32_t status = ASYNC_CREATED;
    TAsyncCompletion completion = nullptr;
    TAsyncCleanup cleanup = nullptr;
    TAsyncPerFrame perFrame = nullptr;
    void* userData = nullptr;
    char* name = nullptr;
    int32_t id = 0;
    volatile int32_t httpStatus = 200;
    int32_t resultMap = -1;
    uint32_t resultMapMark = 0;  ///< the result map as made (DsMap_Mark)
    int32_t spare = 0;
    uint8_t* buffer = nullptr;
    int32_t bufferSize = 0;
    volatile int64_t received = 0;  ///< a download into a file may pass 2 GiB
    volatile int64_t contentLength = -1;
};

/// The ds_map scripts see as async_load during an async event; -1 otherwise.
extern int32_t g_AsyncLoad;
/// The event dispatcher's, the HTTP client's and the store layer's parts of
/// the async phase, each claimed per field; the null row fires no event and
/// has no producer to poll or stop.
struct AsyncHooks {
    static constexpr const char* kName = "asynchronous events";
    /// Fires other-event `subType` on every instance that has it.
    void (*dispatch)(int32_t subType) = [](int32_t) {};
    /// The same on every instance of the objects that have it, deactivated
    /// instances and those marked for destruction included (networking events).
    void (*dispatchAll)(int32_t subType) = [](int32_t) {};
    /// Runs at the start of every async phase, before the walk: producers with
    /// worker threads reap finished ones here (the HTTP client).
    void (*poll)() = [] {};
    /// Runs in every async phase after the poll and before the walk: the
    /// purchase answers and the script callbacks (the store layer).
    void (*services)() = [] {};
    /// Stops the producers' worker threads and removes their records; runs
    /// before the list is freed and when the game restarts (the HTTP client).
    void (*stop)() = [] {};
};
extern AsyncHooks g_AsyncHooks;

/// Posts a finished event carrying a ds_map; the map is destroyed after it.
HTTP_REQ_CONTEXT* Async_PostEvent(int32_t map, int32_t subType);
/// The same with a buffer deleted after the event.
HTTP_REQ_CONTEXT* Async_PostEventEx(int32_t map, int32_t buffer, int32_t subType);
/// Completion for in-progress requests: the progress map; sub-type 62.
int32_t Async_MakeProgressMap(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapOut);
/// Dispatches the accepted sub-types (60-64, 67, 69-75); ignores others.
void Dispatch_AsyncEvent(int32_t subType);
/// Fires `subType` through `dispatch` with async_load naming `map`, then
/// clears async_load and destroys the map, unless a script destroyed it in
/// the event: its id may then name a map the script made since.
void Async_FireWithMap(int32_t map, int32_t subType, void (*dispatch)(int32_t subType));
/// The async frame phase.
void HandleAsyncQueue();
/// The id the next request will take (the counter does not advance).
int32_t Async_PeekNextId();
/// Takes the next id for a request that has no record (the counter advances).
int32_t Async_TakeNextId();
/// Head of the pending list.
HTTP_REQ_CONTEXT* Async_PendingHead();
/// Deletes every pending request (end of a run), after stopping producers.
void Async_FreeAll();
/// Stops the producers' worker threads (game restart, end of a run).
void Async_StopProducers();
/// Unlinks a request and deletes it after its cleanup, firing nothing.
void Async_Remove(HTTP_REQ_CONTEXT* request);
