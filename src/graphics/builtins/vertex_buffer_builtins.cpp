// The vertex-buffer built-ins: buffer life cycle, the checked writers (the
// default registration, every misuse a fatal report), submit and freeze.
#include <string>

#include "core/buffer_registry.h"
#include "core/error_hook.h"
#include "graphics/builtins/vertex_writers.h"
#include "graphics/texture_value.h"
#include "graphics/vertex/vertex_buffer.h"
#include "graphics/vertex_kinds.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

// The callers return straight after this call, so none of them depends on a fatal report stopping
// the script.
void Fatal(const std::string& text)
{
    Error_Report(text.c_str(), true);
}

/// The buffer of argument 0, existing and not frozen; null after the report.
VertexBuffer* OpenBuffer(const ArgReader& args, const char* prefix)
{
    // A missing buffer and a frozen one get the same message. Built-ins that must also accept
    // frozen buffers, such as submit, delete and the queries, call VertexBuffer_Get themselves.
    VertexBuffer* b = VertexBuffer_Get(args.I(0));
    if (b == nullptr || b->frozen) {
        Fatal(std::string(prefix) + "Illegal vertex buffer specified.");
        return nullptr;
    }
    return b;
}

BUILTIN(F_VertexCreateBuffer)
{
    (void)args;
    // Set before the checks, so a refused call gives -1 and not a buffer index.
    result->val = -1.0;
    if (argc != 0)
        return Fatal("vertex_create_buffer: Illegal argument count");
    result->val = VertexBuffer_Create(32768);
}

BUILTIN(F_VertexCreateBufferExt)
{
    BuiltinReader<1> a(argc, args);
    result->val = -1.0;
    if (argc != 1)
        return Fatal("vertex_create_buffer: Illegal argument count");
    // Small requests are raised to 256: 100 becomes 256, while 1000 stays 1000.
    uint64_t size = a.U32(0);
    result->val = VertexBuffer_Create(size < 256 ? 256 : size);
}

BUILTIN(F_VertexDeleteBuffer)
{
    BuiltinReader<1> a(argc, args);
    result->val = -1.0;
    if (argc != 1)
        return Fatal("vertex_delete_buffer: Illegal argument count");
    const int32_t index = a.I(0);
    // Only existence is tested, so a frozen buffer can be deleted too.
    if (VertexBuffer_Get(index) == nullptr)
        return Fatal("vertex_delete_buffer: Invalid vertex buffer specified");
    VertexBuffer_Delete(index);
}

BUILTIN(F_VertexBegin)
{
    BuiltinReader<2> a(argc, args);
    result->val = 0.0;
    if (argc != 2)
        return Fatal("vertex_begin: Illegal argument count");
    VertexBuffer* b = OpenBuffer(a, "vertex_begin: ");
    if (b == nullptr)
        return;
    VertexFormatRef format = VertexFormat_GetRef(a.I(1));
    // A format without elements is taken: each write into it is refused as
    // naming an element the format lacks.
    if (format == nullptr)
        return Fatal("vertex_begin: Illegal vertex format specified.");
    // Building starts over at the front of the buffer. A begin without an end in between drops the
    // vertices and any half-written vertex from before.
    b->writtenMask = 0;
    b->writePos = 0;
    b->vertexCount = 0;
    b->elementsWritten = 0;
    // This is a shared reference, so the format object stays alive while the buffer is being
    // built, even if its other owners let go of it.
    b->building = format;
    b->elementsPerVertex = static_cast<uint32_t>(format->elements.size());
}

BUILTIN(F_VertexEnd)
{
    BuiltinReader<1> a(argc, args);
    result->val = 0.0;
    if (argc != 1)
        return Fatal("vertex_end: Illegal argument count");
    VertexBuffer* b = OpenBuffer(a, "vertex_end: ");
    if (b == nullptr)
        return;
    // Bits left in the mask mean that a vertex has been started but still lacks elements. The
    // buffer then stays in the building state.
    if (b->writtenMask != 0)
        return Fatal("vertex_end: Must finish writing vertex before end.");
    b->writtenMask = 0;
    // An end without a begin leaves the format of the earlier contents in place and does not
    // replace it with null.
    if (b->building != nullptr)
        b->contents = b->building;
    // From here the writers refuse the buffer until the next vertex_begin, and vertex_freeze
    // accepts it.
    b->building.reset();
}

