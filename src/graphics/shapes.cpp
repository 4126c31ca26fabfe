// 2D shapes: points, lines, triangles, rectangles, ellipses, rounded
// rectangles, arrows, buttons and health bars. Each writes its vertices
// straight into the open draw batch.
#include <cmath>

#include "graphics/batch.h"
#include "graphics/draw_state.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"

namespace {

// Turns shape calls into coloured, untextured vertices in the draw batch, at the current drawing
// depth. The public functions take either the current draw colour or their own colours with the
// draw colour's alpha, and most hand the geometry to a few shared builders. Ellipses and rounded
// rectangles read sine and cosine tables that must be filled before the first draw; a static
// object does so at start-up and GR_SetCirclePrecision refills them. Each builder reserves an
// exact number of vertices and then has to write them all.
constexpr int kMaxSteps = 64;
// Segments in a full circle, kept a multiple of 4 from 4 to kMaxSteps. Entries 0 to s_steps of the
// two tables below are valid.
int s_steps = 24;
// One entry more than the steps, because the closing angle is stored too and loops can read i + 1
// without wrapping.
float s_cos[kMaxSteps + 1];
float s_sin[kMaxSteps + 1];

struct CircleInit {
    CircleInit() { GR_SetCirclePrecision(24); }
} s_circleInit;

// Offset coordinate: the primitive offset of 1.0, added in double.
inline float Off(float v)
{
    return static_cast<float>(static_cast<double>(v) + 1.0);
}

inline uint32_t WithAlpha(int c)
{
    // The top byte of the device draw colour is its alpha, so the colours passed to a shape carry
    // no alpha of their own.
    return GR_ToDeviceColour(static_cast<uint32_t>(c), GR_GetDrawColourDevice() >> 24);
}

inline void Put(VertexPosColour* v, float x, float y, uint32_t c)
{
    v->x = x;
    v->y = y;
    v->z = GR_3D_GetDepth();
    v->colour = c;
}

inline void Put(VertexPosColourUV* v, float x, float y, uint32_t c)
{
    v->x = x;
    v->y = y;
    v->z = GR_3D_GetDepth();
    v->colour = c;
    // The batch is opened without a texture, so the coordinates carry nothing, but they are set so
    // that no stale memory reaches the vertex.
    v->u = 0.0f;
    v->v = 0.0f;
}

VertexPosColour* Alloc16(int type, int n)
{
    return static_cast<VertexPosColour*>(AllocBatchVertices(type, nullptr, VF_POS_COLOUR, n));
}

VertexPosColourUV* Alloc24(int type, int n)
{
    return static_cast<VertexPosColourUV*>(AllocBatchVertices(type, nullptr, VF_POS_COLOUR_UV, n));
}

void Sort(float* a, float* b)
{
    if (*a > *b) {
        float t = *a;
        *a = *b;
        *b = t;
    }
}

// Adds 0.01 to a value without a fractional part.
float Nudge(float v)
{
    // 10 becomes 10.01 while 10.5 stays as it is, which keeps a far edge from lying exactly on a
    // whole coordinate.
    return std::floor(v) == v ? static_cast<float>(static_cast<double>(v) + 0.01) : v;
}

// Builds a quad by moving both ends half the width along the line's normal. From (0,0) to (10,0)
// with w = 4, len is 10, dx is 2 and dy is 0, so the corners are (1,3), (11,3), (11,-1) and
// (1,-1).
void WideLine(float x1, float y1, float x2, float y2, float w, uint32_t c1, uint32_t c2)
{
    double dxl = static_cast<double>(x2) - x1, dyl = static_cast<double>(y2) - y1;
    float len = static_cast<float>(std::sqrt(dxl * dxl + dyl * dyl));
    // A line without length has no direction, and the divisions below would be by zero. Returning
    // before the allocation leaves no unwritten vertices in the batch.
    if (len == 0.0f)
        return;
    float X1 = Off(x1), Y1 = Off(y1), X2 = Off(x2), Y2 = Off(y2);
    float dx = (X2 - X1) * (w * 0.5f) / len;
    float dy = (Y2 - Y1) * (w * 0.5f) / len;
    VertexPosColour* v = Alloc16(PRIM_TRIANGLEFAN, 4);
    Put(&v[0], X1 - dy, Y1 + dx, c1);
    Put(&v[1], X2 - dy, Y2 + dx, c2);
    Put(&v[2], X2 + dy, Y2 - dx, c2);
    Put(&v[3], X1 + dy, Y1 - dx, c1);
}

void Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2, uint32_t c3, bool outline)
{
    if (outline) {
        VertexPosColourUV* v = Alloc24(PRIM_LINESTRIP, 4);
        Put(&v[0], x1, y1, c1);
        Put(&v[1], x2, y2, c2);
        Put(&v[2], x3, y3, c3);
        // A line strip does not close itself, so the first corner is repeated.
        Put(&v[3], x1, y1, c1);
    } else {
        VertexPosColourUV* v = Alloc24(PRIM_TRIANGLELIST, 3);
        Put(&v[0], x1, y1, c1);
        Put(&v[1], x2, y2, c2);
        Put(&v[2], x3, y3, c3);
    }
}

