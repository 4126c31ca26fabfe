// Drawing the layers of a room: backgrounds, instances, old tiles, sprites
// and tilemaps; layer scripts; and the per-frame layer animation.
#include "world/layers/layer_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/rvalue.h"
#include "graphics/batch.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"
#include "graphics/render_state.h"
#include "graphics/shown_area.h"
#include "graphics/shaders/shader_table.h"
#include "graphics/texture_pages.h"
#include "graphics/textured_quad.h"
#include "graphics/transforms.h"
#include "graphics/white_texture.h"
#include "resources/background.h"
#include "resources/particles/particle_draw.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/script.h"
#include "world/draw/room_draw.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/instance.h"
#include "world/instance_work.h"
#include "world/layers/layer.h"
#include "world/layers/layer_dummy.h"
#include "world/layers/layer_walk.h"
#include "world/layers/tilemap.h"
#include "world/room_changes.h"
#include "world/room_tiles.h"

namespace {

// A background without a sprite: its colour fills the whole viewport,
// whatever the game's matrices and culling (both put back after).
void FillViewport(uint32_t colour)
{
    FlushBatch();
    Matrix saved[3], identity;
    for (int i = 0; i < 3; ++i)
        Render_GetMatrix(i, &saved[i]);
    const uint32_t cull = RenderStateCache::GetRenderState(RS_CULLMODE);
    Matrix_Identity(&identity);
    for (int i = 0; i < 3; ++i)
        Render_RestoreMatrix(i, identity);
    RenderStateCache::SetRenderState(RS_CULLMODE, kCullNone);
    // Clip space is -1 to 1; the quad reaches past it so that the half-pixel
    // move of the device leaves no edge row or column uncovered. The
    // texture coordinates are 0 to 1 across what is seen.
    const float xs[4] = {-2, -2, 2, 2}, ys[4] = {-2, 2, -2, 2};
    // Under a game shader the fill is textured white, for shaders that
    // sample their base texture.
    DeviceTexture* white = Shader_Current() != nullptr ? GR_GetWhiteTexture() : nullptr;
    if (white != nullptr) {
        auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLESTRIP, white, VF_POS_COLOUR_UV, 4));
        for (int i = 0; i < 4; ++i)
            v[i] = VertexPosColourUV{xs[i], ys[i], 0.0f, colour, (xs[i] + 1) / 2, (1 - ys[i]) / 2};
    } else {
        auto* v = static_cast<VertexPosColour*>(AllocBatchVertices(PRIM_TRIANGLESTRIP, nullptr, VF_POS_COLOUR, 4));
        for (int i = 0; i < 4; ++i)
            v[i] = VertexPosColour{xs[i], ys[i], 0.0f, colour};
    }
    FlushBatch();
    RenderStateCache::SetRenderState(RS_CULLMODE, cull);
    for (int i = 0; i < 3; ++i)
        Render_RestoreMatrix(i, saved[i]);
    GR_InvalidateViewBounds();
}

void DrawBackgroundElement(const ViewRect& view, const CLayer* layer, const CLayerBackgroundElement* e)
{
    const LayerBackgroundData* d = e->data;
    if (d == nullptr || !d->visible || d->foreground)
        return;
    CSprite* s = Sprite_Get(d->sprite);
    if (s == nullptr)
        return FillViewport(Colour_ToARGB(static_cast<uint32_t>(d->blend), d->alpha));
    // The view's area, or what a camera moved by script shows.
    const ViewRect region = GR_GetShownArea(view);
    if (region.right < region.left || region.bottom < region.top)
        return;
    s->DrawTiled(static_cast<int>(d->imageIndex), layer->xoffset, layer->yoffset, d->xscale, d->yscale, d->htiled,
                 d->vtiled, region.left, region.top, region.right - region.left, region.bottom - region.top, d->blend,
                 d->alpha);
}

