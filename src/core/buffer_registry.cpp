// Buffer registry: a growable array of buffers whose slots are the indices.
#include "core/buffer_registry.h"

#include <vector>

#include "core/error_hook.h"

namespace {

// Runs parallel to s_serials; both must be resized and cleared together, since Store indexes the
// two with one slot number.
std::vector<IBuffer*> s_buffers;
// The serial of the buffer each slot holds (0 when empty): every buffer
// stored gets the next one, so a slot reused after a delete tells apart.
std::vector<uint64_t> s_serials;
// Not reset by Buffer_FreeAll, so serials remembered from before it do not match later buffers.
uint64_t s_lastSerial = 0;

void Store(int32_t index, IBuffer* buffer)
{
    s_buffers[static_cast<size_t>(index)] = buffer;
    s_serials[static_cast<size_t>(index)] = buffer != nullptr ? ++s_lastSerial : 0;
}

}  // namespace

IBuffer* Buffer_Get(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(s_buffers.size()))
        return nullptr;
    return s_buffers[static_cast<size_t>(index)];
}

// The slot is only found, not reserved: until a buffer is stored there, a second call returns the
// same index.
int32_t Buffer_AllocSlot()
{
    for (size_t i = 0; i < s_buffers.size(); ++i)
        if (s_buffers[i] == nullptr)
            return static_cast<int32_t>(i);
    // The old size is the first new slot: a full registry of 32 grows to 64 and returns 32.
    size_t first = s_buffers.size();
    s_buffers.resize(first == 0 ? 32 : first * 2, nullptr);
    s_serials.resize(s_buffers.size(), 0);
    return static_cast<int32_t>(first);
}

// A buffer already in the slot is replaced without being destroyed, and an index outside the
// registry is ignored.
void Buffer_SetSlot(int32_t index, IBuffer* buffer)
{
    if (index >= 0 && index < static_cast<int32_t>(s_buffers.size()))
        Store(index, buffer);
}

uint64_t Buffer_Serial(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(s_serials.size()))
        return 0;
    return s_serials[static_cast<size_t>(index)];
}

int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment)
{
    int32_t slot = Buffer_AllocSlot();
    // As an unsigned number a negative type becomes huge, so one comparison rejects both ends. The
    // slot found above is still empty then and stays available.
    auto kind = static_cast<uint32_t>(type);
    if (kind > eBuffer_VBuffer) {
        VM_BuiltinError("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                        "buffer_vbuffer");
        return -1;
    }
    IBuffer* buffer = kind == eBuffer_Fast ? static_cast<IBuffer*>(new Buffer_Fast(size, alignment))
                                           : new Buffer_Standard(size, kind, alignment);
    Store(slot, buffer);
    return slot;
}

int32_t Buffer_CreateFromMemory(uint8_t* bytes, int32_t size, bool owns)
{
    int32_t slot = Buffer_AllocSlot();
    Store(slot, new Buffer_Standard(bytes, size, eBuffer_Fixed, 1, owns));
    return slot;
}

void Buffer_Delete(int32_t index)
{
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr)
        return;
    // The slot is emptied first, so lookups during destruction already find nothing.
    Store(index, nullptr);
    delete buffer;
}

int32_t Buffer_RegistryLength() { return static_cast<int32_t>(s_buffers.size()); }

void Buffer_FreeAll()
{
    for (IBuffer*& buffer : s_buffers) {
        delete buffer;
        buffer = nullptr;
    }
    s_buffers.clear();
    s_serials.clear();
}
