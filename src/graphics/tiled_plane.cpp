// Repeats over what the view shows of the plane. The cells the view's box
// can reach are split in halves (a k-d tree over cell indices) until the
// part of each block that the view volume meets shows at most kBlockPixels
// across on screen, skipping blocks it does not meet; a projection that
// shows far repeats small thus ends in few large blocks there and small
// ones near the eye, however the camera is turned. A block whose repeats
// show large draws each repeat's own quad; one of small repeats is drawn
// as one shape whose texture coordinates count cells, on the texture of
// one cell with repeat addressing (or, under linear filtering or a game
// shader, on the quad's own texture with the device repeating its
// rectangle), so a pixel samples what the repeat's own quad gives it. Where
// a block meets smaller neighbours its edges take their corners too (no
// T-junctions, so no pixel falls between two blocks). A projection that
// flattens the plane to a line has no view volume to split: the room view's
// repeats are drawn, as a draw without a camera places them.
#include "graphics/tiled_plane.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "graphics/batch.h"
#include "graphics/current_shader.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"
#include "graphics/render_state.h"
#include "graphics/shown_area.h"
#include "graphics/texture_draw.h"
#include "graphics/textured_quad.h"

namespace {

// Largest side a block shows on screen, in pixels.
constexpr double kBlockPixels = 128;
// Repeats that show at least this large get their own quads where a block
// of small ones reproduces them exactly; else (a game shader or corner ids
// read what each quad carries, or the block's image differs from the quad
// in ways a pixel may show) those from 4 pixels do, still at most one quad
// in 16 pixels.
constexpr double kOwnQuadPixels = 16;
constexpr double kOwnQuadPixelsInexact = 4;
// Bounds of the work of one draw, for projections that defeat the split
// (matrices that leave no proper view volume).
constexpr size_t kMostBlocks = 1 << 16;
constexpr int64_t kMostQuadsPerBlock = 1 << 12;
// Cells further out than this are never reached by a float position.
constexpr double kMostCells = 4e15;

// Half-open ranges of cell indices.
struct Block {
    int64_t i0, i1, j0, j1;
    bool own;  // drawn as the repeats' own quads
};

struct Lattice {
    const TiledPlane& t;
    // Position of a cell corner; the one function both kinds of block use,
    // so that a corner they share is the same float on both sides.
    float X(double i) const { return static_cast<float>(t.x + i * t.stepX); }
    float Y(double j) const { return static_cast<float>(t.y + j * t.stepY); }
};

// What a part of the plane (a block cut down to what the view volume meets
// of it) shows on screen: whether there is any, its extent across and down
// in pixels and the size its largest repeat shows, all at most (infinite
// where the matrices leave no view volume to measure in).
struct Shown {
    bool visible;
    double across, down, repeat;
};

Shown Measure(const ShownPlane& p, const PlanePolygon& part, double stepX, double stepY)
{
    if (part.n < 3)
        return Shown{false, 0, 0, 0};
    // The screen moves by N / w^2 per unit of u (of v), where N is linear
    // in the point, so the part's corners bound it.
    double wLo = INFINITY, uLo = INFINITY, uHi = -INFINITY, vLo = INFINITY, vHi = -INFINITY;
    double nu[2] = {0, 0}, nv[2] = {0, 0};
    for (int c = 0; c < part.n; ++c) {
        const double u = part.u[c], v = part.v[c];
        double clip[4];
        for (int k = 0; k < 4; ++k)
            clip[k] = u * p.a[k] + v * p.b[k] + p.c[k];
        const double w = clip[3];
        if (!(w > 0))
            return Shown{true, INFINITY, INFINITY, INFINITY};
        wLo = std::min(wLo, w);
        uLo = std::min(uLo, u), uHi = std::max(uHi, u);
        vLo = std::min(vLo, v), vHi = std::max(vHi, v);
        for (int k = 0; k < 2; ++k) {
            nu[k] = std::max(nu[k], std::fabs(p.a[k] * w - clip[k] * p.a[3]));
            nv[k] = std::max(nv[k], std::fabs(p.b[k] * w - clip[k] * p.b[3]));
        }
    }
    const double du = std::hypot(nu[0] * p.viewWidth / 2, nu[1] * p.viewHeight / 2) / (wLo * wLo);
    const double dv = std::hypot(nv[0] * p.viewWidth / 2, nv[1] * p.viewHeight / 2) / (wLo * wLo);
    Shown s{true, du * (uHi - uLo), dv * (vHi - vLo), std::min(du * stepX, dv * stepY)};
    if (!std::isfinite(s.across) || !std::isfinite(s.down) || !std::isfinite(s.repeat))
        s.across = s.down = s.repeat = INFINITY;
    return s;
}

// The cells of one axis whose quads can reach the box [lo, hi].
bool CellRange(double lo, double hi, double origin, double step, double quadLo, double quadHi, bool tiled,
               int64_t* first, int64_t* end)
{
    if (!tiled) {
        *first = 0;
        *end = 1;
        return true;
    }
    double a = std::floor((lo - origin - quadHi) / step), b = std::floor((hi - origin - quadLo) / step) + 1;
    a = std::clamp(a, -kMostCells, kMostCells);
    b = std::clamp(b, -kMostCells, kMostCells);
    if (!(a < b))
        return false;
    *first = static_cast<int64_t>(a);
    *end = static_cast<int64_t>(b);
    return true;
}

int64_t PowerOfTwoAtLeast(int64_t n)
{
    int64_t p = 1;
    while (p < n)
        p *= 2;
    return p;
}

// Splits the cells into blocks; `ownPixels` is the size from which repeats
// draw their own quads, `hasCell` whether blocks of small repeats can be
// drawn at all (else every block draws its own quads).
class Splitter {
public:
    Splitter(const TiledPlane& t, const ShownPlane& p, double ownPixels, bool hasCell)
        : t_(t), p_(p), own_(ownPixels), hasCell_(hasCell)
    {
    }

