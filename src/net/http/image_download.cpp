// Images named by an http or https address, fetched by the HTTP client.
#include "net/http/image_download.h"

#include "core/hook_table.h"
#include "resources/sprite_download.h"
#include "net/http/http_fetch.h"

namespace {

struct PendingImage {
    TImageDownloadComplete complete;
    TImageDownloadCleanup cleanup;
    void* record;
};

// A transfer that did not deliver the whole answer hands no body over, so
// the sprite reports the load as failed. The image-loaded event fires with
// this completion, in the phase that installs the image.
int32_t Done(void* user, int32_t, const char* url, bool ok, int32_t httpStatus, const uint8_t* bytes, size_t length,
             int32_t* mapOut)
{
    auto* p = static_cast<PendingImage*>(user);
    int32_t sub = p->complete(p->record, url, httpStatus, ok ? bytes : nullptr, ok ? static_cast<int32_t>(length) : 0, mapOut);
    p->cleanup(p->record);
    delete p;
    return sub;
}

void Dropped(void* user)
{
    auto* p = static_cast<PendingImage*>(user);
    p->cleanup(p->record);
    delete p;
}

bool Start(const char* url, TImageDownloadComplete complete, TImageDownloadCleanup cleanup, void* record)
{
    auto* p = new PendingImage{complete, cleanup, record};
    if (Http_FetchBytes(url, Done, p, Dropped) < 0) {
        delete p;
        return false;
    }
    return true;
}

}  // namespace

void ImageDownload_Install() { Hooks_Set(g_ImageDownloadHooks, &ImageDownloadHooks::start, Start, "http"); }
