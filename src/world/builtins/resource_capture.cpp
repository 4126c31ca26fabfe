// Screen and surface captures for the resource built-ins, and the element
// walk of the prefetch_multi built-ins.
#include "world/builtins/resource_capture.h"

#include <algorithm>

#include "core/console.h"
#include "graphics/images/image_decode.h"
#include "graphics/surfaces.h"
#include "graphics/transforms.h"

bool Resource_GrabScreen(int x, int y, int width, int height, CapturedImage* out)
{
    out->pixels = GR_ScreenGrab(x, y, &width, &height);
    out->width = width;
    out->height = height;
    return out->pixels != nullptr;
}

bool Resource_GrabSurface(int32_t surface, int x, int y, int width, int height, CapturedImage* out, const char* what)
{
    if (!GR_Surface_Exists(surface) || width < 1 || height < 1)
        return false;
    // A rectangle that starts past the surface's edge reads nothing.
    if (std::max(x, 0) >= GR_Surface_GetWidth(surface) || std::max(y, 0) >= GR_Surface_GetHeight(surface))
        return false;
    out->width = width;
    out->height = height;
    // The size asked for is kept (what lies off the surface reads as zero);
    // only a size past what an image may hold in memory is refused, before
    // anything is read.
    if (!Image_SizeFits(width, height)) {
        out->tooLarge = true;
        if (what != nullptr)
            DebugConsole->Output("%s: an image of %d x %d pixels is too large\n", what, width, height);
        return false;
    }
    out->pixels = GR_Surface_ReadPixels(surface, x, y, width, height);
    return out->pixels != nullptr;
}

double Resource_ForEachIndex(const RValue& arg, const char* what, bool (*each)(int32_t index))
{
    if ((arg.kind & 0xFFFFFFu) != VALUE_ARRAY) {
        DebugConsole->Output("%s: parameter should be array of sprite indices\n", what);
        return -1;
    }
    const RefArray* array = arg.pRefArray;
    if (array == nullptr || array->rows == nullptr || array->rowCount != 1 || array->rows[0].values == nullptr) {
        DebugConsole->Output("%s: array parameter invalid\n", what);
        return -1;
    }
    const RefArrayRow& row = array->rows[0];
    for (int32_t i = 0; i < row.length; ++i) {
        const RValue& v = row.values[i];
        if ((v.kind & 0xFFFFFFu) != VALUE_REAL) {
            DebugConsole->Output("%s: array entry %d has wrong type\n", what, i);
            continue;
        }
        if (!each(static_cast<int32_t>(v.val)))
            return -1;
    }
    return 0;
}
