// The start-up picture: "splash.png" fitted over black for a windowed run's first frames.
#include "graphics/splash.h"

#include <cstdint>
#include <vector>

#include "core/clock.h"
#include "core/file_sandbox.h"
#include "core/memory_manager.h"
#include "graphics/batch.h"
#include "graphics/display.h"
#include "graphics/draw_state.h"
#include "graphics/images/image_decode.h"
#include "graphics/render_device.h"
#include "graphics/render_state.h"
#include "graphics/texture_table.h"
#include "graphics/transforms.h"

namespace {

// Shows a picture from the game folder, fitted and centred, for a few frames. Splash_Show drives
// the sequence: it begins, clears, draws and presents each frame, then calls Splash_Draw with a
// negative frame to let the picture go. The picture sits in one static record that the first draw
// fills and later draws reuse, so the file is decoded once between releases.
constexpr const char* kSplashFile = "splash.png";
constexpr int kSplashFrames = 5;

// The picture is read and made a texture once, on its first frame.
struct SplashPicture {
    bool tried = false;
    DeviceTexture* texture = nullptr;
    int width = 0, height = 0;
};
SplashPicture s_splash;

bool LoadPicture()
{
    if (s_splash.tried)
        return s_splash.texture != nullptr;
    // Set before the read, so a missing or undecodable file is not tried again on each frame.
    s_splash.tried = true;
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadBundleFile(kSplashFile, &size);
    if (bytes == nullptr) {
        MemoryManager_Free(bytes);
        return false;
    }
    DecodedImage image;
    bool decoded = Image_Decode(bytes, static_cast<size_t>(size), &image);
    MemoryManager_Free(bytes);
    if (!decoded || image.width <= 0 || image.height <= 0)
        return false;
    // A picture past the device's largest side is shown scaled down to it.
    int tw = TextureTable_FitSide(image.width), th = TextureTable_FitSide(image.height);
    if (tw != image.width || th != image.height) {
        std::vector<uint32_t> fitted(static_cast<size_t>(tw) * th);
        Image_ResampleNearest(tw, th, fitted.data(), image.width, image.height, image.pixels.data());
        image.pixels.swap(fitted);
    }
    s_splash.texture = Render_Device().CreateTexture(tw, th, image.pixels.data());
    // The size kept is the picture's own, not the resampled texture's, so Splash_Fit still works
    // from the true aspect ratio.
    s_splash.width = image.width;
    s_splash.height = image.height;
    return s_splash.texture != nullptr;
}

void ReleasePicture()
{
    if (s_splash.texture != nullptr)
        Render_Device().FreeTexture(s_splash.texture);
    // A fresh record also clears `tried`, so a later draw loads the file again.
    s_splash = SplashPicture();
}

}  // namespace

bool Splash_Available() { return LoadSave_BundleFileExists(kSplashFile); }

void Splash_Fit(float windowWidth, float windowHeight, float width, float height, float* left, float* top,
                float* right, float* bottom)
{
    *left = 0;
    *top = 0;
    *right = windowWidth;
    *bottom = windowHeight;
    // Without a height there is no ratio to divide by, and the whole window stands as the result.
    if (windowHeight == 0 || height == 0)
        return;
    // A 400 x 300 picture in a 1280 x 720 window has r = 1.333 and R = 1.778, so m = 0.125 and the
    // picture spans x from 160 to 1120 at full height.
    float r = width / height, R = windowWidth / windowHeight;
    if (R > r) {
        float m = (1 - r / R) * 0.5f;
        *left = m * windowWidth;
        *right = (1 - m) * windowWidth;
    } else if (r > R) {
        float m = (1 - R / r) * 0.5f;
        *top = m * windowHeight;
        *bottom = (1 - m) * windowHeight;
    }
}

void Splash_Draw(int frame)
{
    if (frame < 0) {
        ReleasePicture();
        return;
    }
    if (!LoadPicture())
        return;
    const DisplayState& d = GR_Display();
    float w = static_cast<float>(d.clientWidth), h = static_cast<float>(d.clientHeight);
    float left, top, right, bottom;
    Splash_Fit(w, h, static_cast<float>(s_splash.width), static_cast<float>(s_splash.height), &left, &top, &right, &bottom);
    GR_SetViewProjection(0, 0, w, h, 0);
    auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLEFAN, s_splash.texture, VF_POS_COLOUR_UV, 4));
    if (v == nullptr)
        return;
    // The corners run round the rectangle from the top left, as a four-vertex fan needs to cover
    // it.
    const float corners[4][4] = {{left, top, 0, 0}, {right, top, 1, 0}, {right, bottom, 1, 1}, {left, bottom, 0, 1}};
    for (int i = 0; i < 4; ++i)
        v[i] = {corners[i][0], corners[i][1], 1.0f, 0xFFFFFFFFu, corners[i][2], corners[i][3]};
}

void Splash_Show()
{
    if (!Splash_Available())
        return;
    bool interpolation = GR_State_GetInterpolation();
    GR_State_SetInterpolation(true);
    for (int frame = 0; frame < kSplashFrames; ++frame) {
        GR_BeginFrame();
        GR_Clear(0xFF000000u);
        Splash_Draw(frame);
        GR_EndFrame(true);
        PumpMessages();
    }
    // The caller's interpolation setting comes back once the last frame is presented.
    GR_State_SetInterpolation(interpolation);
    Splash_Draw(-1);
}
