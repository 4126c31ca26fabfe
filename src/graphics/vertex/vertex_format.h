// Script vertex formats: records built element by element, the table whose
// handles (slot | 0x1000000) scripts and batches use, element sizes and the
// per-format byte-order swap. Buffers and batches hold a format by reference,
// so deleting a format a buffer still uses leaves that buffer's copy alive.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct DeviceVertexLayout;

constexpr int kVertexFormatHandleBit = 0x1000000;

struct VertexElement {
    int offset = 0;
    int type = 0;        // VertexElementType
    int usage = 0;       // 1..14
    uint32_t bit = 0;    // 1 for the first element, doubling
    int usageIndex = 0;  // earlier elements with the same usage
};

struct VertexFormat {
    int handle = 0;
    std::vector<VertexElement> elements;
    DeviceVertexLayout* declaration = nullptr;
    uint32_t mask = 0;
    int stride = 0;

    VertexFormat() = default;
    VertexFormat(const VertexFormat&) = delete;
    VertexFormat& operator=(const VertexFormat&) = delete;
    /// Releases the device declaration.
    ~VertexFormat();

    void AddElement(int type, int usage, uint32_t bit);
    /// Reverses the byte order of every component of n vertices starting at
    /// byte `start` of a block of `size` bytes (-1: not given), wrapping
    /// around the block when `wrap` is set. Its own inverse.
    void SwapEndian(uint8_t* p, int n, int start, int64_t size, bool wrap) const;
};

using VertexFormatRef = std::shared_ptr<VertexFormat>;

/// Bytes of an element type (0 for an unknown type).
int VertexFormat_TypeSize(int type);
/// Stores the format in the first free slot (or a new one) and sets its handle.
void VertexFormat_Register(const VertexFormatRef& format);
/// The format of a handle; null when the handle names none.
VertexFormat* VertexFormat_Get(int handle);
VertexFormatRef VertexFormat_GetRef(int handle);
/// Clears the format's slot; users holding it keep their reference.
void VertexFormat_Free(VertexFormat* format);
/// Empties the table (shutdown).
void VertexFormat_FreeAll();
int VertexFormat_TableCount();
/// Builds or releases the device declaration of a format.
void VertexFormat_BuildDeclaration(VertexFormat* format);
void VertexFormat_ReleaseDeclaration(VertexFormat* format);

/// Registers the vertex_format_* built-ins.
void VertexFormat_RegisterFunctions();
/// Forgets a format under construction (tests, restart).
void VertexFormat_ResetBuilder();
