// Region attachments made at run time from sprite frames: each gets a
// one-page, one-region atlas of its own over the frame's texture.
#include <string>

#include "core/console.h"
#include "graphics/texture_table.h"
#include "resources/skeleton/skeleton_instance.h"
#include "resources/sprite.h"

// Looks up the frame's place on its texture page, turns it into texture coordinates and passes
// everything on as one RegionSource. A missing sprite, frame or texture is reported to the console
// and gives false.
bool CSkeletonInstance::CreateAttachmentFromSprite(const char* name, const CSprite* sprite, int32_t frame, float x,
                                                   float y, float xscale, float yscale, float rotation)
{
    const TexturePageEntry* entry = sprite != nullptr ? sprite->Entry(frame) : nullptr;
    float texelW = 0, texelH = 0;
    if (entry == nullptr || !TextureTable_TexelSize(entry->texturePage, &texelW, &texelH)) {
        OutputConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n",
                              sprite != nullptr && sprite->name != nullptr ? sprite->name : "");
        return false;
    }
    // Null names become empty strings, so the c_str() calls in CreateRegionAttachment have valid
    // text to work on.
    RegionSource source;
    source.name = name != nullptr ? name : "";
    source.page = sprite->name != nullptr ? sprite->name : "";
    source.texture = entry->texturePage;
    // The size is that of the whole sprite, while the coordinates below cover the frame's source
    // rectangle on the page.
    source.width = sprite->width;
    source.height = sprite->height;
    // Pixels times texel size: with a texel width of 1/1024, a source x of 256 and width of 128
    // give left 0.25 and right 0.375.
    source.left = static_cast<float>(entry->sourceX) * texelW;
    source.top = static_cast<float>(entry->sourceY) * texelH;
    source.right = static_cast<float>(entry->sourceX + entry->sourceWidth) * texelW;
    source.bottom = static_cast<float>(entry->sourceY + entry->sourceHeight) * texelH;
    source.x = x;
    source.y = y;
    source.xscale = xscale;
    source.yscale = yscale;
    source.rotation = rotation;
    CreateRegionAttachment(source);
    return true;
}

// Builds page, region and atlas in that order, each needing the one before, then the attachment on
// the default skin. An unbound instance has no skin data to attach to, so it returns at once.
void CSkeletonInstance::CreateRegionAttachment(const RegionSource& source)
{
    if (!IsBound())
        return;
    ISkeletonKit& kit = SkeletonKit_Get();
    SkeletonKitAtlasPage* page = kit.NewAtlasPage(source.page.c_str());
    if (page == nullptr)
        return;
    page->rendererObject = source.texture;
    if (!TextureTable_Size(source.texture, &page->width, &page->height))
        page->width = page->height = 0;
    const float uvs[4] = {source.left, source.top, source.right, source.bottom};
    SkeletonKitAtlasRegion* region =
        kit.NewAtlasRegion(source.name.c_str(), page, uvs, source.width, source.height);
    // The atlas owns its page and region from here on.
    SkeletonKitAtlas* atlas = kit.NewAtlas(page, region);
    if (atlas == nullptr)
        return;
    // The loader is needed only while the attachment is made and is disposed of whether or not
    // that worked.
    SkeletonKitAttachmentLoader* loader = kit.CreateAttachmentLoader(atlas);
    SkeletonKitRegionAttachment* attachment =
        loader != nullptr ? kit.NewRegionAttachment(loader, m_data->defaultSkin, source.name.c_str(),
                                                    source.name.c_str())
                          : nullptr;
    if (loader != nullptr)
        kit.DisposeAttachmentLoader(loader);
    if (attachment == nullptr) {
        // Nothing refers to the atlas yet, and since it owns page and region, this one call
        // releases all three.
        kit.DisposeAtlas(atlas);
        return;
    }
    attachment->width = static_cast<float>(source.width);
    attachment->height = static_cast<float>(source.height);
    attachment->x = source.x;
    attachment->y = source.y;
    attachment->scaleX = source.xscale;
    attachment->scaleY = source.yscale;
    attachment->rotation = source.rotation;
    // Comes after the assignments because the offsets are worked out from the size, position,
    // scale and rotation set above.
    kit.UpdateRegionOffset(attachment);
    // Keeps the atlas beside the attachment that uses it, together with the source values it was
    // built from.
    m_extras.push_back({source, attachment, atlas});
}
