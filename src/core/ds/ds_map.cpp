// CDS_Map storage: entries in blocks that double in size, one open-addressing
// index by full hash, and the walk order (bucket, then addition) kept as an
// array that later walks bring up to date by a merge.
#include "core/ds/ds_map.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/checksum.h"
#include "core/ds/ds_compare.h"
#include "core/ds/ds_registry.h"
#include "core/ds/ds_values.h"

struct CDS_Map::Node {
    DsMapEntry entry;
    int32_t hash;
    uint32_t slot;  // own storage slot
    uint32_t pos;   // place in the walk order, or kNotPlaced
    bool live;
    uint64_t added;  // addition number: order within a bucket
};

static constexpr uint32_t kNotPlaced = UINT32_MAX;
static constexpr uint32_t kRemoved = UINT32_MAX;
static constexpr uint32_t kFirstBlockNodes = 8;
static constexpr size_t kFirstIndexSize = 16;

// A key's payload as hashed: int32 and pointer keys carry four zero bytes.
static uint64_t KeyPayload(const RValue* key)
{
    static_assert(sizeof(key->v64) == 8, "payload is 8 bytes");
    const uint32_t kind = RValue_Kind(*key);
    return kind == VALUE_INT32 || kind == VALUE_PTR ? static_cast<uint32_t>(key->v32) : static_cast<uint64_t>(key->v64);
}

int32_t DsMap_HashKey(const RValue* key)
{
    if (key->kind == VALUE_STRING)
        return static_cast<int32_t>(CRC32_String(RValue_GetString(key)));
    // numeric keys hash their payload as stored
    unsigned char bytes[8];
    const uint64_t payload = KeyPayload(key);
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(payload >> (8 * i));
    return static_cast<int32_t>(CRC32_Block(bytes, 8));
}

// Exact key identity: same kind and equal value (bools by their number).
static bool KeysEqual(const RValue* a, const RValue* b)
{
    if (RValue_Kind(*a) == VALUE_BOOL && RValue_Kind(*b) == VALUE_BOOL)
        return a->val == b->val;
    // reals, the usual keys, compare as RValue_Equal does without the call
    if (RValue_Kind(*a) == VALUE_REAL && RValue_Kind(*b) == VALUE_REAL)
        return std::fabs(a->val - b->val) <= g_MathEpsilon;
    return RValue_Equal(a, b);
}

CDS_Map::CDS_Map(int32_t buckets) : m_mask(buckets - 1)
{
    if (m_mask < 0)
        m_mask = kDefaultBuckets - 1;
}

CDS_Map::~CDS_Map() { Clear(); }

DsMapEntry* CDS_Map::EntryOf(Node* n) { return n != nullptr ? &n->entry : nullptr; }

// Block b holds slots [8 * (2^b - 1), 8 * (2^(b+1) - 1)).
CDS_Map::Node* CDS_Map::NodeAt(uint32_t slot) const
{
    uint32_t j = slot + kFirstBlockNodes;
    int block = std::bit_width(j) - 4;
    return &m_blocks[static_cast<size_t>(block)][j - (kFirstBlockNodes << block)];
}

CDS_Map::Node* CDS_Map::NewNode()
{
    uint32_t slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = m_slotsUsed++;
        uint32_t j = slot + kFirstBlockNodes;
        size_t block = static_cast<size_t>(std::bit_width(j) - 4);
        if (block == m_blocks.size())
            m_blocks.push_back(new Node[static_cast<size_t>(kFirstBlockNodes) << block]);  // fields set on use
    }
    Node* n = NodeAt(slot);
    n->slot = slot;
    return n;
}

// A key's place in the index (where its probe starts, and the tag its slot
// holds): a string's hash, else a function of the payload alone, so that a
// lookup of a number needs no hash. Real keys holding whole numbers keep
// runs of neighbouring numbers in neighbouring slots, as they keep their
// nodes in neighbouring storage when added in turn, so a walk over counted
// keys reads memory in order; the runs' places are spread. A run of 32
// slots is four cache lines read in turn by gets of counted keys, so the
// processor fetches them ahead; an index of at most one run is the run.
static constexpr uint32_t kIndexRun = 32;

