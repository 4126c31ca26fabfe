// CDS_Map: the script-visible dictionary (ds_map), keyed by the CRC-32 of the
// key. Iteration runs by ascending bucket (hash AND mask), then by the order
// entries were added. Entries live in blocks (no allocation per entry) and are
// found through one open-addressing index; the walk order is an array built on
// the first walk and then kept up by merging the entries added since.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/rvalue.h"

/// One map entry: copies of the key and the value (the value may carry a
/// nested-container mark).
struct DsMapEntry {
    RValue key;
    RValue value;
};

/// Hash of a map key: CRC-32 of a string key's text, else of its 8 payload bytes.
int32_t DsMap_HashKey(const RValue* key);

class CDS_Map {
public:
    /// Default bucket count.
    static constexpr int32_t kDefaultBuckets = 4096;
    /// Largest bucket count a script may ask for.
    static constexpr int32_t kMaxBuckets = 1 << 20;

    CDS_Map() : CDS_Map(kDefaultBuckets) {}
    /// `buckets` must be at least 1 (callers check).
    explicit CDS_Map(int32_t buckets);
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    /// Entry of the key; numeric keys also find entries stored under the same
    /// number in another numeric kind.
    DsMapEntry* Find(const RValue* key) const;
    bool Exists(const RValue* key) const { return Find(key) != nullptr; }
    /// Adds when the key is absent; false (nothing changed) when present.
    bool Add(const RValue* key, const RValue* value);
    /// Replaces the value of a present key (true), else adds (false).
    bool Replace(const RValue* key, const RValue* value);
    /// Replaces the entry holding exactly this key, or adds one. `old` (when
    /// given) receives the previous value, or a copy of the new one.
    void Set(const RValue* key, const RValue* value, RValue* old);
    /// Removes the entry holding exactly this key (its nested container stays).
    void Delete(const RValue* key);
    /// Add of a string key and a string (text not null) or real value.
    bool AddRealOrString(const char* key, double real, const char* text);
    int32_t Count() const { return m_count; }
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int32_t BucketCount() const { return m_mask + 1; }

    DsMapEntry* FindFirst() const;
    DsMapEntry* FindLast() const;
    /// Entry after (before) the first entry whose key compares equal.
    DsMapEntry* FindNext(const RValue* key) const;
    DsMapEntry* FindPrevious(const RValue* key) const;

    /// Destroys containers named by marked values, then removes every entry.
    void Clear();
    /// Becomes a copy of `source`; nested containers are copied too, so each
    /// has one owner.
    void Assign(const CDS_Map* source);

    char* WriteToString() const;
    bool ReadFromString(const char* text);

    /// Inserts without a duplicate test (text reader and copies).
    void InsertRaw(const RValue* key, const RValue* value);

    struct Node;
    /// Iteration over nodes in map order.
    Node* First() const;
    Node* Next(const Node* n) const;
    static DsMapEntry* EntryOf(Node* n);

private:
    Node* Last() const;
    Node* Prev(const Node* n) const;
    Node* FindExact(const RValue* key, uint32_t place) const;
    Node* FindMatching(const RValue* key, uint32_t place) const;
    Node* FindByCompare(const RValue* key) const;
    void InsertNew(const RValue* key, const RValue* value, int32_t hash);
    Node* NewNode();
    Node* NodeAt(uint32_t slot) const;
    void IndexInsert(Node* n);
    void IndexRemove(const Node* n);
    void IndexRebuild(size_t capacity);
    void OrderAdd(Node* n);
    void OrderRemove(Node* n);
    void OrderUpdate() const;
    void RemoveAll();

    struct IndexSlot {
        uint32_t place;  // the key's place: a string's hash, a number's from its payload
        uint32_t node;  // node slot + 1; 0 empty, kRemoved after a delete
    };
    int32_t m_mask;
    int32_t m_count = 0;
    // node storage: block b holds 8 << b nodes; freed slots are reused
    std::vector<Node*> m_blocks;
    uint32_t m_slotsUsed = 0;
    std::vector<uint32_t> m_freeSlots;
    // open addressing with linear probing; deleted slots stay marked until the
    // next rebuild, so entries of equal hash are met in the order they came
    std::vector<IndexSlot> m_index;
    size_t m_indexUsed = 0;  // live and removed slots
    // walk order: null where an entry was deleted; entries added since the
    // last walk wait in m_added (with their addition number, so a slot reused
    // meanwhile is told apart)
    mutable std::vector<Node*> m_order;
    mutable size_t m_orderHoles = 0;
    mutable bool m_orderBuilt = false;
    mutable std::vector<std::pair<Node*, uint64_t>> m_added;
    uint64_t m_addClock = 0;
    // set once entries were inserted without the duplicate test
    bool m_mayRepeatKeys = false;
    // set once an entry was added with a key of that numeric kind (an entry's
    // key keeps its kind): a lookup retried in a kind no key has is skipped
    bool m_hasRealKeys = false;
    bool m_hasInt64Keys = false;
    bool m_hasInt32Keys = false;
};
