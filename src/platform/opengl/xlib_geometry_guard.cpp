// Mesa's software rasteriser asks Xlib for the size of the window it draws
// into on every frame and reads the answer whether or not the query worked.
// Once another client has destroyed the window, the query fails (the game's
// own X error handler lets it return, where Xlib's default one ended the
// process) and the driver takes whatever its variables held as the window's
// size: buffers of any size, allocated and cleared for seconds on end. The
// program exports an XGetGeometry of its own (see src/CMakeLists.txt), which
// the driver's call reaches before Xlib's: the answers start at 0, so a
// failed query gives an empty window. Xlib's own function does the rest.
#include "core/shared_library.h"

namespace {

// Xlib's types as the calling convention sees them: a display pointer, XIDs
// (unsigned long) and a Status (int).
using GetGeometryFn = int (*)(void*, unsigned long, unsigned long*, int*, int*, unsigned*, unsigned*, unsigned*,
                              unsigned*);

GetGeometryFn XlibGetGeometry()
{
    // Only a library that loaded Xlib calls this: it is in the process.
    static const GetGeometryFn fn = [] {
        GetGeometryFn found = nullptr;
        SharedLibrary_OpenAll("libX11.so.6", {SharedLibrary_Slot("XGetGeometry", &found)});
        return found;
    }();
    return fn;
}

}  // namespace

extern "C" int XGetGeometry(void* display, unsigned long drawable, unsigned long* root, int* x, int* y,
                            unsigned* width, unsigned* height, unsigned* border, unsigned* depth)
{
    *root = 0;
    *x = *y = 0;
    *width = *height = *border = *depth = 0;
    GetGeometryFn real = XlibGetGeometry();
    return real != nullptr ? real(display, drawable, root, x, y, width, height, border, depth) : 0;
}
