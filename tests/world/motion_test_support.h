// A current room with instances and sprites put in the registry, for the
// motion, collision and query tests. Sprites are given by index as a size
// (the collision box) and origin; every sprite here has one frame and no
// precise mask unless a test says so.
#pragma once

#include <fstream>
#include "test_dirs.h"
#include <string>

#include "core/stream_python_oracle.h"

#include "world/collision.h"
#include "world/instance.h"
#include "world/room.h"
#include "world/room_state.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "world_test_support.h"

namespace motiontest {

/// Runs tests/world/<script> with `input` on its standard input; its output.
inline std::string RunOracleScript(const std::string& script, const std::string& input)
{
    std::string file = ::testing::TempDir() + script + ".in";
    std::ofstream(file) << input;
    return RunPythonOracle("import runpy,sys; runpy.run_path(sys.argv[1], run_name=\"__main__\")",
                           std::string("'") + TestSourceDir() + "/tests/world/" + script + "' < '" + file + "'");
}

class MotionWorld : public worldtest::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        Collision_Reset();
        Collision_SetTreeOption(false);
        Collision_InstallHooks();
        room = new CRoom();
        Run_SetCurrentRoom(room, 0);
        g_PendingRoomCode = PENDING_NONE;
    }
    void TearDown() override
    {
        // The instance map owns the instances; the room only lists them.
        room->active = ActiveInstanceList();
        room->deactivated = ActiveInstanceList();
        Run_SetCurrentRoom(nullptr, -1);
        g_PendingRoomCode = PENDING_NONE;  // a reported script error stops the run
        delete room;
        WorldTest::TearDown();
        Collision_Reset();
        Collision_SetTreeOption(false);
    }
    /// A w x h sprite in the registry with its collision box the whole image
    /// and origin (ox, oy); precise sprites have no masks unless a test gives
    /// them some.
    static CSprite* DefineSprite(int32_t sprite, int32_t w, int32_t h, int32_t ox = 0, int32_t oy = 0,
                                 bool precise = false, int32_t frames = 1)
    {
        worldtest::PutSprite(sprite, frames, w, h, ox, oy);
        CSprite* s = Sprite_Get(sprite);
        s->bboxLeft = 0;
        s->bboxTop = 0;
        s->bboxRight = w - 1;
        s->bboxBottom = h - 1;
        s->precise = precise;
        return s;
    }
    /// An instance of the object in the room (active list and instance map).
    CInstance* Spawn(int32_t object, float x, float y, int32_t sprite = -1, float depth = 0)
    {
        auto* inst = new CInstance(x, y, nextId++, object, true);
        inst->SetSpriteIndex(sprite);
        inst->depth = depth;
        room->active.Insert(inst);
        InstanceMap_Add(inst);
        return inst;
    }

    CRoom* room = nullptr;
    int32_t nextId = 100000;
};

}  // namespace motiontest
