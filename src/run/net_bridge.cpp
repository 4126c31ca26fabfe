// The buffer family's registration and shutdown steps, the pending-list request behind
// asynchronous buffer saves and loads, and the platform family's hash
// built-ins (the only part of that family so far).
#include "run/net_bridge.h"

#include "net/buffer_async.h"
#include "net/buffer_registry.h"
#include "net/net_table.h"
#include "net/network_module.h"
#include "net/builtins/buffer_builtins.h"
#include "run/async_queue.h"
#include "run/command_line.h"
#include "run/frame_step.h"
#include "script/builtins/ds_builtins.h"
#include "run/startup_hooks.h"
#include "services/builtins/hash_builtins.h"

namespace {

// A save or load request: processed by the first walk of the pending list
// after its submission, then its "Save-Load" event fires.
struct ASYNC_SAVE_LOAD_REQ_CONTEXT : HTTP_REQ_CONTEXT {
    explicit ASYNC_SAVE_LOAD_REQ_CONTEXT(AsyncSaveLoadJob* work)
        : HTTP_REQ_CONTEXT(nullptr, 0, Complete, nullptr, nullptr, true), job(work)
    {
        perFrame = Process;
    }
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override { AsyncSaveLoad_Free(job); }

    static void Process(HTTP_REQ_CONTEXT* request)
    {
        if (request->status == ASYNC_DONE)
            return;
        AsyncSaveLoad_Process(static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(request)->job);
        request->status = ASYNC_DONE;
    }
    static int32_t Complete(HTTP_REQ_CONTEXT* request, void*, int32_t* mapOut)
    {
        return AsyncSaveLoad_Complete(static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(request)->job, request->id, mapOut);
    }

    AsyncSaveLoadJob* job;
};

// Networking events fire directly with their own map as async_load.
void FireNetworkEvent(int32_t map)
{
    g_AsyncLoad = map;
    if (g_AsyncDispatchHook != nullptr)
        g_AsyncDispatchHook(68);
    g_AsyncLoad = -1;
}

bool NetworkTraceOption() { return CommandLine_Options().networkDebug; }

int32_t Submit(AsyncSaveLoadJob* job) { return (new ASYNC_SAVE_LOAD_REQ_CONTEXT(job))->id; }

void InstallHooks()
{
    g_AsyncSaveLoadSubmitHook = Submit;
    g_AsyncBufferDeleteHook = Buffer_Delete;
    DsMapSecure_SetBufferLookup(Buffer_Get);
    g_NetworkEventHook = FireNetworkEvent;
    g_NetworkTraceQuery = NetworkTraceOption;
    Run_FramePhases().networkTick = Network_Tick;
}

bool StepRegisterHashFunctions()
{
    Hash_RegisterFunctions();
    return true;
}

// Each pass of the game starts with no buffers and no open group.
bool StepFreeBuffers()
{
    Buffer_FreeAll();
    AsyncSaveLoad_ResetGroup();
    return true;
}

const ModuleStep kSteps[] = {
    {StartupStep::InitBufferFunctions, AlwaysStep<InitBufferFunctions>},
    {StartupStep::InitQuovaFunctions, StepRegisterHashFunctions},
    {StartupStep::Buffer_FreeAll, StepFreeBuffers},
};

}  // namespace

const KinetModule g_NetModule = MakeModule("net", InstallHooks, kSteps);
