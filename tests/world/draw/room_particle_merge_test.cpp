// Particle systems merged with instances by depth, on the recording device:
// a room without layers (instances of the active list) and a room with
// layers (instance elements) draw the same sequence; a system at an
// instance's or layer's depth comes after it, two systems at one depth go in
// id order, and a system at -1e8 is never drawn. In a room without layers a
// tile at a system's depth comes after the system.
#include <string>
#include <vector>

#include "graphics/graphics_fixture.h"
#include "resources/particles/particle_draw.h"
#include "resources/particles/particle_system.h"
#include "resources/particles/particle_type.h"
#include "world/draw/room_draw.h"
#include "world/draw/texel_background.h"
#include "world/event.h"
#include "world/layers/layer.h"
#include "world/layers/layer_draw.h"
#include "world/layers/room_layers.h"
#include "world/world_test_support.h"

namespace {

// Hands out a texture handle per texture so the shape textures exist.
class MergeDevice : public RecordingDevice {
public:
    DeviceTexture* CreateTexture(int w, int h, const uint32_t*) override
    {
        return reinterpret_cast<DeviceTexture*>(static_cast<uintptr_t>(w) << 16 | static_cast<uintptr_t>(h));
    }
};

// The items drawn in order: "i<depth>" for an instance, "p<x>" for a
// particle (its left edge plus 32), "t<x>" for a tile (its left edge, 1000
// or more).
std::vector<std::string>& MergeLog()
{
    static std::vector<std::string> log;
    return log;
}
MergeDevice* g_mergeDevice = nullptr;
size_t g_mergeVerticesLogged = 0;

// Logs the particles flushed since the last item.
void MergeLogParticles()
{
    FlushBatch();
    size_t seen = 0;
    for (size_t d = 0; d < g_mergeDevice->draws.size(); ++d) {
        const auto* v = g_mergeDevice->Vertices<VertexPosColourUV>(d);
        for (int k = 0; k < g_mergeDevice->draws[d].count; k += 6, seen += 6)
            if (seen >= g_mergeVerticesLogged) {
                int left = static_cast<int>(v[k].x);
                MergeLog().push_back(left >= 1000 ? "t" + std::to_string(left) : "p" + std::to_string(left + 32));
            }
    }
    g_mergeVerticesLogged = seen;
}

void MergeDrawInstance(CInstance* instance)
{
    MergeLogParticles();
    MergeLog().push_back("i" + std::to_string(static_cast<int>(instance->depth)));
}

class RoomParticleMerge : public worldtest::WorldTest {
protected:
    MergeDevice device;
    CRoom room;
    void SetUp() override
    {
        WorldTest::SetUp();
        GR_SetDevice(&device);
        GR_3D_Reset();
        RenderStateCache::Reset();
        GR_ResetDrawState();
        GR_RememberViewport(0, 0, 640, 480);
        FlushBatch();
        GR_Display().frameDepth = 1;
        Particle_Init();
        Particle_CreateTextures();
        device.draws.clear();
        g_mergeDevice = &device;
        g_mergeVerticesLogged = 0;
        MergeLog().clear();
        // Instances log themselves from their draw event.
        AddHandler(MakeObject(0), EVENT_DRAW, DRAW_NORMAL);
        worldtest::HandlerBody() = [](CInstance* self, CInstance*) { MergeDrawInstance(self); };
        // systems: 10 (x 100), 0 (x 200, then x 300 in a later system), 5
        // (x 500), -1e8 (x 400, never drawn)
        int32_t t = ParticleType_Create();
        ParticleType_Shape(t, 2);
        for (auto [depth, x] : {std::pair{10.0f, 100}, {0.0f, 200}, {0.0f, 300}, {-1e8f, 400}, {5.0f, 500}}) {
            int32_t s = ParticleSystem_Create();
            ParticleSystem_Depth(s, depth);
            ParticleSystem_CreateParticles(s, static_cast<float>(x), 0, t, 1);
        }
    }
    void TearDown() override
    {
        Room_ClearLayers(&room);
        room.active = ActiveInstanceList{};
        Particle_Free();
        FlushBatch();
        ResetBatchesForFrame();
        GR_Display().frameDepth = 0;
        GR_SetDevice(nullptr);
        WorldTest::TearDown();
    }
    CInstance* Instance(int32_t id, float depth)
    {
        CInstance* i = MakeInstance(id, 0);
        i->depth = depth;
        return i;
    }
    std::vector<std::string> Drawn()
    {
        MergeLogParticles();
        return MergeLog();
    }
};

const std::vector<std::string> kMergeOrder = {"i10", "p100", "p500", "i0", "p200", "p300", "i-10"};

TEST_F(RoomParticleMerge, RoomWithoutLayers)
{
    for (auto [id, depth] : {std::pair{100001, -10.0f}, {100002, 10.0f}, {100003, 0.0f}})
        room.active.Insert(Instance(id, depth));
    Room_DrawContent(&room, ViewRect{0, 0, 640, 480});
    EXPECT_EQ(Drawn(), kMergeOrder);
}

TEST_F(RoomParticleMerge, RoomWithoutLayersAndTiles)
{
    // Tiles at depths 10, 5, 0 and -20 (x 1000, 1100, 1200, 1300), one
    // texel each; at equal depths the instance, then the systems, then the
    // tile.
    const uint32_t white = 0xFFFFFFFFu;
    TexturePageEntry entry{};
    int32_t background = TexelBackground_Make(&white, 1, 1, entry);
    int x = 1000;
    for (float depth : {10.0f, 5.0f, 0.0f, -20.0f}) {
        RoomTile t;
        t.background = background;
        t.width = t.height = 1;
        t.x = static_cast<float>(x);
        t.depth = depth;
        room.tiles.push_back(t);
        x += 100;
    }
    for (auto [id, depth] : {std::pair{100001, -10.0f}, {100002, 10.0f}, {100003, 0.0f}})
        room.active.Insert(Instance(id, depth));
    Room_DrawContent(&room, ViewRect{0, 0, 2000, 480});
    std::vector<std::string> drawn = Drawn();
    room.tiles.clear();
    Background_Free();
    TextureTable_FreeAll();
    EXPECT_EQ(drawn, (std::vector<std::string>{"i10", "p100", "t1000", "p500", "t1100", "i0", "p200", "p300", "t1200",
                                               "i-10", "t1300"}));
}

TEST_F(RoomParticleMerge, RoomWithLayers)
{
    Layers_SetOn(true);
    int32_t layerId = 1;
    for (auto [id, depth] : {std::pair{100001, -10.0f}, {100002, 10.0f}, {100003, 0.0f}}) {
        CLayer* l = Layer_Alloc();
        l->id = layerId++;
        l->depth = static_cast<int32_t>(depth);
        Room_AddLayer(&room, l);
        auto* e = Layer_AllocInstanceElement();
        CInstance* inst = Instance(id, depth);
        e->instanceId = id;
        e->instance = inst;
        Layer_AddElement(&room, l, e, true);
    }
    Room_DrawLayers(&room, ViewRect{0, 0, 640, 480});
    Layers_SetOn(false);
    EXPECT_EQ(Drawn(), kMergeOrder);
}

}  // namespace