    void Run(int64_t i0, int64_t i1, int64_t j0, int64_t j1, std::vector<Block>* out)
    {
        struct Node {
            int64_t bi, bj, si, sj;  // a power-of-two box
        };
        std::vector<Node> stack{{i0, j0, PowerOfTwoAtLeast(i1 - i0), PowerOfTwoAtLeast(j1 - j0)}};
        while (!stack.empty()) {
            const Node n = stack.back();
            stack.pop_back();
            const int64_t a0 = std::max(n.bi, i0), a1 = std::min(n.bi + n.si, i1);
            const int64_t b0 = std::max(n.bj, j0), b1 = std::min(n.bj + n.sj, j1);
            if (a0 >= a1 || b0 >= b1)
                continue;
            // The block's extent with whatever its quads reach past their
            // cells, cut down to what the view volume meets of it.
            PlanePolygon part = p_.shown;
            part.CutToBox(t_.x + a0 * t_.stepX + std::min(0.0, t_.quadLeft),
                          t_.y + b0 * t_.stepY + std::min(0.0, t_.quadTop),
                          t_.x + a1 * t_.stepX + std::max(0.0, t_.quadRight - t_.stepX),
                          t_.y + b1 * t_.stepY + std::max(0.0, t_.quadBottom - t_.stepY));
            const Shown s = Measure(p_, part, t_.stepX, t_.stepY);
            if (!s.visible)
                continue;
            const int64_t ni = a1 - a0, nj = b1 - b0;
            const bool budget = out->size() + stack.size() < kMostBlocks;
            const bool splitI = ni > 1 && s.across > kBlockPixels, splitJ = nj > 1 && s.down > kBlockPixels;
            if (budget && (splitI || splitJ)) {
                // Halve the side that shows longer (the other when it cannot).
                if (splitI && (!splitJ || s.across >= s.down)) {
                    stack.push_back({n.bi, n.bj, n.si / 2, n.sj});
                    stack.push_back({n.bi + n.si / 2, n.bj, n.si / 2, n.sj});
                } else {
                    stack.push_back({n.bi, n.bj, n.si, n.sj / 2});
                    stack.push_back({n.bi, n.bj + n.sj / 2, n.si, n.sj / 2});
                }
                continue;
            }
            // The block keeps the cells whose quads reach the part shown.
            Block b{a0, a1, b0, b1, false};
            Shrink(part, &b);
            const int64_t mi = b.i1 - b.i0, mj = b.j1 - b.j0;
            const bool few = mi <= kMostQuadsPerBlock && mj <= kMostQuadsPerBlock && mi * mj <= kMostQuadsPerBlock;
            b.own = (s.repeat >= own_ || !hasCell_) && few;
            if (b.own || hasCell_)
                out->push_back(b);
        }
    }

private:
    void Shrink(const PlanePolygon& part, Block* b) const
    {
        double uLo = part.u[0], uHi = uLo, vLo = part.v[0], vHi = vLo;
        for (int c = 1; c < part.n; ++c) {
            uLo = std::min(uLo, part.u[c]), uHi = std::max(uHi, part.u[c]);
            vLo = std::min(vLo, part.v[c]), vHi = std::max(vHi, part.v[c]);
        }
        int64_t i0, i1, j0, j1;
        if (CellRange(uLo, uHi, t_.x, t_.stepX, t_.quadLeft, t_.quadRight, t_.across, &i0, &i1)) {
            b->i0 = std::clamp(i0, b->i0, b->i1 - 1);
            b->i1 = std::clamp(i1, b->i0 + 1, b->i1);
        }
        if (CellRange(vLo, vHi, t_.y, t_.stepY, t_.quadTop, t_.quadBottom, t_.down, &j0, &j1)) {
            b->j0 = std::clamp(j0, b->j0, b->j1 - 1);
            b->j1 = std::clamp(j1, b->j0 + 1, b->j1);
        }
    }