static uint32_t IndexPlace(const RValue* key, int32_t stringHash)
{
    if (key->kind == VALUE_STRING)
        return static_cast<uint32_t>(stringHash);
    const uint64_t payload = KeyPayload(key);
    const double real = std::bit_cast<double>(payload);
    // whole numbers in range: the integer round trip keeps them (no floor call)
    if (real >= -2147483648.0 && real < 2147483648.0 && static_cast<double>(static_cast<int32_t>(real)) == real)
        return static_cast<uint32_t>(static_cast<int32_t>(real));
    return static_cast<uint32_t>(payload ^ (payload >> 32)) * 0x85EBCA6Bu;
}

// The place of a key whose hash is not at hand.
static uint32_t PlaceOf(const RValue* key)
{
    return IndexPlace(key, key->kind == VALUE_STRING ? DsMap_HashKey(key) : 0);
}

static size_t IndexStart(uint32_t place, size_t size)
{
    if (size <= kIndexRun)
        return place & (size - 1);
    // Fibonacci hashing spreads the runs, whose numbers agree but for the low bits
    const int runs = std::countr_zero(size / kIndexRun);
    const size_t run = ((place / kIndexRun) * 0x9E3779B1u) >> (32 - runs);
    return run * kIndexRun + place % kIndexRun;
}

void CDS_Map::IndexRebuild(size_t capacity)
{
    std::vector<IndexSlot> old;
    old.swap(m_index);
    m_index.assign(capacity, IndexSlot{0, 0});
    m_indexUsed = 0;
    if (old.empty())
        return;
    // Scanning from just after an empty slot meets every probe run whole and
    // in probe order, so entries of equal hash keep their order.
    size_t size = old.size();
    size_t start = 0;
    while (old[start].node != 0)
        ++start;
    for (size_t i = 1; i <= size; ++i) {
        const IndexSlot& s = old[(start + i) & (size - 1)];
        if (s.node != 0 && s.node != kRemoved)
            IndexInsert(NodeAt(s.node - 1));
    }
}

void CDS_Map::IndexInsert(Node* n)
{
    // a quarter of the slots stay empty; removed slots count as used
    if ((m_indexUsed + 1) * 4 > m_index.size() * 3) {
        size_t want = std::max(kFirstIndexSize, std::bit_ceil((static_cast<size_t>(m_count) + 1) * 2));
        IndexRebuild(want);
    }
    size_t mask = m_index.size() - 1;
    const uint32_t place = IndexPlace(&n->entry.key, n->hash);
    size_t i = IndexStart(place, m_index.size());
    while (m_index[i].node != 0)
        i = (i + 1) & mask;
    m_index[i] = IndexSlot{place, n->slot + 1};
    ++m_indexUsed;
}

void CDS_Map::IndexRemove(const Node* n)
{
    size_t mask = m_index.size() - 1;
    for (size_t i = IndexStart(IndexPlace(&n->entry.key, n->hash), m_index.size()); m_index[i].node != 0;
         i = (i + 1) & mask) {
        if (m_index[i].node == n->slot + 1) {
            m_index[i].node = kRemoved;
            return;
        }
    }
}

// The entry whose key is this key: same hash (for numbers, the same payload)
// and equal.
CDS_Map::Node* CDS_Map::FindExact(const RValue* key, uint32_t place) const
{
    if (m_index.empty())
        return nullptr;
    const bool text = key->kind == VALUE_STRING;
    const uint64_t payload = KeyPayload(key);
    size_t mask = m_index.size() - 1;
    for (size_t i = IndexStart(place, m_index.size()); m_index[i].node != 0; i = (i + 1) & mask) {
        const IndexSlot& s = m_index[i];
        if (s.place != place || s.node == kRemoved)
            continue;
        Node* n = NodeAt(s.node - 1);
        const RValue& stored = n->entry.key;
        const bool sameHash = text ? stored.kind == VALUE_STRING
                                   : stored.kind != VALUE_STRING && KeyPayload(&stored) == payload;
        if (sameHash && KeysEqual(&stored, key))
            return n;
    }
    return nullptr;
}

