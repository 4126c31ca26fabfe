// The HTTP client as a module: its built-ins, its async poll and stopping its workers.
#include "net/http/http_module.h"

#include "base/async_queue.h"
#include "net/http/http_builtins.h"
#include "net/http/http_client.h"
#include "net/http/image_download.h"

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