    const TiledPlane& t_;
    const ShownPlane& p_;
    double own_;
    bool hasCell_;  // blocks of small repeats can be drawn
};

// Whether a texel of alpha 0 (colour 0) leaves the target as it was: where
// a trimmed frame's cell image holds its margins, the repeats' own quads
// draw nothing at all.
bool ClearTexelsKeepTarget()
{
    auto rs = [](int index) { return RenderStateCache::GetRenderState(index); };
    if (rs(RS_ALPHABLENDENABLE) == 0 || rs(RS_STENCILENABLE) != 0 || (rs(RS_ZENABLE) != 0 && rs(RS_ZWRITEENABLE) != 0))
        return false;
    const uint32_t src = RenderState_MapBlend(rs(RS_SRCBLEND)), dst = RenderState_MapBlend(rs(RS_DESTBLEND));
    // Fog may tint the texel's colour, but not its alpha.
    const bool zeroSource = rs(RS_FOGENABLE) == 0 || src == BLEND_ZERO || src == BLEND_SRCALPHA || src == BLEND_SRCALPHASAT;
    const bool keep = dst == BLEND_ONE || dst == BLEND_INVSRCALPHA || (dst == BLEND_INVSRCCOLOR && rs(RS_FOGENABLE) == 0);
    return zeroSource && keep;
}

constexpr int kStandardOrder[6] = {0, 1, 2, 2, 3, 0};

// Where a repeat's quad is cut along one axis: its edges and, where it
// reaches into the next cells, the lattice lines it crosses. Each cut lies
// `rel` from the corner of the quad's cell, on lattice line `line` cells on
// from it (or on none), at fraction `frac` of the quad's texture.
struct Cut {
    double rel;
    int line;
    float frac;
};
constexpr int kNoLine = INT32_MIN;
// A quad is cut at four lines at most per axis; one reaching further is
// drawn whole.
constexpr int kMostLines = 4;

std::vector<Cut> Cuts(double lo, double hi, double step, bool split)
{
    std::vector<Cut> cuts{{lo, lo == 0 ? 0 : kNoLine, 0.0f}};
    const double first = std::floor(lo / step) + 1, last = std::ceil(hi / step) - 1;
    if (split && last >= first && last - first < kMostLines)
        for (double k = first; k <= last; ++k)
            cuts.push_back({k * step, static_cast<int>(k), static_cast<float>((k * step - lo) / (hi - lo))});
    cuts.push_back({hi, hi == step ? 1 : kNoLine, 1.0f});
    return cuts;
}

void DrawOwnQuads(const Lattice& l, const Block& b, float z)
{
    const TiledPlane& t = l.t;
    const int* order = t.order != nullptr ? t.order : kStandardOrder;
    // Quads that reach into the next cells cover the lattice lines inside a
    // block and on its right and bottom edges; on its left and top edges a
    // block of small repeats beside it has a corner at every cell. The
    // quads of the first column are therefore cut at the lines across them
    // (and those of the first row at the lines down them), so that those
    // edges meet with the same corners on both sides (a pixel on the line
    // falls in one of them); the pieces draw the quad's pixels in its place
    // in the drawing order. Corner ids mark whole quads, so they keep them.
    const bool split = !(t.marked && GR_Surface_GetCornerId());
    const std::vector<Cut> across = Cuts(t.quadLeft, t.quadRight, t.stepX, split);
    const std::vector<Cut> down = Cuts(t.quadTop, t.quadBottom, t.stepY, split);
    const Cut wholeX[2] = {across.front(), across.back()}, wholeY[2] = {down.front(), down.back()};
    const int cutX = static_cast<int>(across.size()) - 1, cutY = static_cast<int>(down.size()) - 1;
    const int64_t cols = b.i1 - b.i0, rows = b.j1 - b.j0;
    int64_t left = (cutX + rows - 1) * (cutY + cols - 1);
    const int perBatch = std::max(1, GetMaxBatchVertices() / 6);
    const float du = t.uRight - t.uLeft, dv = t.vBottom - t.vTop;
    VertexPosColourUV* v = nullptr;
    int room = 0;
    for (int64_t k = 0; k < cols * rows; ++k) {
        const int64_t ci = k % cols, cj = k / cols;
        const double i = static_cast<double>(b.i0 + ci), j = static_cast<double>(b.j0 + cj);
        const double cx = t.x + i * t.stepX, cy = t.y + j * t.stepY;
        const Cut* xs = cj == 0 ? across.data() : wholeX;
        const Cut* ys = ci == 0 ? down.data() : wholeY;
        const int nx = cj == 0 ? cutX : 1, ny = ci == 0 ? cutY : 1;
        auto x = [&](const Cut& c) { return c.line != kNoLine ? l.X(i + c.line) : static_cast<float>(cx + c.rel); };
        auto y = [&](const Cut& c) { return c.line != kNoLine ? l.Y(j + c.line) : static_cast<float>(cy + c.rel); };
        for (int py = 0; py < ny; ++py)
            for (int px = 0; px < nx; ++px) {
                if (room == 0) {
                    room = static_cast<int>(std::min<int64_t>(left, perBatch));
                    v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLELIST, t.texture, VF_POS_COLOUR_UV, room * 6));
                    if (v == nullptr)
                        return;
                }
                const Cut &c0 = xs[px], &c1 = xs[px + 1], &r0 = ys[py], &r1 = ys[py + 1];
                const float x0 = x(c0), x1 = x(c1), y0 = y(r0), y1 = y(r1);
                // Whole edges keep the quad's own coordinates exactly.
                const float u0 = px == 0 ? t.uLeft : t.uLeft + du * c0.frac;
                const float u1 = px + 1 == nx ? t.uRight : t.uLeft + du * c1.frac;
                const float v0 = py == 0 ? t.vTop : t.vTop + dv * r0.frac;
                const float v1 = py + 1 == ny ? t.vBottom : t.vTop + dv * r1.frac;
                const float qx[4] = {x0, x1, x1, x0}, qy[4] = {y0, y0, y1, y1};
                const float qu[4] = {u0, u1, u1, u0}, qv[4] = {v0, v0, v1, v1};
                for (int s = 0; s < 6; ++s) {
                    const int c = order[s];
                    v[s] = VertexPosColourUV{qx[c], qy[c], z, t.colour, qu[c], qv[c]};
                }
                if (t.marked)
                    GR_MarkCornerIds(v);
                v += 6;
                --room;
                --left;
            }
    }
}

