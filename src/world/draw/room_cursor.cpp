// The cursor sprite: drawn over everything at the mouse position in window
// pixels, one frame further each drawn frame.
#include <climits>

#include "core/vector_matrix.h"
#include "graphics/display.h"
#include "graphics/transforms.h"
#include "input/input_state.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "base/run_globals.h"
#include "world/draw/room_draw.h"

namespace {
int32_t s_cursorImage = 0;
}  // namespace

int32_t& Room_CursorImage() { return s_cursorImage; }

void Room_DrawCursor()
{
    CSprite* sprite = Sprite_Get(Run_Globals().cursorSprite);
    if (sprite == nullptr)
        return;
    const DisplayState& d = GR_Display();
    // Window pixels over the GUI projection, nearer than anything drawn.
    Matrix view;
    Matrix_Identity(&view);
    view.m[3][0] = -d.backWidth * 0.5f;
    view.m[3][1] = -d.backHeight * 0.5f;
    view.m[3][2] = 16000.0f;
    Render_SetMatrix(MATRIX_VIEW, view);
    // Nothing of the cursor is culled.
    GR_SetVisibleRegion(ViewRect{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2});
    const InputState& input = IO_Frame();
    sprite->DrawExt(s_cursorImage, static_cast<float>(input.mouseX), static_cast<float>(input.mouseY), 1.0f, 1.0f, 0.0f,
                    0xFFFFFF, 1.0f);
}
