// Request records, the table of running workers and the parked queue, and
// the main thread's poll that reaps ended workers. A record leaves the list
// only after its worker has been joined.
#include "net/http/http_client.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <system_error>

#include "core/console.h"
#include "core/ds/ds_engine.h"
#include "net/http/http_transport.h"

std::atomic<bool> g_HttpAbort{false};

namespace {

const HttpTransport* s_transport = nullptr;
std::vector<HTTP_REQ_CONTEXT_CURL*> s_running;
std::deque<HTTP_REQ_CONTEXT_CURL*> s_parked;  // oldest first
std::vector<HTTP_REQ_CONTEXT_CURL*> s_live;   // every record not yet deleted

int32_t ParkedState(HttpKind kind)
{
    switch (kind) {
    case HttpKind::Post: return HTTP_STATE_PARKED_POST;
    case HttpKind::Get: return HTTP_STATE_PARKED_GET;
    default: return HTTP_STATE_PARKED_REQUEST;
    }
}

// A request that never gets a transfer ends as failed: its event still comes,
// in the next async phase.
void EndUnstarted(HTTP_REQ_CONTEXT_CURL* r, const std::string& why)
{
    r->errorText = why;
    r->responseCode = 0;
    r->httpStatus = 0;
    r->status = ASYNC_DONE;
}

// Starts the worker of a request, or parks it when eight run. A thread that
// cannot be created finishes the request as failed, so its event still comes.
void Start(HTTP_REQ_CONTEXT_CURL* r)
{
    if (static_cast<int32_t>(s_running.size()) >= HTTP_MAX_WORKERS) {
        r->status = ParkedState(r->kind);
        s_parked.push_back(r);
        return;
    }
    r->status = ASYNC_CREATED;
    r->stage.store(ASYNC_CREATED);
    try {
        r->worker = std::thread(HTTP_RunTransfer, r);
        s_running.push_back(r);
    } catch (const std::system_error& e) {
        DebugConsole->Output("Create Http Thread: %s\n", e.what());
        EndUnstarted(r, std::string("Create Http Thread: ") + e.what());
    }
}

HTTP_REQ_CONTEXT_CURL* Create(const char* url, HttpKind kind, TAsyncCompletion completion, TAsyncCleanup cleanup,
                              void* userData)
{
    if (!HTTP_LibraryInit()) {
        DebugConsole->Output("InternetOpen: the HTTP library could not be started\n");
        return nullptr;
    }
    return new HTTP_REQ_CONTEXT_CURL(url, kind, completion, cleanup, userData);
}

// The answer's headers go into the request's map, the first of two equal
// names kept.
void FillHeaderMap(HTTP_REQ_CONTEXT_CURL* r)
{
    for (const auto& [key, value] : r->responseHeaders)
        DsMap_AddStringExt(r->resultMap, key.c_str(), value.c_str());
}

void Reap(HTTP_REQ_CONTEXT_CURL* r)
{
    r->worker.join();
    FillHeaderMap(r);
    r->httpStatus = r->responseCode;
    r->received = r->bodyBytes;
    r->contentLength = r->progressLength.load();
    if (!r->errorText.empty())
        DebugConsole->Output("HttpError:%s\n", r->errorText.c_str());
    r->status = ASYNC_DONE;
}

// Aborts every transfer and joins the workers, leaving the records; the
// stop wakes each transfer out of its wait, so this takes no longer than a
// turn of their loops. The flag stays set: a transfer started after this
// stops at once.
void HaltWorkers()
{
    g_HttpAbort.store(true);
    if (s_transport != nullptr)
        s_transport->wake();
    for (HTTP_REQ_CONTEXT_CURL* r : s_running)
        if (r->worker.joinable())
            r->worker.join();
}

}  // namespace

void Http_SetTransport(const HttpTransport* transport) { s_transport = transport; }

bool HTTP_LibraryInit()
{
    if (s_transport == nullptr || !s_transport->init())
        return false;
    // The transport's set-up brings in the TLS library, which registers its
    // exit-time cleanup then (or earlier). Exit handlers run in the reverse
    // order of their registration, so the workers, halted by this one, are
    // out of the libraries before they are torn down at the end of main.
    static const bool haltedAtExit = std::atexit(HaltWorkers) == 0;
    (void)haltedAtExit;
    return true;
}

void HTTP_RunTransfer(HTTP_REQ_CONTEXT_CURL* request) { s_transport->runTransfer(request); }

HTTP_REQ_CONTEXT_CURL::HTTP_REQ_CONTEXT_CURL(const char* url, HttpKind kind_, TAsyncCompletion completion,
                                             TAsyncCleanup cleanup, void* userData)
    : HTTP_REQ_CONTEXT(url, 0, completion, cleanup, userData, false), kind(kind_),
      memoryBodyBytes(HTTP_Limits().memoryBodyBytes)
{
    s_live.push_back(this);
}

