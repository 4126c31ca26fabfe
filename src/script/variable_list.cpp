// CVariableList: 64 buckets (made past a few variables), nodes recycled
// through one process-wide free list so that steady-state inserts and
// removals never touch the heap.
#include "script/variable_list.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/checksum.h"
#include "core/console.h"
#include "core/value_bytes.h"
#include "core/ibuffer.h"
#include "script/variable_access.h"
#include "script/variable_names.h"

// Picks how GetValue answers for an id with no node: false when set, a successful read of 0 when
// clear.
bool g_ReadUnsetAsError = false;

// Head of the recycled nodes, threaded through `link`. `next` is kept for table chains, so the two
// lists never share a field.
static VariableNode* s_freeList = nullptr;

VariableNode* VariableNode_FreeListHead() { return s_freeList; }

// Pops a recycled node, or allocates one when the list is empty. The fields are overwritten
// without freeing because VariableNode_Release has already left key and value undefined.
static VariableNode* TakeNode()
{
    VariableNode* node = s_freeList;
    if (node != nullptr)
        s_freeList = node->link;
    else
        node = new VariableNode();
    node->next = nullptr;
    node->link = nullptr;
    node->key = RValue_Undefined();
    node->value = RValue_Undefined();
    node->hash = 0;
    return node;
}

// Leaves the value undefined, so releasing the same field again does nothing.
static void ReleaseValue(RValue* v)
{
    if (RValue_NeedsFree(*v))
        RValue_Free(v);
    *v = RValue_Undefined();
}

// Puts the node on the free list instead of deleting it. The caller must have unlinked it, or be
// dropping the whole chain, because the next TakeNode may hand it out again. `next` is left as it
// was.
void VariableNode_Release(VariableNode* node)
{
    node->link = s_freeList;
    s_freeList = node;
    ReleaseValue(&node->key);
    ReleaseValue(&node->value);
}

// Gives the node a new key, value and hash but does not move it. A node already linked in a table
// must keep its old hash, since RemoveNode looks for it by bucket and by index entry.
void VariableNode::SetKey(const RValue* newKey, const RValue* newValue)
{
    RValue k, v;
    RValue_Copy(&k, newKey);  // copy first: the arguments may be our own fields
    RValue_Copy(&v, newValue);
    ReleaseValue(&key);
    ReleaseValue(&value);
    key = k;
    value = v;
    hash = RValue_Hash(&key);
}

void VariableNode::Assign(const VariableNode* other)
{
    // Releasing our own fields first would destroy the source when both are the same node.
    if (other == this)
        return;
    ReleaseValue(&key);
    ReleaseValue(&value);
    RValue_Copy(&key, &other->key);
    RValue_Copy(&value, &other->value);
}

VariableNode* VariableNode_Clone(const VariableNode* other)
{
    VariableNode* node = TakeNode();
    RValue_Copy(&node->key, &other->key);
    RValue_Copy(&node->value, &other->value);
    // Copied rather than recomputed: id nodes carry a hash set by hand, and the clone has to land
    // in the same bucket as its source.
    node->hash = other->hash;
    return node;
}

// ---- Table ------------------------------------------------------------------------

struct CVariableList::HashIndex {
    std::unordered_map<int32_t, std::vector<VariableNode*>> nodes;
};

CVariableList::CVariableList() : count(0) {}

CVariableList::~CVariableList() { Clear(); }

static void ReleaseChain(VariableNode* node)
{
    while (node != nullptr) {
        // Read before the release, after which the node belongs to the free list and its `next`
        // may be reset by a new user.
        VariableNode* next = node->next;
        VariableNode_Release(node);
        node = next;
    }
}

// Keeps the low bits, which needs a power-of-two bucket count. With 64 buckets, hash 130 goes to
// bucket 2; negative hashes also give a valid index.
static int32_t BucketOf(int32_t hash) { return hash & (VARIABLE_LIST_BUCKETS - 1); }

