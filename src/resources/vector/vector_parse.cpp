// The vector data block reader. Every count is checked against the bytes
// left before anything is allocated for it, so a hostile block cannot make
// the reader run past its end or reserve more than the block could fill.
#include <cstring>

#include "graphics/images/image_decode.h"
#include "resources/vector/vector_data.h"
#include "script/vm_ops_common.h"

namespace {

// Bytes the decoded collision masks of one sprite may take at most.
constexpr uint64_t kVectorMaskBytesMax = 256ull << 20;

// Failure is sticky: after one read that does not fit, every later read returns zero and the
// position stays put. Callers can therefore read several fields in a row and check Ok() once,
// before they loop or allocate.
class VectorReader {
public:
    VectorReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Ok() const { return m_ok; }
    // Cannot wrap below zero, because the position moves only after a check that the bytes are
    // there.
    uint64_t Left() const { return m_size - m_pos; }
    void Fail() { m_ok = false; }

    uint32_t U32()
    {
        uint32_t v = 0;
        if (!m_ok || Left() < 4) {
            m_ok = false;
            return 0;
        }
        // Copied rather than cast, since the block's address may not be aligned for a 32-bit read.
        std::memcpy(&v, m_data + m_pos, 4);
        m_pos += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    // Four bytes R, G, B, A as 0xAARRGGBB.
    uint32_t Colour()
    {
        // The first byte is the lowest of the word: bytes 10 20 30 FF read as 0xFF302010 and come
        // out as 0xFF102030.
        uint32_t v = U32();
        uint32_t r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF, a = v >> 24;
        return (a << 24) | (r << 16) | (g << 8) | b;
    }
    // True when `count` records of `each` bytes still fit in the block.
    bool Fits(uint64_t count, uint64_t each)
    {
        // Dividing the bytes left, instead of multiplying count by size, keeps a huge count from
        // overflowing the check.
        if (m_ok && (each == 0 || count <= Left() / each))
            return true;
        m_ok = false;
        return false;
    }
    // A byte block padded to 4 bytes; null (and failed) when it does not fit.
    const uint8_t* Block(uint64_t length)
    {
        // A length of 5 takes 8 bytes, and the padding must be present even at the end of the
        // block. The returned pointer refers to the caller's data and is not a copy.
        uint64_t padded = (length + 3) & ~3ull;
        if (!m_ok || length > Left() || padded > Left()) {
            m_ok = false;
            return nullptr;
        }
        const uint8_t* p = m_data + m_pos;
        m_pos += padded;
        return p;
    }
    void Skip(uint64_t words)
    {
        for (uint64_t i = 0; i < words; ++i)
            U32();
    }
    void Points(uint32_t count, std::vector<VectorPoint>* out)
    {
        if (!Fits(count, 8))
            return;
        // Allocated only after Fits has passed; on failure the list stays empty.
        out->resize(count);
        for (auto& p : *out) {
            p.x = F32();
            p.y = F32();
        }
    }
    // `count` records of `per` indices, one word each, keeping their low 16
    // bits; a record naming a vertex at or past `limit` is dropped.
    void Indices(uint32_t count, uint32_t per, uint32_t limit, std::vector<uint16_t>* out)
    {
        if (!Fits(count, 4ull * per))
            return;
        out->reserve(static_cast<size_t>(count) * per);
        for (uint32_t i = 0; i < count; ++i) {
            // Holds one record, so `per` must not exceed 3.
            uint16_t idx[3] = {};
            bool inside = true;
            for (uint32_t k = 0; k < per; ++k) {
                idx[k] = static_cast<uint16_t>(U32());
                inside = inside && idx[k] < limit;
            }
            // Records are kept or dropped whole, so the list length stays a multiple of `per`.
            if (inside)
                out->insert(out->end(), idx, idx + per);
        }
    }
    void Six(Matrix* out)
    {
        float six[6];
        for (float& v : six)
            v = F32();
        *out = VectorMatrix_FromSix(six);
    }

private:
    // Borrowed from the caller and must outlive the reader.
    const uint8_t* m_data;
    uint64_t m_size;
    uint64_t m_pos = 0;
    bool m_ok = true;
};

// Bitmap fills find only the items placed before their shape: items[0, before).
std::unique_ptr<VectorFill> ReadFill(VectorReader& r, const std::vector<VectorItem>& items, size_t before)
{
    // A null result has two meanings: an unknown kind, which consumes just its kind word and lets
    // parsing go on, or a stop count that does not fit. Callers tell them apart with Ok().
    auto fill = std::make_unique<VectorFill>();
    fill->kind = r.I32();
    switch (fill->kind) {
    case VECTOR_FILL_SOLID:
        fill->colour = r.Colour();
        return fill;
    case VECTOR_FILL_GRADIENT: {
        fill->gradientType = r.I32();
        r.Six(&fill->transform);
        // Three words follow the six matrix values and are not kept, but they must be consumed to
        // stay in step.
        r.Skip(3);
        uint32_t n = r.U32();
        if (!r.Fits(n, 8))
            return nullptr;
        fill->stops.resize(n);
        for (auto& s : fill->stops) {
            s.ratio = r.I32();
            s.colour = r.Colour();
        }
        return fill;
    }
    case VECTOR_FILL_BITMAP:
        fill->bitmapFillType = r.I32();
        fill->bitmapId = r.I32();
        r.Six(&fill->transform);
        r.Skip(3);
        // The first item with a matching id wins. Without a match the index stays -1 and the fill
        // is kept, to be skipped when drawn.
        for (size_t i = 0; i < before; ++i) {
            if (items[i].id == fill->bitmapId) {
                fill->bitmapIndex = static_cast<int32_t>(i);
                break;
            }
        }
        return fill;
    default:
        return nullptr;
    }
}

void ReadMesh(VectorReader& r, uint32_t version, VectorMesh* m)
{
    m->reserved = r.U32();
    m->fillIndex = r.I32();
    m->lineIndex = r.I32();
    // The counts all come before the lists, and the lists follow in the fixed order read below.
    uint32_t vertices = r.U32(), pairs = r.U32(), fillTris = r.U32(), lineVertices = r.U32(), lineTris = r.U32();
    uint32_t fillEdges = 0, fillExtrusions = 0, lineEdges = 0, lineExtrusions = 0;
    // Older blocks lack these counts. They stay zero, so the edge and extrusion lists are empty
    // and the mesh draws without a fringe.
    if (version >= 5) {
        fillEdges = r.U32();
        fillExtrusions = r.U32();
    }
    if (version >= 6) {
        lineEdges = r.U32();
        lineExtrusions = r.U32();
    }
    r.Points(vertices, &m->vertices);
    // This limit is above any 16-bit value, so no pair is dropped.
    r.Indices(pairs, 2, kVectorMaxPoints, &m->pairs);
    r.Indices(fillTris, 3, vertices, &m->fillTriangles);
    r.Points(lineVertices, &m->lineVertices);
    r.Indices(lineTris, 3, lineVertices, &m->lineTriangles);
    r.Indices(fillEdges, 2, vertices, &m->fillEdges);
    // The extrusion count is independent of the vertex count; drawing treats a missing one as
    // zero.
    r.Points(fillExtrusions, &m->fillExtrusions);
    r.Indices(lineEdges, 2, lineVertices, &m->lineEdges);
    r.Points(lineExtrusions, &m->lineExtrusions);
}

void ReadShape(VectorReader& r, uint32_t version, const std::vector<VectorItem>& items, size_t at, VectorItem* item)
{
    for (uint32_t& w : item->unused)
        w = r.U32();
    uint32_t groups = r.U32();
    // A group takes at least its three count words.
    if (!r.Fits(groups, 12))
        return;
    item->groups.resize(groups);
    for (auto& g : item->groups) {
        uint32_t fills = r.U32(), colours = r.U32(), meshes = r.U32();
        // A fill takes at least its kind word.
        if (!r.Fits(fills, 4))
            return;
        g.fills.resize(fills);
        for (auto& f : g.fills) {
            f = ReadFill(r, items, at);
            // Checks the reader and not the pointer, because a null fill keeps its slot so that
            // mesh fill indices stay valid.
            if (!r.Ok())
                return;
        }
        if (!r.Fits(colours, 4))
            return;
        g.lineColours.resize(colours);
        for (auto& c : g.lineColours)
            c = r.Colour();
        // A mesh takes at least its seven count words.
        if (!r.Fits(meshes, 28))
            return;
        g.meshes.resize(meshes);
        for (auto& m : g.meshes) {
            ReadMesh(r, version, &m);
            if (!r.Ok())
                return;
        }
    }
}

void ReadBitmap(VectorReader& r, const uint8_t* tables, uint32_t tablesLength, VectorItem* item)
{
    int32_t kind = r.I32();
    int32_t width = r.I32(), height = r.I32();
    uint32_t a = r.U32(), b = r.U32(), c = r.U32();
    // Summed in 64 bits so that three large lengths cannot wrap to a small total. The three parts
    // lie back to back and are padded once, as a whole.
    uint64_t total = static_cast<uint64_t>(a) + b + c;
    const uint8_t* block = r.Block(total);
    if (block == nullptr)
        return;
    // The result is not checked: a bitmap that fails to decode stays without pixels and the parse
    // goes on, since its bytes have already been consumed.
    VectorBitmap_Decode(kind, width, height, a > 0 ? block : nullptr, a, b > 0 ? block + a : nullptr, b,
                        c > 0 ? block + a + b : nullptr, c, tables, tablesLength, item);
}

// Run bytes: value in bit 7, length (low 7 bits) + 1, over width x height.
void DecodeMaskRuns(const uint8_t* runs, uint32_t length, size_t pixels, std::vector<uint8_t>* out)
{
    // Starts all clear, so runs that end early leave the remaining pixels empty.
    out->assign(pixels, 0);
    size_t at = 0;
    for (uint32_t i = 0; i < length && at < pixels; ++i) {
        // A byte of 0x83 sets 4 pixels, and 0x04 passes over 5 empty ones. Runs carry on across
        // row ends.
        size_t n = (runs[i] & 0x7Fu) + 1;
        // A last run that is too long is cut at the end of the mask.
        if (n > pixels - at)
            n = pixels - at;
        if (runs[i] & 0x80u)
            std::memset(out->data() + at, 1, n);
        at += n;
    }
}

void ReadTimeline(VectorReader& r, VectorData* out)
{
    VectorTimeline& t = out->timeline;
    t.unused = r.U32();
    uint32_t frames = r.U32();
    t.xmin = r.F32() * kVectorScale;
    t.xmax = r.F32() * kVectorScale;
    t.ymin = r.F32() * kVectorScale;
    t.ymax = r.F32() * kVectorScale;
    // The mask count and size stand ahead of the frames, though the mask data follows them.
    uint32_t maskCount = r.U32();
    int32_t maskWidth = r.I32(), maskHeight = r.I32();
    // A frame takes at least its count and four bounds.
    if (!r.Fits(frames, 20))
        return;
    t.frames.resize(frames);
    for (auto& f : t.frames) {
        uint32_t objects = r.U32();
        f.xmin = VM_TruncToInt32(r.F32() * kVectorScale);
        f.xmax = VM_TruncToInt32(r.F32() * kVectorScale);
        f.ymin = VM_TruncToInt32(r.F32() * kVectorScale);
        f.ymax = VM_TruncToInt32(r.F32() * kVectorScale);
        // An object is 25 words: 4 of placement, 4 multiply, 4 add, 4 bounds, 6 of matrix and 3
        // skipped, 100 bytes in all.
        if (!r.Fits(objects, 100))
            return;
        f.objects.resize(objects);
        for (auto& o : f.objects) {
            o.shapeFlag = r.I32();
            o.itemIndex = r.I32();
            o.depth = r.I32();
            o.clipDepth = r.I32();
            for (int32_t& v : o.multiply)
                v = r.I32();
            for (int32_t& v : o.add)
                v = r.I32();
            // The block holds no separate add terms for the fringe, so it starts with the object's
            // own.
            std::memcpy(o.fringeAdd, o.add, sizeof o.add);
            for (int32_t& v : o.bounds)
                v = VM_TruncToInt32(r.F32() * kVectorScale);
            r.Six(&o.transform);
            r.Skip(3);
        }
    }
    // Without masks the stored size is ignored, so an odd one does not fail the block.
    if (maskCount == 0 || !r.Ok())
        return;
    // Each mask takes at least its length word.
    if (!Image_SizeFits(maskWidth, maskHeight) || !r.Fits(maskCount, 4)) {
        r.Fail();
        return;
    }
    uint64_t pixels = static_cast<uint64_t>(maskWidth) * static_cast<uint64_t>(maskHeight);
    // One run byte can stand for 128 pixels, so the block's size does not bound the decoded masks
    // and a separate limit is needed. Four masks of 8192 x 8192 fill the 256 MiB exactly; a fifth
    // would fail the block.
    if (pixels * maskCount > kVectorMaskBytesMax) {
        r.Fail();
        return;
    }
    out->maskWidth = maskWidth;
    out->maskHeight = maskHeight;
    out->masks.resize(maskCount);
    for (auto& m : out->masks) {
        uint32_t length = r.U32();
        const uint8_t* runs = r.Block(length);
        if (runs == nullptr && length > 0)
            return;
        DecodeMaskRuns(runs, length, static_cast<size_t>(pixels), &m);
    }
}

}  // namespace

bool VectorData_Parse(const uint8_t* data, size_t size, VectorData* out)
{
    *out = VectorData{};
    if (data == nullptr)
        return false;
    VectorReader r(data, size);
    // The top bit says that a version word follows, and the low 31 bits give the length of the
    // tables. 0x80000008 means a version word, then 8 bytes of tables; without the bit the version
    // is 4.
    uint32_t header = r.U32();
    out->version = (header & 0x80000000u) != 0 ? r.U32() : 4;
    uint32_t tablesLength = header & 0x7FFFFFFFu;
    const uint8_t* tables = tablesLength > 0 ? r.Block(tablesLength) : nullptr;
    uint32_t items = r.U32();
    // An item takes at least its type and id.
    if (r.Fits(items, 8)) {
        // Sized once and never grown while items are read, so the reference to the current item
        // stays valid as ReadShape looks through the same list.
        out->items.resize(items);
        for (size_t i = 0; i < out->items.size() && r.Ok(); ++i) {
            VectorItem& item = out->items[i];
            item.type = r.I32();
            item.id = r.I32();
            if (item.type == VECTOR_ITEM_SHAPE) {
                // The item's own position is passed on to limit bitmap fills to items already
                // read.
                ReadShape(r, out->version, out->items, i, &item);
            } else if (item.type == VECTOR_ITEM_BITMAP) {
                ReadBitmap(r, tables, tablesLength, &item);
            } else {
                // Other types are treated as having no body: just the type and id are consumed,
                // and the slot is kept so that later item indices still match.
                item.type = VECTOR_ITEM_EMPTY;
                item.id = 0;
            }
        }
    }
    if (r.Ok())
        ReadTimeline(r, out);
    // A failure at any depth ends up here, and everything read so far is discarded.
    if (!r.Ok()) {
        *out = VectorData{};
        return false;
    }
    return true;
}
