// The platform family's GUI-size and application-surface built-ins.
#include "services/builtins/gui_application_builtins.h"

#include "graphics/display.h"
#include "graphics/surfaces.h"
#include "graphics/window_scaling.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"
#include "script/release_mode.h"
#include "world/draw/room_draw.h"

namespace {

constexpr double kUnsetOffset = 2147483648.0;

// While the GUI layer is being drawn a change applies at once.
void Changed()
{
    if (Room_Gui().drawing)
        View_UpdateVisibleRegion();
}

BUILTIN(F_DisplaySetGuiSize)
{
    BuiltinReader<2> a(argc, args);
    GuiState& g = Room_Gui();
    g.width = static_cast<float>(a.OptI(0, -1));
    g.height = static_cast<float>(a.OptI(1, -1));
    g.offsetX = g.offsetY = kUnsetOffset;
    g.maximise = false;
    g.scaleX = g.scaleY = 1;
    Changed();
}

// Each argument given, in order: x scale, y scale, x offset, y offset.
BUILTIN(F_DisplaySetGuiMaximise)
{
    BuiltinReader<4> a(argc, args);
    GuiState& g = Room_Gui();
    g.offsetX = g.offsetY = kUnsetOffset;
    g.maximise = true;
    g.scaleX = g.scaleY = 1;
    g.width = g.height = -1;
    if (argc > 0)
        g.scaleX = static_cast<float>(a.R(0));
    if (argc > 1)
        g.scaleY = static_cast<float>(a.R(1));
    if (argc > 2)
        g.offsetX = a.R(2);
    if (argc > 3)
        g.offsetY = a.R(3);
    Changed();
}

BUILTIN(F_DisplayGetGuiWidth)
{
    float w = Room_Gui().width;
    *result = RValue_Real(w >= 0 ? w : GR_Display().backWidth);
}

BUILTIN(F_DisplayGetGuiHeight)
{
    float h = Room_Gui().height;
    *result = RValue_Real(h >= 0 ? h : GR_Display().backHeight);
}

BUILTIN(F_ApplicationSurfaceDrawEnable)
{
    BuiltinReader<1> a(argc, args);
    if (argc > 0)
        GR_AppSurface().autoDraw = a.R(0) > 0.5;
}

// The size in use becomes the remembered one before the surface is switched.
BUILTIN(F_ApplicationSurfaceEnable)
{
    BuiltinReader<1> a(argc, args);
    AppSurfaceState& s = GR_AppSurface();
    if (s.enabled && s.width > 0 && s.height > 0) {
        s.defaultWidth = s.width;
        s.defaultHeight = s.height;
    }
    if (argc > 0)
        s.enabled = a.R(0) > 0.5;
}

// Where the application surface lands in the back buffer: x, y, width, height.
BUILTIN(F_ApplicationGetPosition)
{
    AppSurfaceRect r = GR_GetAppSurfaceRect();
    const int32_t v[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    for (int i = 0; i < 4; ++i)
        if (RValue* e = RValue_ArrayElementRef(result, i))
            *e = RValue_Real(v[i]);
}

// Release mode on (0.5 or more) selects the unchecked fast accessors.
BUILTIN(F_CvlReleaseMode) { BuiltinReader<1> a(argc, args); Code_SetReleaseMode(a.R(0) < 0.5); }

BUILTIN(F_ApplicationSurfaceIsEnabled) { *result = RValue_Real(GR_AppSurface().enabled ? 1 : 0); }

const BuiltinRegistration kGuiSize[] = {
    {"display_set_gui_size", F_DisplaySetGuiSize, 2, 0},
    {"display_get_gui_width", F_DisplayGetGuiWidth, 0, 0},
    {"display_get_gui_height", F_DisplayGetGuiHeight, 0, 0},
    {"display_set_gui_maximise", F_DisplaySetGuiMaximise, 2, 0},
};

const BuiltinRegistration kApplication[] = {
    {"cvl_release_mode", F_CvlReleaseMode, 1, 1},
    {"application_surface_draw_enable", F_ApplicationSurfaceDrawEnable, 1, 1},
    {"application_get_position", F_ApplicationGetPosition, 0, 0},
    {"application_surface_enable", F_ApplicationSurfaceEnable, 1, 1},
    {"application_surface_is_enabled", F_ApplicationSurfaceIsEnabled, 0, 1},
};

}  // namespace

void GuiSize_RegisterFunctions() { Function_AddTable(kGuiSize); }
void ApplicationSurface_RegisterFunctions() { Function_AddTable(kApplication); }
