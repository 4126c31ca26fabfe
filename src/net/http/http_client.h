// The HTTP client: every request runs on a worker thread of its own over
// libcurl, at most eight at a time; further requests are parked and started,
// oldest first, as running ones end. Finished transfers reach the main
// thread through the pending-async list.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/async_queue.h"
#include "core/file_replace.h"

/// Most worker threads running at once.
constexpr int32_t HTTP_MAX_WORKERS = 8;
/// Longest answer kept in memory: the longest text a script value holds
/// (and more than a buffer holds). An answer written to a file has no bound.
constexpr int64_t HTTP_MAX_MEMORY_BODY = INT32_MAX - 1;
/// Receive space reserved at the start of a transfer kept in memory.
constexpr int32_t HTTP_INITIAL_BUFFER = 131072;

/// The bounds of every transfer. A request ends when the server ends its
/// answer or the connection fails, however long that takes (a slow line, a
/// server that holds a request open until it has news, a busy one slow to
/// accept); connecting has only the transfer library's and the system's own
/// bounds unless `connectSeconds` (tests) sets a shorter one. An answer kept
/// in memory longer than `memoryBodyBytes` fails and hands over no part of
/// itself.
struct HttpLimits {
    long connectSeconds = 0;  ///< 0: no bound of our own
    int64_t memoryBodyBytes = HTTP_MAX_MEMORY_BODY;
};
/// The limits new transfers take (tests change them).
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
    /// When set, the answer's body goes to a temporary file beside this path
    /// as it arrives instead of into `data`; HTTP_PutFileInPlace puts it in
    /// place once the transfer has ended whole.
    std::string bodyPath;
    /// Longest answer kept in memory (the limit when the request was made).
    int64_t memoryBodyBytes = HTTP_MAX_MEMORY_BODY;

    // Written by the worker, read by the main thread while it runs.
    std::atomic<int32_t> stage{ASYNC_CREATED};
    std::atomic<int64_t> progressReceived{0};
    std::atomic<int64_t> progressLength{-1};
    std::atomic<bool> finished{false};

    // Written by the worker, read by the main thread after the join.
    std::vector<uint8_t> data;
    ReplaceFile bodyFile;
    int64_t bodyBytes = 0;  ///< body bytes received, in `data` or the file
    std::string bodyError;  ///< why the body could not be kept, when it could not
    std::vector<std::pair<std::string, std::string>> responseHeaders;
    int32_t responseCode = 0;
    bool transferOk = false;
    std::string errorText;

    std::thread worker;
};

/// Starts a GET; null when the client cannot start (nothing is created).
HTTP_REQ_CONTEXT_CURL* HTTP_Get(const char* url, TAsyncCompletion completion, TAsyncCleanup cleanup, void* userData);
/// Starts a GET whose answer goes to a temporary file beside `path` (its
/// folder must exist) as it arrives; see HTTP_PutFileInPlace.
HTTP_REQ_CONTEXT_CURL* HTTP_GetFile(const char* url, const std::string& path, TAsyncCompletion completion,
                                    TAsyncCleanup cleanup, void* userData);
/// A request refused before any transfer: it takes an id like any other and
/// ends as failed, so its completion runs in the next async phase.
HTTP_REQ_CONTEXT_CURL* HTTP_Refused(const char* url, const std::string& why, TAsyncCompletion completion,
                                    TAsyncCleanup cleanup, void* userData);
/// Starts a POST whose body is `body` (form-encoded content type).
HTTP_REQ_CONTEXT_CURL* HTTP_Post(const char* url, const std::string& body, TAsyncCompletion completion,
                                 TAsyncCleanup cleanup, void* userData);
/// Starts a request with any method and raw header lines; `body` null sends none.
HTTP_REQ_CONTEXT_CURL* HTTP_Request(const char* url, const char* method, const std::string& headerText,
                                    const uint8_t* body, size_t bodyLength, TAsyncCompletion completion,
                                    TAsyncCleanup cleanup, void* userData);

/// Worker: keeps a piece of the answer's body, in memory or in the file.
/// False (with `bodyError` set) when it cannot: the transfer then fails.
bool HTTP_TakeBody(HTTP_REQ_CONTEXT_CURL* request, const uint8_t* bytes, size_t count);
/// Worker, once the transfer has ended: a whole answer's file is flushed to
/// the disk (an empty one made), any other is removed; an answer that could
/// not be kept leaves no body in memory either.
void HTTP_EndBody(HTTP_REQ_CONTEXT_CURL* request);
/// Main thread, in the completion: renames a whole answer's file onto the
/// body path; true when the file there now holds the answer.
bool HTTP_PutFileInPlace(HTTP_REQ_CONTEXT_CURL* request);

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
