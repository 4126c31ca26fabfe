// The vertex format table and element layout.
#include "graphics/vertex/vertex_format.h"

#include <algorithm>
#include <utility>

#include "graphics/render_device.h"

namespace {

// Indexed by the low part of a handle. Freed slots stay in place as null, so the other handles
// keep their meaning.
std::vector<VertexFormatRef> s_formats;

// 4-byte components each element type swaps.
int Components(int type)
{
    // VET_FLOAT1 to VET_FLOAT4 have the values 1 to 4, so the type is its own float count. The two
    // packed types count as one 4-byte unit.
    return type >= VET_FLOAT1 && type <= VET_FLOAT4 ? type : type == VET_COLOUR || type == VET_UBYTE4 ? 1 : 0;
}

}  // namespace

int VertexFormat_TypeSize(int type)
{
    return Components(type) * 4;
}

VertexFormat::~VertexFormat()
{
    VertexFormat_ReleaseDeclaration(this);
}

// Elements are packed in call order: VET_FLOAT3, VET_COLOUR, VET_FLOAT2 get offsets 0, 12 and 16
// and a stride of 24. Each needs its own bit, since buffers track written elements by it.
void VertexFormat::AddElement(int type, int usage, uint32_t bit)
{
    VertexElement e;
    for (const VertexElement& before : elements) {
        e.offset += VertexFormat_TypeSize(before.type);
        e.usageIndex += before.usage == usage ? 1 : 0;
    }
    e.type = type;
    e.usage = usage;
    e.bit = bit;
    elements.push_back(e);
    mask |= bit;
    stride = e.offset + VertexFormat_TypeSize(type);
}

void VertexFormat::SwapEndian(uint8_t* p, int n, int start, int64_t size, bool wrap) const
{
    if (p == nullptr || (size < 0 && wrap) || stride <= 0 || n <= 0)
        return;
    uint64_t count = static_cast<uint64_t>(n);
    const uint64_t s = static_cast<uint32_t>(start);
    bool wraps = false;
    if (size >= 0 && !wrap) {
        // Trims to the whole vertices that fit: size 100, start 10 and stride 24 leave 90 / 24 =
        // 3.
        if (s + stride * count > static_cast<uint64_t>(size))
            count = s > static_cast<uint64_t>(size) ? 0 : (static_cast<uint64_t>(size) - s) / stride;
    } else if (size >= 0) {
        // Limits the run to one trip round the block; a second pass over the same bytes would undo
        // the first.
        if (stride * count > static_cast<uint64_t>(size))
            count = static_cast<uint64_t>(size) / stride;
        wraps = s + stride * count > static_cast<uint64_t>(size);
    }
    if (count == 0)
        return;
    // Takes four separate pointers because a component's bytes need not be adjacent when the block
    // wraps.
    auto reverse = [](uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d) {
        std::swap(*a, *d);
        std::swap(*b, *c);
    };
    if (!wraps) {
        uint8_t* v = p + s;
        for (uint64_t i = 0; i < count; ++i, v += stride)
            for (const VertexElement& e : elements)
                for (int k = 0; k < Components(e.type); ++k) {
                    uint8_t* c = v + e.offset + 4 * k;
                    reverse(c, c + 1, c + 2, c + 3);
                }
        return;
    }
    const uint64_t b = static_cast<uint64_t>(size);
    uint64_t pos = s % b;
    for (uint64_t i = 0; i < count; ++i) {
        for (const VertexElement& e : elements)
            for (int k = 0; k < Components(e.type); ++k) {
                const uint64_t at = e.offset + pos + 4 * k;
                // Each byte is wrapped by itself: in a 64-byte block a component at 62 uses bytes
                // 62, 63, 0 and 1.
                reverse(p + at % b, p + (at + 1) % b, p + (at + 2) % b, p + (at + 3) % b);
            }
        pos = (pos + stride) % b;
    }
}

void VertexFormat_Register(const VertexFormatRef& format)
{
    auto free = std::find(s_formats.begin(), s_formats.end(), nullptr);
    size_t slot = static_cast<size_t>(free - s_formats.begin());
    if (free == s_formats.end())
        s_formats.push_back(format);
    else
        *free = format;
    // Slot 3 gets the handle 0x1000003.
    format->handle = static_cast<int>(slot) | kVertexFormatHandleBit;
}

VertexFormatRef VertexFormat_GetRef(int handle)
{
    // The fixed format kinds (16, 24, 36) lie below the handle bit and so give null here.
    if (handle < kVertexFormatHandleBit)
        return nullptr;
    const size_t slot = static_cast<size_t>(handle & ~kVertexFormatHandleBit);
    return slot < s_formats.size() ? s_formats[slot] : nullptr;
}

// The raw pointer does not keep the format alive; use VertexFormat_GetRef to hold on to one.
VertexFormat* VertexFormat_Get(int handle)
{
    return VertexFormat_GetRef(handle).get();
}

void VertexFormat_Free(VertexFormat* format)
{
    for (VertexFormatRef& slot : s_formats)
        if (slot.get() == format)
            slot.reset();
}

void VertexFormat_FreeAll()
{
    // Formats held nowhere else are destroyed here and release their declarations through the
    // device, which must still exist.
    s_formats.clear();
}

int VertexFormat_TableCount()
{
    return static_cast<int>(s_formats.size());
}

void VertexFormat_BuildDeclaration(VertexFormat* format)
{
    // An existing declaration is kept, so elements added after it was built do not show until it
    // is released and built again.
    if (format->declaration != nullptr)
        return;
    std::vector<DeviceVertexElement> elements;
    for (const VertexElement& e : format->elements)
        elements.push_back({e.offset, e.type, e.usage, e.usageIndex});
    format->declaration = Render_Device().CreateVertexLayout(elements.data(), static_cast<int>(elements.size()), format->stride);
}

void VertexFormat_ReleaseDeclaration(VertexFormat* format)
{
    if (format->declaration != nullptr)
        Render_Device().FreeVertexLayout(format->declaration);
    // Nulling it makes a second release harmless, such as the destructor's after an explicit one.
    format->declaration = nullptr;
}
