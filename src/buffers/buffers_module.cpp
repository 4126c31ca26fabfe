// The buffer module: the buffer family's registration and
// shutdown steps, and the pending-list request behind asynchronous buffer
// saves and loads.
#include "buffers/buffers_module.h"

#include "core/buffer_registry.h"
#include "core/buffer_values.h"
#include "core/ibuffer.h"
#include "buffers/builtins/buffer_async.h"
#include "buffers/builtins/buffer_builtins.h"
#include "base/async_queue.h"
#include "script/builtin_args.h"
#include "script/startup_registry.h"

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

int32_t Submit(AsyncSaveLoadJob* job) { return (new ASYNC_SAVE_LOAD_REQ_CONTEXT(job))->id; }

// A typed write reads its value with the getter of its data type, at the
// value's own position among the built-in's arguments.
void CheckValueKind(int32_t type, const RValue* value, int32_t argument)
{
    const RValue* args = value - argument;
    switch (type) {
    case eBuffer_U8:
    case eBuffer_S8:
    case eBuffer_U16:
    case eBuffer_S16:
    case eBuffer_S32:
        builtin_rules::QVGetInt32(args, argument);
        break;
    case eBuffer_U32:
        builtin_rules::QVGetUint32(args, argument);
        break;
    case eBuffer_U64:
        builtin_rules::QVGetInt64(args, argument);
        break;
    case eBuffer_F32:
        builtin_rules::QVGetFloat(args, argument);
        break;
    case eBuffer_F64:
        builtin_rules::QVGetReal(args, argument);
        break;
    case eBuffer_Bool:
        builtin_rules::QVGetBool(args, argument);
        break;
    case eBuffer_String:
    case eBuffer_Text:
        builtin_rules::QVGetString(args, argument);
        break;
    default:
        break;
    }
}

void InstallHooks()
{
    Hooks_Set(g_AsyncSaveLoadHooks, &AsyncSaveLoadHooks::submit, Submit, "buffers");
    Hooks_Set(g_BufferValueHooks, &BufferValueHooks::check, CheckValueKind, "buffers");
}

// At an end of the run the saves still pending are written, as the files the
// game left open are: their bytes were taken at the call. No event fires, and
// pending loads are dropped (there is no game left to give them to). A save
// written here is marked done, so it is never written twice.
bool StepWritePendingSaves()
{
    for (HTTP_REQ_CONTEXT* request = Async_PendingHead(); request != nullptr; request = request->next) {
        if (request->perFrame != ASYNC_SAVE_LOAD_REQ_CONTEXT::Process)
            continue;
        if (static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(request)->job->save)
            ASYNC_SAVE_LOAD_REQ_CONTEXT::Process(request);
    }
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
    {StartupStep::Buffer_FreeAll, StepFreeBuffers},
    {StartupStep::AsyncSave_WritePending, StepWritePendingSaves},
};

}  // namespace

const KinetModule g_BuffersModule = MakeModule("buffers", InstallHooks, kSteps);