// Repeats the caller draws itself may reach into their neighbours: they
// go row by row, left to right, as one loop over the lattice draws them.
void DrawOwnRepeats(const TiledPlane& t, const std::vector<Block>& blocks)
{
    struct Run {
        int64_t j, i0, i1;
    };
    std::vector<Run> runs;
    for (const Block& b : blocks)
        if (b.own)
            for (int64_t j = b.j0; j < b.j1; ++j)
                runs.push_back({j, b.i0, b.i1});
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.j != b.j ? a.j < b.j : a.i0 < b.i0; });
    for (const Run& r : runs)
        for (int64_t i = r.i0; i < r.i1; ++i)
            t.drawRepeat(t.repeatSource, t.x + static_cast<double>(i) * t.stepX, t.y + static_cast<double>(r.j) * t.stepY);
}

// The blocks' edges on each line of the lattice, for the corners a block
// takes from its neighbours.
struct Edges {
    struct Span {
        int64_t a, b;
        bool own;
    };
    std::unordered_map<int64_t, std::vector<Span>> columns, rows;  // lines i = const, j = const

    explicit Edges(const std::vector<Block>& blocks)
    {
        for (const Block& b : blocks) {
            columns[b.i0].push_back({b.j0, b.j1, b.own});
            columns[b.i1].push_back({b.j0, b.j1, b.own});
            rows[b.j0].push_back({b.i0, b.i1, b.own});
            rows[b.j1].push_back({b.i0, b.i1, b.own});
        }
    }

