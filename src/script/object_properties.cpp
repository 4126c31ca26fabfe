// Named tables of script objects. Most JavaScript objects hold a few names:
// those live in one short array of (name record, value) entries, added at
// the end and searched from the newest, which costs one small block and no
// nodes. Past a few names, or for a key that is not a name, the array
// becomes a CVariableList. Walks follow the hashed table's order in both
// forms, so what a game enumerates does not depend on the form.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/memory_manager.h"
#include "script/object_base.h"
#include "script/variable_list.h"

namespace {

// Room of a short array holding n entries: n rounded up to a power of two.
int32_t ShortRoom(int32_t n)
{
    int32_t room = 1;
    while (room < n)
        room *= 2;
    return room;
}

NamedEntry* ResizeShort(NamedEntry* entries, int32_t room)
{
    const size_t bytes = sizeof(NamedEntry) * static_cast<size_t>(room);
    auto* grown = static_cast<NamedEntry*>(std::realloc(entries, bytes));
    if (grown == nullptr)
        MemoryManager_OutOfMemory(static_cast<long long>(bytes));
    return grown;
}

void ReleaseValue(RValue* v)
{
    if (RValue_NeedsFree(*v))
        RValue_Free(v);
    *v = RValue_Undefined();
}

// Drops the entry's reference to its name record.
void ReleaseName(RefString* record)
{
    RValue key = RValue_StringRecord(record);
    ReleaseValue(&key);
}

int32_t BucketOf(const RValue& key) { return RValue_Hash(&key) & (VARIABLE_LIST_BUCKETS - 1); }

// The newest entry of the name among n entries, or null.
NamedEntry* FindShort(NamedEntry* entries, int32_t n, const char* name, int32_t length, const RefString* record)
{
    // Every entry is compared here, not only those of one hash: a first
    // byte that differs settles most at once.
    for (int32_t i = n - 1; i >= 0; --i) {
        const RefString* own = entries[i].name;
        if (own != nullptr && own->text != nullptr && own->text[0] == name[0] &&
            CVariableList::NameMatches(own, name, length, record))
            return &entries[i];
    }
    return nullptr;
}

}  // namespace

void QVObjectBase::EnsureNamedTable()
{
    if (m_namedKind == NAMED_NONE) {
        m_namedKind = NAMED_SHORT;
        m_namedCount = 0;
        m_named = nullptr;
    }
}

void QVObjectBase::DropNamedEntries()
{
    if (m_namedKind == NAMED_SHORT) {
        NamedEntry* entries = ShortEntries();
        for (int32_t i = 0; i < m_namedCount; ++i) {
            ReleaseName(entries[i].name);
            ReleaseValue(&entries[i].value);
        }
        std::free(entries);
    } else if (m_namedKind == NAMED_HASHED) {
        delete Hashed();
    }
    m_named = nullptr;
    m_namedCount = 0;
    m_namedKind = NAMED_NONE;
}

int32_t QVObjectBase::NamedCount() const
{
    switch (m_namedKind) {
    case NAMED_SHORT: return m_namedCount;
    case NAMED_HASHED: return Hashed()->count;
    default: return 0;
    }
}

RValue QVObjectBase::ShortKey(int32_t i) const { return RValue_StringRecord(ShortEntries()[i].name); }

int32_t QVObjectBase::ShortWalkOrder(int8_t* order) const
{
    // By bucket, and within a bucket the newest first: as the hashed table
    // walks the same entries.
    int32_t buckets[kNamedShortMax];
    const int32_t n = m_namedCount;
    for (int32_t i = 0; i < n; ++i) {
        buckets[i] = BucketOf(ShortKey(i));
        int32_t at = i;
        while (at > 0 && buckets[order[at - 1]] >= buckets[i]) {
            order[at] = order[at - 1];
            --at;
        }
        order[at] = static_cast<int8_t>(i);
    }
    return n;
}


RValue* QVObjectBase::FindNamed(const char* name)
{
    if (m_namedKind == NAMED_HASHED) {
        VariableNode* node = Hashed()->FindName(name);
        return node != nullptr ? &node->value : nullptr;
    }
    if (m_namedCount == 0 || name == nullptr)
        return nullptr;
    size_t length = std::strlen(name);
    NamedEntry* entry = length <= static_cast<size_t>(INT32_MAX) ? FindShort(ShortEntries(), m_namedCount, name, static_cast<int32_t>(length), nullptr) : nullptr;
    return entry != nullptr ? &entry->value : nullptr;
}

RValue* QVObjectBase::FindNamedByText(const char* name, int32_t length, int32_t hash, const RefString* record)
{
    if (m_namedKind == NAMED_HASHED) {
        VariableNode* node = Hashed()->FindNameHashed(name, length, hash, record);
        return node != nullptr ? &node->value : nullptr;
    }
    if (m_namedCount == 0)
        return nullptr;
    NamedEntry* entry = FindShort(ShortEntries(), m_namedCount, name, length, record);
    return entry != nullptr ? &entry->value : nullptr;
}

