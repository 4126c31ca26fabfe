/*
 * Installs the HTTP and image-download built-ins and points the async queue's poll and stop hooks
 * at the HTTP client.
 */
#include "run/http/http_module.h"

#include "run/base/async_queue.h"
#include "run/http/http_builtins.h"
#include "run/http/http_client.h"
#include "run/http/image_download.h"

namespace {

void InstallHooks()
{
    HttpBuiltins_Install();
    ImageDownload_Install();
    g_AsyncPollHook = HTTP_Poll;
    g_AsyncStopHook = HTTP_StopAll;
}

}  // namespace

const KinetModule g_HttpModule = KinetModule{"http", InstallHooks, nullptr, 0, nullptr, 0, nullptr, 0};
