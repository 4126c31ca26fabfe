// What one view shows of a room without layers: its backgrounds, its tiles
// and instances merged by depth, its foregrounds; and background scrolling.
#include <algorithm>
#include <cmath>

#include "graphics/mode3d.h"
#include "graphics/shown_area.h"
#include "resources/background.h"
#include "resources/particles/particle_draw.h"
#include "world/active_walk.h"
#include "world/draw/room_draw.h"
#include "world/instance.h"
#include "world/instance_work.h"
#include "world/room.h"
#include "world/room_tiles.h"
#include "world/room_state.h"

namespace {

void DrawBackgrounds(CRoom* room, const ViewRect& region, bool foreground)
{
    for (const RoomBackground& b : room->backgrounds) {
        if (!b.visible || b.foreground != foreground)
            continue;
        const CBackground* bg = Background_Get(b.index);
        if (bg == nullptr)
            continue;
        const ViewRect area = GR_GetShownArea(region);
        if (area.right < area.left || area.bottom < area.top)
            continue;
        bg->DrawTiled(b.x, b.y, b.xscale, b.yscale, b.htiled, b.vtiled, static_cast<float>(area.left),
                      static_cast<float>(area.top), static_cast<float>(area.right - area.left),
                      static_cast<float>(area.bottom - area.top), b.blend, b.alpha);
    }
}

// What the view shows of the tiles' plane: `view`, or what a camera moved
// by script shows at the drawing depth. Found again only when the depth
// changes or an instance has drawn since (its draw event may move the
// camera), not for every tile.
class TileRegion {
public:
    explicit TileRegion(const ViewRect& view) : view_(view) {}
    const ViewRect& Current()
    {
        const float depth = GR_3D_GetDepth();
        if (!known_ || depth != depth_) {
            area_ = GR_GetShownArea(view_);
            depth_ = depth;
            known_ = true;
        }
        return area_;
    }
    void Forget() { known_ = false; }

private:
    ViewRect view_, area_{};
    float depth_ = 0;
    bool known_ = false;
};

void DrawTile(const RoomTile& t, TileRegion* region)
{
    const CBackground* bg = Background_Get(t.background);
    if (bg == nullptr || !Room_TileMeets(t, t.x, t.y, region->Current()))
        return;
    bg->DrawPart(static_cast<float>(t.left), static_cast<float>(t.top), static_cast<float>(t.width),
                 static_cast<float>(t.height), t.x, t.y, t.xscale, t.yscale, t.blend, t.alpha);
}

// Not drawn: gone, deactivated or invisible (the walks then pass it by its
// marks until it may be visible again).
bool Skipped(CInstance* i)
{
    if (!i->visible) {
        InstanceWork_Clear(i, WORK_VISIBLE | WORK_DRAW);
        return true;
    }
    return !i->IsLive();
}

}  // namespace

// Tiles (sorted deepest first), instances (walked from the tail, deepest
// first) and particle systems by depth; at equal depths the instance comes
// first, then the systems, then the tile.
void Room_DrawContent(CRoom* room, const ViewRect& region)
{
    GR_3D_SetDepth(12000);
    DrawBackgrounds(room, region, false);
    size_t tile = 0;
    TileRegion tileRegion(region);
    const auto& tiles = room->tiles;
    ActiveReverseWalk walk(room->active, WORK_VISIBLE);
    CInstance* at = walk.Tail();
    float system = ParticleSystem_MaxDepth();
    // Instances alone (no tiles, no particle system) take the simple draw,
    // which truncates the frame of every default sprite draw.
    const bool simple = tiles.empty() && !(system > -1e8f);
    for (;;) {
        while (tile < tiles.size() && !tiles[tile].visible)
            ++tile;
        while (at != nullptr && (walk.Unmarked(at) || Skipped(at)))
            at = walk.Before(at);
        bool haveTile = tile < tiles.size();
        if (at == nullptr && !haveTile)
            break;
        bool instanceNext = at != nullptr && (!haveTile || at->depth >= tiles[tile].depth);
        if (instanceNext)
            ParticleSystem_DrawDeeperThan(&system, at->depth);
        else
            ParticleSystem_DrawDeeperThan(&system, tiles[tile].depth, true);
        if (instanceNext) {
            CInstance* previous = walk.Before(at);
            GR_3D_SetDepth(std::min(at->depth, 11000.0f));
            Room_DrawInstance(at, simple);
            tileRegion.Forget();
            at = previous;
        } else {
            GR_3D_SetDepth(std::min(tiles[tile].depth, 11000.0f));
            DrawTile(tiles[tile], &tileRegion);
            ++tile;
        }
    }
    ParticleSystem_DrawDeeperThan(&system, -INFINITY);
    GR_3D_SetDepth(-12000);
    DrawBackgrounds(room, region, true);
    GR_3D_SetDepth(-13000);
}

void Room_ScrollBackgrounds()
{
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return;
    for (RoomBackground& b : room->backgrounds) {
        b.x += b.hspeed;
        b.y += b.vspeed;
    }
}
