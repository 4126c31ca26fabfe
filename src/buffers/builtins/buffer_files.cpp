// The buffer built-ins that save and load files, hash ranges and convert
// ranges to and from base64.
#include "core/buffer_registry.h"
#include "buffers/builtins/buffer_builtins.h"
#include "script/builtin_args.h"

namespace {

// Registers a new default buffer filled by `fill`, or destroys it and reports.
template <typename Fill>
void LoadIntoNewBuffer(RValue* result, Fill fill)
{
    result->val = -1;
    auto* buffer = new Buffer_Standard();
    if (!fill(buffer)) {
        delete buffer;
        BufferFn_Report("Cannot load buffer file");
        return;
    }
    int32_t slot = Buffer_AllocSlot();
    Buffer_SetSlot(slot, buffer);
    result->val = slot;
}

// (buffer, offset, size) built-ins that turn a range into text.
void RangeToText(RValue* result, int argc, RValue* args, void (IBuffer::*convert)(RValue*, int32_t, int32_t))
{
    BuiltinReader<3> a(argc, args);
    IBuffer* buffer = BufferFn_Checked(a.I(0));
    if (buffer != nullptr)
        (buffer->*convert)(result, a.I(1), a.I(2));
}

}  // namespace

BUILTIN(F_BUFFER_Save)
{
    BuiltinReader<2> a(argc, args);
    IBuffer* buffer = BufferFn_Checked(a.I(0));
    // The result is 0 whether or not the file was written; a failed write
    // is reported on the debug console.
    result->val = 0;
    if (buffer != nullptr)
        buffer->Save(a.S(1), 0, -1);
}

BUILTIN(F_BUFFER_Save_Ext)
{
    BuiltinReader<4> a(argc, args);
    IBuffer* buffer = BufferFn_Checked(a.I(0));
    if (buffer != nullptr)
        buffer->Save(a.S(1), a.I(2), a.I(3));
}

BUILTIN(F_BUFFER_Load)
{
    BuiltinReader<1> a(argc, args);
    const char* name = a.S(0);
    LoadIntoNewBuffer(result, [name](IBuffer* buffer) { return buffer->Load(name, 0, -1, 0); });
}

BUILTIN(F_BUFFER_Load_Ext)
{
    BuiltinReader<3> a(argc, args);
    IBuffer* buffer = BufferFn_Checked(a.I(0));
    if (buffer != nullptr)
        buffer->Load(a.S(1), 0, -1, a.I(2));
}

BUILTIN(F_BUFFER_Load_Partial)
{
    BuiltinReader<5> a(argc, args);
    IBuffer* buffer = BufferFn_Checked(a.I(0));
    if (buffer != nullptr)
        buffer->Load(a.S(1), a.I(2), a.I(3), a.I(4));
}

BUILTIN(F_BUFFER_MD5) { RangeToText(result, argc, args, &IBuffer::Md5); }

BUILTIN(F_BUFFER_SHA1) { RangeToText(result, argc, args, &IBuffer::Sha1); }

BUILTIN(F_BUFFER_Base64_Encode) { RangeToText(result, argc, args, &IBuffer::Base64Encode); }

BUILTIN(F_BUFFER_Base64_Decode)
{
    BuiltinReader<1> a(argc, args);
    const char* text = a.S(0);
    LoadIntoNewBuffer(result, [text](IBuffer* buffer) { return buffer->Base64Decode(text, 0, -1); });
}

BUILTIN(F_BUFFER_Base64_Decode_Ext)
{
    BuiltinReader<3> a(argc, args);
    IBuffer* buffer = BufferFn_Checked(a.I(0));
    if (buffer != nullptr)
        buffer->Base64Decode(a.S(1), a.I(2), -1);
}