void DrawOldTiles(const ViewRect& view, const CLayer* layer, const CLayerOldTileElement* e)
{
    // one area for the whole element: its tiles share the layer's depth
    const ViewRect region = GR_GetShownArea(view);
    for (const TileNode* n = e->nodes.first; n != nullptr; n = n->next)
        for (int32_t i = 0; i < n->used && i < TileNode::kSlots; ++i) {
            const RoomTile& t = n->tiles[i];
            const CBackground* bg = t.visible ? Background_Get(t.background) : nullptr;
            float x = t.x + layer->xoffset, y = t.y + layer->yoffset;
            if (bg == nullptr || !Room_TileMeets(t, x, y, region))
                continue;
            bg->DrawPart(static_cast<float>(t.left), static_cast<float>(t.top), static_cast<float>(t.width),
                         static_cast<float>(t.height), x, y, t.xscale, t.yscale, t.blend, t.alpha);
        }
}

void DrawSprite(const CLayer* layer, const CLayerSpriteElement* e)
{
    if (CSprite* s = Sprite_Get(e->sprite))
        s->DrawExt(static_cast<int>(e->imageIndex), e->x + layer->xoffset, e->y + layer->yoffset, e->xscale, e->yscale,
                   e->angle, static_cast<int>(e->blend & 0xFFFFFF), e->alpha);
}

// ---- Tile sets ---------------------------------------------------------------------------

// Where a tile set's tiles lie on its texture.
struct TileUVs {
    DeviceTexture* texture = nullptr;
    float tileU = 0, tileV = 0;      // tile size in texture units
    float borderU = 0, borderV = 0;  // border in texture units
    float cellU = 0, cellV = 0;      // tile plus both borders
    float originU = 0, originV = 0;  // the image's corner on the texture
    bool fast = false;               // false: one general draw per tile
    bool any = false;                // false: nothing can be drawn
};

TileUVs Tile_GetUVs(const CBackground* set)
{
    TileUVs uv;
    int texture = -1;
    float imageW = 0, imageH = 0, scaleX = 1, scaleY = 1, originX = 0, originY = 0;
    if (set->pageEntry != nullptr) {
        const TexturePageEntry& e = *set->pageEntry;
        texture = e.texturePage;
        float fullW = e.frameWidth, fullH = e.frameHeight;
        float placedW = e.targetWidth, placedH = e.targetHeight;
        if (fullW <= 0 || fullH <= 0 || placedW <= 0 || placedH <= 0)
            return uv;
        if (e.targetX != 0 || e.targetY != 0 || placedW != fullW || placedH != fullH) {
            uv.any = true;  // trimmed on its page: the slow path
            return uv;
        }
        scaleX = e.sourceWidth / placedW;
        scaleY = e.sourceHeight / placedH;
        originX = e.sourceX;
        originY = e.sourceY;
    } else {
        texture = set->textureId;
    }
    int tw = 0, th = 0;
    if (texture < 0 || !GR_Texture_GetSize(texture, &tw, &th) || tw <= 0 || th <= 0)
        return uv;
    imageW = static_cast<float>(tw);
    imageH = static_cast<float>(th);
    uv.texture = GR_Texture_GetDevice(texture);
    uv.tileU = set->tileWidth * scaleX / imageW;
    uv.tileV = set->tileHeight * scaleY / imageH;
    uv.borderU = set->borderX * scaleX / imageW;
    uv.borderV = set->borderY * scaleY / imageH;
    uv.cellU = uv.tileU + 2 * uv.borderU;
    uv.cellV = uv.tileV + 2 * uv.borderV;
    uv.originU = originX / imageW;
    uv.originV = originY / imageH;
    uv.fast = true;
    uv.any = true;
    return uv;
}

// The tile drawn for a tile word at a frame; 0 draws nothing. Indices and
// frames outside the set's table draw nothing.
uint32_t TileOf(const CBackground* set, uint32_t value, int32_t frame)
{
    uint32_t index = value & TILE_INDEX_MASK;
    if (index == 0 || index >= static_cast<uint32_t>(std::max(set->tileCount, 0)))
        return 0;
    if (set->frameTable == nullptr || set->framesPerTile <= 0)
        return index;
    if (frame < 0 || frame >= set->framesPerTile)
        frame = 0;
    return set->frameTable[static_cast<size_t>(index) * static_cast<size_t>(set->framesPerTile) + static_cast<size_t>(frame)];
}

