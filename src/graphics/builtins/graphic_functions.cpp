// The ordered group table of the "Graphic.." family.
#include "graphics/builtins/graphic_functions.h"

#include "graphics/builtins/draw_builtins.h"
#include "graphics/builtins/text_builtins.h"

namespace {

using Registrar = void (*)();

// Built groups start filled; the others are set by their modules.
Registrar s_families[static_cast<int>(GraphicFamily::Count)] = {
    Display_RegisterFunctions,         // Display
    Window_RegisterFunctions,          // Window
    Screen_RegisterSaveFunctions,      // ScreenSave
    Draw_RegisterPrimitiveFunctions,   // Primitives
    nullptr,                           // SpriteTextures
    Texture_RegisterFunctions,         // Textures
    Text_RegisterFunctions,            // Text
    nullptr,                           // Sprites
    nullptr,                           // Backgrounds
    Surface_RegisterCornerIdFunction,  // CornerId
    nullptr,                           // Tiles
    Surface_RegisterFunctions,         // Surfaces
    nullptr,                           // Skeletons
    Display_RegisterVectorAAFunctions, // VectorAA
};

}  // namespace

void Graphic_SetFamily(GraphicFamily family, void (*registrar)())
{
    int i = static_cast<int>(family);
    if (i >= 0 && i < static_cast<int>(GraphicFamily::Count))
        s_families[i] = registrar;
}

void InitGraphicFunctions()
{
    for (Registrar r : s_families)
        if (r != nullptr)
            r();
}
