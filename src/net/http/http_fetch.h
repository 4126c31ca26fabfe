// Fetching a URL's bytes for engine code (images and sounds named by a web
// address): the transfer runs like an http_get, and the callback gets the
// answer on the main thread and names the script event to fire with it.
#pragma once

#include <cstddef>
#include <cstdint>

/// Called once on the main thread in the asynchronous phase when the
/// transfer has ended: the request id, the URL, whether the whole answer
/// arrived, the HTTP status (0 when no answer came) and the body. The bytes
/// are valid only during the call. Answers the sub-type of the asynchronous
/// event that fires right after it, in the same phase, with the map stored
/// through `mapOut` as async_load (below 60: none; the map is destroyed
/// either way).
typedef int32_t (*THttpFetchDone)(void* user, int32_t id, const char* url, bool ok, int32_t httpStatus,
                                  const uint8_t* bytes, size_t length, int32_t* mapOut);

/// Starts fetching an "http://" or "https://" URL; returns the request id,
/// or -1 (nothing started, no callback) for another scheme or when the
/// client cannot start. A request dropped by a restart or the end of the run
/// calls `dropped` (when given) with `user` instead.
int32_t Http_FetchBytes(const char* url, THttpFetchDone done, void* user, void (*dropped)(void* user) = nullptr);
