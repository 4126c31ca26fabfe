// Shared set-up of the world tests: a clean object table and instance map,
// handlers whose code is a native test function, and captured fatal errors.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/hook_table.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/code.h"
#include "script/error_report.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/object.h"
#include "world/object_event_lists.h"
#include "world/room_state.h"
#include "world/world_setup.h"

namespace worldtest {

/// What every test handler does: the running test installs it.
inline std::function<void(CInstance* self, CInstance* other)>& HandlerBody()
{
    static std::function<void(CInstance*, CInstance*)> body;
    return body;
}

inline void RunHandlerBody(CInstance* self, CInstance* other)
{
    if (HandlerBody())
        HandlerBody()(self, other);
}

/// A code object that runs HandlerBody.
inline CCode* HandlerCode()
{
    static NativeCodeEntry entry{"world_test_handler", RunHandlerBody};
    static CCode* code = [] {
        auto* c = new CCode("world_test_handler", nullptr);
        c->nativeEntry = &entry;
        return c;
    }();
    return code;
}

/// Error lines reported since the fixture began (a fatal one stops later reports).
inline std::vector<std::string>& FatalErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

/// A sprite of `frames` frames of width x height with its origin at slot
/// `index` of the sprite registry; the slots below it that hold no sprite
/// yet stay empty. WorldTest empties the registry before and after each test.
inline void PutSprite(int32_t index, int32_t frames, int32_t width, int32_t height, int32_t xorigin = 0,
                      int32_t yorigin = 0)
{
    while (Sprite_Count() <= index)
        Sprite_Delete(Sprite_CreateNew());
    CSprite* s = Sprite_GetOrCreate(index);
    s->frameCount = frames;
    s->width = width;
    s->height = height;
    s->xOrigin = xorigin;
    s->yOrigin = yorigin;
}

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        World_FreeAll();
        Sprite_Free();
        Object_Init();
        Hooks_Reset(g_EventRoomHooks);
        Hooks_Reset(g_InstanceHooks);
        g_CurrentEvent = CurrentEvent{};
        g_EventDepth = 0;
        // A fatal error of an earlier test leaves the game ending.
        g_PendingRoomCode = PENDING_NONE;
        HandlerBody() = nullptr;
        FatalErrors().clear();
        Error_ResetState();
        g_ErrorState.headless = true;
        ErrorEventHooks hooks{};
        hooks.output = [](const char* line) { FatalErrors().push_back(line); };
        hooks.requestEnd = [](int32_t) {};
        World_FillErrorHooks(&hooks);
        Hooks_Install(Error_EventHooks(), hooks, "world");
    }
    void TearDown() override
    {
        Instance_ApplyObjectChanges();
        (void)Instance_TakeDepthChanges();
        World_FreeAll();
        Sprite_Free();
        HandlerBody() = nullptr;
        Hooks_Reset(g_EventRoomHooks);
        Hooks_Reset(g_InstanceHooks);
    }

    /// A new object at `index` with a parent (or -1) and a name.
    CObject* MakeObject(int32_t index, int32_t parent = -1, const std::string& name = "")
    {
        auto* o = new CObject(index);
        o->parentIndex = parent;
        o->name = name.empty() ? "obj" + std::to_string(index) : name;
        o->hasName = true;
        Object_Insert(o);
        Object_LinkParents();
        return o;
    }
    /// Gives the object a handler for (type, sub) running HandlerBody.
    static void AddHandler(CObject* o, int32_t type, int32_t sub) { o->GetEventSlot(type, sub)->SetCode(HandlerCode()); }

    /// A new instance entered in the instance map (deleted by World_FreeAll).
    CInstance* MakeInstance(int32_t id, int32_t object, float x = 0, float y = 0)
    {
        auto* inst = new CInstance(x, y, id, object, true);
        InstanceMap_Add(inst);
        return inst;
    }
};

}  // namespace worldtest
