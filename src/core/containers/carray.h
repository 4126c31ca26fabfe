// Growable arrays that differ in who owns the elements: owned objects, plain
// pointers, memory-manager blocks, and elements by value. Growth zero-fills.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/memory_manager.h"

/// Reallocates an array of `n` elements of `elementSize` bytes (new slots
/// zero), clearing slots cut off by a shrink: the block itself never shrinks,
/// so they would come back on the next growth.
inline void cARRAY_Resize(void** items, int32_t* length, int32_t n, size_t elementSize)
{
    int64_t bytes = static_cast<int64_t>(n) * static_cast<int64_t>(elementSize);
    if (bytes > INT32_MAX)
        MemoryManager_OutOfMemory(bytes);
    MemoryManager_ReallocVar(items, static_cast<int32_t>(bytes), "core/containers/carray.h", __LINE__);
    if (n < *length)
        std::memset(static_cast<uint8_t*>(*items) + static_cast<size_t>(n) * elementSize, 0,
                    static_cast<size_t>(*length - n) * elementSize);
    *length = n;
}

/// Array of owned objects: SetLength(0) deletes every element still held.
/// Code that destroys an element elsewhere takes it out first (Detach), so
/// the array never touches freed memory.
template <typename T>
class cARRAY_CLASS {
public:
    cARRAY_CLASS() = default;
    explicit cARRAY_CLASS(int32_t growStep) : m_growStep(growStep > 0 ? growStep : 1) {}
    ~cARRAY_CLASS() { SetLength(0); }
    cARRAY_CLASS(const cARRAY_CLASS&) = delete;
    cARRAY_CLASS& operator=(const cARRAY_CLASS&) = delete;

    void SetLength(int32_t n)
    {
        if (n == m_length)
            return;
        if (n <= 0) {
            if (m_items != nullptr) {
                for (int32_t i = 0; i < m_length; i++) {
                    T* element = m_items[i];
                    m_items[i] = nullptr;
                    delete element;
                }
                MemoryManager_Free(m_items);
            }
            m_items = nullptr;
            m_length = 0;
            m_used = 0;
            return;
        }
        Resize(n);
        if (m_used > n)
            m_used = n;
    }

    int32_t Length() const { return m_length; }
    T* Get(int32_t i) const { return i >= 0 && i < m_length ? m_items[i] : nullptr; }
    /// The caller keeps 0 <= i < Length().
    void Set(int32_t i, T* p) { m_items[i] = p; }
    /// Gives up ownership of slot i and returns its element.
    T* Detach(int32_t i)
    {
        T* p = Get(i);
        if (p != nullptr)
            m_items[i] = nullptr;
        return p;
    }
    /// Grows by one and moves slots i.. up to make room for p.
    void Insert(int32_t i, T* p)
    {
        SetLength(m_length + 1);
        std::memmove(&m_items[i + 1], &m_items[i], static_cast<size_t>(m_length - 1 - i) * sizeof(T*));
        m_items[i] = p;
    }
    /// Takes the first empty slot below the used count, else appends (growing
    /// by the grow step when full); returns the slot index.
    int32_t Add(T* p)
    {
        for (int32_t i = 0; i < m_used; i++) {
            if (m_items[i] == nullptr) {
                m_items[i] = p;
                return i;
            }
        }
        if (m_used == m_length)
            Resize(m_length + m_growStep);
        m_items[m_used] = p;
        return m_used++;
    }
    int32_t Used() const { return m_used; }
    T** Items() const { return m_items; }

private:
    void Resize(int32_t n) { cARRAY_Resize(reinterpret_cast<void**>(&m_items), &m_length, n, sizeof(T*)); }

    int32_t m_length = 0;
    T** m_items = nullptr;
    int32_t m_used = 0;
    int32_t m_growStep = 1;
};

/// Array of pointers it does not own.
template <typename T>
class cARRAY_CLASS_NO_DELETE {
public:
    cARRAY_CLASS_NO_DELETE() = default;
    ~cARRAY_CLASS_NO_DELETE() { SetLength(0); }
    cARRAY_CLASS_NO_DELETE(const cARRAY_CLASS_NO_DELETE&) = delete;
    cARRAY_CLASS_NO_DELETE& operator=(const cARRAY_CLASS_NO_DELETE&) = delete;

    void SetLength(int32_t n)
    {
        if (n <= 0) {
            MemoryManager_Free(m_items);
            m_items = nullptr;
            m_length = 0;
            return;
        }
        cARRAY_Resize(reinterpret_cast<void**>(&m_items), &m_length, n, sizeof(T*));
    }
    int32_t Length() const { return m_length; }
    T* Get(int32_t i) const { return i >= 0 && i < m_length ? m_items[i] : nullptr; }
    void Set(int32_t i, T* p) { m_items[i] = p; }
    T** Items() const { return m_items; }

private:
    int32_t m_length = 0;
    T** m_items = nullptr;
};

/// Array of memory blocks: SetLength(0) frees each element that is a tracked
/// memory-manager block.
class cARRAY_MEMORY {
public:
    cARRAY_MEMORY() = default;
    ~cARRAY_MEMORY() { SetLength(0); }
    cARRAY_MEMORY(const cARRAY_MEMORY&) = delete;
    cARRAY_MEMORY& operator=(const cARRAY_MEMORY&) = delete;

    void SetLength(int32_t n)
    {
        if (n <= 0) {
            if (m_items != nullptr) {
                for (int32_t i = 0; i < m_length; i++) {
                    if (MemoryManager_IsAllocated(m_items[i]))
                        MemoryManager_Free(m_items[i]);
                    m_items[i] = nullptr;
                }
                MemoryManager_Free(m_items);
            }
            m_items = nullptr;
            m_length = 0;
            return;
        }
        cARRAY_Resize(reinterpret_cast<void**>(&m_items), &m_length, n, sizeof(void*));
    }
    int32_t Length() const { return m_length; }
    void* Get(int32_t i) const { return i >= 0 && i < m_length ? m_items[i] : nullptr; }
    void Set(int32_t i, void* p) { m_items[i] = p; }
    void** Items() const { return m_items; }

private:
    int32_t m_length = 0;
    void** m_items = nullptr;
};

/// Array of trivially copyable elements held by value.
template <typename T>
class cARRAY_STRUCTURE {
public:
    cARRAY_STRUCTURE() = default;
    ~cARRAY_STRUCTURE() { SetLength(0); }
    cARRAY_STRUCTURE(const cARRAY_STRUCTURE&) = delete;
    cARRAY_STRUCTURE& operator=(const cARRAY_STRUCTURE&) = delete;

    void SetLength(int32_t n)
    {
        int64_t bytes = static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(T));
        if (n <= 0 || bytes == 0) {
            MemoryManager_Free(m_items);
            m_items = nullptr;
            m_length = 0;
            return;
        }
        cARRAY_Resize(reinterpret_cast<void**>(&m_items), &m_length, n, sizeof(T));
    }
    int32_t Length() const { return m_length; }
    T& operator[](int32_t i) { return m_items[i]; }
    const T& operator[](int32_t i) const { return m_items[i]; }
    T* Items() const { return m_items; }

private:
    int32_t m_length = 0;
    T* m_items = nullptr;
};