void FilledRect(float x1, float y1, float x2, float y2, uint32_t c)
{
    // Only the far edges move, which makes the end coordinates inclusive: x from 2 to 5 fills 2 to
    // 6, four units. Callers pass sorted corners, or the extra unit would go to the wrong side.
    float X2 = Off(x2), Y2 = Off(y2);
    VertexPosColourUV* v = Alloc24(PRIM_TRIANGLELIST, 6);
    Put(&v[0], x1, y1, c);
    Put(&v[1], X2, y1, c);
    Put(&v[2], X2, Y2, c);
    Put(&v[3], X2, Y2, c);
    Put(&v[4], x1, Y2, c);
    Put(&v[5], x1, y1, c);
}

void RectColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, bool outline)
{
    float X2 = Off(x2), Y2 = Off(y2);
    // Only coordinates are swapped, not colours, so c1 stays at the corner with the smaller x and
    // y however the corners were given.
    Sort(&x1, &X2);
    Sort(&y1, &Y2);
    X2 = Nudge(X2);
    Y2 = Nudge(Y2);
    // The same five vertices serve both forms: the repeated first corner closes the strip, and in
    // the fan it adds only an empty triangle.
    VertexPosColourUV* v = Alloc24(outline ? PRIM_LINESTRIP : PRIM_TRIANGLEFAN, 5);
    Put(&v[0], x1, y1, c1);
    Put(&v[1], X2, y1, c2);
    Put(&v[2], X2, Y2, c3);
    Put(&v[3], x1, Y2, c4);
    Put(&v[4], x1, y1, c1);
}

}  // namespace

void GR_SetCirclePrecision(int n)
{
    if (n < 4) n = 4;
    if (n > kMaxSteps) n = kMaxSteps;
    // Rounding down to a multiple of 4 lets each quarter circle start and end on a table entry,
    // which the rounded rectangle relies on: 30 becomes 28. The clamping before it keeps the
    // result within 4 to 64.
    n &= ~3;
    s_steps = n;
    for (int i = 0; i <= n; ++i) {
        float a = static_cast<float>(2.0f * static_cast<float>(i) * 3.1415927f / static_cast<float>(n));
        s_cos[i] = std::cos(a);
        s_sin[i] = std::sin(a);
    }
}

int GR_GetCirclePrecision()
{
    return s_steps;
}

void GR_InitCirclePrecision()
{
    GR_SetCirclePrecision(24);
}

void GR_Draw_Point(float x, float y)
{
    Put(Alloc16(PRIM_POINTLIST, 1), Off(x), Off(y), GR_GetDrawColourDevice());
}