// Two triangles of one tile with its mirror, flip and rotate bits applied to
// the texture corners.
void WriteTile(VertexPosColourUV* v, const TileUVs& uv, const CBackground* set, uint32_t tile, uint32_t bits, float x,
               float y, float z)
{
    int32_t columns = set->columns;
    float l = uv.originU + static_cast<float>(tile % columns) * uv.cellU + uv.borderU;
    float t = uv.originV + static_cast<float>(tile / columns) * uv.cellV + uv.borderV;
    float r = l + uv.tileU, b = t + uv.tileV;
    if (bits & TILE_MIRROR)
        std::swap(l, r);
    if (bits & TILE_FLIP)
        std::swap(t, b);
    float w = static_cast<float>(set->tileWidth), h = static_cast<float>(set->tileHeight);
    QuadCorners q = {{x, x + w, x + w, x}, {y, y, y + h, y + h}, {l, r, r, l}, {t, t, b, b},
                     {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
    if (bits & TILE_ROTATE) {
        // one step clockwise: each corner takes the coordinates of the one before it
        float u0 = q.u[0], v0 = q.v[0];
        q.u[0] = q.u[3], q.v[0] = q.v[3];
        q.u[3] = q.u[2], q.v[3] = q.v[2];
        q.u[2] = q.u[1], q.v[2] = q.v[1];
        q.u[1] = u0, q.v[1] = v0;
    }
    TexQuad_Write(v, q, z);
}

// One tile drawn through the background's general part drawing (tile sets
// trimmed on their page): mirrored and flipped by negative scales, turned
// about the tile's centre.
void DrawTileGeneral(const CBackground* set, uint32_t tile, uint32_t bits, float x, float y)
{
    int32_t columns = set->columns;
    float tw = static_cast<float>(set->tileWidth), th = static_cast<float>(set->tileHeight);
    float left = static_cast<float>(tile % columns) * (tw + 2.0f * set->borderX) + set->borderX;
    float top = static_cast<float>(tile / columns) * (th + 2.0f * set->borderY) + set->borderY;
    float xs = (bits & TILE_MIRROR) ? -1.0f : 1.0f, ys = (bits & TILE_FLIP) ? -1.0f : 1.0f;
    float angle = (bits & TILE_ROTATE) ? -90.0f : 0.0f;
    // the corner (x, y) the quad is drawn from, so that its centre stays on the cell's centre
    float rad = angle * 3.14159265358979f / 180.0f, c = std::cos(rad), s = std::sin(rad);
    float dx = tw * xs * 0.5f, dy = th * ys * 0.5f;
    float cx = x + tw * 0.5f, cy = y + th * 0.5f;
    float ax = cx - (dx * c + dy * s), ay = cy - (-dx * s + dy * c);
    set->DrawGeneral(left, top, tw, th, ax, ay, xs, ys, angle, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1.0f);
}

int32_t VisibleFrom(float regionEdge, float origin, float tile)
{
    float v = std::floor((regionEdge - origin) / tile);
    if (!(v > 0))
        return 0;
    return v > 2147483647.0f ? 2147483647 : static_cast<int32_t>(v);
}

int32_t VisibleTo(float regionEdge, float origin, float tile, int32_t size)
{
    float v = std::floor((regionEdge - origin + tile) / tile);
    if (!(v > 0))
        return 0;
    return v >= static_cast<float>(size) ? size : static_cast<int32_t>(v);
}

}  // namespace

void Tilemap_Draw(const ViewRect& view, const CLayer* layer, const CLayerTilemapElement* tilemap, float x, float y,
                  float depth)
{
    const CBackground* set = Tilemap_GetTileset(tilemap);
    if (set == nullptr || tilemap->cells == nullptr || set->columns <= 0 || set->tileWidth <= 0 || set->tileHeight <= 0)
        return;
    TileUVs uv = Tile_GetUVs(set);
    if (!uv.any)
        return;
    float ox = x, oy = y, z = depth;
    if (layer != nullptr) {
        ox = tilemap->x + layer->xoffset;
        oy = tilemap->y + layer->yoffset;
        z = GR_3D_GetDepth();
    }
    const uint32_t mask = tilemap->mask & Tilemap_GetGlobalMask();
    const float tw = static_cast<float>(set->tileWidth), th = static_cast<float>(set->tileHeight);
    const int32_t width = tilemap->width, height = tilemap->height;
    if (!uv.fast) {
        for (int32_t row = 0; row < height; ++row)
            for (int32_t col = 0; col < width; ++col) {
                uint32_t value = tilemap->cells[static_cast<size_t>(row) * width + col] & mask;
                uint32_t tile = TileOf(set, value, tilemap->frame);
                if (tile != 0)
                    DrawTileGeneral(set, tile, value, ox + col * tw, oy + row * th);
            }
        return;
    }
    const ViewRect region = GR_GetShownAreaAt(view, z);
    int32_t c0 = VisibleFrom(region.left, ox, tw), c1 = VisibleTo(region.right, ox, tw, width);
    int32_t r0 = VisibleFrom(region.top, oy, th), r1 = VisibleTo(region.bottom, oy, th, height);
    if (c0 >= c1 || r0 >= r1)
        return;
    const int32_t perBlock = std::max(1, std::min(65536, GetMaxBatchVertices()) / 6);
    int64_t left = static_cast<int64_t>(c1 - c0) * (r1 - r0);
    VertexPosColourUV* v = nullptr;
    int32_t quads = 0;  // quads left in the current block
    for (int32_t row = r0; row < r1; ++row) {
        const uint32_t* cells = tilemap->cells + static_cast<size_t>(row) * width;
        for (int32_t col = c0; col < c1; ++col, --left) {
            uint32_t value = cells[col] & mask;
            if ((value & TILE_INDEX_MASK) == 0)
                continue;
            uint32_t tile = TileOf(set, value, tilemap->frame);
            if (tile == 0)
                continue;
            if (quads == 0) {
                quads = static_cast<int32_t>(std::min<int64_t>(left, perBlock));
                v = static_cast<VertexPosColourUV*>(
                    AllocBatchVertices(PRIM_TRIANGLELIST, uv.texture, VF_POS_COLOUR_UV, quads * 6));
            }
            WriteTile(v, uv, set, tile, value, ox + col * tw, oy + row * th, z);
            v += 6;
            --quads;
        }
    }
    if (quads > 0)
        TrimBatchVertices(quads * 6);
}

void Tile_DrawOne(const CBackground* set, uint32_t tile, int32_t frame, float x, float y, float depth)
{
    if (set == nullptr || set->columns <= 0 || set->tileWidth <= 0 || set->tileHeight <= 0)
        return;
    TileUVs uv = Tile_GetUVs(set);
    if (!uv.any)
        return;
    if (set->framesPerTile > 0) {
        frame %= set->framesPerTile;
        if (frame < 0)
            frame += set->framesPerTile;
    }
    uint32_t value = uv.fast ? tile : tile & Tilemap_GetGlobalMask();
    uint32_t drawn = TileOf(set, value, frame);
    if (drawn == 0)
        return;
    if (!uv.fast) {
        DrawTileGeneral(set, drawn, value, x, y);
        return;
    }
    auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLELIST, uv.texture, VF_POS_COLOUR_UV, 6));
    WriteTile(v, uv, set, drawn, value, x, y, depth);
}