    // The corners on line `at` strictly between a and b, ascending.
    static void Between(const std::unordered_map<int64_t, std::vector<Span>>& lines, int64_t at, int64_t a, int64_t b,
                        std::vector<int64_t>* out)
    {
        out->clear();
        auto found = lines.find(at);
        if (found == lines.end())
            return;
        for (const Span& s : found->second) {
            if (s.b <= a || s.a >= b)
                continue;
            if (s.own) {
                // A block of own quads has a corner at every cell.
                for (int64_t k = std::max(s.a, a + 1); k <= std::min(s.b, b - 1); ++k)
                    out->push_back(k);
                continue;
            }
            if (s.a > a)
                out->push_back(s.a);
            if (s.b < b)
                out->push_back(s.b);
        }
        std::sort(out->begin(), out->end());
        out->erase(std::unique(out->begin(), out->end()), out->end());
    }
};

// A block of small repeats: its outline through every corner its
// neighbours put on its edges, as a fan about its centre (two triangles
// when it has only its own corners).
// `mirror` reads the cells right to left and bottom up where the plane
// mirrors them.
void DrawCellBlock(const Lattice& l, const Edges& edges, const Block& b, float z, DeviceTexture* cell, bool mirror,
                   std::vector<double>* ring)
{
    const TiledPlane& t = l.t;
    std::vector<int64_t> on;
    ring->clear();
    auto add = [&](double i, double j) {
        ring->push_back(i);
        ring->push_back(j);
    };
    add(b.i0, b.j0);
    Edges::Between(edges.rows, b.j0, b.i0, b.i1, &on);
    for (int64_t i : on)
        add(i, b.j0);
    add(b.i1, b.j0);
    Edges::Between(edges.columns, b.i1, b.j0, b.j1, &on);
    for (int64_t j : on)
        add(b.i1, j);
    add(b.i1, b.j1);
    Edges::Between(edges.rows, b.j1, b.i0, b.i1, &on);
    for (auto it = on.rbegin(); it != on.rend(); ++it)
        add(*it, b.j1);
    add(b.i0, b.j1);
    Edges::Between(edges.columns, b.i0, b.j0, b.j1, &on);
    for (auto it = on.rbegin(); it != on.rend(); ++it)
        add(b.i0, *it);

    // Texture coordinates count cells from the block's corner, so they
    // stay small where precision matters.
    auto vertex = [&](double i, double j) {
        const double u = mirror && t.mirrorX ? b.i0 - i : i - b.i0, v = mirror && t.mirrorY ? b.j0 - j : j - b.j0;
        return VertexPosColourUV{l.X(i), l.Y(j), z, t.colour, static_cast<float>(u), static_cast<float>(v)};
    };
    const int points = static_cast<int>(ring->size() / 2);
    const double* r = ring->data();
    if (points == 4) {
        auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLELIST, cell, VF_POS_COLOUR_UV, 6));
        if (v != nullptr)
            for (int s = 0; s < 6; ++s)
                v[s] = vertex(r[kStandardOrder[s] * 2], r[kStandardOrder[s] * 2 + 1]);
        return;
    }
    const VertexPosColourUV centre = vertex((b.i0 + b.i1) / 2.0, (b.j0 + b.j1) / 2.0);
    const int perBatch = std::max(1, GetMaxBatchVertices() / 3);
    for (int k = 0; k < points;) {
        const int n = std::min(points - k, perBatch);
        auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLELIST, cell, VF_POS_COLOUR_UV, n * 3));
        if (v == nullptr)
            return;
        for (int q = 0; q < n; ++q, ++k) {
            const int next = (k + 1) % points;
            v[q * 3] = centre;
            v[q * 3 + 1] = vertex(r[k * 2], r[k * 2 + 1]);
            v[q * 3 + 2] = vertex(r[next * 2], r[next * 2 + 1]);
        }
    }
}

