// The pending-async list: posting finished events, the per-frame walk that
// fires them with async_load set, and freeing each record and map after.
#include "base/async_queue.h"

#include <cstdlib>
#include <cstring>

#include "core/buffer_registry.h"
#include "core/ds/ds_engine.h"

// Keeps pending requests in one singly linked list that owns its records; constructing a record
// links it in. Each frame the walk lets the hooks poll, then fires a progress event for a request
// in progress, or the completion's event for a finished one, which it then cleans up and deletes.
// A posted event is simply a record born finished, so it takes the same path. The map of the
// running event is published in a global for the length of the dispatch only.
int32_t g_AsyncLoad = -1;
AsyncHooks g_AsyncHooks;

namespace {

HTTP_REQ_CONTEXT* s_head = nullptr;
int32_t s_nextId = 0;

// Owned by its request through userData. An index of -1 means there is nothing left to free, which
// is how the map is handed over when the event fires.
struct PostedEvent {
    int32_t map;
    int32_t subType;
    int32_t buffer;
};

int32_t EventCompletion(HTTP_REQ_CONTEXT*, void* userData, int32_t* mapOut)
{
    auto* posted = static_cast<PostedEvent*>(userData);
    *mapOut = posted->map;
    posted->map = -1;  // the event's async_load now, freed with it
    return posted->subType;
}

void EventCleanup(HTTP_REQ_CONTEXT* request)
{
    auto* posted = static_cast<PostedEvent*>(request->userData);
    if (posted == nullptr)
        return;
    if (posted->map >= 0)
        DsMap_Destroy(posted->map);  // an already destroyed map is ignored
    if (posted->buffer >= 0)
        Buffer_Delete(posted->buffer);
    delete posted;
    request->userData = nullptr;
}

void Unlink(HTTP_REQ_CONTEXT* request)
{
    // Walks the links rather than the records, so removing the head needs no special case. A
    // request not in the list changes nothing.
    for (HTTP_REQ_CONTEXT** link = &s_head; *link != nullptr; link = &(*link)->next)
        if (*link == request) {
            *link = request->next;
            request->next = nullptr;
            return;
        }
}

}  // namespace

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* name_, int32_t bufferSize_, TAsyncCompletion completion_,
                                   TAsyncCleanup cleanup_, void* userData_, bool atTail)
    : completion(completion_), cleanup(cleanup_), userData(userData_)
{
    if (name_ != nullptr)
        name = strdup(name_);
    id = s_nextId++;
    resultMap = DsMap_Create();
    // Remembers which map this index names now, so the destructor does not destroy a later map
    // that reuses the index.
    resultMapMark = DsMap_Mark(resultMap);
    if (bufferSize_ > 0) {
        buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bufferSize_)));
        if (buffer != nullptr) {
            std::memset(buffer, 0xFF, static_cast<size_t>(bufferSize_));
            // Set only once the allocation succeeded, so a failed one leaves a null buffer with
            // size 0.
            bufferSize = bufferSize_;
        }
    }
    if (atTail && s_head != nullptr) {
        HTTP_REQ_CONTEXT* last = s_head;
        while (last->next != nullptr)
            last = last->next;
        last->next = this;
    } else {
        next = s_head;
        s_head = this;
    }
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT()
{
    std::free(buffer);
    std::free(name);
    if (resultMap >= 0)
        DsMap_DestroyMarked(resultMap, resultMapMark);
}

int32_t Async_PeekNextId() { return s_nextId; }
int32_t Async_TakeNextId() { return s_nextId++; }

HTTP_REQ_CONTEXT* Async_PendingHead() { return s_head; }

HTTP_REQ_CONTEXT* Async_PostEventEx(int32_t map, int32_t buffer, int32_t subType)
{
    auto* posted = new PostedEvent{map, subType, buffer};
    // Appending at the tail makes posted events fire in the order they were posted.
    auto* request = new HTTP_REQ_CONTEXT(nullptr, 0, EventCompletion, EventCleanup, posted, true);
    request->status = ASYNC_DONE;
    return request;
}

