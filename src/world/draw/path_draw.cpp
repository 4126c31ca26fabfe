// draw_path: a path as one line strip in the draw colour.
#include "world/draw/path_draw.h"

#include <cmath>

#include "graphics/draw_state.h"
#include "graphics/render_device.h"
#include "world/path.h"

// One vertex every 4 pixels of length along the path; the script primitive
// holds it, so a very long path is cut at the primitive's vertex limit and
// the positions past it are not computed.
void Path_Draw(int index, float x, float y, bool absolute)
{
    const CPath* path = Path_Get(index);
    if (path == nullptr)
        return;
    const double m = std::nearbyint(path->GetLength() / 4.0f);
    if (!(m >= 1))
        return;
    PathPosition first = path->GetPosition(0);
    float dx = absolute ? 0.0f : x - first.x;
    float dy = absolute ? 0.0f : y - first.y;
    if (!GR_Primitive_Begin(PRIM_LINESTRIP, -1))
        return;
    for (double i = 0; i <= m; ++i) {
        PathPosition p = path->GetPosition(static_cast<float>(i) / static_cast<float>(m));
        if (!GR_Primitive_Vertex(p.x + dx, p.y + dy))
            break;
    }
    GR_Primitive_End();
}
