// Engine-side fetches over the HTTP client: the completion hands the bytes to
// the caller's callback and fires the event the callback names.
#include "net/http/http_fetch.h"

#include "net/http/http_client.h"

namespace {

struct Fetch {
    THttpFetchDone done;
    void (*dropped)(void* user);
    void* user;
    bool delivered = false;
};

// The caller's event fires from this request's own completion, so it comes
// in the same asynchronous phase as whatever the callback changed.
int32_t Deliver(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapOut)
{
    auto* r = static_cast<HTTP_REQ_CONTEXT_CURL*>(request);
    auto* f = static_cast<Fetch*>(userData);
    f->delivered = true;
    return f->done(f->user, r->id, r->name != nullptr ? r->name : "", r->transferOk, r->httpStatus, r->data.data(),
                   r->data.size(), mapOut);
}

void Release(HTTP_REQ_CONTEXT* request)
{
    auto* f = static_cast<Fetch*>(request->userData);
    if (f != nullptr && !f->delivered && f->dropped != nullptr)
        f->dropped(f->user);
    delete f;
    request->userData = nullptr;
}

}  // namespace

int32_t Http_FetchBytes(const char* url, THttpFetchDone done, void* user, void (*dropped)(void* user))
{
    if (done == nullptr || !HTTP_SchemeOk(url))
        return -1;
    auto* f = new Fetch{done, dropped, user};
    HTTP_REQ_CONTEXT_CURL* r = HTTP_Get(url, Deliver, Release, f);
    if (r == nullptr) {
        delete f;
        return -1;
    }
    return r->id;
}
