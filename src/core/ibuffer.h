// Binary buffers: a block of bytes with a read/write position, an alignment
// and a growth policy, written and read as typed little-endian values. The
// two kinds are Buffer_Standard (fixed, grow, wrap and vbuffer) and
// Buffer_Fast (single bytes only).
#pragma once

#include <cstdint>

#include "core/rvalue.h"

/// Growth policy of a buffer (the script constants buffer_fixed ...).
enum BufferType : uint32_t {
    eBuffer_Fixed = 0,
    eBuffer_Grow = 1,
    eBuffer_Wrap = 2,
    eBuffer_Fast = 3,
    eBuffer_VBuffer = 4,
};

/// Data types of typed reads and writes (the script constants buffer_u8 ...).
enum BufferDataType : int32_t {
    eBuffer_U8 = 1,
    eBuffer_S8 = 2,
    eBuffer_U16 = 3,
    eBuffer_S16 = 4,
    eBuffer_U32 = 5,
    eBuffer_S32 = 6,
    eBuffer_F16 = 7,
    eBuffer_F32 = 8,
    eBuffer_F64 = 9,
    eBuffer_Bool = 10,
    eBuffer_String = 11,
    eBuffer_U64 = 12,
    eBuffer_Text = 13,
};

/// Results of the typed write and read.
enum BufferIoResult : int32_t {
    eBufferIo_Done = 0,
    eBufferIo_Failed = -1,
    eBufferIo_NoRoom = -2,
    eBufferIo_NotByte = -4,
};

/// Base of a seek (the script constants buffer_seek_start ...).
enum BufferSeekBase : int32_t {
    eBufferSeek_Start = 0,
    eBufferSeek_Relative = 1,
    eBufferSeek_End = 2,
};

/// Largest alignment a buffer keeps; larger requests are clamped to it.
constexpr int32_t BUFFER_MAX_ALIGNMENT = 512;

/// Bytes of a data type; 0 for string, text and unknown types.
int32_t Buffer_TypeSize(int32_t type);
/// The alignment a request becomes: the smallest power of two not below it,
/// between 1 and BUFFER_MAX_ALIGNMENT.
int32_t Buffer_AlignmentFor(int32_t requested);

/// How the buffer code reaches surfaces (installed by the renderer; in its
/// null row no surface exists). Pixels are 4 bytes each, rows without gaps.
struct BufferSurfaceHooks {
    static constexpr const char* kName = "buffer surfaces";
    bool (*size)(int32_t surface, int32_t* width, int32_t* height) = [](int32_t, int32_t*, int32_t*) { return false; };
    bool (*read)(int32_t surface, uint8_t* pixels) = [](int32_t, uint8_t*) { return false; };
    bool (*write)(int32_t surface, const uint8_t* pixels) = [](int32_t, const uint8_t*) { return false; };
};
extern BufferSurfaceHooks g_BufferSurfaceHooks;

class IBuffer {
public:
    /// No data, size 0, alignment 1, a grow buffer.
    IBuffer();
    /// A zeroed block of `size` bytes (at least 0) owned by the buffer.
    IBuffer(int32_t size, uint32_t type, int32_t alignment);
    /// Laid over the caller's block without copying; freed with the buffer
    /// only when `owns`.
    IBuffer(uint8_t* data, int32_t size, uint32_t type, int32_t alignment, bool owns);
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    /// Aligns the position, writes the value as the data type and advances.
    virtual int32_t Write(int32_t type, RValue* value);
    /// Aligned typed read at the position into `value` (numbers as reals, u64
    /// as int64, texts as strings) and advance; the real -3 when nothing fits.
    virtual int32_t Read(int32_t type, RValue* value);
    /// Moves the position; returns it.
    virtual int32_t Seek(int32_t base, int32_t offset);
    /// Typed read at an offset without moving the position.
    virtual void Peek(int32_t offset, int32_t type, RValue* value);
    /// Typed write at an offset without moving the position.
    virtual void Poke(int32_t offset, int32_t type, RValue* value);
    /// Writes a range as a whole file in the save area; the write's result.
    virtual bool Save(const char* name, int32_t offset, int32_t size);
    /// Loads count bytes (negative: all) of a file from a source offset to a
    /// destination offset; false for URLs and missing files.
    virtual bool Load(const char* name, int32_t sourceOffset, int32_t count, int32_t destOffset);
    virtual void Base64Encode(RValue* out, int32_t offset, int32_t size);
    virtual bool Base64Decode(const char* text, int32_t destOffset, int32_t count);
    virtual void Md5(RValue* out, int32_t offset, int32_t size);
    virtual void Sha1(RValue* out, int32_t offset, int32_t size);
    /// New size (0 or more; a negative request is refused with false).
    virtual bool Resize(int32_t newSize);
    virtual void Copy(int32_t sourceOffset, int32_t count, IBuffer* dest, int32_t destOffset);
    virtual void Fill(int32_t offset, int32_t size, int32_t type, RValue* value);
    virtual void GetSurface(int32_t surface, int32_t offset, int32_t rowGap);
    virtual void SetSurface(int32_t surface, int32_t offset);