void GR_Draw_PointColour(float x, float y, int c)
{
    Put(Alloc16(PRIM_POINTLIST, 1), Off(x), Off(y), WithAlpha(c));
}

void GR_Draw_LineColour(float x1, float y1, float x2, float y2, int c1, int c2)
{
    VertexPosColour* v = Alloc16(PRIM_LINELIST, 2);
    Put(&v[0], Off(x1), Off(y1), WithAlpha(c1));
    Put(&v[1], Off(x2), Off(y2), WithAlpha(c2));
}

void GR_Draw_Line(float x1, float y1, float x2, float y2)
{
    uint32_t c = GR_GetDrawColourDevice();
    VertexPosColour* v = Alloc16(PRIM_LINELIST, 2);
    Put(&v[0], Off(x1), Off(y1), c);
    Put(&v[1], Off(x2), Off(y2), c);
}

void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float w)
{
    WideLine(x1, y1, x2, y2, w, GR_GetDrawColourDevice(), GR_GetDrawColourDevice());
}

void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float w, int c1, int c2)
{
    WideLine(x1, y1, x2, y2, w, WithAlpha(c1), WithAlpha(c2));
}

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline)
{
    uint32_t c = GR_GetDrawColourDevice();
    Triangle(x1, y1, x2, y2, x3, y3, c, c, c, outline);
}

void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, int c1, int c2, int c3, bool outline)
{
    Triangle(x1, y1, x2, y2, x3, y3, WithAlpha(c1), WithAlpha(c2), WithAlpha(c3), outline);
}

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline)
{
    Sort(&x1, &x2);
    Sort(&y1, &y2);
    uint32_t c = GR_GetDrawColourDevice();
    if (!outline) {
        FilledRect(x1, y1, x2, y2, c);
        return;
    }
    float X1 = Off(x1), Y1 = Off(y1), X2 = Off(x2), Y2 = Off(y2);
    VertexPosColourUV* v = Alloc24(PRIM_LINESTRIP, 5);
    Put(&v[0], X1, Y1, c);
    Put(&v[1], X2, Y1, c);
    Put(&v[2], X2, Y2, c);
    Put(&v[3], X1, Y2, c);
    Put(&v[4], X1, Y1, c);
    // Single points mark the four corners as well, since line rasterisation may leave an end pixel
    // unlit.
    v = Alloc24(PRIM_POINTLIST, 4);
    Put(&v[0], X1, Y1, c);
    Put(&v[1], X2, Y1, c);
    Put(&v[2], X2, Y2, c);
    Put(&v[3], X1, Y2, c);
}

void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, int c1, int c2, int c3, int c4, bool outline)
{
    RectColour(x1, y1, x2, y2, WithAlpha(c1), WithAlpha(c2), WithAlpha(c3), WithAlpha(c4), outline);
}

void GR_Draw_EllipseCore(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline)
{
    float X1 = Off(x1), Y1 = Off(y1), X2 = Off(x2), Y2 = Off(y2);
    float cx = (X1 + X2) * 0.5f, cy = (Y1 + Y2) * 0.5f;
    // The absolute value makes swapped corners give the same ellipse. For x from 0 to 10 the
    // offset edges are 1 and 11, so cx is 6 and rx is 5.
    float rx = std::fabs(X1 - X2) * 0.5f, ry = std::fabs(Y1 - Y2) * 0.5f;
    int n = s_steps;
    if (outline) {
        VertexPosColour* v = Alloc16(PRIM_LINESTRIP, n + 1);
        for (int i = 0; i <= n; ++i)
            Put(&v[i], s_cos[i] * rx + cx, s_sin[i] * ry + cy, edge);
        return;
    }
    // One separate triangle per segment, 72 vertices at 24 steps. The centre colour is used only
    // here; the outline takes just the edge colour.
    VertexPosColour* v = Alloc16(PRIM_TRIANGLELIST, 3 * n);
    for (int i = 0; i < n; ++i) {
        Put(&v[3 * i], cx, cy, centre);
        Put(&v[3 * i + 1], s_cos[i] * rx + cx, s_sin[i] * ry + cy, edge);
        Put(&v[3 * i + 2], s_cos[i + 1] * rx + cx, s_sin[i + 1] * ry + cy, edge);
    }
}

