// Surface built-ins: creation, targets, drawing, pixel reads, saving and
// copying, and shader_enable_corner_id.
#include <cstdlib>

#include "graphics/builtins/graphic_functions.h"
#include "graphics/draw_state.h"
#include "graphics/images/image_write.h"
#include "graphics/surfaces.h"
#include "graphics/texture_draw.h"
#include "graphics/texture_pages.h"
#include "graphics/transforms.h"
#include "graphics/window_scaling.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

// N is the argument count that kSurfaces gives for the same built-in, so a change to one needs the
// same change in the other.
template <int N>
using Args = BuiltinReader<N>;

// The surface of argument 0, or the missing-surface report.
bool Present(int32_t id)
{
    // The copy built-ins also call this for their source, which is argument 3. The report is not
    // fatal, so a caller has to skip its own work when this returns false.
    if (GR_Surface_Exists(id))
        return true;
    Error_Report("Trying to use non-existing surface.", false);
    return false;
}

// The room size the tiled draws cover; the back buffer without a room.
void TiledArea(float* w, float* h)
{
    int rw = 0, rh = 0;
    // On failure both sizes are forced to 0, whatever the call left in them, and the tiled draws
    // then get a 0 by 0 area.
    if (!GR_Window_RoomSize(&rw, &rh))
        rw = 0, rh = 0;
    *w = static_cast<float>(rw);
    *h = static_cast<float>(rh);
}

// Reads the w by h rectangle at (x, y) and passes the pixels on in the order they were read. A
// null name, an empty or negative size, or a failed read ends it without a report.
void Save(int32_t id, const char* name, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (name == nullptr || w <= 0 || h <= 0)
        return;
    uint32_t* pixels = GR_Surface_ReadPixels(id, x, y, w, h);
    if (pixels == nullptr)
        return;
    Image_WritePNGFromARGB(name, pixels, w, h);
    // The pixel block belongs to the caller and is released with std::free, so it must not go to
    // delete[].
    std::free(pixels);
}