    /// Raw, unaligned bytes at the position; returns the bytes written.
    int32_t WriteBytes(const void* source, int32_t elementSize, int32_t count);
    /// Raw, unaligned bytes from the position (up to the size); bytes read.
    int32_t ReadBytes(void* dest, int32_t elementSize, int32_t count);
    /// Writes a NUL-terminated text as a buffer_string item; a null text is
    /// written as the one-character text 0x04.
    void WriteString(const char* text);
    /// A new memory-manager copy (release with VM_Free) of the string item at
    /// the position, advancing past it; null when the item is not a string.
    char* ReadString();
    /// A new memory-manager block (release with MemoryManager_Free) holding a
    /// range clamped into the buffer, never wrapping; null for an empty range.
    uint8_t* ExtractRange(int32_t offset, int32_t size, int32_t* lengthOut) const;
    /// Copies bytes in, growing when a grow buffer or of size 0, wrapping
    /// when a wrap buffer.
    int32_t LoadBytes(const uint8_t* bytes, int32_t length, int32_t sourceOffset, int32_t count, int32_t destOffset);

    uint8_t* GetData() const { return m_data; }
    int32_t Size() const { return m_size; }
    int32_t Alignment() const { return m_alignment; }
    uint32_t Type() const { return m_type; }
    int32_t Position() const { return m_position; }
    int32_t UsedSize() const { return m_usedSize; }
    void SetUsedSize(int32_t used) { m_usedSize = used; }
    bool OwnsData() const { return m_ownsData; }
    int32_t UseCount() const { return m_useCount; }
    /// A buffer sound or similar starts or stops referring to the data.
    void AddUse() { ++m_useCount; }
    void ReleaseUse() { --m_useCount; }
    /// Raises the used size to `end` (never above the size).
    void RaiseUsed(int32_t end);

protected:
    // Digest text of a range (wrapping round a wrap buffer); `out` is left
    // alone for a buffer of no bytes.
    template <typename Digest>
    void DigestRange(RValue* out, int32_t offset, int32_t size);
    void Align();
    // Takes a wrapping position back into the buffer, keeping the phase.
    void WrapPosition();
    // Copies bytes at the position, wrapping for a wrap buffer and clipping
    // at the end otherwise; advances; returns the bytes copied.
    int32_t PutBytes(const uint8_t* source, int32_t length);

    uint8_t* m_allocation = nullptr;
    int32_t m_allocationSize = 0;
    uint8_t* m_data = nullptr;
    int32_t m_size = 0;
    int32_t m_alignment = 1;
    uint32_t m_type = eBuffer_Grow;
    int32_t m_position = 0;
    int32_t m_usedSize = 0;
    int32_t m_wrapOffset = 0;
    int32_t m_useCount = 0;
    RValue m_scratch = RValue_Undefined();
    bool m_ownsData = true;
};

/// The buffer kind of buffer_fixed, buffer_grow, buffer_wrap and buffer_vbuffer.
class Buffer_Standard : public IBuffer {
public:
    using IBuffer::IBuffer;
    ~Buffer_Standard() override = default;
};

/// The buffer_fast kind: single bytes only, no alignment, no growth.
class Buffer_Fast : public IBuffer {
public:
    Buffer_Fast(int32_t size, int32_t alignment) : IBuffer(size, eBuffer_Fast, alignment) {}
    ~Buffer_Fast() override = default;
    int32_t Write(int32_t type, RValue* value) override;
    int32_t Read(int32_t type, RValue* value) override;
    void Peek(int32_t offset, int32_t type, RValue* value) override;
    void Poke(int32_t offset, int32_t type, RValue* value) override;
};

/// Copies count bytes (negative: the whole source) of `source` from a source
/// offset into `dest` at a destination offset, growing, wrapping and clipping
/// as asked; the destination offset after the last byte, or -1.
int32_t Buffer_CopyIn(IBuffer* dest, const uint8_t* source, int32_t length, int32_t sourceOffset, int32_t count,
                      int32_t destOffset, bool mayGrow, bool destWraps, bool sourceWraps);
/// The same copy into a plain block that cannot grow.
int32_t Buffer_CopyToMemory(uint8_t* dest, int32_t destLength, const uint8_t* source, int32_t length,
                            int32_t sourceOffset, int32_t count, int32_t destOffset, bool destWraps, bool sourceWraps);
