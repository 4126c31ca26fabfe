// The HTTP client as a module: its built-ins, its async poll and stopping its workers.
#include "net/http/http_module.h"

#include "core/hook_table.h"
#include "base/async_queue.h"
#include "net/http/http_builtins.h"
#include "net/http/http_client.h"
#include "net/http/image_download.h"

namespace {

void InstallHooks()
{
    HttpBuiltins_Install();
    ImageDownload_Install();
    const char* claim = "asynchronous events: producers";
    Hooks_Set(g_AsyncHooks, &AsyncHooks::poll, HTTP_Poll, "http", claim);
    Hooks_Set(g_AsyncHooks, &AsyncHooks::stop, HTTP_StopAll, "http", claim);
}

}  // namespace

const KinetModule g_HttpModule = KinetModule{"http", InstallHooks, nullptr, 0, nullptr, 0, nullptr, 0};
