// Registration of the buffer family and the built-ins that create, delete,
// address and move through buffers and read and write typed values.
#include "buffers/builtins/buffer_builtins.h"

#include "core/buffer_registry.h"
#include "core/buffer_values.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"

// Implements the script-facing buffer calls as thin wrappers: each reads its arguments through a
// BuiltinReader, finds the buffer by index in the registry, and passes the work to the IBuffer
// object or the registry. Many set a result of -1 first, so that an early return after a reported
// error leaves a defined answer. Calls that write a value also announce its argument position for
// the type check. The registration table at the end ties script names to these functions and to
// others defined elsewhere in the family.
void BufferFn_Report(const char* text) { Error_Report(text, false); }

// Callers just test for null, as the error is already reported. Delete, copy, exists and
// get_address look the index up themselves, either to stay silent or to use their own message.
IBuffer* BufferFn_Checked(int32_t index)
{
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr)
        BufferFn_Report("Illegal Buffer Index");
    return buffer;
}

// Refuses a size below 1 and an alignment outside 1 to 1024 before anything is created. The type
// is passed on without a check here.
BUILTIN(F_BUFFER_Create)
{
    BuiltinReader<3> a(argc, args);
    result->val = -1;
    int32_t size = a.I(0);
    int32_t type = a.I(1);
    int32_t alignment = a.I(2);
    if (size <= 0) {
        BufferFn_Report("buffer_create: Illegal size");
        return;
    }
    if (alignment <= 0 || alignment > 1024) {
        BufferFn_Report("buffer_create: Illegal alignment size");
        return;
    }
    result->val = Buffer_Create(size, type, alignment);
}

// An unknown index is ignored without a report, so deleting twice is harmless. A buffer with a use
// count above 0 is kept, because something still holds it.
BUILTIN(F_BUFFER_Delete)
{
    BuiltinReader<1> a(argc, args);
    int32_t index = a.I(0);
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr)
        return;
    if (buffer->UseCount() > 0) {
        BufferFn_Report("Cannot delete buffer, it's in use");
        return;
    }
    Buffer_Delete(index);
}

BUILTIN(F_BUFFER_Write)
{
    BuiltinReader<3> a(argc, args);
    result->val = -1;
    IBuffer* buffer = BufferFn_Checked(a.I(0));
    // The number must be the position of the value among the script arguments, 2 here and 3 in
    // poke and fill. CheckValueKind in the buffer module steps back from the value by that
    // position to reach the first argument. The object is a named local so that it lives until the
    // write has finished.
    BufferValueArgument value(2);
    if (buffer != nullptr)
        result->val = buffer->Write(a.I(1), a.Value(2));
}

BUILTIN(F_BUFFER_Read)
{
    BuiltinReader<2> a(argc, args);
    IBuffer* buffer = BufferFn_Checked(a.I(0));
    if (buffer == nullptr)
        return;
    int32_t done = buffer->Read(a.I(1), result);
    // A result of -3 together with a negative return means the read fell outside the buffer. The
    // value alone is not enough, since a buffer can hold -3 as data.
    if (done < 0 && RValue_Kind(*result) == VALUE_REAL && result->val == -3.0) {
        BufferFn_Report("Attempting to read from outside the buffer, returning 0");
        result->val = 0;
    }
}

BUILTIN(F_BUFFER_Poke)
{
    BuiltinReader<4> a(argc, args);
    IBuffer* buffer = BufferFn_Checked(a.I(0));
    BufferValueArgument value(3);
    if (buffer != nullptr)
        buffer->Poke(a.I(1), a.I(2), a.Value(3));
}

// Hands on whatever Peek stores in the result; the -3 conversion done for buffer_read does not
// happen here.
BUILTIN(F_BUFFER_Peek)
{
    BuiltinReader<3> a(argc, args);
    IBuffer* buffer = BufferFn_Checked(a.I(0));
    if (buffer != nullptr)
        buffer->Peek(a.I(1), a.I(2), result);
}

BUILTIN(F_BUFFER_Seek)
{
    BuiltinReader<3> a(argc, args);
    result->val = -1;
    IBuffer* buffer = BufferFn_Checked(a.I(0));
    if (buffer != nullptr)
        result->val = buffer->Seek(a.I(1), a.I(2));
}

BUILTIN(F_BUFFER_Copy)
{
    BuiltinReader<5> a(argc, args);
    int32_t from = a.I(0);
    int32_t to = a.I(3);
    IBuffer* source = Buffer_Get(from);
    IBuffer* dest = Buffer_Get(to);
    // A missing destination gives the same message as a missing source. This test comes before the
    // comparison, so a bad index given twice is reported as illegal and not as the same buffer.
    if (source == nullptr || dest == nullptr) {
        BufferFn_Report("Illegal Source Buffer Index");
        return;
    }
    if (from == to) {
        BufferFn_Report("Source and Destination buffers can't be the same");
        return;
    }
    source->Copy(a.I(1), a.I(2), dest, a.I(4));
}

BUILTIN(F_BUFFER_Exists)
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Bool(Buffer_Get(a.I(0)) != nullptr);
}

