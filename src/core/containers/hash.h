// Chained hash table of element pointers keyed by a 32-bit hash: fixed bucket
// count, doubly linked chains in insertion order, explicit element disposal.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/memory_manager.h"

/// What Hash::Remove and Hash::Clear do with an element.
enum HashDisposal : int32_t {
    HASH_KEEP = 0,          // left alone
    HASH_DELETE = 1,        // destructor, then operator delete (null skipped)
    HASH_FREE = 2,          // MemoryManager_Free
    HASH_DESTROY_FREE = 3,  // destructor in place, then MemoryManager_Free
};

template <typename T>
struct HashNode {
    HashNode* prev;
    HashNode* next;
    int32_t hash;  // the full hash, not reduced by the mask
    T* element;
};

template <typename T>
struct HashBucket {
    HashNode<T>* first;
    HashNode<T>* last;
};

template <typename T>
void Hash_Dispose(T* element, int32_t disposal)
{
    switch (disposal) {
    case HASH_DELETE:
        if constexpr (!std::is_void_v<T>) {
            delete element;
        }
        break;
    case HASH_FREE:
        MemoryManager_Free(element);
        break;
    case HASH_DESTROY_FREE:
        if constexpr (!std::is_void_v<T>) {
            if (element != nullptr)
                element->~T();
        }
        MemoryManager_Free(element);
        break;
    default:
        break;
    }
}

template <typename T>
class Hash {
public:
    /// `buckets` should be a power of two; any count of at least 1 stays in bounds.
    explicit Hash(int32_t buckets)
    {
        if (buckets < 1)
            buckets = 1;
        m_buckets = static_cast<HashBucket<T>*>(MemoryManager_Alloc(
            buckets * static_cast<int32_t>(sizeof(HashBucket<T>)), "core/containers/hash.h", __LINE__, true));
        m_mask = buckets - 1;
        m_count = 0;
    }
    /// Frees nodes and buckets; elements are the owner's (Clear them first).
    ~Hash() { Destroy(HASH_KEEP); }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    /// Appends a node at the tail of its bucket; no duplicate test.
    HashNode<T>* Insert(int32_t hash, T* element)
    {
        auto* node = static_cast<HashNode<T>*>(
            MemoryManager_Alloc(static_cast<int32_t>(sizeof(HashNode<T>)), "core/containers/hash.h", __LINE__, true));
        node->hash = hash;
        node->element = element;
        HashBucket<T>& bucket = m_buckets[hash & m_mask];
        if (bucket.last == nullptr) {
            bucket.first = node;
            bucket.last = node;
        } else {
            node->prev = bucket.last;
            bucket.last->next = node;
            bucket.last = node;
        }
        m_count++;
        return node;
    }

    /// Element of the first node with exactly this hash, or null.
    T* Find(int32_t hash) const
    {
        HashNode<T>* node = FindNode(hash);
        return node != nullptr ? node->element : nullptr;
    }

    HashNode<T>* FindNode(int32_t hash) const
    {
        for (HashNode<T>* node = m_buckets[hash & m_mask].first; node != nullptr; node = node->next) {
            if (node->hash == hash)
                return node;
        }
        return nullptr;
    }

    /// Unlinks the first node with this hash and disposes of its element.
    bool Remove(int32_t hash, int32_t disposal = HASH_KEEP)
    {
        HashNode<T>* node = FindNode(hash);
        if (node == nullptr)
            return false;
        HashBucket<T>& bucket = m_buckets[hash & m_mask];
        if (node->prev != nullptr) node->prev->next = node->next;
        else bucket.first = node->next;
        if (node->next != nullptr) node->next->prev = node->prev;
        else bucket.last = node->prev;
        T* element = node->element;
        MemoryManager_Free(node);
        m_count--;
        Hash_Dispose(element, disposal);
        return true;
    }

    /// Empties every bucket, from the last down to 0, disposing of elements.
    void Clear(int32_t disposal)
    {
        if (m_buckets == nullptr)
            return;
        for (int32_t i = m_mask; i >= 0; i--) {
            HashNode<T>* node = m_buckets[i].first;
            m_buckets[i].first = nullptr;
            m_buckets[i].last = nullptr;
            while (node != nullptr) {
                HashNode<T>* next = node->next;
                T* element = node->element;
                MemoryManager_Free(node);
                m_count--;
                Hash_Dispose(element, disposal);
                node = next;
            }
        }
    }

    /// Clears with the given disposal and frees the bucket array.
    void Destroy(int32_t disposal = HASH_DELETE)
    {
        Clear(disposal);
        MemoryManager_Free(m_buckets);
        m_buckets = nullptr;
    }

    int32_t Count() const { return m_count; }
    int32_t Mask() const { return m_mask; }
    const HashBucket<T>& Bucket(int32_t index) const { return m_buckets[index]; }
    bool HasBuckets() const { return m_buckets != nullptr; }

private:
    HashBucket<T>* m_buckets = nullptr;
    int32_t m_mask = 0;
    int32_t m_count = 0;
};

/// Walks buckets by ascending index, each chain first to last. Removing the
/// current node while walking is not supported.
template <typename T>
class HashIterator {
public:
    explicit HashIterator(const Hash<T>* table) : m_table(table) { FindFrom(); }

    /// From the current bucket upwards, the first non-empty bucket's first element.
    T* FindFrom()
    {
        if (m_bucket < 0 || m_table == nullptr || !m_table->HasBuckets())
            return End();
        for (; m_bucket <= m_table->Mask(); m_bucket++) {
            if (HashNode<T>* node = m_table->Bucket(m_bucket).first) {
                m_current = node;
                return node->element;
            }
        }
        return End();
    }

    T* Next()
    {
        if (m_current == nullptr)
            return nullptr;
        m_current = m_current->next;
        if (m_current != nullptr)
            return m_current->element;
        m_bucket++;
        if (m_bucket > m_table->Mask())
            return End();
        return FindFrom();
    }

    T* Current() const { return m_current != nullptr ? m_current->element : nullptr; }
    int32_t BucketIndex() const { return m_bucket; }
    HashNode<T>* Node() const { return m_current; }

private:
    T* End()
    {
        m_bucket = -1;
        m_current = nullptr;
        return nullptr;
    }

    const Hash<T>* m_table;
    int32_t m_bucket = 0;
    HashNode<T>* m_current = nullptr;
};

template <typename T>
HashIterator<T> Hash_Begin(const Hash<T>* table)
{
    return HashIterator<T>(table);
}
