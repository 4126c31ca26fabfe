// CDS_Map storage: a chained table keyed by CRC-32 whose bucket array is
// created only when the map outgrows a short single chain, so the many small
// maps of asynchronous events never clear thousands of buckets.
#include "core/ds/ds_map.h"

#include <algorithm>
#include <cmath>

#include "core/checksum.h"
#include "core/ds/ds_compare.h"
#include "core/ds/ds_registry.h"
#include "core/ds/ds_values.h"

struct CDS_Map::Node {
    DsMapEntry entry;
    int32_t hash;
    Node* prev;
    Node* next;
    Node* indexNext;
};

// A map keeps one chain until it holds more entries than this.
static constexpr int32_t kSmallMapLimit = 16;

int32_t DsMap_HashKey(const RValue* key)
{
    if (key->kind == VALUE_STRING)
        return static_cast<int32_t>(CRC32_String(RValue_GetString(key)));
    // numeric keys hash their payload as stored: int32 keys carry four zero bytes
    unsigned char bytes[8];
    static_assert(sizeof(key->v64) == 8, "payload is 8 bytes");
    int64_t payload = key->v64;
    if (RValue_Kind(*key) == VALUE_INT32 || RValue_Kind(*key) == VALUE_PTR)
        payload = static_cast<int64_t>(static_cast<uint32_t>(key->v32));
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(static_cast<uint64_t>(payload) >> (8 * i));
    return static_cast<int32_t>(CRC32_Block(bytes, 8));
}

// Exact key identity: same kind and equal value (bools by their number).
static bool KeysEqual(const RValue* a, const RValue* b)
{
    if (RValue_Kind(*a) == VALUE_BOOL && RValue_Kind(*b) == VALUE_BOOL)
        return a->val == b->val;
    return RValue_Equal(a, b);
}

CDS_Map::CDS_Map(int32_t buckets) : m_mask(buckets - 1)
{
    if (m_mask < 0)
        m_mask = kDefaultBuckets - 1;
}

CDS_Map::~CDS_Map()
{
    Clear();
    delete[] m_buckets;
}

DsMapEntry* CDS_Map::EntryOf(Node* n) { return n != nullptr ? &n->entry : nullptr; }

CDS_Map::Node* CDS_Map::First() const
{
    if (m_buckets == nullptr)
        return m_head;
    for (int32_t b = 0; b <= m_mask; ++b)
        if (m_buckets[b].first != nullptr)
            return m_buckets[b].first;
    return nullptr;
}

CDS_Map::Node* CDS_Map::Last() const
{
    if (m_buckets == nullptr)
        return m_tail;
    for (int32_t b = m_mask; b >= 0; --b)
        if (m_buckets[b].last != nullptr)
            return m_buckets[b].last;
    return nullptr;
}

CDS_Map::Node* CDS_Map::Next(const Node* n) const
{
    if (n->next != nullptr || m_buckets == nullptr)
        return n->next;
    for (int32_t b = (n->hash & m_mask) + 1; b <= m_mask; ++b)
        if (m_buckets[b].first != nullptr)
            return m_buckets[b].first;
    return nullptr;
}

CDS_Map::Node* CDS_Map::Prev(const Node* n) const
{
    if (n->prev != nullptr || m_buckets == nullptr)
        return n->prev;
    for (int32_t b = (n->hash & m_mask) - 1; b >= 0; --b)
        if (m_buckets[b].last != nullptr)
            return m_buckets[b].last;
    return nullptr;
}

void CDS_Map::Link(Node* n)
{
    int32_t bucket = n->hash & m_mask;
    if (m_buckets != nullptr) {
        Bucket& b = m_buckets[bucket];
        n->prev = b.last;
        n->next = nullptr;
        if (b.last != nullptr)
            b.last->next = n;
        else
            b.first = n;
        b.last = n;
        return;
    }
    // small map: after the last node whose bucket is not above ours
    Node* after = m_tail;
    while (after != nullptr && (after->hash & m_mask) > bucket)
        after = after->prev;
    n->prev = after;
    n->next = after != nullptr ? after->next : m_head;
    if (n->next != nullptr)
        n->next->prev = n;
    else
        m_tail = n;
    if (after != nullptr)
        after->next = n;
    else
        m_head = n;
}