// The arguments are reordered for Fill: script argument 4 goes second, ahead of 2 and 3. The
// announced position stays 3, because it counts script arguments and not those of Fill.
BUILTIN(F_BUFFER_Fill)
{
    BuiltinReader<5> a(argc, args);
    IBuffer* buffer = BufferFn_Checked(a.I(0));
    BufferValueArgument value(3);
    if (buffer != nullptr)
        buffer->Fill(a.I(1), a.I(4), a.I(2), a.Value(3));
}

BUILTIN(F_BUFFER_Get_Size)
{
    BuiltinReader<1> a(argc, args);
    result->val = -1;
    IBuffer* buffer = BufferFn_Checked(a.I(0));
    if (buffer != nullptr)
        result->val = buffer->Size();
}

BUILTIN(F_BUFFER_Tell)
{
    BuiltinReader<1> a(argc, args);
    result->val = -1;
    IBuffer* buffer = BufferFn_Checked(a.I(0));
    if (buffer != nullptr)
        result->val = buffer->Position();
}

BUILTIN(F_BUFFER_Resize)
{
    BuiltinReader<2> a(argc, args);
    IBuffer* buffer = BufferFn_Checked(a.I(0));
    // The null test comes first, so a bad index gives one report and Resize is not called.
    if (buffer != nullptr && !buffer->Resize(a.I(1)))
        BufferFn_Report("buffer_resize: Illegal size");
}

// Takes a data type, not a buffer index, so no lookup is made.
BUILTIN(F_BUFFER_Sizeof)
{
    BuiltinReader<1> a(argc, args);
    result->val = Buffer_TypeSize(a.I(0));
}

BUILTIN(F_BUFFER_Get_Address)
{
    BuiltinReader<1> a(argc, args);
    IBuffer* buffer = Buffer_Get(a.I(0));
    // After this report the result is left as it came in.
    if (buffer == nullptr) {
        BufferFn_Report("buffer_get_address: Illegal Buffer Index");
        return;
    }
    *result = RValue_Ptr(buffer->GetData());
}

namespace {

// The order fixes the function indices that compiled code refers to.
const BuiltinRegistration kBufferFunctions[] = {
    {"buffer_create", F_BUFFER_Create, 3, 0},
    {"buffer_delete", F_BUFFER_Delete, 1, 0},
    {"buffer_write", F_BUFFER_Write, 3, 0},
    {"buffer_read", F_BUFFER_Read, 2, 0},
    {"buffer_poke", F_BUFFER_Poke, 4, 0},
    {"buffer_peek", F_BUFFER_Peek, 3, 0},
    {"buffer_seek", F_BUFFER_Seek, 3, 0},
    {"buffer_save", F_BUFFER_Save, 2, 0},
    {"buffer_save_ext", F_BUFFER_Save_Ext, 4, 0},
    {"buffer_load", F_BUFFER_Load, 1, 0},
    {"buffer_load_ext", F_BUFFER_Load_Ext, 3, 0},
    {"buffer_load_partial", F_BUFFER_Load_Partial, 5, 0},
    {"buffer_save_async", F_BUFFER_Save_Async, 4, 0},
    {"buffer_load_async", F_BUFFER_Load_Async, 4, 0},
    {"buffer_async_group_begin", F_BUFFER_Async_Group_Begin, 1, 0},
    {"buffer_async_group_end", F_BUFFER_Async_Group_End, 0, 0},
    {"buffer_async_group_option", F_BUFFER_Async_Group_Option, 2, 0},
    {"buffer_copy", F_BUFFER_Copy, 5, 0},
    {"buffer_exists", F_BUFFER_Exists, 1, 0},
    {"buffer_fill", F_BUFFER_Fill, 5, 0},
    {"buffer_get_size", F_BUFFER_Get_Size, 1, 0},
    {"buffer_tell", F_BUFFER_Tell, 1, 0},
    {"buffer_resize", F_BUFFER_Resize, 2, 0},
    {"buffer_md5", F_BUFFER_MD5, 3, 0},
    {"buffer_sha1", F_BUFFER_SHA1, 3, 0},
    {"buffer_base64_encode", F_BUFFER_Base64_Encode, 3, 0},
    {"buffer_base64_decode", F_BUFFER_Base64_Decode, 1, 0},
    {"buffer_base64_decode_ext", F_BUFFER_Base64_Decode_Ext, 3, 0},
    {"buffer_sizeof", F_BUFFER_Sizeof, 1, 0},
    {"buffer_get_address", F_BUFFER_Get_Address, 1, 0},
    {"buffer_get_surface", F_BUFFER_Get_Surface, 5, 0},
    {"buffer_set_surface", F_BUFFER_Set_Surface, 5, 0},
    {"buffer_create_from_vertex_buffer", F_BUFFER_Create_From_Vertex_Buffer, 3, 0},
    {"buffer_create_from_vertex_buffer_ext", F_BUFFER_Create_From_Vertex_Buffer_Ext, 5, 0},
    {"buffer_copy_from_vertex_buffer", F_BUFFER_Copy_From_Vertex_Buffer, 5, 0},
};

}  // namespace

// The first number in each row is the argument count and matches the BuiltinReader size of its
// function, such as 5 for buffer_fill. A new row belongs at the end, since inserting one shifts
// the indices of the rows after it.
void InitBufferFunctions() { Function_AddTable(kBufferFunctions); }