// Whether the plane reaches the screen as a line or a point at most: the
// map from its points to clip x, y and w is singular (a projection or world
// matrix that flattens it), so no quad of it covers any area. Measured in
// proportion to the map's size about the room view's centre, which keeps
// the float rounding of a singular product singular.
bool FlattenedOnScreen(const ShownPlane& p)
{
    const ViewRect& view = GR_GetViewRect();
    const double u0 = (static_cast<double>(view.left) + view.right) / 2, v0 = (static_cast<double>(view.top) + view.bottom) / 2;
    const int rows[3] = {0, 1, 3};
    double a[3], b[3], c[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = p.a[rows[k]];
        b[k] = p.b[rows[k]];
        c[k] = p.c[rows[k]] + u0 * p.a[rows[k]] + v0 * p.b[rows[k]];
    }
    const double det = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
    const double size = std::hypot(a[0], a[1], a[2]) * std::hypot(b[0], b[1], b[2]) * std::hypot(c[0], c[1], c[2]);
    return !(std::fabs(det) > 1e-6 * size);
}

// What one cell shows of its own repeat along one axis, where that is one
// rectangle of the quad's texture: the fractions of the cell from `lo` to
// `hi` show texture coordinates `t0` to `t1`.
struct CellPart {
    bool shown;
    float lo, hi, t0, t1;
};

CellPart ShownInCell(double quadLo, double quadHi, double step, bool tiled, float t0, float t1)
{
    if (!(quadLo < quadHi))
        return CellPart{false, 0, 0, 0, 0};
    if (quadLo >= 0 && quadHi <= step)
        return CellPart{true, static_cast<float>(quadLo / step), static_cast<float>(quadHi / step), t0, t1};
    if (quadLo == 0 && tiled)
        return CellPart{true, 0, 1, t0, static_cast<float>(t0 + (t1 - t0) * (step / quadHi))};
    return CellPart{false, 0, 0, 0, 0};
}

}  // namespace