// Handles both table forms: once buckets exist m_chain is null, and before that there are no
// buckets. Pointers and count are left stale for Clear to reset.
void CVariableList::DestroyNodes()
{
    ReleaseChain(m_chain);
    if (m_buckets != nullptr)
        for (int32_t b = 0; b < VARIABLE_LIST_BUCKETS; ++b)
            ReleaseChain(m_buckets[b]);
}

void CVariableList::Clear()
{
    DestroyNodes();
    delete m_index;
    m_index = nullptr;
    delete[] m_buckets;
    m_buckets = nullptr;
    m_chain = nullptr;
    count = 0;
}

// First node that could hold this hash. A chained table is sorted by bucket, so the walk stops at
// the first node of this bucket or a later one; callers must check with InBucket before using the
// result.
VariableNode* CVariableList::BucketHead(int32_t hash) const
{
    int32_t b = BucketOf(hash);
    if (m_buckets != nullptr)
        return m_buckets[b];
    VariableNode* node = m_chain;
    while (node != nullptr && BucketOf(node->hash) < b)
        node = node->next;
    return node;
}

// Ends a bucket walk. In a chained table the next node may belong to a later bucket, so a null
// test alone is not enough.
static bool InBucket(const VariableNode* node, int32_t hash)
{
    return node != nullptr && BucketOf(node->hash) == BucketOf(hash);
}

// Splits the sorted chain into separate buckets. Appending at each tail keeps the newest-first
// order within a bucket.
void CVariableList::MakeBuckets()
{
    m_buckets = new VariableNode*[VARIABLE_LIST_BUCKETS]();
    VariableNode** tails[VARIABLE_LIST_BUCKETS];
    for (int32_t b = 0; b < VARIABLE_LIST_BUCKETS; ++b)
        tails[b] = &m_buckets[b];
    for (VariableNode* node = m_chain; node != nullptr;) {
        VariableNode* next = node->next;
        int32_t b = BucketOf(node->hash);
        // Cuts the node from the old chain, so that the last node of each bucket ends in null.
        node->next = nullptr;
        *tails[b] = node;
        tails[b] = &node->next;
        node = next;
    }
    m_chain = nullptr;
}

void CVariableList::MakeIndex()
{
    m_index = new HashIndex();
    // each bucket runs newest first: the index keeps link order
    for (VariableIterator it = VariableIterator::Begin(*this); it.current != nullptr; VariableIterator_Next(&it))
        m_index->nodes[it.current->hash].push_back(it.current);
    // The walk gave newest first; reversed, each list runs oldest first and Link can add new nodes
    // with push_back.
    for (auto& entry : m_index->nodes)
        std::reverse(entry.second.begin(), entry.second.end());
}

// Null means there is no index and the bucket must be walked; an empty list means the index exists
// and holds no such hash. The pointer must not be kept across RemoveNode, which erases a list once
// it is empty.
const std::vector<VariableNode*>* CVariableList::Indexed(int32_t hash) const
{
    if (m_index == nullptr)
        return nullptr;
    static const std::vector<VariableNode*> kNone;
    auto it = m_index->nodes.find(hash);
    return it != m_index->nodes.end() ? &it->second : &kNone;
}

// Deep copy through clones. Both the walk and Link work from the bucket head, so nodes sharing a
// bucket end up in reverse order in the copy.
void CVariableList::Assign(const CVariableList& other)
{
    if (&other == this)
        return;
    Clear();
    for (VariableIterator it = VariableIterator::Begin(other); it.current != nullptr; VariableIterator_Next(&it))
        Link(VariableNode_Clone(it.current));
}

VariableNode* CVariableList::NewIdNode(int32_t id)
{
    VariableNode* node = TakeNode();
    node->key = RValue_Int32(id);
    node->value = RValue_Real(0.0);
    // Only the bucket number is stored; FindId compares the key itself, so the full id is not
    // needed here.
    node->hash = id & 63;
    return node;
}

