// One transfer on a worker thread: the request is sent through a libcurl easy
// handle with certificate checks on and the environment's proxy settings, the
// answer's headers are kept in order and its body is handed on piece by piece
// as it arrives, whatever length the server announces. There is no time
// limit of our own: connecting ends within the library's and the system's.
// Each transfer runs on a multi handle of its own, which a stop wakes out of
// its wait.
#include "platform/curl/http_curl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/shared_library.h"
#include "net/http/http_client.h"
#include "net/http/http_transport.h"

namespace {

// libcurl is opened when the first request needs it: a game that makes no
// request never loads it nor the many libraries it brings.
struct CurlApi {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_wakeup) multi_wakeup;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_cleanup) multi_cleanup;
};
CurlApi s_curl{};

bool LoadCurl()
{
    CurlApi& c = s_curl;
    return SharedLibrary_OpenAll("libcurl.so.4", {SharedLibrary_Slot("curl_global_init", &c.global_init),
                                                  SharedLibrary_Slot("curl_easy_init", &c.easy_init),
                                                  SharedLibrary_Slot("curl_easy_setopt", &c.easy_setopt),
                                                  SharedLibrary_Slot("curl_easy_getinfo", &c.easy_getinfo),
                                                  SharedLibrary_Slot("curl_easy_strerror", &c.easy_strerror),
                                                  SharedLibrary_Slot("curl_easy_cleanup", &c.easy_cleanup),
                                                  SharedLibrary_Slot("curl_slist_append", &c.slist_append),
                                                  SharedLibrary_Slot("curl_slist_free_all", &c.slist_free_all),
                                                  SharedLibrary_Slot("curl_multi_init", &c.multi_init),
                                                  SharedLibrary_Slot("curl_multi_add_handle", &c.multi_add_handle),
                                                  SharedLibrary_Slot("curl_multi_remove_handle", &c.multi_remove_handle),
                                                  SharedLibrary_Slot("curl_multi_perform", &c.multi_perform),
                                                  SharedLibrary_Slot("curl_multi_poll", &c.multi_poll),
                                                  SharedLibrary_Slot("curl_multi_wakeup", &c.multi_wakeup),
                                                  SharedLibrary_Slot("curl_multi_info_read", &c.multi_info_read),
                                                  SharedLibrary_Slot("curl_multi_cleanup", &c.multi_cleanup)});
}

// Space reserved once a length is announced; the rest grows with the data.
constexpr int32_t kMaxReserve = 8 * 1024 * 1024;

// Longest wait for the sockets between two looks at the abort flag; a wake
// or the library's own timers end it sooner.
constexpr int kWaitMilliseconds = 1000;

// The multi handles of the running transfers, for the stop to wake.
std::mutex s_wakeLock;
std::vector<CURLM*> s_waiting;

void Waiting_Add(CURLM* multi)
{
    std::lock_guard<std::mutex> lock(s_wakeLock);
    s_waiting.push_back(multi);
}

void Waiting_Remove(CURLM* multi)
{
    std::lock_guard<std::mutex> lock(s_wakeLock);
    s_waiting.erase(std::remove(s_waiting.begin(), s_waiting.end(), multi), s_waiting.end());
}

void WakeAll()
{
    std::lock_guard<std::mutex> lock(s_wakeLock);
    for (CURLM* multi : s_waiting)
        s_curl.multi_wakeup(multi);
}

struct Transfer {
    HTTP_REQ_CONTEXT_CURL* request;
    int32_t lastStatus = 0;  // status code of the response being read
};

bool IsRedirectOrInterim(int32_t code) { return code < 200 || code == 301 || code == 302 || code == 303 || code == 307 || code == 308; }

// Header lines arrive one per call, CR LF included; every response of a
// redirect chain starts again from its status line.
size_t OnHeader(char* text, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    HTTP_REQ_CONTEXT_CURL* r = t->request;
    const size_t n = size * count;
    std::string line(text, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) {
        r->responseHeaders.clear();
        r->progressLength.store(-1);
        size_t blank = line.find(' ');
        t->lastStatus = blank == std::string::npos ? 0 : std::atoi(line.c_str() + blank + 1);
        return n;
    }
    if (line.empty()) {
        if (!IsRedirectOrInterim(t->lastStatus))
            r->stage.store(ASYNC_IN_PROGRESS);
        return n;
    }
    size_t colon = line.find(": ");
    if (colon == std::string::npos)
        return n;
    std::string key = line.substr(0, colon);
    std::string value = line.substr(colon + 2);
    if (strcasecmp(key.c_str(), "Content-Length") == 0 && !IsRedirectOrInterim(t->lastStatus)) {
        long long length = std::atoll(value.c_str());
        if (length >= 0) {
            r->progressLength.store(length);
            if (r->bodyPath.empty())
                r->data.reserve(static_cast<size_t>(length < kMaxReserve ? length + 1 : kMaxReserve));
        }
    }
    r->responseHeaders.emplace_back(std::move(key), std::move(value));
    return n;
}

size_t OnBody(char* bytes, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    HTTP_REQ_CONTEXT_CURL* r = t->request;
    const size_t n = size * count;
    if (!HTTP_TakeBody(r, reinterpret_cast<const uint8_t*>(bytes), n))
        return 0;  // ends the transfer as failed
    r->stage.store(ASYNC_IN_PROGRESS);
    return n;
}