void Layer_RunScript(int32_t layerId, int32_t script, int32_t type, int32_t sub)
{
    if (script == -1)
        return;
    // JavaScript-mode games run it on the global object; others on the
    // layers' dummy instance, and not at all while there is none.
    CInstance* self = Room_JsGlobalSelf();
    if (self == nullptr)
        self = Layer_DummyInstance();
    if (self == nullptr)
        return;
    CurrentEvent saved = g_CurrentEvent;
    g_CurrentEvent.object = layerId;
    g_CurrentEvent.type = type;
    g_CurrentEvent.number = sub;
    g_CurrentEvent.roomCode = -1;
    RValue result = RValue_Undefined();
    Script_Perform(script, self, self, 0, &result, nullptr);
    RValue_Clear(&result);
    g_CurrentEvent = saved;
}

void Room_DrawLayers(CRoom* room, const ViewRect& region)
{
    // automatic particle systems go between the layers by depth; a layer at
    // a system's depth is drawn before it
    float system = ParticleSystem_MaxDepth();
    LayerWalk walk(room);
    while (CLayer* layer = walk.NextLayer()) {
        ParticleSystem_DrawDeeperThan(&system, static_cast<float>(layer->depth));
        GR_3D_SetDepth(static_cast<float>(layer->depth));
        const bool shaded = layer->shader != -1 && Shader_SetByIndex(layer->shader);
        Layer_RunScript(layer->id, layer->beginScript, EVENT_DRAW, 0);
        // instances known to draw nothing are passed by their marks (renewed
        // when a handler run here changes the objects' handlers)
        while (CLayerElement* e = walk.NextElement(InstanceWork_DrawMarks())) {
            switch (e->kind) {
            case LAYER_ELEMENT_BACKGROUND:
                DrawBackgroundElement(region, layer, static_cast<CLayerBackgroundElement*>(e));
                break;
            case LAYER_ELEMENT_INSTANCE:
                if (CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance)
                    Room_DrawInstance(i);
                break;
            case LAYER_ELEMENT_OLDTILES: DrawOldTiles(region, layer, static_cast<CLayerOldTileElement*>(e)); break;
            case LAYER_ELEMENT_SPRITE: DrawSprite(layer, static_cast<CLayerSpriteElement*>(e)); break;
            case LAYER_ELEMENT_TILEMAP:
                Tilemap_Draw(region, layer, static_cast<CLayerTilemapElement*>(e), 0, 0, 0);
                break;
            default: break;
            }
        }
        Layer_RunScript(layer->id, layer->endScript, EVENT_DRAW, 0);
        if (shaded)
            Shader_Reset();
    }
    ParticleSystem_DrawDeeperThan(&system, -INFINITY);
    FlushBatch();
}

