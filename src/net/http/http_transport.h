// How a request's bytes travel: the platform's transfer back end (libcurl,
// platform/curl). Without one installed every request fails to start.
#pragma once

#include <atomic>

struct HTTP_REQ_CONTEXT_CURL;

struct HttpTransport {
    /// Process-wide set-up, once, on the main thread; false when the
    /// library cannot start.
    bool (*init)();
    /// Runs the whole transfer of a request on a worker thread and sets its
    /// finished flag last; it ends soon after g_HttpAbort is set and `wake`
    /// called, whatever the server does.
    void (*runTransfer)(HTTP_REQ_CONTEXT_CURL* request);
    /// Wakes every running transfer out of its wait so it sees g_HttpAbort.
    void (*wake)();
};

/// Set while every running transfer must stop (restart and end of a run, and
/// for good once the process exits).
extern std::atomic<bool> g_HttpAbort;

void Http_SetTransport(const HttpTransport* transport);
/// The transport's set-up; false without a transport or when it fails.
bool HTTP_LibraryInit();
void HTTP_RunTransfer(HTTP_REQ_CONTEXT_CURL* request);
