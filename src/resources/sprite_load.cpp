// Sprites made from image files: sprite_add, sprite_replace and their alpha
// forms, reading the save area first and then the game folder.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/file_sandbox.h"
#include "core/memory_manager.h"
#include "graphics/images/image_decode.h"
#include "graphics/images/image_write.h"
#include "resources/skeleton/skeleton_sprite.h"
#include "resources/sprite.h"
#include "resources/sprite_download.h"
#include "resources/sprite_registry.h"

namespace {

// A ".json" name is a skeleton sprite; one that does not load is tried as
// an image.
bool IsJson(const char* name)
{
    // Only the last five characters are compared, and case is ignored, so "HERO.JSON" matches. The
    // length test runs first because name + n - 5 would point before the string for a shorter
    // name.
    size_t n = std::strlen(name);
    return n >= 5 && strcasecmp(name + n - 5, ".json") == 0;
}

// A ".qvs" name is vector artwork.
bool IsVector(const char* name)
{
    size_t n = std::strlen(name);
    return n >= 4 && strcasecmp(name + n - 4, ".qvs") == 0;
}

// Tries the skeleton route for a ".json" name and falls through to the image route when that
// fails. The caller owns the sprite and decides what a false result means: an add withdraws its
// slot, a replace drops a local sprite.
bool LoadFile(CSprite* sprite, const char* name, int32_t frames, bool precise, bool transparent, bool smooth,
              int32_t xorigin, int32_t yorigin, bool keepAlpha)
{
    if (IsJson(name)) {
        auto skeleton = std::make_unique<CSkeletonSprite>();
        if (skeleton->LoadFromFile(name)) {
            // The sprite is changed only after the skeleton has loaded, so a failed attempt hands
            // it untouched to the image route below.
            sprite->skeleton = std::move(skeleton);
            sprite->frameCount = kSkeletonFrameCount;
            sprite->kind = SPRITE_SKELETON;
            return true;
        }
    }
    // The whole file, save area first, decoded where it was read.
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadExistingFile(name, &size);
    if (data == nullptr)
        return false;
    // The size is tested before the cast, so a zero or negative size never reaches the decoder as
    // a size_t. The final true permits the extra PNG attempt for local files.
    bool ok = size > 0 && Sprite_LoadEncoded(sprite, data, static_cast<size_t>(size), frames, precise, transparent,
                                             smooth, xorigin, yorigin, keepAlpha, true);
    // The buffer is released whether or not decoding worked, which is why the result is held in ok
    // first.
    MemoryManager_Free(data);
    return ok;
}

// Puts freshly loaded frames into a slot's sprite, keeping its name and index.
void TakeFrames(CSprite* sprite, const CSprite& loaded, int32_t index)
{
    // The loaded sprite is a local one that was never bound to a slot, so the slot's own name
    // pointer and index are written back after Assign.
    const char* slotName = sprite->name;
    sprite->Assign(loaded);
    sprite->name = slotName;
    sprite->index = index;
}

}  // namespace

bool Sprite_LoadEncoded(CSprite* sprite, const uint8_t* data, size_t size, int32_t frames, bool precise,
                        bool transparent, bool smooth, int32_t xorigin, int32_t yorigin, bool keepAlpha,
                        bool tryPngWithoutSignature)
{
    if (sprite == nullptr || data == nullptr)
        return false;
    DecodedImage image;
    // Data that already sniffs as PNG gets no second try below, as the same decoder would only see
    // the same bytes again.
    bool ok = Image_Decode(data, size, &image);
    // A local file that is not a JPEG or GIF after all is still tried as PNG.
    if (!ok && tryPngWithoutSignature && Image_Sniff(data, size) != ImageKind::PNG)
        ok = Image_DecodePNG(data, size, &image);
    if (!ok)
        return false;
    return sprite->LoadFromImage(image.pixels.data(), image.width, image.height, frames, precise, transparent, smooth,
                                 xorigin, yorigin, keepAlpha);
}