HTTP_REQ_CONTEXT_CURL::~HTTP_REQ_CONTEXT_CURL()
{
    // only the poll and the stop delete records, after joining their thread
    if (worker.joinable())
        worker.join();
    FileReplace_Discard(&bodyFile);  // a download that never reached its completion
    s_live.erase(std::remove(s_live.begin(), s_live.end(), this), s_live.end());
    s_parked.erase(std::remove(s_parked.begin(), s_parked.end(), this), s_parked.end());
}

bool HTTP_SchemeOk(const char* url)
{
    return url != nullptr && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

HttpLimits& HTTP_Limits()
{
    static HttpLimits limits;
    return limits;
}

std::string HTTP_TransferUrl(const char* url)
{
    std::string text = url != nullptr ? url : "";
    if (text.compare(0, 7, "http://") != 0)
        return text;
    // The port is the number after the host's last ':' (after any user
    // name and password, and after the brackets of an IPv6 host).
    const size_t start = 7;
    size_t end = text.find_first_of("/?#", start);
    std::string authority = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t at = authority.rfind('@');
    std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
    size_t bracket = host.rfind(']');
    size_t colon = host.rfind(':');
    if (colon == std::string::npos || (bracket != std::string::npos && colon < bracket))
        return text;
    std::string port = host.substr(colon + 1);
    size_t digits = port.find_first_not_of('0');
    if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos || digits == std::string::npos ||
        port.substr(digits) != "443")
        return text;
    return "https://" + text.substr(start);
}

bool HTTP_HeaderTextOk(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

HTTP_REQ_CONTEXT_CURL* HTTP_Get(const char* url, TAsyncCompletion completion, TAsyncCleanup cleanup, void* userData)
{
    HTTP_REQ_CONTEXT_CURL* r = Create(url, HttpKind::Get, completion, cleanup, userData);
    if (r != nullptr)
        Start(r);
    return r;
}

HTTP_REQ_CONTEXT_CURL* HTTP_GetFile(const char* url, const std::string& path, TAsyncCompletion completion,
                                    TAsyncCleanup cleanup, void* userData)
{
    HTTP_REQ_CONTEXT_CURL* r = Create(url, HttpKind::Get, completion, cleanup, userData);
    if (r != nullptr) {
        r->bodyPath = path;
        Start(r);
    }
    return r;
}

HTTP_REQ_CONTEXT_CURL* HTTP_Refused(const char* url, const std::string& why, TAsyncCompletion completion,
                                    TAsyncCleanup cleanup, void* userData)
{
    HTTP_REQ_CONTEXT_CURL* r = Create(url, HttpKind::Get, completion, cleanup, userData);
    if (r != nullptr)
        EndUnstarted(r, why);
    return r;
}

HTTP_REQ_CONTEXT_CURL* HTTP_Post(const char* url, const std::string& body, TAsyncCompletion completion,
                                 TAsyncCleanup cleanup, void* userData)
{
    HTTP_REQ_CONTEXT_CURL* r = Create(url, HttpKind::Post, completion, cleanup, userData);
    if (r == nullptr)
        return nullptr;
    r->hasBody = true;
    r->body.assign(body.begin(), body.end());
    Start(r);
    return r;
}

HTTP_REQ_CONTEXT_CURL* HTTP_Request(const char* url, const char* method, const std::string& headerText,
                                    const uint8_t* body, size_t bodyLength, TAsyncCompletion completion,
                                    TAsyncCleanup cleanup, void* userData)
{
    HTTP_REQ_CONTEXT_CURL* r = Create(url, HttpKind::Request, completion, cleanup, userData);
    if (r == nullptr)
        return nullptr;
    r->method = method != nullptr ? method : "GET";
    r->headerText = headerText;
    if (body != nullptr) {
        r->hasBody = true;
        r->body.assign(body, body + bodyLength);
    }
    Start(r);
    return r;
}

void HTTP_Poll()
{
    for (size_t i = 0; i < s_running.size();) {
        HTTP_REQ_CONTEXT_CURL* r = s_running[i];
        if (r->finished.load()) {
            Reap(r);
            s_running[i] = s_running.back();
            s_running.pop_back();
            continue;
        }
        int32_t stage = r->stage.load();
        if (stage != ASYNC_CREATED)
            r->status = stage;
        r->received = r->progressReceived.load();
        r->contentLength = r->progressLength.load();
        ++i;
    }
    while (!s_parked.empty() && static_cast<int32_t>(s_running.size()) < HTTP_MAX_WORKERS) {
        HTTP_REQ_CONTEXT_CURL* r = s_parked.front();
        s_parked.pop_front();
        Start(r);
    }
}

void HTTP_StopAll()
{
    HaltWorkers();
    s_running.clear();
    s_parked.clear();
    while (!s_live.empty())
        Async_Remove(s_live.back());  // the destructor drops it from s_live
    g_HttpAbort.store(false);
}

int32_t HTTP_RunningCount() { return static_cast<int32_t>(s_running.size()); }