VariableNode* CVariableList::NewNameNode(const char* name)
{
    VariableNode* node = TakeNode();
    RValue_InitString(&node->key, name);
    node->value = RValue_Real(0.0);
    // Must equal the hash FindName computes for the same text, or the node could not be found by
    // name.
    node->hash = static_cast<int32_t>(CRC32_String(name));
    return node;
}

VariableNode* CVariableList::NewValueNode(const RValue* key)
{
    VariableNode* node = TakeNode();
    RValue_Copy(&node->key, key);
    node->hash = RValue_Hash(key);
    return node;
}

// Takes ownership of the node and does not look for an existing equal key; callers that need
// unique keys search first, as SetValue does.
VariableNode* CVariableList::Link(VariableNode* node)
{
    // At the head of its bucket: in a chained table, before the first node
    // of the same or a later bucket.
    VariableNode** link = m_buckets != nullptr ? &m_buckets[BucketOf(node->hash)] : &m_chain;
    while (m_buckets == nullptr && *link != nullptr && BucketOf((*link)->hash) < BucketOf(node->hash))
        link = &(*link)->next;
    node->next = *link;
    *link = node;
    // Runs once the node is in the chain, so MakeBuckets moves it along with the others. The table
    // goes back to a chain only through Clear.
    if (++count > kChainedMax && m_buckets == nullptr)
        MakeBuckets();
    // MakeIndex walks the whole table, this node included, so the node is pushed by hand only when
    // the index already existed.
    if (m_index != nullptr)
        m_index->nodes[node->hash].push_back(node);
    else if (count >= kIndexedMin)
        MakeIndex();
    return node;
}

// Passes the id as its own hash, which works because id nodes are filed under the low bits of
// their id. Keys are compared as integers, so this is for tables keyed by id.
VariableNode* CVariableList::FindId(int32_t id) const
{
    for (VariableNode* node = BucketHead(id); InBucket(node, id); node = node->next)
        if (node->key.v32 == id)
            return node;
    return nullptr;
}

VariableNode* CVariableList::FindName(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    size_t length = std::strlen(name);
    // The length is passed on as an int32, so a longer name counts as not found.
    if (length > static_cast<size_t>(INT32_MAX))
        return nullptr;
    auto hash = static_cast<int32_t>(CRC32_Update(name, length, 0xFFFFFFFFu));
    return FindNameHashed(name, static_cast<int32_t>(length), hash, nullptr);
}

VariableNode* CVariableList::FindNameHashed(const char* name, int32_t length, int32_t hash, const RefString* record) const
{
    // A short chained table keyed by the record: one pointer compare a node.
    if (record != nullptr && m_buckets == nullptr)
        for (VariableNode* node = m_chain; node != nullptr; node = node->next)
            if (node->key.pRefString == record && RValue_Kind(node->key) == VALUE_STRING)
                return node;
    return Find(hash, [name, length, record](const VariableNode* node) {
        return RValue_Kind(node->key) == VALUE_STRING && NameMatches(node->key.pRefString, name, length, record);
    });
}

VariableNode* CVariableList::FindValue(const RValue* key) const
{
    return Find(RValue_Hash(key), [key](const VariableNode* node) { return RValue_Equal(&node->key, key); });
}

// Unlinks the node and releases it, so the pointer is dead afterwards. A node that is not in this
// table is still released, with the count unchanged.
void CVariableList::RemoveNode(VariableNode* node)
{
    VariableNode** link = m_buckets != nullptr ? &m_buckets[BucketOf(node->hash)] : &m_chain;
    while (*link != nullptr && *link != node)
        link = &(*link)->next;
    if (*link == node) {
        *link = node->next;
        --count;
        if (m_index != nullptr) {
            std::vector<VariableNode*>& same = m_index->nodes[node->hash];
            // The find succeeds for a linked node, because Link and MakeIndex enter each node
            // under its hash.
            same.erase(std::find(same.begin(), same.end(), node));
            if (same.empty())
                m_index->nodes.erase(node->hash);
        }
    }
    VariableNode_Release(node);
}

