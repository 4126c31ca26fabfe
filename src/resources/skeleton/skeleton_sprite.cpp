// Loading and freeing the skeleton data of a sprite through the kit.
#include "resources/skeleton/skeleton_sprite.h"

#include <memory>
#include <string>

#include "core/console.h"
#include "graphics/draw_state.h"

#include "resources/skeleton/skeleton_draw.h"
#include "resources/skeleton/skeleton_hooks.h"
#include "resources/skeleton/skeleton_instance.h"
#include "resources/skeleton/skeleton_kit.h"
#include "resources/skeleton/skeleton_text.h"

// Loads a sprite's atlas, JSON reader and skeleton data through the installed kit, each made with
// the help of the one before, and disposes of them again. Drawing works on a CSkeletonInstance
// over that data: one the caller passes, the one g_SkeletonHooks reports as being drawn, or a
// temporary that ends with the call. A draw chooses the animation and skin where it has them to
// choose, poses the state, then hands its skeleton to SkeletonDraw_Slots or its bounds to
// DrawBounds.
SkeletonHooks g_SkeletonHooks;

CSkeletonSprite::~CSkeletonSprite() { Free(); }

void CSkeletonSprite::Free()
{
    ISkeletonKit& kit = SkeletonKit_Get();
    // Disposal runs against the order of creation: data before the reader that parsed it, reader
    // before its atlas. The kit installed now does it, so it has to be the kit that made them.
    if (m_data != nullptr)
        kit.DisposeData(m_data);
    if (m_reader != nullptr)
        kit.DisposeReader(m_reader);
    if (m_atlas != nullptr)
        kit.DisposeAtlas(m_atlas);
    // Cleared pointers make a second Free, such as the destructor's, do nothing, and turn IsValid
    // false.
    m_data = nullptr;
    m_reader = nullptr;
    m_atlas = nullptr;
}

bool CSkeletonSprite::LoadFromData(const uint8_t* json, uint32_t jsonLength, uint32_t atlasLength,
                                   uint32_t imageLength, int32_t pageWidth, int32_t pageHeight)
{
    // Old data goes first, so a failed load leaves the sprite invalid and never holding its former
    // skeleton.
    Free();
    if (json == nullptr)
        return false;
    // The key restarts for each text.
    std::vector<uint8_t> jsonText = SkeletonText_Restore(json, jsonLength);
    // The blocks lie back to back: with jsonLength 100 and atlasLength 40, the atlas text is bytes
    // 100 to 139 and the page image starts at 140.
    std::vector<uint8_t> atlasText = SkeletonText_Restore(json + jsonLength, atlasLength);
    ISkeletonKit& kit = SkeletonKit_Get();
    // The page image follows the texts; it is pending only while the atlas
    // is made, so no later page takes a pointer into the package.
    Skeleton_SetPendingPage(json + jsonLength + atlasLength, imageLength, pageWidth, pageHeight);
    // The restored copies have no terminating zero, so their sizes go along with them.
    m_atlas = kit.AtlasFromText(reinterpret_cast<const char*>(atlasText.data()), atlasText.size(), "");
    Skeleton_SetPendingPage(nullptr, 0, 0, 0);
    // A failed step leaves the earlier objects in their fields; the next Free disposes of them.
    if (m_atlas == nullptr)
        return false;
    m_reader = kit.CreateJsonReader(m_atlas);
    if (m_reader == nullptr)
        return false;
    m_data = kit.DataFromJsonText(m_reader, reinterpret_cast<const char*>(jsonText.data()), jsonText.size());
    return IsValid();
}

bool CSkeletonSprite::LoadFromFile(const char* path)
{
    const std::string full = path != nullptr ? path : "";
    // Splits the path at its last separator of either style: "skins/v1.2/hero.json" gives start 11
    // and dot 15, so the name is "hero" and the directory "skins/v1.2/".
    const size_t slash = full.find_last_of("/\\");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = full.find_last_of('.');
    // A dot before the name belongs to a directory: in "v1.2/hero" the last dot is at 2 but the
    // name starts at 5, so the whole rest is the name.
    if (dot == std::string::npos || dot < start)
        dot = full.size();
    Skeleton_SetPendingPage(nullptr, 0, 0, 0);
    return LoadFiles(full.substr(start, dot - start).c_str(), full.substr(0, start).c_str());
}

bool CSkeletonSprite::LoadFiles(const char* name, const char* directory)
{
    Free();
    ISkeletonKit& kit = SkeletonKit_Get();
    // Joined without a separator, so directory must end in one or be empty. Neither pointer may be
    // null.
    const std::string base = std::string(directory) + name;
    m_atlas = kit.AtlasFromFile((base + ".atlas").c_str());
    if (m_atlas == nullptr)
        return false;
    if (const SkeletonKitAtlasRegion* region = kit.AtlasFirstRegion(m_atlas))
        DebugConsole->Output("First region name: %s, x: %d, y: %d\n", region->name.c_str(), region->x, region->y);
    if (const SkeletonKitAtlasPage* page = kit.AtlasFirstPage(m_atlas))
        DebugConsole->Output("First page name: %s, size: %d, %d\n", page->name.c_str(), page->width, page->height);
    m_reader = kit.CreateJsonReader(m_atlas);
    if (m_reader != nullptr)
        m_data = kit.DataFromJsonFile(m_reader, (base + ".json").c_str());
    // Free left m_data null, so this catches a missing reader as well as a failed parse; the
    // reader is asked for its error only if it exists.
    if (m_data == nullptr) {
        DebugConsole->Output("Error: %s\n", m_reader != nullptr ? kit.ReaderError(m_reader) : "");
        return false;
    }
    if (m_data->defaultSkin != nullptr)
        DebugConsole->Output("Default skin name: %s\n", m_data->defaultSkin->name.c_str());
    return IsValid();
}

