// Sprites loaded from URLs: the download record, and the completion that
// decodes the body into the slot and builds the image-loaded event's map;
// and the name tests every image load shares (URL, or an existing file).
#include "resources/sprite_download.h"

#include <cstring>

#include "core/console.h"
#include "core/ds/ds_engine.h"
#include "core/file_sandbox.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "base/async_queue.h"

// Carries an image load from URL to sprite slot. Sprite_StartDownload packs the load options into
// a heap record and passes it to the installed hook; Sprite_AddAsyncCallback later decodes the
// body with those options and reports through an event map; Sprite_FreeDownloadRequest deletes the
// record. The default hook refuses, so a start then fails at once.
ImageDownloadHooks g_ImageDownloadHooks;

namespace {

// Holds the slot's index rather than a sprite pointer, so the sprite is looked up only when the
// transfer ends.
struct DownloadRecord {
    int32_t index;
    int32_t frames;
    int32_t xorigin, yorigin;
    bool precise, transparent, smooth, preload;
};

}  // namespace

bool Image_IsUrl(const char* name)
{
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

bool Image_FileExists(const char* name)
{
    bool found = false;
    LoadSave_ResolveExisting(name, &found);
    return found;
}

int32_t Image_LoadedEventMap(const char* url, int32_t index, int32_t httpStatus, bool loaded)
{
    const char* none = nullptr;
    // Each entry is a key, a number and a string, with a null string for the numeric ones.
    return DsMap_CreateWithEntries(4, "filename", 0.0, url != nullptr ? url : "", "id", static_cast<double>(index),
                                   none, "http_status", static_cast<double>(httpStatus), none, "status",
                                   loaded ? 0.0 : -1.0, none);
}

bool Sprite_StartDownload(const char* url, int32_t index, int32_t frames, bool precise, bool transparent, bool smooth,
                          bool preload, int32_t xorigin, int32_t yorigin)
{
    if (url == nullptr)
        return false;
    auto* record = new DownloadRecord{index, frames, xorigin, yorigin, precise, transparent, smooth, preload};
    // On success the record belongs to the client until its clean-up runs; on refusal it is
    // deleted here.
    if (!g_ImageDownloadHooks.start(url, Sprite_AddAsyncCallback, Sprite_FreeDownloadRequest, record)) {
        delete record;
        return false;
    }
    return true;
}

int32_t Sprite_AddAsyncCallback(void* user, const char* url, int32_t httpStatus, const uint8_t* body, int32_t size,
                                int32_t* mapOut)
{
    auto* r = static_cast<DownloadRecord*>(user);
    bool loaded = false;
    CSprite* sprite = Sprite_Get(r->index);
    // A failed condition still produces the map: a 404 reports http_status 404 and status -1, and
    // a slot emptied meanwhile also gives -1.
    if (httpStatus == 200 && size > 0 && body != nullptr && sprite != nullptr) {
        loaded = Sprite_LoadEncoded(sprite, body, static_cast<size_t>(size), r->frames, r->precise, r->transparent,
                                    r->smooth, r->xorigin, r->yorigin, !r->transparent, false);
        if (loaded)
            sprite->preload = r->preload;
        else
            DebugConsole->Output("Failed to decode data in Sprite_Add %s\n", url != nullptr ? url : "");
    }
    *mapOut = Image_LoadedEventMap(url, r->index, httpStatus, loaded);
    return ASYNC_EVENT_IMAGE_LOADED;
}

// The cast restores the real type, since deleting through a void pointer is undefined.
void Sprite_FreeDownloadRequest(void* record) { delete static_cast<DownloadRecord*>(record); }