// Every failure after the slot is appended must withdraw it before returning -1. That works
// because the new slot is still the last one.
int32_t Sprite_Add(const char* name, int32_t frames, bool precise, bool transparent, bool smooth, bool preload,
                   int32_t xorigin, int32_t yorigin)
{
    if (name == nullptr)
        return -1;
    if (Image_IsUrl(name)) {
        // The download is given the index of the slot it is to fill, so the slot has to exist
        // before the download starts. The caller gets that index at once, ahead of the frames.
        int32_t index = Sprite_CreateNew();
        if (!Sprite_StartDownload(name, index, frames, precise, transparent, smooth, preload, xorigin, yorigin)) {
            Sprite_WithdrawLast();
            return -1;
        }
        return index;
    }
    // Checked before a slot is appended, so a missing file needs no withdrawal.
    if (!Image_FileExists(name))
        return -1;
    int32_t index = Sprite_CreateNew();
    // Vector files take only the origin; the frame count and the precise, transparent and smooth
    // flags do not apply to them. For images keepAlpha is the opposite of transparent.
    bool loaded = IsVector(name) ? Sprite_Get(index)->LoadVectorFile(name, xorigin, yorigin)
                                 : LoadFile(Sprite_Get(index), name, frames, precise, transparent, smooth, xorigin,
                                            yorigin, !transparent);
    if (!loaded) {
        Sprite_WithdrawLast();
        return -1;
    }
    Sprite_Get(index)->preload = preload;
    return index;
}

bool Sprite_Replace(int32_t index, const char* name, int32_t frames, bool precise, bool transparent, bool smooth,
                    bool preload, int32_t xorigin, int32_t yorigin)
{
    if (name == nullptr || index < 0 || index >= Sprite_Count())
        return false;
    if (Image_IsUrl(name)) {
        // A deleted slot is still in range, so it is given an empty sprite before the download
        // starts.
        Sprite_GetOrCreate(index);
        Sprite_StartDownload(name, index, frames, precise, transparent, smooth, preload, xorigin, yorigin);
        return false;
    }
    if (!Image_FileExists(name))
        return false;
    // The range test at the top guarantees a non-null result here.
    CSprite* sprite = Sprite_GetOrCreate(index);
    // The new frames replace the old only once they decoded.
    CSprite loaded;
    if (!LoadFile(&loaded, name, frames, precise, transparent, smooth, xorigin, yorigin, !transparent))
        return false;
    // The slot's CSprite object stays in place and only its contents change, so the pointer
    // fetched above is still good for setting preload.
    TakeFrames(sprite, loaded, index);
    sprite->preload = preload;
    return true;
}

// Passes transparent and keepAlpha both as true, a pair that Sprite_Add never produces, and smooth
// as false. Vector names get no separate route here.
int32_t Sprite_AddAlpha(const char* name, int32_t frames, bool precise, bool preload, int32_t xorigin, int32_t yorigin)
{
    (void)preload;
    if (name == nullptr || !Image_FileExists(name))
        return -1;
    int32_t index = Sprite_CreateNew();
    if (!LoadFile(Sprite_Get(index), name, frames, precise, true, false, xorigin, yorigin, true)) {
        Sprite_WithdrawLast();
        return -1;
    }
    return index;
}

bool Sprite_ReplaceAlpha(int32_t index, const char* name, int32_t frames, bool precise, bool preload, int32_t xorigin,
                         int32_t yorigin)
{
    (void)preload;
    if (name == nullptr || index < 0 || index >= Sprite_Count() || !Image_FileExists(name))
        return false;
    // As in Sprite_Replace, decoding goes into a local sprite first, so a file that fails to
    // decode leaves the existing frames alone.
    CSprite* sprite = Sprite_GetOrCreate(index);
    CSprite loaded;
    if (!LoadFile(&loaded, name, frames, precise, true, false, xorigin, yorigin, true))
        return false;
    TakeFrames(sprite, loaded, index);
    return true;
}

bool Sprite_SaveFrame(int32_t index, int32_t frame, const char* name)
{
    CSprite* s = Sprite_Get(index);
    std::vector<uint32_t> pixels;
    // The null tests come before the frame is read. The pixel count must match the sprite's size
    // exactly, so a 32 by 16 sprite needs 512 pixels, because the writer is told only the width
    // and height.
    if (s == nullptr || name == nullptr || !s->FramePixels(frame, &pixels) ||
        pixels.size() != static_cast<size_t>(s->width) * s->height)
        return false;
    return Image_WritePNGFromARGB(name, pixels.data(), s->width, s->height);
}