CSkeletonInstance* CSkeletonSprite::NewInstance() const
{
    if (!IsValid())
        return nullptr;
    // The caller owns the returned state; the draw methods here hold it in a unique_ptr.
    auto* instance = new CSkeletonInstance(m_data);
    if (!instance->IsBound()) {
        delete instance;
        return nullptr;
    }
    return instance;
}

void CSkeletonSprite::Draw(const char* animation, const char* skin, int32_t frame, float x, float y, float xscale,
                           float yscale, float angle, uint32_t colour, float alpha, CSkeletonInstance* own) const
{
    // The axis direction is a setting of the shared kit, not of a state, so each drawing method
    // sets it before posing.
    SkeletonKit_Get().SetYDown(true);
    std::unique_ptr<CSkeletonInstance> temporary;
    CSkeletonInstance* state = own;
    if (state == nullptr) {
        temporary.reset(NewInstance());
        state = temporary.get();
    }
    if (state == nullptr)
        return;
    if (animation == nullptr)
        state->SetAnimation(nullptr);
    else if (state->GetAnimation(0) != animation)
        state->SetAnimation(animation);
    if (skin == nullptr)
        state->SetSkin(nullptr);
    else if (state->GetSkin() != skin)
        state->SetSkin(skin);
    // Animation and skin are settled before this, as the pose depends on them. The null stands for
    // no instance; DrawFrame passes one.
    state->SetFrame(frame, x, y, xscale, yscale, angle, nullptr);
    SkeletonDraw_Slots(state->Skeleton(), colour, alpha);
}

void CSkeletonSprite::DrawTime(const char* animation, const char* skin, float seconds, float x, float y,
                               float xscale, float yscale, float angle, uint32_t colour, float alpha) const
{
    SkeletonKit_Get().SetYDown(true);
    std::unique_ptr<CSkeletonInstance> state(NewInstance());
    if (state == nullptr)
        return;
    // Unlike Draw, a null animation is not passed on, so the new state keeps the one it started
    // with; the skin is set even when null.
    if (animation != nullptr)
        state->SetAnimation(animation);
    state->SetSkin(skin);
    state->SetTime(seconds, x, y, xscale, yscale, angle);
    SkeletonDraw_Slots(state->Skeleton(), colour, alpha);
}

void CSkeletonSprite::DrawFrame(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                                uint32_t colour, float alpha) const
{
    const SkeletonDrawnInstance drawn = g_SkeletonHooks.drawnInstance();
    // Both parts are needed: without the instance or its state, a temporary state is drawn
    // instead.
    if (drawn.instance == nullptr || drawn.state == nullptr) {
        Draw(nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha, nullptr);
        return;
    }
    SkeletonKit_Get().SetYDown(true);
    drawn.state->SetFrame(frame, x, y, xscale, yscale, angle, drawn.instance);
    SkeletonDraw_Slots(drawn.state->Skeleton(), colour, alpha);
    // Drawn after the slots, so the lines lie on top of the picture.
    if (drawn.state->DrawCollision())
        DrawBounds(drawn.state->Bounds());
}

void CSkeletonSprite::DrawCollision(const char* animation, int32_t frame, float x, float y, float xscale,
                                    float yscale, float angle) const
{
    SkeletonKit_Get().SetYDown(true);
    std::unique_ptr<CSkeletonInstance> state(NewInstance());
    if (state == nullptr)
        return;
    state->SetAnimation(animation);
    state->SetFrame(frame, x, y, xscale, yscale, angle, nullptr);
    DrawBounds(state->Bounds());
}

void CSkeletonSprite::DrawBounds(const SkeletonKitBounds* bounds)
{
    if (bounds == nullptr)
        return;
    const float l = bounds->minX, t = bounds->minY, r = bounds->maxX, b = bounds->maxY;
    GR_Draw_Line(l, t, l, b);
    GR_Draw_Line(l, b, r, b);
    GR_Draw_Line(r, b, r, t);
    GR_Draw_Line(r, t, l, t);
    for (const std::vector<float>& polygon : bounds->polygons) {
        // Points are stored flat as x, y pairs, so six floats make three points.
        const size_t n = polygon.size() / 2;
        for (size_t k = 0; k < n; ++k) {
            // The wrap closes the outline: with n = 3, k = 2 gives next = 0, a line from the last
            // point to the first. An empty polygon never gets here, so n is not 0.
            const size_t next = (k + 1) % n;
            GR_Draw_Line(polygon[2 * k], polygon[2 * k + 1], polygon[2 * next], polygon[2 * next + 1]);
        }
    }
}