// Clears the error flags of earlier reads first, then reads without creating a node. `out` must
// hold a valid value on entry, because its old content is freed when the id is unset.
bool CVariableList::GetValue(int32_t id, int32_t arrayIndex, RValue* out) const
{
    g_ArrayError.recorded = false;
    g_InstanceNotFound = false;
    VariableNode* node = FindId(id);
    if (node != nullptr)
        return RValue_ArrayGet(out, &node->value, arrayIndex);
    if (RValue_NeedsFree(*out))
        RValue_Free(out);
    if (g_ReadUnsetAsError) {
        *out = RValue_Real(12345678.9);
        return false;
    }
    *out = RValue_Real(0.0);
    return true;
}

void CVariableList::SetValue(int32_t id, int32_t arrayIndex, const RValue* value)
{
    g_ArrayError.recorded = false;
    VariableNode* node = FindId(id);
    // A new variable starts as real 0, and RValue_Set then stores into it at arrayIndex.
    if (node == nullptr)
        node = Link(NewIdNode(id));
    RValue_Set(&node->value, value, arrayIndex);
}

// ---- Iteration ----------------------------------------------------------------------

static void SkipEmpty(VariableIterator* it)
{
    // Moves to the head of the next non-empty bucket; current stays null when none is left, which
    // ends the walk.
    while (it->current == nullptr && it->cursor != it->end) {
        it->current = *it->cursor;
        ++it->cursor;
    }
}

VariableIterator VariableIterator_Init(VariableNode* const* buckets, int32_t n)
{
    VariableIterator it;
    it.cursor = buckets;
    it.end = buckets + n;
    SkipEmpty(&it);
    return it;
}

VariableIterator VariableIterator::Begin(const CVariableList& table)
{
    if (table.m_buckets != nullptr)
        return VariableIterator_Init(table.m_buckets, VARIABLE_LIST_BUCKETS);
    // A chained table is one run already in walk order.
    VariableIterator it;
    it.current = table.m_chain;
    return it;
}

// Reads the current node's `next`, so advance before removing that node. At the end it does
// nothing.
void VariableIterator_Next(VariableIterator* it)
{
    if (it->current == nullptr)
        return;
    it->current = it->current->next;
    SkipEmpty(it);
}

// ---- Diagnostic dump ------------------------------------------------------------------

static void Printf(void (*print)(const char*), const char* format, ...) __attribute__((format(printf, 2, 3)));
static void Printf(void (*print)(const char*), const char* format, ...)
{
    // Longer text is cut at 511 characters.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    print(text);
}

void RValue_DumpText(void (*print)(const char* text), const RValue* value)
{
    switch (value->kind) {
    case VALUE_REAL: {
        double r = value->val;
        // Whole numbers within int32 range print without decimals: 3.0 gives 3, 2.5 gives
        // 2.500000. The range test keeps the cast defined, so 3000000000.0 takes the %f branch.
        if (r == std::nearbyint(r) && r >= -2147483648.0 && r <= 2147483647.0)
            Printf(print, "%d", static_cast<int32_t>(r));
        else
            Printf(print, "%f", r);
        break;
    }
    case VALUE_STRING: {
        const char* text = RValue_GetString(value);
        // Printed directly, so a long string is not cut by the buffer in Printf.
        print("\"");
        print(text != nullptr ? text : "");
        print("\"");
        break;
    }
    case VALUE_ARRAY: {
        print("{ ");
        const RefArray* array = value->pRefArray;
        if (array != nullptr) {
            // Prints at most 30 rows of 30 values; a row of 45 shows its first 30 and then the
            // dots.
            int32_t rows = array->rowCount < 30 ? array->rowCount : 30;
            for (int32_t r = 0; r < rows; ++r) {
                const RefArrayRow& row = array->rows[r];
                print("{ ");
                int32_t n = row.length < 30 ? row.length : 30;
                for (int32_t c = 0; c < n; ++c) {
                    if (c > 0)
                        print(" ,");
                    RValue_DumpText(print, &row.values[c]);
                }
                if (row.length > 30)
                    print(" ... ");
                print("},  ");
            }
            if (array->rowCount > 30)
                print(" ... ");
        }
        print(" }");
        break;
    }
    case VALUE_PTR: Printf(print, "%p", value->ptr); break;
    case VALUE_UNDEFINED: print("undefined"); break;
    case VALUE_INT32: Printf(print, "%d", value->v32); break;
    case VALUE_INT64: Printf(print, "%lld", static_cast<long long>(value->v64)); break;
    case VALUE_BOOL: print(value->val != 0.0 ? "true" : "false"); break;
    case VALUE_UNSET: print("unset"); break;
    default: break;
    }
}