void CDS_Map::OrderAdd(Node* n)
{
    n->added = m_addClock++;
    n->pos = kNotPlaced;
    if (!m_orderBuilt)
        return;
    m_added.emplace_back(n, n->added);
    // a map changed much since its last walk sorts afresh at the next one
    if (m_added.size() > 2 * static_cast<size_t>(m_count) + 64) {
        m_orderBuilt = false;
        m_order.clear();
        m_added.clear();
        m_orderHoles = 0;
    }
}

void CDS_Map::OrderRemove(Node* n)
{
    if (!m_orderBuilt || n->pos == kNotPlaced)
        return;
    m_order[n->pos] = nullptr;
    if (++m_orderHoles > static_cast<size_t>(m_count) + 64) {
        m_orderBuilt = false;
        m_order.clear();
        m_added.clear();
        m_orderHoles = 0;
    }
}

void CDS_Map::OrderUpdate() const
{
    auto before = [mask = m_mask](const Node* a, const Node* b) {
        int32_t ba = a->hash & mask, bb = b->hash & mask;
        return ba != bb ? ba < bb : a->added < b->added;
    };
    if (!m_orderBuilt) {
        m_order.clear();
        m_order.reserve(static_cast<size_t>(m_count));
        for (uint32_t s = 0; s < m_slotsUsed; ++s) {
            Node* n = NodeAt(s);
            if (n->live)
                m_order.push_back(n);
        }
        std::sort(m_order.begin(), m_order.end(), before);
        m_orderBuilt = true;
        m_orderHoles = 0;
        m_added.clear();
    } else if (!m_added.empty()) {
        std::vector<Node*> fresh;
        fresh.reserve(m_added.size());
        for (const auto& [n, added] : m_added)
            if (n->live && n->added == added)
                fresh.push_back(n);
        m_added.clear();
        std::sort(fresh.begin(), fresh.end(), before);
        std::vector<Node*> merged;
        merged.reserve(m_order.size() - m_orderHoles + fresh.size());
        auto f = fresh.begin();
        for (Node* n : m_order) {
            if (n == nullptr)
                continue;
            while (f != fresh.end() && before(*f, n))
                merged.push_back(*f++);
            merged.push_back(n);
        }
        merged.insert(merged.end(), f, fresh.end());
        m_order.swap(merged);
        m_orderHoles = 0;
    } else {
        return;
    }
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i]->pos = static_cast<uint32_t>(i);
}

CDS_Map::Node* CDS_Map::First() const
{
    OrderUpdate();
    for (Node* n : m_order)
        if (n != nullptr)
            return n;
    return nullptr;
}

CDS_Map::Node* CDS_Map::Last() const
{
    OrderUpdate();
    for (size_t i = m_order.size(); i-- > 0;)
        if (m_order[i] != nullptr)
            return m_order[i];
    return nullptr;
}

CDS_Map::Node* CDS_Map::Next(const Node* n) const
{
    OrderUpdate();
    for (size_t i = static_cast<size_t>(n->pos) + 1; i < m_order.size(); ++i) {
        if (m_order[i] != nullptr) {
            // a walk reads the following node next; start fetching it now
            if (i + 1 < m_order.size() && m_order[i + 1] != nullptr)
                __builtin_prefetch(m_order[i + 1]);
            return m_order[i];
        }
    }
    return nullptr;
}

CDS_Map::Node* CDS_Map::Prev(const Node* n) const
{
    OrderUpdate();
    for (size_t i = n->pos; i-- > 0;)
        if (m_order[i] != nullptr)
            return m_order[i];
    return nullptr;
}

void CDS_Map::InsertRaw(const RValue* key, const RValue* value)
{
    m_mayRepeatKeys = true;
    InsertNew(key, value, DsMap_HashKey(key));
}