void CDS_Map::Unlink(Node* n)
{
    Node** first = &m_head;
    Node** last = &m_tail;
    if (m_buckets != nullptr) {
        Bucket& b = m_buckets[n->hash & m_mask];
        first = &b.first;
        last = &b.last;
    }
    if (n->prev != nullptr)
        n->prev->next = n->next;
    else
        *first = n->next;
    if (n->next != nullptr)
        n->next->prev = n->prev;
    else
        *last = n->prev;
}

void CDS_Map::BuildTable()
{
    Node* n = m_head;
    m_buckets = new Bucket[static_cast<size_t>(m_mask) + 1]();
    m_head = m_tail = nullptr;
    // the chain is in map order, so appending keeps insertion order per bucket
    while (n != nullptr) {
        Node* next = n->next;
        Link(n);
        n = next;
    }
    IndexRebuild(64);
}

static size_t IndexSlot(int32_t hash, size_t size) { return static_cast<uint32_t>(hash) & (size - 1); }

void CDS_Map::IndexAdd(Node* n)
{
    if (static_cast<size_t>(m_count) >= m_index.size()) {
        IndexRebuild(m_index.size() * 2);  // walks every node already linked
        return;
    }
    n->indexNext = nullptr;
    Node** link = &m_index[IndexSlot(n->hash, m_index.size())];
    while (*link != nullptr)
        link = &(*link)->indexNext;
    *link = n;
}

void CDS_Map::IndexRemove(Node* n)
{
    if (m_index.empty())
        return;
    Node** link = &m_index[IndexSlot(n->hash, m_index.size())];
    while (*link != nullptr && *link != n)
        link = &(*link)->indexNext;
    if (*link == n)
        *link = n->indexNext;
}

void CDS_Map::IndexRebuild(size_t size)
{
    m_index.assign(size, nullptr);
    // map order keeps equal hashes in insertion order
    for (Node* n = First(); n != nullptr; n = Next(n)) {
        n->indexNext = nullptr;
        Node** link = &m_index[IndexSlot(n->hash, size)];
        while (*link != nullptr)
            link = &(*link)->indexNext;
        *link = n;
    }
}

void CDS_Map::InsertRaw(const RValue* key, const RValue* value)
{
    if (m_buckets == nullptr && m_count >= kSmallMapLimit)
        BuildTable();
    Node* n = new Node{};
    RValue_Copy(&n->entry.key, key);
    RValue_Copy(&n->entry.value, value);
    n->hash = DsMap_HashKey(key);
    Link(n);
    if (m_buckets != nullptr)
        IndexAdd(n);
    ++m_count;
}

CDS_Map::Node* CDS_Map::FindExact(const RValue* key, int32_t hash) const
{
    if (m_buckets != nullptr) {
        for (Node* n = m_index[IndexSlot(hash, m_index.size())]; n != nullptr; n = n->indexNext)
            if (n->hash == hash && KeysEqual(&n->entry.key, key))
                return n;
        return nullptr;
    }
    for (Node* n = m_head; n != nullptr; n = n->next)
        if (n->hash == hash && KeysEqual(&n->entry.key, key))
            return n;
    return nullptr;
}

// Numbers outside the integer range (and NaN) become the most negative integer.
static int64_t RealToInt64(double d)
{
    return d >= -9223372036854775808.0 && d < 9223372036854775808.0 ? static_cast<int64_t>(d) : INT64_MIN;
}
static int32_t RealToInt32(double d)
{
    return d > -2147483649.0 && d < 2147483648.0 ? static_cast<int32_t>(d) : INT32_MIN;
}

CDS_Map::Node* CDS_Map::FindMatching(const RValue* key, int32_t hash) const
{
    if (Node* n = FindExact(key, hash))
        return n;
    // numeric keys are retried as the same number in the other numeric kinds;
    // bools count as their number (converting them must not raise an error)
    uint32_t kind = key->kind;
    if (kind != VALUE_REAL && kind != VALUE_INT64 && kind != VALUE_BOOL)
        return nullptr;
    double real = kind == VALUE_INT64 ? static_cast<double>(key->v64) : key->val;
    if (kind != VALUE_REAL) {
        RValue asReal = RValue_Real(real);
        if (Node* n = FindExact(&asReal, DsMap_HashKey(&asReal)))
            return n;
    }
    if (kind != VALUE_INT64) {
        RValue asInt64 = RValue_Int64(RealToInt64(real));
        if (Node* n = FindExact(&asInt64, DsMap_HashKey(&asInt64)))
            return n;
    }
    RValue asInt32 = RValue_Int32(kind == VALUE_INT64 ? static_cast<int32_t>(key->v64) : RealToInt32(real));
    return FindExact(&asInt32, DsMap_HashKey(&asInt32));
}