HTTP_REQ_CONTEXT* Async_PostEvent(int32_t map, int32_t subType) { return Async_PostEventEx(map, -1, subType); }

int32_t Async_MakeProgressMap(HTTP_REQ_CONTEXT* request, void*, int32_t* mapOut)
{
    *mapOut = DsMap_CreateWithEntries(5, "id", static_cast<double>(request->id), nullptr, "status", 1.0, nullptr, "url", 0.0,
                                      request->name != nullptr ? request->name : "", "contentLength",
                                      static_cast<double>(request->contentLength), nullptr, "sizeDownloaded",
                                      static_cast<double>(request->received), nullptr);
    return ASYNC_EVENT_HTTP;
}

void Dispatch_AsyncEvent(int32_t subType)
{
    // Sub-types 66 and 68, for example, stop here without an event.
    bool accepted = (subType >= 60 && subType <= 64) || subType == 67 || (subType >= 69 && subType <= 75);
    if (accepted)
        g_AsyncHooks.dispatch(subType);
}

void Async_FireWithMap(int32_t map, int32_t subType, void (*dispatch)(int32_t subType))
{
    // The mark has to be taken before the dispatch, since a script may destroy the map and create
    // another under the same index.
    const uint32_t mark = DsMap_Mark(map);
    g_AsyncLoad = map;
    dispatch(subType);
    g_AsyncLoad = -1;
    if (map >= 0)
        DsMap_DestroyMarked(map, mark);
}

void HandleAsyncQueue()
{
    g_AsyncHooks.poll();
    g_AsyncHooks.services();
    HTTP_REQ_CONTEXT* request = s_head;
    while (request != nullptr) {
        // Read before anything fires, because the request may be deleted below. An event posted
        // while the last record fires is therefore first seen in the next frame's walk.
        HTTP_REQ_CONTEXT* following = request->next;
        if (!request->active) {
            request = following;
            continue;
        }
        // Runs before the status is tested, so a status set here takes effect in this same pass.
        if (request->perFrame != nullptr)
            request->perFrame(request);
        if (request->status == ASYNC_IN_PROGRESS) {
            if (request->completion != nullptr) {
                int32_t map = -1;
                int32_t subType = Async_MakeProgressMap(request, request->userData, &map);
                Async_FireWithMap(map, subType, Dispatch_AsyncEvent);
            }
        } else if (request->status == ASYNC_DONE) {
            // Leaves the list before its event fires, while cleanup waits until after it, so a
            // posted buffer still exists for the scripts handling the event.
            Unlink(request);
            if (request->completion != nullptr) {
                int32_t map = -1;
                int32_t subType = request->completion(request, request->userData, &map);
                // below 60 no event fires (the dispatcher takes none of them)
                Async_FireWithMap(map, subType, Dispatch_AsyncEvent);
            }
            if (request->cleanup != nullptr)
                request->cleanup(request);
            delete request;
            // Go on with the successor rather than from the head, so that no
            // earlier request fires its progress event twice in one frame.
            // Only this walk unlinks records; events can only append.
        }
        request = following;
    }
}

void Async_StopProducers()
{
    g_AsyncHooks.stop();
}

void Async_Remove(HTTP_REQ_CONTEXT* request)
{
    Unlink(request);
    if (request->cleanup != nullptr)
        request->cleanup(request);
    delete request;
}

void Async_FreeAll()
{
    // no worker may still write into a record freed below
    Async_StopProducers();
    while (s_head != nullptr) {
        HTTP_REQ_CONTEXT* request = s_head;
        // The head moves on first, so the list never points at the record being cleaned up and
        // deleted.
        s_head = request->next;
        if (request->cleanup != nullptr)
            request->cleanup(request);
        delete request;
    }
    g_AsyncLoad = -1;
}