void CDS_Map::InsertNew(const RValue* key, const RValue* value, int32_t hash)
{
    switch (RValue_Kind(*key)) {
    case VALUE_REAL: m_hasRealKeys = true; break;
    case VALUE_INT64: m_hasInt64Keys = true; break;
    case VALUE_INT32: m_hasInt32Keys = true; break;
    default: break;
    }
    Node* n = NewNode();
    RValue_Copy(&n->entry.key, key);
    RValue_Copy(&n->entry.value, value);
    n->hash = hash;
    n->live = true;
    ++m_count;
    IndexInsert(n);
    OrderAdd(n);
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

CDS_Map::Node* CDS_Map::FindMatching(const RValue* key, uint32_t place) const
{
    if (Node* n = FindExact(key, place))
        return n;
    // numeric keys are retried as the same number in the other numeric kinds;
    // bools count as their number (converting them must not raise an error)
    uint32_t kind = key->kind;
    if (kind != VALUE_REAL && kind != VALUE_INT64 && kind != VALUE_BOOL)
        return nullptr;
    double real = kind == VALUE_INT64 ? static_cast<double>(key->v64) : key->val;
    if (kind != VALUE_REAL && m_hasRealKeys) {
        RValue asReal = RValue_Real(real);
        if (Node* n = FindExact(&asReal, PlaceOf(&asReal)))
            return n;
    }
    if (kind != VALUE_INT64 && m_hasInt64Keys) {
        RValue asInt64 = RValue_Int64(RealToInt64(real));
        if (Node* n = FindExact(&asInt64, PlaceOf(&asInt64)))
            return n;
    }
    if (!m_hasInt32Keys)
        return nullptr;
    RValue asInt32 = RValue_Int32(kind == VALUE_INT64 ? static_cast<int32_t>(key->v64) : RealToInt32(real));
    return FindExact(&asInt32, PlaceOf(&asInt32));
}

DsMapEntry* CDS_Map::Find(const RValue* key) const { return EntryOf(FindMatching(key, PlaceOf(key))); }

bool CDS_Map::Add(const RValue* key, const RValue* value)
{
    const int32_t hash = DsMap_HashKey(key);
    if (FindMatching(key, IndexPlace(key, hash)) != nullptr)
        return false;
    InsertNew(key, value, hash);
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
    const int32_t hash = DsMap_HashKey(key);
    Node* n = FindExact(key, IndexPlace(key, hash));
    if (n == nullptr) {
        if (old != nullptr) {
            Ds_Release(old);
            RValue_Copy(old, value);
        }
        InsertNew(key, value, hash);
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
    Node* n = FindExact(key, PlaceOf(key));
    if (n == nullptr)
        return;
    IndexRemove(n);
    OrderRemove(n);
    n->live = false;
    --m_count;
    Ds_Release(&n->entry.key);
    Ds_Release(&n->entry.value);
    m_freeSlots.push_back(n->slot);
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
    // a string compares equal only to the same text, which a map without
    // repeated keys holds at most once
    if (key->kind == VALUE_STRING && RValue_GetString(key) != nullptr && !m_mayRepeatKeys)
        return FindExact(key, PlaceOf(key));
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
    for (uint32_t s = 0; s < m_slotsUsed; ++s) {
        Node* n = NodeAt(s);
        if (n->live) {
            Ds_Release(&n->entry.key);
            Ds_Release(&n->entry.value);
        }
    }
    for (Node* block : m_blocks)
        delete[] block;
    m_blocks.clear();
    m_slotsUsed = 0;
    m_freeSlots.clear();
    m_index.clear();
    m_indexUsed = 0;
    m_order.clear();
    m_orderHoles = 0;
    m_orderBuilt = false;
    m_added.clear();
    m_count = 0;
    m_mayRepeatKeys = false;
    m_hasRealKeys = m_hasInt64Keys = m_hasInt32Keys = false;
}

void CDS_Map::Clear()
{
    DsBusyScope busy(this);
    // nested containers go in map order; most maps hold none and skip the walk
    bool nested = false;
    for (uint32_t s = 0; s < m_slotsUsed && !nested; ++s)
        nested = NodeAt(s)->live && Ds_IsNestedMark(NodeAt(s)->entry.value.kind);
    if (nested)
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
        InsertNew(&n->entry.key, &value, n->hash);
        Ds_Release(&value);
    }
    m_mayRepeatKeys = source->m_mayRepeatKeys;
}