RValue* QVObjectBase::FindNamedValue(const RValue* key)
{
    if (m_namedKind == NAMED_HASHED) {
        VariableNode* node = Hashed()->FindValue(key);
        return node != nullptr ? &node->value : nullptr;
    }
    if (m_namedCount == 0 || RValue_Kind(*key) != VALUE_STRING)
        return nullptr;  // a short table holds names only
    NamedEntry* entries = ShortEntries();
    for (int32_t i = m_namedCount - 1; i >= 0; --i) {
        RValue own = RValue_StringRecord(entries[i].name);
        if (RValue_Equal(&own, key))
            return &entries[i].value;
    }
    return nullptr;
}

RValue* QVObjectBase::FindNamedId(int32_t id)
{
    if (m_namedKind != NAMED_HASHED)
        return nullptr;  // a short table holds names only
    VariableNode* node = Hashed()->FindId(id);
    return node != nullptr ? &node->value : nullptr;
}

bool QVObjectBase::NamedGetId(int32_t id, int32_t arrayIndex, RValue* out)
{
    static const CVariableList& kEmpty = *new CVariableList();
    return (m_namedKind == NAMED_HASHED ? *Hashed() : kEmpty).GetValue(id, arrayIndex, out);
}

void QVObjectBase::MakeHashed()
{
    auto* table = new CVariableList();
    NamedEntry* entries = ShortEntries();
    // Linked oldest first: each goes to the head of its bucket, as it did
    // when it was added.
    for (int32_t i = 0; i < m_namedCount; ++i) {
        RValue key = RValue_StringRecord(entries[i].name);
        VariableNode* node = CVariableList::NewValueNode(&key);
        ReleaseName(entries[i].name);
        node->value = entries[i].value;  // the value moves
        table->Link(node);
    }
    std::free(entries);
    m_named = table;
    m_namedCount = 0;
    m_namedKind = NAMED_HASHED;
}

CVariableList* QVObjectBase::VariableTable()
{
    EnsureNamedTable();
    if (m_namedKind == NAMED_SHORT)
        MakeHashed();
    return Hashed();
}

RValue* QVObjectBase::AddNamed(const RValue* key)
{
    EnsureNamedTable();
    if (m_namedKind == NAMED_SHORT && (RValue_Kind(*key) != VALUE_STRING || m_namedCount == kNamedShortMax))
        MakeHashed();
    if (m_namedKind == NAMED_HASHED) {
        VariableNode* node = CVariableList::NewValueNode(key);
        node->value = RValue_Undefined();
        return &Hashed()->Link(node)->value;
    }
    RValue copy;
    RValue_Copy(&copy, key);
    if (m_namedCount == ShortRoom(m_namedCount) || m_named == nullptr)
        m_named = ResizeShort(ShortEntries(), ShortRoom(m_namedCount + 1));
    NamedEntry* entry = &ShortEntries()[m_namedCount++];
    entry->name = copy.pRefString;
    entry->value = RValue_Undefined();
    return &entry->value;
}

RValue* QVObjectBase::AddNamedText(const char* name)
{
    RValue key;
    RValue_InitString(&key, name);
    RValue* value = AddNamed(&key);
    ReleaseValue(&key);
    return value;
}

void QVObjectBase::RemoveNamed(RValue* value)
{
    if (m_namedKind == NAMED_HASHED) {
        auto* node = reinterpret_cast<VariableNode*>(reinterpret_cast<char*>(value) - offsetof(VariableNode, value));
        Hashed()->RemoveNode(node);
        return;
    }
    NamedEntry* entries = ShortEntries();
    if (m_namedKind != NAMED_SHORT || m_namedCount == 0 || value < &entries[0].value || value > &entries[m_namedCount - 1].value)
        return;
    auto i = static_cast<int32_t>(reinterpret_cast<NamedEntry*>(reinterpret_cast<char*>(value) - offsetof(NamedEntry, value)) - entries);
    ReleaseName(entries[i].name);
    ReleaseValue(&entries[i].value);
    std::memmove(&entries[i], &entries[i + 1], sizeof(NamedEntry) * static_cast<size_t>(m_namedCount - 1 - i));
    --m_namedCount;
    if (m_namedCount == 0) {
        std::free(entries);
        m_named = nullptr;
    } else if (m_namedCount == ShortRoom(m_namedCount)) {
        m_named = ResizeShort(entries, m_namedCount);
    }
}

void QVObjectBase::ForEachHashed(void (*visit)(const RValue& key, RValue* value, void* context), void* context)
{
    for (VariableIterator it = VariableIterator::Begin(*Hashed()); it.current != nullptr; VariableIterator_Next(&it))
        visit(it.current->key, &it.current->value, context);
}
