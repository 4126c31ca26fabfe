// CVariableList: the 64-bucket hashed table of an object's variables keyed by
// id, by name or by any value. A table with few variables keeps them in one
// chain in walk order instead of a bucket array. Nodes are recycled through
// one free list.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/rvalue.h"

class IBuffer;

struct VariableNode {
    VariableNode* next;
    VariableNode* link;   // next free node while on the free list
    RValue key;
    RValue value;
    int32_t hash;

    /// Replaces key and value by copies; the hash follows the key.
    void SetKey(const RValue* newKey, const RValue* newValue);
    /// Releases this node's key and value and copies other's.
    void Assign(const VariableNode* other);
};

VariableNode* VariableNode_Clone(const VariableNode* other);
/// Pushes the node on the free list and releases its key and value.
void VariableNode_Release(VariableNode* node);
/// Free-list head (tests).
VariableNode* VariableNode_FreeListHead();

constexpr int32_t VARIABLE_LIST_BUCKETS = 64;

class CVariableList {
public:
    CVariableList();
    virtual ~CVariableList();
    CVariableList(const CVariableList&) = delete;
    CVariableList& operator=(const CVariableList&) = delete;

    void Clear();
    /// Replaces the contents with copies of other's nodes.
    void Assign(const CVariableList& other);

    static VariableNode* NewIdNode(int32_t id);
    static VariableNode* NewNameNode(const char* name);
    static VariableNode* NewValueNode(const RValue* key);

    /// Puts the node at the head of its bucket; the key must be absent.
    VariableNode* Link(VariableNode* node);
    VariableNode* FindId(int32_t id) const;
    bool HasId(int32_t id) const { return FindId(id) != nullptr; }
    VariableNode* FindName(const char* name) const;
    /// FindName with the text's length and hash already known; a node
    /// keyed by `record` (when given) matches without comparing text.
    VariableNode* FindNameHashed(const char* name, int32_t length, int32_t hash, const RefString* record) const;
    VariableNode* FindValue(const RValue* key) const;
    /// Whether a string key's record is the name (`length` bytes of text, or
    /// `record` itself).
    static bool NameMatches(const RefString* own, const char* name, int32_t length, const RefString* record)
    {
        if (own == nullptr || own->text == nullptr)
            return false;
        if (own == record)
            return true;
        // A record's length counts its whole text; a text holding a NUL
        // compares as far as the NUL, as the names do.
        if (own->length == length)
            return std::memcmp(own->text, name, static_cast<size_t>(length)) == 0;
        return std::strcmp(own->text, name) == 0;
    }
    /// Unlinks the node when it is in its chain and releases it.
    void RemoveNode(VariableNode* node);

    /// Reads variable `id` (element `arrayIndex`); an absent id reads as 0 and
    /// true, or with unset-as-error on as 12345678.9 and false.
    bool GetValue(int32_t id, int32_t arrayIndex, RValue* out) const;
    void SetValue(int32_t id, int32_t arrayIndex, const RValue* value);

    /// Save-game byte form: count, then (name, value) per node in bucket order.
    void Serialise(IBuffer* buffer) const;
    void Deserialise(IBuffer* buffer);
    /// Readable listing through the printf-style sink.
    void Dump(void (*print)(const char* text)) const;

    /// Variables a table keeps in one chain before it makes its buckets.
    static constexpr int32_t kChainedMax = 8;
    /// Variables from which a table also indexes its nodes by hash, so that
    /// a lookup no longer walks a long bucket (the walk order stays).
    static constexpr int32_t kIndexedMin = 256;

    int32_t count;

private:
    friend struct VariableIterator;
    void DestroyNodes();
    /// The first node of the hash's bucket; its run ends at null or at a
    /// node of another bucket.
    VariableNode* BucketHead(int32_t hash) const;
    /// Moves the chained nodes into a new bucket array, keeping walk order.
    void MakeBuckets();
    /// Indexes every node by hash (the table has grown large).
    void MakeIndex();
    /// The first node in walk order with the hash that `matches` accepts:
    /// through the index when there is one (the newest such node, as the
    /// walk finds it), else along the bucket.
    template <typename F>
    VariableNode* Find(int32_t hash, F&& matches) const
    {
        if (const std::vector<VariableNode*>* same = Indexed(hash)) {
            for (auto it = same->rbegin(); it != same->rend(); ++it)
                if (matches(*it))
                    return *it;
            return nullptr;
        }
        for (VariableNode* node = BucketHead(hash); node != nullptr && SameBucket(node->hash, hash); node = node->next)
            if (node->hash == hash && matches(node))
                return node;
        return nullptr;
    }
    static bool SameBucket(int32_t a, int32_t b) { return ((a ^ b) & (VARIABLE_LIST_BUCKETS - 1)) == 0; }
    /// The nodes of a hash, in link order (the newest last); null when the
    /// table has no index.
    const std::vector<VariableNode*>* Indexed(int32_t hash) const;

    // Null while the table is chained: then every node is on `m_chain`,
    // ordered as the bucket walk visits them (bucket, then newest first).
    VariableNode** m_buckets = nullptr;
    VariableNode* m_chain = nullptr;
    struct HashIndex;
    HashIndex* m_index = nullptr;
};

/// Walks a table in bucket order, each chain from its head.
struct VariableIterator {
    VariableNode* current = nullptr;
    VariableNode* const* cursor = nullptr;
    VariableNode* const* end = nullptr;

    static VariableIterator Begin(const CVariableList& table);
    void Clear() { current = nullptr; cursor = end = nullptr; }
};
VariableIterator VariableIterator_Init(VariableNode* const* buckets, int32_t n);
void VariableIterator_Next(VariableIterator* it);

/// Game option bit 0x400000: reading an unset variable is an error.
extern bool g_ReadUnsetAsError;

/// Appends the dump text of a value to the sink.
void RValue_DumpText(void (*print)(const char* text), const RValue* value);
