// The fast vertex writers of release mode: one index lookup, one capacity
// test and a store per call; values append in call order, so a script must
// write each vertex's elements in the format's order. The value forms are
// shared with the checked writers.
#include <algorithm>
#include <cstring>

#include "graphics/builtins/vertex_writers.h"
#include "graphics/texture_value.h"
#include "graphics/vertex/vertex_buffer.h"
#include "script/builtin_args.h"

// Appends vertex data from script calls to a buffer that is being built, and picks which set of
// writers the script names reach. A call reads its arguments, finds its target buffer, packs the
// value and hands it to Append, which moves the write position and counts elements into vertices.
// The word functions only pack and never touch a buffer: colour 0x0000FF with alpha 0.5 gives
// 0x7FFF0000. VertexBuffer_SelectWriters swaps the whole set in the function registry by name.
uint32_t VertexWriter_ColourWord(const ArgReader& args)
{
    const uint32_t c = args.U32(1);
    const double alpha = args.R(2) * 255.0;
    // Clamped before the cast, since converting a negative or too large double to unsigned is
    // undefined; 255.0 up to 256.0 truncates to 255 by itself.
    const uint32_t a = alpha < 0.0 ? 0u : alpha >= 256.0 ? 255u : static_cast<uint32_t>(alpha);
    return (a << 24) | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

uint32_t VertexWriter_ArgbWord(const ArgReader& args)
{
    return args.U32(1);
}

uint32_t VertexWriter_Ubyte4Word(const ArgReader& args)
{
    uint32_t w = 0;
    // Argument 1 lands in the lowest byte: 1, 2, 3, 4 gives 0x04030201.
    for (int i = 0; i < 4; ++i)
        w |= (args.U32(i + 1) & 0xFF) << (8 * i);
    return w;
}

namespace {

/// The one range check and the one null check the fast path keeps.
VertexBuffer* Target(const ArgReader& args)
{
    VertexBuffer* b = VertexBuffer_Get(args.I(0));
    return b != nullptr && b->building != nullptr ? b : nullptr;
}

void Append(VertexBuffer* b, const void* value, uint32_t size)
{
    // When the reserve fails nothing moves, so position and element count stay in step.
    if (!b->ReserveBytes(size))
        return;
    std::memcpy(b->data.data() + b->writePos, value, size);
    b->writePos += size;
    // A format without elements never completes a vertex.
    if (++b->elementsWritten == b->elementsPerVertex) {
        ++b->vertexCount;
        b->elementsWritten = 0;
    }
}

template <int Count>
void FastFloats(RValue* result, int argc, RValue* args)
{
    // One more than Count, as argument 0 is the buffer.
    BuiltinReader<Count + 1> a(argc, args);
    result->val = 0.0;
    VertexBuffer* b = Target(a);
    if (b == nullptr)
        return;
    float v[Count];
    for (int i = 0; i < Count; ++i)
        v[i] = a.F(i + 1);
    Append(b, v, sizeof v);
}

template <int Args, uint32_t (*Word)(const ArgReader&)>
void FastWord(RValue* result, int argc, RValue* args)
{
    BuiltinReader<Args> a(argc, args);
    result->val = 0.0;
    VertexBuffer* b = Target(a);
    if (b == nullptr)
        return;
    const uint32_t w = Word(a);
    Append(b, &w, 4);
}

BUILTIN(F_FastFloats1) { FastFloats<1>(result, argc, args); }
BUILTIN(F_FastFloats2) { FastFloats<2>(result, argc, args); }
BUILTIN(F_FastFloats3) { FastFloats<3>(result, argc, args); }
BUILTIN(F_FastFloats4) { FastFloats<4>(result, argc, args); }
BUILTIN(F_FastColour) { FastWord<3, VertexWriter_ColourWord>(result, argc, args); }
BUILTIN(F_FastArgb) { FastWord<2, VertexWriter_ArgbWord>(result, argc, args); }
BUILTIN(F_FastUbyte4) { FastWord<5, VertexWriter_Ubyte4Word>(result, argc, args); }

BUILTIN(F_FastSubmit)
{
    BuiltinReader<3> a(argc, args);
    result->val = -1.0;
    VertexBuffer* b = VertexBuffer_Get(a.I(0));
    if (b == nullptr)
        return;
    // Starts null, so a value that sets nothing is submitted without a texture.
    DeviceTexture* texture = nullptr;
    Texture_ResolveValue(a.P(2), &texture);
    VertexBuffer_Submit(b, a.I(1), texture);
}

BUILTIN(F_FastFreeze)
{
    BuiltinReader<1> a(argc, args);
    result->val = -1.0;
    VertexBuffer_Freeze(VertexBuffer_Get(a.I(0)));
}

}  // namespace

const VertexWriterSet& VertexWriter_Fast()
{
    // The order must match kVertexWriterNames entry by entry. Writers of the same shape share a
    // function: position and texcoord both use F_FastFloats2.
    static const VertexWriterSet set = {
        F_FastFloats2, F_FastFloats3, F_FastColour, F_FastArgb, F_FastFloats2, F_FastFloats3,
        F_FastFloats1, F_FastFloats2, F_FastFloats3, F_FastFloats4, F_FastUbyte4, F_FastSubmit, F_FastFreeze,
    };
    return set;
}

void VertexBuffer_SelectWriters(bool checked)
{
    const VertexWriterSet& set = checked ? VertexWriter_Checked() : VertexWriter_Fast();
    // Index i pairs a name with its function in either set.
    for (int i = 0; i < 13; ++i)
        Function_Replace(kVertexWriterNames[i], set.functions[i]);
}