// The pixel as 0xAABBGGRR; false when it could not be read.
bool Pixel(int32_t id, int32_t x, int32_t y, uint32_t* out)
{
    // A 1 by 1 read still returns an allocated block, which has to be freed on the path that
    // succeeds.
    uint32_t* p = GR_Surface_ReadPixels(id, x, y, 1, 1);
    if (p == nullptr)
        return false;
    // The value is taken before the block is freed. Red and blue then change places while alpha
    // and green stay: 0xFF112233 becomes 0xFF332211.
    uint32_t v = *p;
    std::free(p);
    *out = (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
    return true;
}

// Goes from surface id to texture id to device texture for both sides. The rectangle is passed on
// as given, with no clipping here.
void Copy(int32_t dst, int32_t x, int32_t y, int32_t src, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    DeviceTexture* to = GR_Texture_GetDevice(GR_Surface_GetTexture(dst));
    DeviceTexture* from = GR_Texture_GetDevice(GR_Surface_GetTexture(src));
    // Present has only shown that the surfaces exist; if either has no device texture, nothing is
    // copied and nothing is reported.
    if (to != nullptr && from != nullptr)
        Render_CopyTexture(to, x, y, from, sx, sy, sw, sh);
}

BUILTIN(F_SurfaceCreate)
{
    Args<2> a(argc, args);
    result->val = GR_Surface_Create(a.I(0), a.I(1), -1);
}
// Reads none of its arguments. The report is not fatal, so the script runs on with -1 as the
// surface id.
BUILTIN(F_SurfaceCreateExt)
{
    Error_Report("surface_create_ext() not supported", false);
    result->val = -1;
}
BUILTIN(F_SurfaceResize)
{
    Args<3> a(argc, args);
    int32_t id = a.I(0), w = a.I(1), h = a.I(2);
    // Set first, so that each early return below that refuses the request gives 0.
    result->val = 0;
    // 8192 is the largest side taken: 8192 by 8192 goes on, while 8193 on either side is refused.
    if (w < 0 || h <= 0 || w > 8192 || h > 8192) {
        Error_Report("Invalid surface dimensions", false);
        return;
    }
    AppSurfaceState& app = GR_AppSurface();
    // The application surface is not resized here. The size and a flag are stored for later, and
    // the result 1 means only that the request was recorded. This test comes before the existence
    // check, so the request is taken even while that surface does not exist.
    if (id == app.id) {
        app.pendingWidth = w;
        app.pendingHeight = h;
        app.pendingResize = true;
        result->val = 1;
        return;
    }
    if (!GR_Surface_Exists(id)) {
        Error_Report("Surface does not exist", false);
        return;
    }
    result->val = GR_Surface_Resize(id, w, h) ? 1 : 0;
}
// Makes no existence check of its own and leaves the result as it was.
BUILTIN(F_SurfaceFree) { GR_Surface_Free(Args<1>(argc, args).I(0), false); }
BUILTIN(F_SurfaceExists) { result->val = GR_Surface_Exists(Args<1>(argc, args).I(0)) ? 1 : 0; }
// Unlike the drawing built-ins, the size queries do not go through Present, so a missing surface
// gives whatever GR_Surface_GetWidth returns.
BUILTIN(F_SurfaceGetWidth) { result->val = GR_Surface_GetWidth(Args<1>(argc, args).I(0)); }
BUILTIN(F_SurfaceGetHeight) { result->val = GR_Surface_GetHeight(Args<1>(argc, args).I(0)); }
// The texture id is returned as a pointer value, not a number: id 5 becomes the pointer value 5.
// It is not an address and must not be dereferenced; the texture_* built-ins read it back as an
// integer and check its range.
BUILTIN(F_SurfaceGetTexture)
{
    int32_t texture = GR_Surface_GetTexture(Args<1>(argc, args).I(0));
    *result = RValue_Ptr(reinterpret_cast<void*>(static_cast<intptr_t>(texture)));
}
// Same as surface_set_target_ext with 0 as the first argument.
BUILTIN(F_SurfaceSetTarget) { result->val = GR_Surface_SetTarget(0, Args<1>(argc, args).I(0)) ? 1 : 0; }
BUILTIN(F_SurfaceSetTargetExt)
{
    Args<2> a(argc, args);
    result->val = GR_Surface_SetTarget(a.I(0), a.I(1)) ? 1 : 0;
}
BUILTIN(F_SurfaceResetTarget) { result->val = GR_Surface_ResetTarget() ? 1 : 0; }
// The alpha is the current draw alpha; draw_surface_ext takes its own from argument 7 instead.
BUILTIN(F_DrawSurface)
{
    Args<3> a(argc, args);
    if (Present(a.I(0)))
        GR_Surface_Draw(a.I(0), a.F(1), a.F(2), GR_GetAlpha());
}
BUILTIN(F_DrawSurfaceExt)
{
    Args<8> a(argc, args);
    if (Present(a.I(0)))
        GR_Surface_DrawExt(a.I(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.I(6), a.F(7));
}
// White and the current draw alpha fill the places that the ext form reads from arguments 5 and 6.
BUILTIN(F_DrawSurfaceStretched)
{
    Args<5> a(argc, args);
    if (Present(a.I(0)))
        GR_Surface_DrawStretched(a.I(0), a.F(1), a.F(2), a.F(3), a.F(4), 0xFFFFFF, GR_GetAlpha());
}
BUILTIN(F_DrawSurfaceStretchedExt)
{
    Args<7> a(argc, args);
    if (Present(a.I(0)))
        GR_Surface_DrawStretched(a.I(0), a.F(1), a.F(2), a.F(3), a.F(4), a.I(5), a.F(6));
}
// Scale 1, white and the current draw alpha fill the places that the ext form reads from arguments
// 7 to 10.
BUILTIN(F_DrawSurfacePart)
{
    Args<7> a(argc, args);
    if (Present(a.I(0)))
        GR_Surface_DrawPart(a.I(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), 1, 1, 0xFFFFFF, GR_GetAlpha());
}
BUILTIN(F_DrawSurfacePartExt)
{
    Args<11> a(argc, args);
    if (Present(a.I(0)))
        GR_Surface_DrawPart(a.I(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.I(9), a.F(10));
}
// Arguments 10 to 13 are the four colours and are read as integers; the values around them are
// floats.
BUILTIN(F_DrawSurfaceGeneral)
{
    Args<15> a(argc, args);
    if (Present(a.I(0)))
        GR_Surface_DrawGeneral(a.I(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.F(9), a.I(10),
                               a.I(11), a.I(12), a.I(13), a.F(14));
}
// Uses scale 1, white and the current draw alpha where the ext form reads arguments 3 to 6. Both
// forms start the area at (0, 0) and take its size from TiledArea.
BUILTIN(F_DrawSurfaceTiled)
{
    Args<3> a(argc, args);
    float w, h;
    TiledArea(&w, &h);
    if (Present(a.I(0)))
        GR_Surface_DrawTiled(a.I(0), a.F(1), a.F(2), 1, 1, true, true, 0, 0, w, h, 0xFFFFFF, GR_GetAlpha());
}
BUILTIN(F_DrawSurfaceTiledExt)
{
    Args<7> a(argc, args);
    float w, h;
    TiledArea(&w, &h);
    if (Present(a.I(0)))
        GR_Surface_DrawTiled(a.I(0), a.F(1), a.F(2), a.F(3), a.F(4), true, true, 0, 0, w, h, a.I(5), a.F(6));
}
BUILTIN(F_SurfaceSave)
{
    Args<2> a(argc, args);
    int32_t id = a.I(0);
    // The surface is checked before its width and height are asked for, so they are read from a
    // surface that exists.
    if (Present(id))
        Save(id, a.S(1), 0, 0, GR_Surface_GetWidth(id), GR_Surface_GetHeight(id));
}
// The rectangle is not compared with the surface size here; Save refuses only a width or height of
// 0 or less.
BUILTIN(F_SurfaceSavePart)
{
    Args<6> a(argc, args);
    if (Present(a.I(0)))
        Save(a.I(0), a.S(1), a.I(2), a.I(3), a.I(4), a.I(5));
}
// The mask drops alpha and leaves red in the low byte: 0xFF332211 gives 0x332211. With a missing
// surface or a failed read the result is not written.
BUILTIN(F_SurfaceGetpixel)
{
    Args<3> a(argc, args);
    uint32_t p = 0;
    if (Present(a.I(0)) && Pixel(a.I(0), a.I(1), a.I(2), &p))
        result->val = p & 0xFFFFFF;
}
BUILTIN(F_SurfaceGetpixelExt)
{
    Args<3> a(argc, args);
    uint32_t p = 0;
    // The value is unsigned, so a set alpha byte gives a large positive number: 0xFF332211 becomes
    // 4281541137.
    if (Present(a.I(0)) && Pixel(a.I(0), a.I(1), a.I(2), &p))
        result->val = p;
}
BUILTIN(F_SurfaceCopy)
{
    Args<4> a(argc, args);
    int32_t dst = a.I(0), src = a.I(3);
    // The destination is tested first, so when both surfaces are missing only one report is made.
    if (Present(dst) && Present(src))
        Copy(dst, a.I(1), a.I(2), src, 0, 0, GR_Surface_GetWidth(src), GR_Surface_GetHeight(src));
}
BUILTIN(F_SurfaceCopyPart)
{
    Args<8> a(argc, args);
    int32_t dst = a.I(0), src = a.I(3);
    if (Present(dst) && Present(src))
        Copy(dst, a.I(1), a.I(2), src, a.I(4), a.I(5), a.I(6), a.I(7));
}
BUILTIN(F_ShaderEnableCornerId) { BuiltinReader<1> a(argc, args); GR_Surface_SetCornerId(a.OptB(0, false)); }

const BuiltinRegistration kCornerId[] = {
    {"shader_enable_corner_id", F_ShaderEnableCornerId, 1, 1},
};

// Each row gives the script name, the function and its argument count, which must agree with the N
// of the reader in that function.
const BuiltinRegistration kSurfaces[] = {
    {"surface_create", F_SurfaceCreate, 2, 1},
    {"surface_create_ext", F_SurfaceCreateExt, 3, 1},
    {"surface_resize", F_SurfaceResize, 3, 1},
    {"surface_free", F_SurfaceFree, 1, 1},
    {"surface_exists", F_SurfaceExists, 1, 1},
    {"surface_get_width", F_SurfaceGetWidth, 1, 1},
    {"surface_get_height", F_SurfaceGetHeight, 1, 1},
    {"surface_get_texture", F_SurfaceGetTexture, 1, 1},
    {"surface_set_target", F_SurfaceSetTarget, 1, 1},
    {"surface_set_target_ext", F_SurfaceSetTargetExt, 2, 1},
    {"surface_reset_target", F_SurfaceResetTarget, 0, 1},
    {"draw_surface", F_DrawSurface, 3, 1},
    {"draw_surface_ext", F_DrawSurfaceExt, 8, 1},
    {"draw_surface_stretched", F_DrawSurfaceStretched, 5, 1},
    {"draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7, 1},
    {"draw_surface_part", F_DrawSurfacePart, 7, 1},
    {"draw_surface_part_ext", F_DrawSurfacePartExt, 11, 1},
    {"draw_surface_general", F_DrawSurfaceGeneral, 15, 1},
    {"draw_surface_tiled", F_DrawSurfaceTiled, 3, 1},
    {"draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7, 1},
    {"surface_save", F_SurfaceSave, 2, 1},
    {"surface_save_part", F_SurfaceSavePart, 6, 1},
    {"surface_getpixel", F_SurfaceGetpixel, 3, 1},
    {"surface_getpixel_ext", F_SurfaceGetpixelExt, 3, 1},
    {"surface_copy", F_SurfaceCopy, 4, 1},
    {"surface_copy_part", F_SurfaceCopyPart, 8, 1},
};

}  // namespace

// kSurfaces does not hold shader_enable_corner_id, so registering the surface table alone leaves
// that built-in out.
void Surface_RegisterCornerIdFunction() { Function_AddTable(kCornerId); }

void Surface_RegisterFunctions() { Function_AddTable(kSurfaces); }