void GR_Draw_Circle(float x, float y, float r, bool outline)
{
    uint32_t c = GR_GetDrawColourDevice();
    GR_Draw_EllipseCore(x - r, y - r, x + r, y + r, c, c, outline);
}

void GR_Draw_CircleColour(float x, float y, float r, int c1, int c2, bool outline)
{
    GR_Draw_EllipseCore(x - r, y - r, x + r, y + r, WithAlpha(c1), WithAlpha(c2), outline);
}

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline)
{
    uint32_t c = GR_GetDrawColourDevice();
    GR_Draw_EllipseCore(x1, y1, x2, y2, c, c, outline);
}

void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, int c1, int c2, bool outline)
{
    GR_Draw_EllipseCore(x1, y1, x2, y2, WithAlpha(c1), WithAlpha(c2), outline);
}

// w and h are the full width and height of the corner ellipses, cut to the size of the rectangle.
// With W = 20 and w = 8, the corner centres lie 6 from the middle and the arcs reach 4 further,
// exactly to the edges. Where w and h equal the full size, the centres meet and the shape is an
// ellipse.
void GR_Draw_RoundRectCore(float x1, float y1, float x2, float y2, float w, float h, uint32_t centre, uint32_t edge, bool outline)
{
    float X1 = Off(x1), Y1 = Off(y1), X2 = Off(x2), Y2 = Off(y2);
    float cx = (X1 + X2) * 0.5f, cy = (Y1 + Y2) * 0.5f;
    float W = std::fabs(X2 - X1), H = std::fabs(Y2 - Y1);
    if (w > W) w = W;
    if (h > H) h = H;
    float hx = W * 0.5f - w * 0.5f, hy = H * 0.5f - h * 0.5f;
    int n = s_steps;
    // The centre, n + 4 arc points and a closing point: each quarter writes both its ends, so the
    // four shared angles appear twice. At 24 steps that is 1 + 28 + 1 = 30.
    VertexPosColourUV* v = Alloc24(outline ? PRIM_LINESTRIP : PRIM_TRIANGLEFAN, n + 6);
    Put(&v[0], cx, cy, centre);
    // The corners follow the order of the angles: quarter 0 has cosine and sine at or above 0 and
    // so belongs to the corner with the larger x and y.
    const float cornerX[4] = {cx + hx, cx - hx, cx - hx, cx + hx};
    const float cornerY[4] = {cy + hy, cy + hy, cy - hy, cy - hy};
    int k = 1;
    for (int q = 0; q < 4; ++q)
        for (int i = q * n / 4; i <= (q + 1) * n / 4; ++i)
            Put(&v[k++], s_cos[i] * w * 0.5f + cornerX[q], s_sin[i] * h * 0.5f + cornerY[q], edge);
    v[k] = v[1];
    // An outline must not start at the centre, so that vertex is replaced by the first arc point.
    if (outline)
        v[0] = v[1];
}

void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float w, float h, bool outline)
{
    // Sorting comes first so that Nudge works on the far edges.
    Sort(&x1, &x2);
    Sort(&y1, &y2);
    uint32_t c = GR_GetDrawColourDevice();
    GR_Draw_RoundRectCore(x1, y1, Nudge(x2), Nudge(y2), w, h, c, c, outline);
}

