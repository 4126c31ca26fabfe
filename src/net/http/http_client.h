// The HTTP client: every request runs on a worker thread of its own over
// libcurl, at most eight at a time; further requests are parked and started,
// oldest first, as running ones end. Finished transfers reach the main
// thread through the pending-async list.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/async_queue.h"

/// Most worker threads running at once.
constexpr int32_t HTTP_MAX_WORKERS = 8;
/// Largest body a transfer keeps; a longer one ends the transfer as failed.
constexpr int32_t HTTP_MAX_BODY = 128 * 1024 * 1024;
/// Receive space reserved at the start of a transfer.
constexpr int32_t HTTP_INITIAL_BUFFER = 131072;

/// Time limits of every transfer: a server that does not accept within the
/// connect limit, that sends less than one byte a second for the stall
/// limit (an answer that never comes included), or whose whole transfer
/// passes the total limit (a trickle of bytes) fails the request and frees
/// its worker, so requests waiting for a worker wait a bounded time.
struct HttpLimits {
    long connectSeconds = 10;
    long stallSeconds = 20;
    long totalSeconds = 60;
};
/// The limits new transfers take (tests shorten them).
HttpLimits& HTTP_Limits();

/// Request states besides the pending list's created (1), receiving (3) and
/// done (7): sent and waiting for the answer, and parked without a thread.
constexpr int32_t HTTP_STATE_SENT = 5;
constexpr int32_t HTTP_STATE_SENT_POST = 6;
constexpr int32_t HTTP_STATE_PARKED_POST = 8;
constexpr int32_t HTTP_STATE_PARKED_GET = 9;
constexpr int32_t HTTP_STATE_PARKED_REQUEST = 10;

enum class HttpKind { Get, Post, Request };

/// One HTTP request on the pending list. The worker owns the transfer fields
/// while it runs; the main thread reads them only after joining it, except
/// the progress words, which are atomic.
struct HTTP_REQ_CONTEXT_CURL : HTTP_REQ_CONTEXT {
    HTTP_REQ_CONTEXT_CURL(const char* url, HttpKind kind, TAsyncCompletion completion, TAsyncCleanup cleanup,
                          void* userData);
    ~HTTP_REQ_CONTEXT_CURL() override;

    HttpKind kind;
    std::string method;      ///< general requests only
    std::string headerText;  ///< request header lines, each ended by CR LF
    bool hasBody = false;
    std::vector<uint8_t> body;

    // Written by the worker, read by the main thread while it runs.
    std::atomic<int32_t> stage{ASYNC_CREATED};
    std::atomic<int32_t> progressReceived{0};
    std::atomic<int32_t> progressLength{-1};
    std::atomic<bool> finished{false};

    // Written by the worker, read by the main thread after the join.
    std::vector<uint8_t> data;
    std::vector<std::pair<std::string, std::string>> responseHeaders;
    int32_t responseCode = 0;
    bool transferOk = false;
    std::string errorText;

    std::thread worker;
};

/// Starts a GET; null when the client cannot start (nothing is created).
HTTP_REQ_CONTEXT_CURL* HTTP_Get(const char* url, TAsyncCompletion completion, TAsyncCleanup cleanup, void* userData);
/// Starts a POST whose body is `body` (form-encoded content type).
HTTP_REQ_CONTEXT_CURL* HTTP_Post(const char* url, const std::string& body, TAsyncCompletion completion,
                                 TAsyncCleanup cleanup, void* userData);
/// Starts a request with any method and raw header lines; `body` null sends none.
HTTP_REQ_CONTEXT_CURL* HTTP_Request(const char* url, const char* method, const std::string& headerText,
                                    const uint8_t* body, size_t bodyLength, TAsyncCompletion completion,
                                    TAsyncCleanup cleanup, void* userData);

/// Main thread, at the start of every async phase: publishes progress, reaps
/// ended workers (their records become done) and starts parked requests.
void HTTP_Poll();
/// Aborts every transfer, joins the workers and removes every HTTP record
/// from the pending list without an event (restart and end of a run). The
/// workers are also halted at every exit through exit(), before the
/// transfer libraries' own exit-time cleanup.
void HTTP_StopAll();
/// Number of workers running now.
int32_t HTTP_RunningCount();

/// True when the URL starts with "http://" or "https://" exactly.
bool HTTP_SchemeOk(const char* url);
/// The address a transfer is made to: one with scheme http and the explicit
/// port 443 goes over TLS, so it becomes https on the same port; any other
/// address stays as it is.
std::string HTTP_TransferUrl(const char* url);
/// True when a header name or value holds no CR or LF.
bool HTTP_HeaderTextOk(const std::string& text);