void Room_AnimateLayers(CRoom* room)
{
    if (room == nullptr)
        return;
    for (CLayer* l = room->layers.first; l != nullptr; l = l->next) {
        l->timing.Update();
        double fps = l->timing.GetFps();
        l->xoffset += l->hspeed;
        l->yoffset += l->vspeed;
        // Instance and old-tile elements have nothing to advance.
        if (l->elements.animated == 0)
            continue;
        for (CLayerElement* e = l->elements.first; e != nullptr; e = e->next) {
            if (e->kind == LAYER_ELEMENT_BACKGROUND) {
                if (LayerBackgroundData* d = static_cast<CLayerBackgroundElement*>(e)->data; d != nullptr && fps != 0)
                    d->imageIndex = static_cast<float>(d->imageIndex + d->imageSpeed / fps);
            } else if (e->kind == LAYER_ELEMENT_SPRITE) {
                auto* s = static_cast<CLayerSpriteElement*>(e);
                if (fps != 0)
                    s->imageIndex = static_cast<float>(s->imageIndex + s->imageSpeed / fps);
            } else if (e->kind == LAYER_ELEMENT_TILEMAP) {
                auto* t = static_cast<CLayerTilemapElement*>(e);
                const CBackground* set = Tilemap_GetTileset(t);
                if (set != nullptr && set->frameLength > 0 && set->framesPerTile > 0)
                    t->frame = static_cast<int32_t>((l->timing.GetAccumulated() / set->frameLength) % set->framesPerTile);
            }
        }
    }
}