void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float w, float h, int c1, int c2, bool outline)
{
    Sort(&x1, &x2);
    Sort(&y1, &y2);
    GR_Draw_RoundRectCore(x1, y1, Nudge(x2), Nudge(y2), w, h, WithAlpha(c1), WithAlpha(c2), outline);
}

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size)
{
    double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    float len = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    if (len == 0.0f)
        return;
    // The head is never longer than the arrow itself.
    float s = size < len ? size : len;
    float ux = s * (x2 - x1) / len, uy = s * (y2 - y1) / len;
    uint32_t c = GR_GetDrawColourDevice();
    VertexPosColour* l = Alloc16(PRIM_LINELIST, 2);
    Put(&l[0], Off(x1), Off(y1), c);
    Put(&l[1], Off(x2), Off(y2), c);
    VertexPosColourUV* v = Alloc24(PRIM_TRIANGLELIST, 3);
    // The base of the head lies s behind the tip and reaches a third of s to each side. From (0,0)
    // to (10,0) with size 6, the head is (4,2), (10,0), (4,-2).
    Put(&v[0], x2 - ux - uy / 3.0f, y2 - uy + ux / 3.0f, c);
    Put(&v[1], x2, y2, c);
    Put(&v[2], x2 - ux + uy / 3.0f, y2 - uy - ux / 3.0f, c);
}

void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up)
{
    uint32_t white = WithAlpha(0xFFFFFF), grey = WithAlpha(0x808080);
    uint32_t a = up ? white : grey, b = up ? grey : white;
    // Two triangles split the button along its diagonal, one colour for the top left half and one
    // for the bottom right. The face drawn over them leaves these halves showing as the bevel.
    VertexPosColourUV* v = Alloc24(PRIM_TRIANGLELIST, 6);
    Put(&v[0], x1, y1, a);
    Put(&v[1], x2, y1, a);
    Put(&v[2], x1, y2, a);
    Put(&v[3], x1, y2, b);
    Put(&v[4], x2, y1, b);
    Put(&v[5], x2, y2, b);
    float fx1 = x1 + 2, fy1 = y1 + 2, fx2 = x2 - 2, fy2 = y2 - 2;
    // On a button narrower than 4 the inset edges cross: x from 0 to 3 gives 2 and 1, which
    // FilledRect needs in rising order.
    Sort(&fx1, &fx2);
    Sort(&fy1, &fy2);
    FilledRect(fx1, fy1, fx2, fy2, GR_GetDrawColourDevice());
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int back, int minColour, int midColour,
                       int maxColour, int direction, bool showBack, bool showBorder)
{
    if (showBack) {
        GR_Draw_RectangleColour(x1, y1, x2, y2, back, back, back, back, false);
        if (showBorder)
            GR_Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
    }
    if (amount < 0) amount = 0;
    if (amount > 100) amount = 100;
    // An empty bar still keeps the background drawn above; only the filled part is left out.
    if (amount == 0)
        return;
    float f = amount / 100.0f;
    // One edge stays fixed and the opposite one moves: right for 1, top for 2, bottom for 3,
    // otherwise left. With x from 0 to 200 and amount 25, direction 1 gives x1 = 150.
    switch (direction) {
    case 1: x1 = x2 - (x2 - x1) * f; break;
    case 2: y2 = y1 + (y2 - y1) * f; break;
    case 3: y1 = y2 - (y2 - y1) * f; break;
    default: x2 = x1 + (x2 - x1) * f; break;
    }
    // Each half of the range has its own blend running from 0 to 1: amount 25 blends minColour and
    // midColour at 0.5, amount 75 blends midColour and maxColour at 0.5.
    uint32_t c = amount <= 50 ? GR_MergeColour(minColour, midColour, amount / 50.0)
                              : GR_MergeColour(midColour, maxColour, (amount - 50) / 50.0);
    int ci = static_cast<int>(c);
    GR_Draw_RectangleColour(x1, y1, x2, y2, ci, ci, ci, ci, false);
    // This border follows the filled part, whose edges were moved above, not the whole bar.
    if (showBorder)
        GR_Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
}
