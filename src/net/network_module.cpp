// The networking module: its built-ins, the closing of every socket at the
// end of a game, the network frame phase and the events it fires.
#include "net/network_module.h"

#include "net/builtins/network_builtins.h"
#include "net/net_table.h"
#include "net/reliable_udp.h"
#include "net/socket_layer.h"
#include "base/async_queue.h"
#include "base/command_line.h"
#include "base/frame_phases.h"
#include "script/startup_registry.h"

namespace {

// Networking events fire directly with their own map as async_load, on
// deactivated instances too: a paused controller still gets its packets.
void FireNetworkEvent(int32_t map)
{
    g_AsyncLoad = map;
    g_AsyncHooks.dispatchAll(ASYNC_EVENT_NETWORKING);
    g_AsyncLoad = -1;
}

void InstallHooks()
{
    Hooks_Set(g_NetworkEventHooks, &NetworkEventHooks::fire, FireNetworkEvent, "network");
    Hooks_LeaveUnset(g_RelyHooks, &RelyHooks::now, "the resend timers read the system clock, as the null row does");
    Hooks_Fill(Run_FramePhases(), "network", "frame phase: network").networkTick = Network_Tick;
}

const ModuleStep kSteps[] = {
    {StartupStep::Network_CloseAll, AlwaysStep<Network_CloseAll>},
};

}  // namespace

const KinetModule g_NetworkModule = MakeModule("network", InstallHooks, kSteps);
