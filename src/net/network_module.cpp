// Start-up and shutdown steps of the networking module.
#include "net/network_module.h"

#include "net/builtins/network_builtins.h"
#include "net/net_table.h"
#include "net/socket_layer.h"

bool (*g_NetworkTraceQuery)() = nullptr;

namespace {

bool StepInitNetworkFunctions()
{
    Network_SetTrace(g_NetworkTraceQuery != nullptr && g_NetworkTraceQuery());
    InitNetworkFunctions();
    return true;
}

const ModuleStep kSteps[] = {
    {StartupStep::InitNetworkFunctions, StepInitNetworkFunctions},
    {StartupStep::Network_CloseAll, AlwaysStep<Network_CloseAll>},
};

}  // namespace

const KinetModule g_NetworkModule = MakeModule("network", nullptr, kSteps);
