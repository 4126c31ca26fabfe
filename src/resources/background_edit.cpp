// Backgrounds made at run time: solid colours, gradients, captured pixels
// and image files or downloads, with their copies, alpha edits and the PNG
// writer.
#include "core/console.h"
#include "core/file_sandbox.h"
#include "core/memory_manager.h"
#include "graphics/images/image_decode.h"
#include "graphics/images/image_write.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_table.h"
#include "resources/background.h"
#include "resources/page_pixels.h"
#include "resources/sprite_download.h"
#include "base/async_queue.h"

namespace {

// Makes background images at run time and puts them into registry slots. Pixels from a decoder, a
// colour, a gradient or a texture page go into a CBitmap32, which is kept so that CreateTexture
// can rebuild the texture from it whenever needed. Files are loaded within the call; for a URL the
// call only starts a download, and DownloadDone later fills the slot whose index and flags this
// record carried along. A background used as a local must be cleared before it goes out of scope,
// because it is Clear that frees its texture.
struct DownloadRecord {
    int32_t index;
    bool transparent, smooth, preload;
};

int32_t DownloadDone(void* user, const char* url, int32_t httpStatus, const uint8_t* body, int32_t size,
                     int32_t* mapOut)
{
    auto* r = static_cast<DownloadRecord*>(user);
    bool loaded = false;
    // Looked up by index now rather than kept as a pointer, since the slot may have been emptied
    // while the download ran. In that case nothing is loaded, but the event is still reported with
    // loaded false.
    CBackground* b = Background_Get(r->index);
    if (httpStatus == 200 && size > 0 && body != nullptr && b != nullptr)
        loaded = b->LoadFromData(url != nullptr ? url : "", body, static_cast<size_t>(size), r->transparent, r->smooth,
                                 r->preload, !r->transparent);
    *mapOut = Image_LoadedEventMap(url, r->index, httpStatus, loaded);
    return ASYNC_EVENT_IMAGE_LOADED;
}

// Handed to the download together with the record, which DownloadDone reads but does not delete.
void FreeDownload(void* record) { delete static_cast<DownloadRecord*>(record); }

bool StartDownload(const char* url, int32_t index, bool transparent, bool smooth, bool preload)
{
    auto* record = new DownloadRecord{index, transparent, smooth, preload};
    // On success the record belongs to the download and goes through FreeDownload. On failure it
    // is deleted here, so a start that returns false must not have released it.
    if (!g_ImageDownloadHooks.start(url, DownloadDone, FreeDownload, record)) {
        delete record;
        return false;
    }
    return true;
}

// The whole file of a name (save area first); empty when neither has it.
bool LoadFile(CBackground* b, const char* name, bool transparent, bool smooth, bool preload)
{
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadExistingFile(name, &size);
    if (data == nullptr)
        return false;
    // Keeping the file's alpha and removing the background colour exclude each other: with
    // `transparent` set the pixels are first made opaque, then the key colour is cut out.
    bool ok = size > 0 && b->LoadFromData(name, data, static_cast<size_t>(size), transparent, smooth, preload,
                                          !transparent);
    // The buffer is freed whether or not decoding worked; the background holds its own copy of the
    // pixels by now.
    MemoryManager_Free(data);
    return ok;
}

}  // namespace

void CBackground::CreateTexture()
{
    if (textureId >= 0)
        GR_Texture_Free(textureId);
    // Reset before the new texture is tried, so without a valid bitmap the handle reads -1 and the
    // freed texture cannot be freed a second time. Package backgrounds have no bitmap and end
    // here.
    textureId = -1;
    if (bitmap != nullptr && bitmap->IsValid())
        textureId = TextureTable_CreateFromPixels(bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetData());
}

void CBackground::CreateFromBitmap(const uint32_t* argb, int w, int h, bool transparent_, bool smooth_, bool preload_,
                                   bool keepAlpha)
{
    // This releases the current bitmap, so `argb` must not point into this background's own
    // pixels.
    Clear();
    transparent = transparent_;
    smooth = smooth_;
    preload = preload_;
    // A size without area leaves an empty background that has only its flags set.
    if (w <= 0 || h <= 0)
        return;
    if (!TextureTable_SidesFit(w, h)) {
        int side = TextureTable_MaxSide();
        DebugConsole->Output("Error creating background: image width or height exceeds maximum texture size of %d\n",
                             side);
        w = TextureTable_FitSide(w);
        h = TextureTable_FitSide(h);
        bitmap = std::make_unique<CBitmap32>();
        // Colours carry blue in the third byte here, so this value is blue; InitSolid swaps it
        // into the pixel order.
        bitmap->InitSolid(w, h, 0xFF0000u);
    } else {
        if (argb == nullptr)
            return;
        bitmap = std::make_unique<CBitmap32>();
        bitmap->InitFromPixels(argb, w, h, transparent_, smooth_, keepAlpha);
    }
    // Set only once a bitmap exists, so the null-pixel exit above leaves the size at 0.
    width = w;
    height = h;
    CreateTexture();
}

void CBackground::CreateColour(int w, int h, uint32_t colour, bool preload_)
{
    Clear();
    preload = preload_;
    bitmap = std::make_unique<CBitmap32>();
    bitmap->InitSolid(TextureTable_FitSide(w), TextureTable_FitSide(h), colour);
    // Read back from the bitmap because InitSolid raises a side below 1 to 1: a request for 0 x 5
    // becomes at least 1 pixel wide.
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
    CreateTexture();
}

