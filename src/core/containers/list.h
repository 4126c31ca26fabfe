// Pointer list without duplicates, and a doubly linked list of pointers.
#pragma once

#include <cstdint>

#include "core/memory_manager.h"

/// Growable pointer list that refuses duplicates.
template <typename T>
class List {
public:
    explicit List(int32_t capacity = 32)
    {
        m_capacity = capacity > 0 ? capacity : 1;
        m_items = static_cast<T**>(MemoryManager_Alloc(m_capacity * static_cast<int32_t>(sizeof(T*)),
                                                       "core/containers/list.h", __LINE__, true));
    }
    ~List() { MemoryManager_Free(m_items); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    /// Index of p's first occurrence, or the slot it was appended to. A full
    /// list doubles its capacity first, even when p is already present.
    int32_t AddUnique(T* p)
    {
        if (m_count == m_capacity) {
            MemoryManager_ReallocVar(reinterpret_cast<void**>(&m_items),
                                     m_capacity * 2 * static_cast<int32_t>(sizeof(T*)), "core/containers/list.h",
                                     __LINE__);
            m_capacity *= 2;
        }
        for (int32_t i = 0; i < m_count; i++) {
            if (m_items[i] == p)
                return i;
        }
        m_items[m_count] = p;
        return m_count++;
    }
    /// Empties the list; slots and capacity are kept.
    void Reset() { m_count = 0; }
    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    T* Get(int32_t i) const { return i >= 0 && i < m_count ? m_items[i] : nullptr; }
    T** Items() const { return m_items; }

private:
    T** m_items = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
};

template <typename T>
struct SLinkedListNode {
    SLinkedListNode* next;
    SLinkedListNode* prev;
    T* value;
};

/// What SLinkedList::Remove does with the removed value.
enum SLinkedListDisposal : int32_t {
    SLIST_KEEP = 0,
    SLIST_DELETE = 1,  // the value's (virtual) destructor and operator delete
    SLIST_FREE = 2,    // MemoryManager_Free
};

/// Doubly linked list of pointers in insertion order; values are not owned
/// unless a removal asks to dispose of one.
template <typename T>
class SLinkedList {
public:
    SLinkedList() = default;
    ~SLinkedList() { Clear(); }
    SLinkedList(const SLinkedList&) = delete;
    SLinkedList& operator=(const SLinkedList&) = delete;

    SLinkedListNode<T>* Add(T* value)
    {
        auto* node = static_cast<SLinkedListNode<T>*>(MemoryManager_Alloc(
            static_cast<int32_t>(sizeof(SLinkedListNode<T>)), "core/containers/list.h", __LINE__, true));
        node->value = value;
        node->prev = m_last;
        if (m_last != nullptr) m_last->next = node;
        else m_first = node;
        m_last = node;
        m_count++;
        return node;
    }

    /// Removes the node nearest the head that holds the pointer.
    bool Remove(T* value, int32_t disposal = SLIST_KEEP)
    {
        for (SLinkedListNode<T>* node = m_first; node != nullptr; node = node->next) {
            if (node->value != value)
                continue;
            if (node->prev != nullptr) node->prev->next = node->next;
            else m_first = node->next;
            if (node->next != nullptr) node->next->prev = node->prev;
            else m_last = node->prev;
            MemoryManager_Free(node);
            m_count--;
            if (disposal == SLIST_DELETE)
                delete value;
            else if (disposal == SLIST_FREE)
                MemoryManager_Free(value);
            return true;
        }
        return false;
    }

    /// Frees every node; values are kept.
    void Clear()
    {
        SLinkedListNode<T>* node = m_first;
        while (node != nullptr) {
            SLinkedListNode<T>* next = node->next;
            MemoryManager_Free(node);
            node = next;
        }
        m_first = nullptr;
        m_last = nullptr;
        m_count = 0;
    }

    SLinkedListNode<T>* First() const { return m_first; }
    SLinkedListNode<T>* Last() const { return m_last; }
    int32_t Count() const { return m_count; }

private:
    SLinkedListNode<T>* m_first = nullptr;
    SLinkedListNode<T>* m_last = nullptr;
    int32_t m_count = 0;
};