/// Argument count, buffer and building format of a checked writer; room for
/// the vertex when it starts. Null after the fatal report.
VertexBuffer* WriterTarget(int want, const ArgReader& args)
{
    // The count is checked first, before argument 0 is read as the buffer.
    if (args.Count() != want) {
        Fatal("VERTEX BUILDER: Illegal argument count");
        return nullptr;
    }
    VertexBuffer* b = OpenBuffer(args, "VERTEX BUILDER: ");
    if (b == nullptr)
        return nullptr;
    if (b->building == nullptr) {
        Fatal("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        return nullptr;
    }
    // An empty mask marks the first element of a vertex, so room is made once per vertex and the
    // later elements use it. If Reserve fails the write is dropped, with no report from this
    // function.
    if (b->writtenMask == 0 && !b->Reserve())
        return nullptr;
    return b;
}

/// Writes `count` floats from arguments 1.. into the element (usage 0: any).
template <int Usage, int Type, int Count>
void CheckedFloats(RValue* result, int argc, RValue* args)
{
    // One more than Count, because argument 0 is the buffer: two floats need three arguments.
    BuiltinReader<Count + 1> a(argc, args);
    result->val = 0.0;
    VertexBuffer* b = WriterTarget(Count + 1, a);
    if (b == nullptr)
        return;
    float v[Count];
    // The floats are all converted before ElementFor is asked for a place, so no element is looked
    // up until its data is ready.
    for (int i = 0; i < Count; ++i)
        v[i] = a.F(i + 1);
    // A null place means the element was refused, and nothing is copied. Otherwise exactly Count
    // floats are written, 8 bytes for a two-float position.
    if (uint8_t* at = b->ElementFor(Usage, Type))
        std::memcpy(at, v, sizeof v);
}

// The template order is usage, type, count, while Add in the vertex format built-ins takes type
// before usage. Position is <1, 2, 2> here and type 2, usage 1 there; the pairs must agree or the
// writer will not match the element.
BUILTIN(F_VertexPosition) { CheckedFloats<1, 2, 2>(result, argc, args); }
BUILTIN(F_VertexPosition3D) { CheckedFloats<1, 3, 3>(result, argc, args); }
BUILTIN(F_VertexTexcoord) { CheckedFloats<4, 2, 2>(result, argc, args); }
BUILTIN(F_VertexNormal) { CheckedFloats<3, 3, 3>(result, argc, args); }
// Usage 0 matches an element by type alone, so these four can fill any element with that number of
// floats.
BUILTIN(F_VertexFloat1) { CheckedFloats<0, 1, 1>(result, argc, args); }
BUILTIN(F_VertexFloat2) { CheckedFloats<0, 2, 2>(result, argc, args); }
BUILTIN(F_VertexFloat3) { CheckedFloats<0, 3, 3>(result, argc, args); }
BUILTIN(F_VertexFloat4) { CheckedFloats<0, 4, 4>(result, argc, args); }

// Want counts the buffer as well. The word function packs the remaining arguments into 32 bits,
// and this template does the checks and the copy.
template <int Want>
void CheckedWord(RValue* result, int argc, RValue* args, int usage, int type, uint32_t (*word)(const ArgReader&))
{
    BuiltinReader<Want> a(argc, args);
    result->val = 0.0;
    VertexBuffer* b = WriterTarget(Want, a);
    if (b == nullptr)
        return;
    const uint32_t w = word(a);
    if (uint8_t* at = b->ElementFor(usage, type))
        std::memcpy(at, &w, 4);
}

// Colour and argb target the same element, usage 2 and type 5. They differ only in how the word is
// packed and in the argument count.
BUILTIN(F_VertexColour) { CheckedWord<3>(result, argc, args, 2, 5, VertexWriter_ColourWord); }
BUILTIN(F_VertexArgb) { CheckedWord<2>(result, argc, args, 2, 5, VertexWriter_ArgbWord); }
BUILTIN(F_VertexUbyte4) { CheckedWord<5>(result, argc, args, 0, 6, VertexWriter_Ubyte4Word); }

BUILTIN(F_VertexSubmit)
{
    BuiltinReader<3> a(argc, args);
    result->val = -1.0;
    if (argc != 3)
        return Fatal("vertex_submit: Illegal argument count");
    // Fetched without the frozen test, because a frozen buffer can still be submitted.
    VertexBuffer* b = VertexBuffer_Get(a.I(0));
    if (b == nullptr)
        return Fatal("vertex_submit: Illegal vertex buffer specified.");
    // A buffer that was created but never ended has no contents format, so there is no layout to
    // draw it with.
    if (b->contents == nullptr)
        return Fatal("vertex_submit: Must finish with vertex_end() before submitting.");
    const int32_t type = a.I(1);
    // The range test relies on the primitive constants being consecutive from PRIM_POINTLIST to
    // PRIM_TRIANGLESTRIP.
    if (type < PRIM_POINTLIST || type > PRIM_TRIANGLESTRIP)
        return Fatal("vertex_submit: Primitive type error.");
    // Starts as null, and the outcome of the lookup is not tested: the submit goes ahead with
    // whatever texture is left here.
    DeviceTexture* texture = nullptr;
    Texture_ResolveValue(a.P(2), &texture);
    VertexBuffer_Submit(b, type, texture);
}

BUILTIN(F_VertexFreeze)
{
    BuiltinReader<1> a(argc, args);
    result->val = -1.0;
    if (argc != 1)
        return Fatal("vertex_freeze: Illegal argument count");
    // A buffer that is already frozen is refused here, so freezing twice is a fatal report. After
    // a freeze, begin, end and the checked writers refuse the buffer for the same reason.
    VertexBuffer* b = OpenBuffer(a, "vertex_freeze: ");
    if (b == nullptr)
        return;
    if (b->building != nullptr)
        return Fatal("vertex_freeze: must end the vertex builder first");
    VertexBuffer_Freeze(b);
}

BUILTIN(F_VertexGetNumber)
{
    BuiltinReader<1> a(argc, args);
    result->val = -1.0;
    if (argc != 1)
        return Fatal("vertex_get_number: Illegal argument count");
    VertexBuffer* b = VertexBuffer_Get(a.I(0));
    if (b == nullptr)
        return Fatal("vertex_get_number: specified vertex buffer doesn't exists");
    // vertex_begin sets this count to 0, so during a rebuild it no longer tells the size of the
    // earlier contents.
    result->val = b->vertexCount;
}

BUILTIN(F_VertexGetBufferSize)
{
    BuiltinReader<1> a(argc, args);
    result->val = -1.0;
    VertexBuffer* b = VertexBuffer_Get(a.I(0));
    if (b == nullptr)
        return VM_BuiltinError("Vertex Buffer index is out of range");
    // This is the room allocated, not the amount written, so it can be larger than the data.
    result->val = static_cast<double>(b->capacity);
}

void CreateFromBuffer(RValue* result, int argc, RValue* args, bool ext)
{
    // Sized for the longer form; the count check below separates two arguments from four.
    BuiltinReader<4> a(argc, args);
    const std::string prefix = ext ? "vertex_create_buffer_from_buffer_ext: " : "vertex_create_buffer_from_buffer: ";
    result->val = -1.0;
    if (argc != (ext ? 4 : 2))
        return Fatal(prefix + "Illegal argument count");
    IBuffer* source = Buffer_Get(a.I(0));
    if (source == nullptr)
        return Fatal(prefix + "specified buffer doesn't exists");
    VertexFormatRef format = VertexFormat_GetRef(a.I(1));
    if (format == nullptr)
        return Fatal(prefix + "specified vertex format doesn't exist");
    const int64_t offset = ext ? a.I64(2) : 0;
    // The short form passes -1 as its count. In the ext form a script's own -1 is caught below and
    // never reaches VertexBuffer_CreateFromBinary, so only the short form can send a negative
    // count.
    const int64_t count = ext ? a.I64(3) : -1;
    // A negative count is refused; a range past the source reads what it has.
    const int index = ext && count < 0 ? -1 : VertexBuffer_CreateFromBinary(source, format, offset, count);
    // Catches both the refused negative count and a failed creation, so the result stays -1 in
    // either case.
    if (index < 0)
        return Fatal(prefix + "could not create vertex buffer");
    result->val = index;
}

BUILTIN(F_VertexCreateBufferFromBuffer) { CreateFromBuffer(result, argc, args, false); }
BUILTIN(F_VertexCreateBufferFromBufferExt) { CreateFromBuffer(result, argc, args, true); }

// The argument counts include the buffer, so vertex_position is listed with 3: the buffer, x and
// y.
const BuiltinRegistration kEntries[] = {
    {"vertex_create_buffer", F_VertexCreateBuffer, 0, 1},
    {"vertex_create_buffer_ext", F_VertexCreateBufferExt, 1, 1},
    {"vertex_delete_buffer", F_VertexDeleteBuffer, 1, 1},
    {"vertex_begin", F_VertexBegin, 2, 1},
    {"vertex_end", F_VertexEnd, 1, 1},
    {"vertex_position", F_VertexPosition, 3, 1},
    {"vertex_position_3d", F_VertexPosition3D, 4, 1},
    {"vertex_colour", F_VertexColour, 3, 1},
    {"vertex_argb", F_VertexArgb, 2, 1},
    {"vertex_texcoord", F_VertexTexcoord, 3, 1},
    {"vertex_normal", F_VertexNormal, 4, 1},
    {"vertex_float1", F_VertexFloat1, 2, 1},
    {"vertex_float2", F_VertexFloat2, 3, 1},
    {"vertex_float3", F_VertexFloat3, 4, 1},
    {"vertex_float4", F_VertexFloat4, 5, 1},
    {"vertex_ubyte4", F_VertexUbyte4, 5, 1},
    {"vertex_submit", F_VertexSubmit, 3, 1},
    {"vertex_freeze", F_VertexFreeze, 1, 1},
    {"vertex_get_number", F_VertexGetNumber, 1, 1},
    {"vertex_get_buffer_size", F_VertexGetBufferSize, 1, 1},
    {"vertex_create_buffer_from_buffer", F_VertexCreateBufferFromBuffer, 2, 1},
    {"vertex_create_buffer_from_buffer_ext", F_VertexCreateBufferFromBufferExt, 4, 1},
};

}  // namespace

void VertexBuffer_RegisterFunctions()
{
    Function_AddTable(kEntries);
}

const VertexWriterSet& VertexWriter_Checked()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The entries are matched to the members by position, so their order must follow
    // VertexWriterSet.
    static const VertexWriterSet set = {
        F_VertexPosition, F_VertexPosition3D, F_VertexColour, F_VertexArgb, F_VertexTexcoord, F_VertexNormal,
        F_VertexFloat1, F_VertexFloat2, F_VertexFloat3, F_VertexFloat4, F_VertexUbyte4, F_VertexSubmit, F_VertexFreeze,
    };
    return set;
}