// Drives the transfer until it ends or the abort flag is seen; a wake given
// between the look at the flag and the wait ends the wait at once. A stop
// gives CURLE_ABORTED_BY_CALLBACK.
CURLcode Drive(CURLM* multi)
{
    for (;;) {
        if (g_HttpAbort.load())
            return CURLE_ABORTED_BY_CALLBACK;
        int running = 0;
        CURLMcode mc = s_curl.multi_perform(multi, &running);
        if (mc == CURLM_OK && running == 0)
            break;
        if (mc == CURLM_OK)
            mc = s_curl.multi_poll(multi, nullptr, 0, kWaitMilliseconds, nullptr);
        if (mc != CURLM_OK)
            return mc == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
    }
    int left = 0;
    while (CURLMsg* message = s_curl.multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE)
            return message->data.result;
    return CURLE_FAILED_INIT;
}

// Runs the set-up transfer on a multi handle of its own that the stop can wake.
CURLcode Perform(CURL* curl)
{
    CURLM* multi = s_curl.multi_init();
    if (multi == nullptr)
        return CURLE_OUT_OF_MEMORY;
    CURLcode rc = CURLE_FAILED_INIT;
    if (s_curl.multi_add_handle(multi, curl) == CURLM_OK) {
        Waiting_Add(multi);
        rc = Drive(multi);
        Waiting_Remove(multi);
        s_curl.multi_remove_handle(multi, curl);
    }
    s_curl.multi_cleanup(multi);
    return rc;
}

// Splits the header text into lines for the handle's header list.
curl_slist* HeaderList(const std::string& text, curl_slist* list)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            list = s_curl.slist_append(list, text.substr(start, end - start).c_str());
        start = end + 2;
    }
    return list;
}

bool Init()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = LoadCurl() && s_curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

void RunTransfer(HTTP_REQ_CONTEXT_CURL* r)
{
    CURL* curl = s_curl.easy_init();
    if (curl == nullptr) {
        r->errorText = "curl_easy_init: the transfer could not be set up";
        r->finished.store(true);
        return;
    }
    Transfer t{r};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    if (r->bodyPath.empty())
        r->data.reserve(HTTP_INITIAL_BUFFER);
    const HttpLimits limits = HTTP_Limits();
    const std::string url = HTTP_TransferUrl(r->name);
    s_curl.easy_setopt(curl, CURLOPT_URL, url.c_str());
    s_curl.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    s_curl.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    s_curl.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    s_curl.easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    s_curl.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    s_curl.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    s_curl.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (limits.connectSeconds > 0)
        s_curl.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    // no limit on the whole transfer nor on a quiet spell; keep-alive probes
    // tell a peer that has vanished from one that is only slow
    s_curl.easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    s_curl.easy_setopt(curl, CURLOPT_USERAGENT, "Corvane HTTP");
    s_curl.easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    s_curl.easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    s_curl.easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    s_curl.easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    s_curl.easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // a stopped transfer does not wait for a name lookup still running in the
    // library's resolver thread, which ends by itself
    s_curl.easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);

    // no "Expect: 100-continue" round trip before a body
    curl_slist* headers = s_curl.slist_append(nullptr, "Expect:");
    // GETs name no accept types: the library's own "Accept: */*" is left out
    // (a header line of the caller's still goes).
    if (r->kind == HttpKind::Get || (r->kind == HttpKind::Request && r->method == "GET"))
        headers = s_curl.slist_append(headers, "Accept:");
    int32_t sentStage = HTTP_STATE_SENT;
    switch (r->kind) {
    case HttpKind::Get:
        s_curl.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        break;
    case HttpKind::Post:
        headers = s_curl.slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        s_curl.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->body.size()));
        s_curl.easy_setopt(curl, CURLOPT_POSTFIELDS, r->body.data());
        break;
    case HttpKind::Request:
        headers = HeaderList(r->headerText, headers);
        if (r->hasBody) {
            s_curl.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->body.size()));
            s_curl.easy_setopt(curl, CURLOPT_POSTFIELDS, r->body.data());
        } else if (r->method == "HEAD") {
            s_curl.easy_setopt(curl, CURLOPT_NOBODY, 1L);
        } else {
            s_curl.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }
        // the library sends a body as POST: any other method, and a GET that
        // carries a body, names itself
        if (r->method != "POST" && (r->method != "GET" || r->hasBody))
            s_curl.easy_setopt(curl, CURLOPT_CUSTOMREQUEST, r->method.c_str());
        else if (r->method == "POST" && !r->hasBody) {
            s_curl.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
            s_curl.easy_setopt(curl, CURLOPT_POSTFIELDS, "");
        }
        if (r->method == "POST")
            sentStage = HTTP_STATE_SENT_POST;
        break;
    }
    s_curl.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    r->stage.store(sentStage);
    CURLcode rc = Perform(curl);
    long code = 0;
    s_curl.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    r->responseCode = static_cast<int32_t>(code);
    r->transferOk = rc == CURLE_OK;
    // The log line names the step that failed: sending the request (name
    // lookup and connecting included), or reading the answer once its
    // headers had come.
    if (!r->transferOk)
        r->errorText = std::string(r->stage.load() == ASYNC_IN_PROGRESS ? "InternetReadFile: " : "HttpSendRequest: ") +
                       s_curl.easy_strerror(rc) + (errorBuffer[0] != '\0' ? std::string(": ") + errorBuffer : "");
    HTTP_EndBody(r);
    s_curl.slist_free_all(headers);
    s_curl.easy_cleanup(curl);
    r->progressReceived.store(r->bodyBytes);
    r->finished.store(true);
}

}  // namespace

const HttpTransport* HttpCurl_Transport()
{
    static const HttpTransport transport{Init, RunTransfer, WakeAll};
    return &transport;
}
