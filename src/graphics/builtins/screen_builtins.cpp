// screen_save and screen_save_part: a rectangle of the screen (or of the
// current render target), clipped to the window, saved as an opaque PNG.
#include <cstdlib>
#include <string>

#include "graphics/builtins/draw_builtins.h"
#include "graphics/display.h"
#include "graphics/images/image_write.h"
#include "graphics/transforms.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

// A call without a file name (a value that is not a text) saves nothing.
void SaveRect(const char* name, int x, int y, int w, int h)
{
    if (name == nullptr)
        return;
    const DisplayState& d = GR_Display();
    int ww = d.clientWidth, wh = d.clientHeight;
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (x + w > ww)
        w = ww - x;
    if (y + h > wh)
        h = wh - y;
    if (w <= 0 || h <= 0)
        return;
    uint32_t* block = Render_ReadScreen(ww, wh, x, y, &w, &h);
    if (block == nullptr)
        return;
    GR_SwapRedBlue(block, w, h);
    GR_SetOpaque(block, w, h);
    write_png_file(name, block, w, h);
    std::free(block);
}

BUILTIN(F_ScreenSave)
{
    BuiltinReader<1> a(argc, args);
    Screen_Save(a.S(0));
}

BUILTIN(F_ScreenSavePart)
{
    BuiltinReader<5> a(argc, args);
    SaveRect(a.S(0), a.I(1), a.I(2), a.I(3),
             a.I(4));
}

const BuiltinRegistration kEntries[] = {
    {"screen_save", F_ScreenSave, 1, 0},
    {"screen_save_part", F_ScreenSavePart, 5, 0},
};

}  // namespace

void Screen_Save(const char* file)
{
    if (file == nullptr || file[0] == '\0') {
        Error_Report("Trying to save screen to empty image file name.", false);
        return;
    }
    const DisplayState& d = GR_Display();
    SaveRect(file, 0, 0, d.clientWidth, d.clientHeight);
}

void Screen_RegisterSaveFunctions() { Function_AddTable(kEntries); }