void TiledPlane_Draw(const TiledPlane& t)
{
    if (!(t.stepX > 0) || !(t.stepY > 0) || !std::isfinite(t.stepX) || !std::isfinite(t.stepY) || !std::isfinite(t.x) ||
        !std::isfinite(t.y))
        return;
    const float z = GR_3D_GetDepth();
    const ShownPlane p = GR_GetShownPlane(z);
    // A plane flattened to a line has no view volume to split by: the
    // repeats that reach the room view's rectangle are drawn, as a draw
    // without a camera places them, in one block where small repeats can be
    // (whatever of them the screen shows, usually nothing).
    const bool flat = FlattenedOnScreen(p);
    const ViewRect& view = GR_GetViewRect();
    const double left = flat ? view.left : p.left, top = flat ? view.top : p.top;
    const double right = flat ? view.right : p.right, bottom = flat ? view.bottom : p.bottom;
    if (right < left || bottom < top)
        return;
    int64_t i0, i1, j0, j1;
    if (!CellRange(left, right, t.x, t.stepX, t.quadLeft, t.quadRight, t.across, &i0, &i1) ||
        !CellRange(top, bottom, t.y, t.stepY, t.quadTop, t.quadBottom, t.down, &j0, &j1))
        return;
    // Blocks of small repeats draw exactly what the repeats' own quads draw
    // unless corner ids read what each quad carries. With point filtering
    // and no game shader they sample the cell image, which must hold the
    // quad's texels alone and keep the target where it holds margins. With
    // linear filtering a quad blends its edge texels with those round it on
    // its texture, and a game shader reads the quad's own coordinates, so
    // there (where the shader's program can read the base texture through
    // the device's tile) the device repeats the rectangle of that texture
    // each
    // cell shows instead: the quad's own where it lies within its cell, or
    // the part of it inside the cell where it starts at the cell's corner
    // and reaches into the next cells of a tiled axis (the next repeats,
    // drawn later, cover the rest).
    const bool ids = t.marked && GR_Surface_GetCornerId();
    const bool plain = Shader_Current() == nullptr && !ids;
    const bool nearest = RenderStateCache::GetSamplerState(0, 0) != 0 && RenderStateCache::GetSamplerState(0, 1) != 0;
    const bool hasCell = t.cell != nullptr || t.makeCell != nullptr;
    const CellPart partX = ShownInCell(t.quadLeft, t.quadRight, t.stepX, t.across, t.uLeft, t.uRight);
    const CellPart partY = ShownInCell(t.quadTop, t.quadBottom, t.stepY, t.down, t.vTop, t.vBottom);
    const bool tiles = (!nearest || Shader_Current() != nullptr) && !ids && partX.shown && partY.shown &&
                       t.texture != nullptr && Render_Device().SupportsTextureTiles();
    const bool exact =
        tiles || (nearest && plain && hasCell && t.cellExact && (!t.cellMargins || ClearTexelsKeepTarget()));
    std::vector<Block> blocks;
    const double ownPixels = t.ownPixels > 0 ? t.ownPixels : exact ? kOwnQuadPixels : kOwnQuadPixelsInexact;
    if (flat)
        blocks.push_back(Block{i0, i1, j0, j1, !(hasCell || tiles)});
    else
        Splitter(t, p, ownPixels, hasCell || tiles).Run(i0, i1, j0, j1, &blocks);
    const Lattice l{t};
    bool cells = false;
    for (const Block& b : blocks) {
        if (b.own && t.drawRepeat == nullptr)
            DrawOwnQuads(l, b, z);
        cells = cells || !b.own;
    }
    if (t.drawRepeat != nullptr)
        DrawOwnRepeats(t, blocks);
    if (!cells)
        return;
    const Edges edges(blocks);
    std::vector<double> ring;
    if (tiles) {
        const TextureTile tile{partX.lo, partY.lo, partX.hi, partY.hi, partX.t0, partY.t0, partX.t1, partY.t1};
        FlushBatch();
        Render_Device().SetTextureTile(&tile);
        for (const Block& b : blocks)
            if (!b.own)
                DrawCellBlock(l, edges, b, z, t.texture, false, &ring);
        FlushBatch();
        Render_Device().SetTextureTile(nullptr);
        return;
    }
    DeviceTexture* cell = t.cell != nullptr ? t.cell : t.makeCell != nullptr ? t.makeCell(t.cellSource) : nullptr;
    if (cell == nullptr)
        return;
    // Repeat addressing on the base stage for the cell image only.
    const uint32_t wrapU = RenderStateCache::GetSamplerState(0, 2), wrapV = RenderStateCache::GetSamplerState(0, 3);
    RenderStateCache::SetSamplerState(0, 2, 0);
    RenderStateCache::SetSamplerState(0, 3, 0);
    for (const Block& b : blocks)
        if (!b.own)
            DrawCellBlock(l, edges, b, z, cell, true, &ring);
    RenderStateCache::SetSamplerState(0, 2, wrapU);
    RenderStateCache::SetSamplerState(0, 3, wrapV);
}