DsMapEntry* CDS_Map::Find(const RValue* key) const { return EntryOf(FindMatching(key, DsMap_HashKey(key))); }

bool CDS_Map::Add(const RValue* key, const RValue* value)
{
    if (Find(key) != nullptr)
        return false;
    InsertRaw(key, value);
    return true;
}

bool CDS_Map::Replace(const RValue* key, const RValue* value)
{
    if (DsMapEntry* e = Find(key)) {
        Ds_Store(&e->value, value);
        return true;
    }
    Add(key, value);
    return false;
}

void CDS_Map::Set(const RValue* key, const RValue* value, RValue* old)
{
    // keys are compared themselves: a different key with the same CRC-32 is
    // another entry
    Node* n = FindExact(key, DsMap_HashKey(key));
    if (n == nullptr) {
        if (old != nullptr) {
            Ds_Release(old);
            RValue_Copy(old, value);
        }
        InsertRaw(key, value);
        return;
    }
    if (old != nullptr) {
        Ds_Release(old);
        RValue_Copy(old, &n->entry.value);
    }
    Ds_Store(&n->entry.key, key);
    Ds_Store(&n->entry.value, value);
}

void CDS_Map::Delete(const RValue* key)
{
    Node* n = FindExact(key, DsMap_HashKey(key));
    if (n == nullptr)
        return;
    Unlink(n);
    IndexRemove(n);
    --m_count;
    Ds_Release(&n->entry.key);
    Ds_Release(&n->entry.value);
    delete n;
}

bool CDS_Map::AddRealOrString(const char* key, double real, const char* text)
{
    RValue k;
    RValue_InitString(&k, key);
    RValue v = RValue_Real(real);
    if (text != nullptr)
        RValue_InitString(&v, text);
    bool added = Add(&k, &v);
    Ds_Release(&k);
    Ds_Release(&v);
    return added;
}

DsMapEntry* CDS_Map::FindFirst() const { return EntryOf(First()); }
DsMapEntry* CDS_Map::FindLast() const { return EntryOf(Last()); }

CDS_Map::Node* CDS_Map::FindByCompare(const RValue* key) const
{
    for (Node* n = First(); n != nullptr; n = Next(n))
        if (Ds_CompareValues(key, &n->entry.key, g_DsPrecision) == 0)
            return n;
    return nullptr;
}

DsMapEntry* CDS_Map::FindNext(const RValue* key) const
{
    Node* n = FindByCompare(key);
    return n != nullptr ? EntryOf(Next(n)) : nullptr;
}

DsMapEntry* CDS_Map::FindPrevious(const RValue* key) const
{
    Node* n = FindByCompare(key);
    return n != nullptr ? EntryOf(Prev(n)) : nullptr;
}

void CDS_Map::RemoveAll()
{
    Node* n = First();
    while (n != nullptr) {
        Node* next = Next(n);
        Ds_Release(&n->entry.key);
        Ds_Release(&n->entry.value);
        delete n;
        n = next;
    }
    if (m_buckets != nullptr)
        for (int32_t b = 0; b <= m_mask; ++b)
            m_buckets[b] = Bucket{nullptr, nullptr};
    std::fill(m_index.begin(), m_index.end(), nullptr);
    m_head = m_tail = nullptr;
    m_count = 0;
}

void CDS_Map::Clear()
{
    DsBusyScope busy(this);
    for (Node* n = First(); n != nullptr; n = Next(n))
        if (Ds_IsNestedMark(n->entry.value.kind))
            Ds_DestroyNested(&n->entry.value);
    RemoveAll();
}

void CDS_Map::Assign(const CDS_Map* source)
{
    if (source == this)
        return;
    RemoveAll();
    if (source == nullptr)
        return;
    for (Node* n = source->First(); n != nullptr; n = source->Next(n)) {
        RValue value = RValue_Real(0);
        Ds_CopyOwnedValue(&value, &n->entry.value);
        InsertRaw(&n->entry.key, &value);
        Ds_Release(&value);
    }
}