// Reads each key as an integer id, so it suits tables keyed by id.
void CVariableList::Dump(void (*print)(const char* text)) const
{
    for (VariableIterator it = VariableIterator::Begin(*this); it.current != nullptr; VariableIterator_Next(&it)) {
        int32_t id = it.current->key.v32;
        Printf(print, "%s(%d) = ", Variable_GetNameInScope("", -1, id), id);
        RValue_DumpText(print, &it.current->value);
        print("\n");
    }
}

// ---- Save-game form -------------------------------------------------------------------

void CVariableList::Serialise(IBuffer* buffer) const
{
    RValue n = RValue_Real(count);
    buffer->Write(eBuffer_S32, &n);
    for (VariableIterator it = VariableIterator::Begin(*this); it.current != nullptr; VariableIterator_Next(&it)) {
        buffer->WriteString(Variable_GetNameInScope(nullptr, -1, it.current->key.v32));
        RValue_Serialise(&it.current->value, buffer);
    }
}

void CVariableList::Deserialise(IBuffer* buffer)
{
    Clear();
    // Starts at 0, and a count of zero or less loads nothing, leaving the table empty after the
    // Clear.
    RValue n = RValue_Real(0.0);
    buffer->Read(eBuffer_S32, &n);
    int32_t entries = static_cast<int32_t>(RValue_ToReal(&n));
    if (RValue_NeedsFree(n))
        RValue_Free(&n);
    for (int32_t i = 0; i < entries; ++i) {
        char* name = buffer->ReadString();
        if (name == nullptr)
            break;  // the stream ended or holds no name here: stop rather than misread
        // slot-mode packages name instance variables by slot, not in the user list
        int32_t id = Variable_FindName(name);
        if (g_SlotVariableMode) {
            int32_t slot = Variable_FindInstanceSlot(name);
            id = slot >= 0 ? VARIABLE_ID_BASE + slot : -1;
        }
        if (id < 0) {
            if (DebugConsole != nullptr)
                DebugConsole->Output("WARNING: Load game failed to find variable \"%s\"\n", name);
            // The value of an unknown name still has to be read, or the next ReadString would
            // start in the middle of it.
            RValue skipped = RValue_Undefined();
            bool read = RValue_Deserialise(&skipped, buffer);
            if (RValue_NeedsFree(skipped))
                RValue_Free(&skipped);
            VM_Free(name);
            if (!read)
                break;
            continue;
        }
        VariableNode* node = NewIdNode(id);
        // Same bucket as the masked hash from NewIdNode: id 130 and 130 & 63 = 2 both select
        // bucket 2, so FindId finds the node.
        node->hash = id;
        bool read = RValue_Deserialise(&node->value, buffer);
        // Linked even when the read failed, so the table owns the node and no node is lost when
        // the loop stops.
        Link(node);
        VM_Free(name);
        if (!read)
            break;  // a truncated or corrupt stream: keep what loaded
    }
}
