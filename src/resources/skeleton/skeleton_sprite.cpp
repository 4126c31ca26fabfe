// Loading and freeing the skeleton data of a sprite through the kit.
#include "resources/skeleton/skeleton_sprite.h"

#include <memory>
#include <string>

#include "resources/skeleton/skeleton_draw.h"
#include "resources/skeleton/skeleton_instance.h"
#include "resources/skeleton/skeleton_kit.h"
#include "resources/skeleton/skeleton_text.h"

CSkeletonSprite::~CSkeletonSprite() { Free(); }

void CSkeletonSprite::Free()
{
    ISkeletonKit& kit = SkeletonKit_Get();
    if (m_data != nullptr)
        kit.DisposeData(m_data);
    if (m_reader != nullptr)
        kit.DisposeReader(m_reader);
    if (m_atlas != nullptr)
        kit.DisposeAtlas(m_atlas);
    m_data = nullptr;
    m_reader = nullptr;
    m_atlas = nullptr;
}

bool CSkeletonSprite::LoadFromData(const uint8_t* json, uint32_t jsonLength, uint32_t atlasLength,
                                   uint32_t imageLength, int32_t pageWidth, int32_t pageHeight)
{
    Free();
    (void)imageLength;
    (void)pageWidth;
    (void)pageHeight;
    if (json == nullptr)
        return false;
    // The key restarts for each text.
    std::vector<uint8_t> jsonText = SkeletonText_Restore(json, jsonLength);
    std::vector<uint8_t> atlasText = SkeletonText_Restore(json + jsonLength, atlasLength);
    ISkeletonKit& kit = SkeletonKit_Get();
    m_atlas = kit.AtlasFromText(reinterpret_cast<const char*>(atlasText.data()), atlasText.size(), "");
    if (m_atlas == nullptr)
        return false;
    m_reader = kit.CreateJsonReader(m_atlas);
    if (m_reader == nullptr)
        return false;
    m_data = kit.DataFromJsonText(m_reader, reinterpret_cast<const char*>(jsonText.data()), jsonText.size());
    return IsValid();
}

CSkeletonInstance* CSkeletonSprite::NewInstance() const
{
    if (!IsValid())
        return nullptr;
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
    if (animation != nullptr)
        state->SetAnimation(animation);
    state->SetSkin(skin);
    state->SetTime(seconds, x, y, xscale, yscale, angle);
    SkeletonDraw_Slots(state->Skeleton(), colour, alpha);
}