void CBackground::CreateGradient(int w, int h, uint32_t colour1, uint32_t colour2, int kind, bool preload_)
{
    Clear();
    preload = preload_;
    bitmap = std::make_unique<CBitmap32>();
    bitmap->InitGradient(TextureTable_FitSide(w), TextureTable_FitSide(h), colour1, colour2, kind);
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
    CreateTexture();
}

bool CBackground::SetAlphaFromBackground(const CBackground& other)
{
    if (bitmap == nullptr || other.bitmap == nullptr) {
        DebugConsole->Output("Both bitmaps need to be duplicated first\n");
        return false;
    }
    bitmap->SetAlphaFromBitmap(other.bitmap.get());
    // Editing the bitmap does not touch the texture already made from it, so it has to be made
    // anew for the change to show.
    CreateTexture();
    return true;
}

void CBackground::Assign(const CBackground& other)
{
    // Without this test Clear would wipe the source before it is copied.
    if (&other == this)
        return;
    // Clear also zeroes the tile fields, and they are not copied below: the result has an image
    // but no tile set.
    Clear();
    width = other.width;
    height = other.height;
    transparent = other.transparent;
    smooth = other.smooth;
    preload = other.preload;
    pageEntry = other.pageEntry;
    if (other.bitmap != nullptr) {
        bitmap = std::make_unique<CBitmap32>();
        bitmap->InitCopy(*other.bitmap);
    }
    // Each background makes its own texture instead of sharing the handle; otherwise clearing one
    // would free the other's.
    CreateTexture();
}

bool CBackground::CopyFromTexturePage()
{
    std::vector<uint32_t> pixels;
    // The count must match the size exactly, because InitFromPixels reads width * height pixels
    // from the buffer.
    if (bitmap != nullptr || !PageEntry_ReadPixels(pageEntry, &pixels) ||
        pixels.size() != static_cast<size_t>(width) * height)
        return false;
    bitmap = std::make_unique<CBitmap32>();
    bitmap->InitFromPixels(pixels.data(), width, height, false, false, true);
    // DrawQuad prefers a page entry over an own texture, so leaving it set would keep the page's
    // pixels on screen and hide later edits.
    pageEntry = nullptr;
    CreateTexture();
    return true;
}

bool CBackground::LoadFromData(const char* name, const uint8_t* data, size_t size, bool transparent_, bool smooth_,
                               bool preload_, bool keepAlpha)
{
    DecodedImage image;
    // Decoding comes before anything is changed, so a failure leaves the present image as it was.
    if (data == nullptr || !Image_Decode(data, size, &image)) {
        DebugConsole->Output("Failed to decode background data in %s\n", name);
        return false;
    }
    CreateFromBitmap(image.pixels.data(), image.width, image.height, transparent_, smooth_, preload_, keepAlpha);
    return true;
}

int32_t Background_Duplicate(int32_t index)
{
    CBackground* source = Background_Get(index);
    if (source == nullptr)
        return -1;
    // The copy is completed before it gets a slot, so a failure leaves none.
    CBackground copy;
    copy.Assign(*source);
    if (copy.pageEntry != nullptr && !copy.CopyFromTexturePage())
        return -1;
    int32_t n = Background_AddNew();
    CBackground* target = Background_Get(n);
    // Assign builds a second bitmap and texture for the slot, which is why the local copy can and
    // must be cleared afterwards.
    target->Assign(copy);
    copy.Clear();
    return n;
}

bool Background_Assign(int32_t destination, int32_t source)
{
    CBackground* from = Background_Get(source);
    if (from == nullptr || destination < 0 || destination >= Background_Count())
        return false;
    // The range was checked above, so this never yields null. With equal indices Assign sees
    // itself and changes nothing.
    Background_GetOrCreate(destination)->Assign(*from);
    return true;
}

int32_t Background_Add(const char* name, bool transparent, bool smooth, bool preload)
{
    if (name == nullptr)
        return -1;
    if (Image_IsUrl(name)) {
        // The slot is returned empty at once, so its width and height read 0 until the download
        // has been decoded.
        int32_t index = Background_AddNew();
        if (!StartDownload(name, index, transparent, smooth, preload)) {
            Background_WithdrawLast();
            return -1;
        }
        return index;
    }
    // Tested before a slot is added, so a missing file leaves the registry untouched.
    if (!Image_FileExists(name))
        return -1;
    int32_t index = Background_AddNew();
    if (!LoadFile(Background_Get(index), name, transparent, smooth, preload)) {
        Background_WithdrawLast();
        return -1;
    }
    return index;
}

bool Background_Replace(int32_t index, const char* name, bool transparent, bool smooth, bool preload)
{
    if (name == nullptr || index < 0 || index >= Background_Count())
        return false;
    if (Image_IsUrl(name)) {
        // An empty slot gets a background now, since DownloadDone does not load into a slot
        // without one. The old image, if there is one, stays until the download decodes.
        Background_GetOrCreate(index);
        StartDownload(name, index, transparent, smooth, preload);
        return false;
    }
    if (!Image_FileExists(name))
        return false;
    // The old image stays unless the new one decodes.
    CBackground loaded;
    if (!LoadFile(&loaded, name, transparent, smooth, preload))
        return false;
    Background_GetOrCreate(index)->Assign(loaded);
    loaded.Clear();
    return true;
}

bool Background_Save(int32_t index, const char* name)
{
    CBackground* b = Background_Get(index);
    // A package background has no bitmap and so cannot be saved directly; a copy from
    // Background_Duplicate can.
    if (b == nullptr || name == nullptr || b->bitmap == nullptr || !b->bitmap->IsValid())
        return false;
    return Image_WritePNGFromARGB(name, b->bitmap->GetData(), b->bitmap->GetWidth(), b->bitmap->GetHeight());
}
