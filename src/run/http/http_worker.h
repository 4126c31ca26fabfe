// The transfer a worker thread runs: one libcurl easy handle per request.
#pragma once

#include <atomic>

struct HTTP_REQ_CONTEXT_CURL;

/// Set while every running transfer must stop (restart and end of a run).
extern std::atomic<bool> g_HttpAbort;

/// libcurl's process-wide set-up, once, on the main thread; false when the
/// library cannot start.
bool HTTP_LibraryInit();
/// Runs the whole transfer of a request and sets its finished flag last.
void HTTP_RunTransfer(HTTP_REQ_CONTEXT_CURL* request);
