// The instance map (512 chained buckets keyed by id), the depth-ordered room
// lists and the event pass counter.
#include "world/instance_registry.h"

#include <utility>
#include <vector>

#include "world/instance.h"

// Looks instances up by id, keeps room lists sorted by depth, and tells event passes which
// instances are too new to visit. Taking an entry out of the map leaves its instance alive, except
// in InstanceMap_Remove and Instance_FreeAll. A list is linked through fields of the instance
// itself, so an instance can be in one list at a time. Inserting, appending and removing raise
// changes, which tells Order when its copy is stale.
uint64_t g_EventPassCounter = 0;

namespace {

constexpr int32_t kBucketCount = 512;
constexpr int32_t kBucketMask = kBucketCount - 1;

struct InstanceMap {
    std::vector<std::pair<int32_t, CInstance*>> buckets[kBucketCount];
    int32_t count = 0;
};

InstanceMap& Map()
{
    static InstanceMap* map = new InstanceMap();  // lives for the process
    return *map;
}

// The mask needs a power of two; 100513 & 511 is bucket 161. Negative ids land in a bucket as
// well, though Instance_Find refuses them.
auto& BucketOf(int32_t id) { return Map().buckets[id & kBucketMask]; }

}  // namespace

CInstance* Instance_Find(int32_t id)
{
    if (id < 0)
        return nullptr;
    for (const auto& entry : BucketOf(id))
        if (entry.first == id)
            return entry.second;
    return nullptr;
}

void InstanceMap_Add(CInstance* instance)
{
    BucketOf(instance->id).emplace_back(instance->id, instance);
    ++Map().count;
}

static CInstance* TakeFirst(int32_t id, bool* found)
{
    auto& bucket = BucketOf(id);
    for (auto it = bucket.begin(); it != bucket.end(); ++it) {
        if (it->first == id) {
            CInstance* value = it->second;
            bucket.erase(it);
            --Map().count;
            *found = true;
            return value;
        }
    }
    *found = false;
    return nullptr;
}

bool InstanceMap_Delete(int32_t id)
{
    bool found;
    TakeFirst(id, &found);
    return found;
}

bool InstanceMap_DeleteInstance(CInstance* instance)
{
    // Looks in the bucket of the id the instance has now, so it must run before that id is
    // changed.
    auto& bucket = BucketOf(instance->id);
    for (auto it = bucket.begin(); it != bucket.end(); ++it) {
        if (it->second == instance) {
            bucket.erase(it);
            --Map().count;
            return true;
        }
    }
    return false;
}

bool InstanceMap_Remove(int32_t id)
{
    bool found;
    CInstance* instance = TakeFirst(id, &found);
    delete instance;
    return found;
}

int32_t InstanceMap_Count() { return Map().count; }

void InstanceMap_ForEach(void (*visit)(CInstance* instance, void* context), void* context)
{
    for (auto& bucket : Map().buckets) {
        // a snapshot, so the visitor may remove the entry it is given
        std::vector<std::pair<int32_t, CInstance*>> snapshot = bucket;
        // An entry removed before its turn is still visited from the snapshot, so a visitor must
        // not delete another instance of the same bucket.
        for (const auto& entry : snapshot)
            visit(entry.second, context);
    }
}

void Instance_FreeAll()
{
    for (int32_t b = kBucketCount - 1; b >= 0; --b) {
        auto& bucket = Map().buckets[b];
        while (!bucket.empty()) {
            CInstance* instance = bucket.back().second;
            // Taken out before the delete, so the map no longer holds the instance while its
            // destructor runs.
            bucket.pop_back();
            --Map().count;
            delete instance;
        }
    }
    Map().count = 0;
}

// ---- Depth-ordered lists ----------------------------------------------------------------

void ActiveInstanceList::Insert(CInstance* instance)
{
    ++count;
    ++changes;
    const double d = instance->depth;
    // Later insertions compare this copy, so a change of depth does not disturb the order until
    // the instance is inserted again.
    instance->i_sortdepth = instance->depth;
    if (head == nullptr) {
        head = tail = instance;
        instance->i_next = instance->i_prev = nullptr;
        return;
    }
    // walk from the tail past every deeper instance; a NaN depth is never
    // behind anything and goes to the head
    CInstance* at = tail;
    // In a list of 0, 100, 100, 300 a new 100 passes 300 and goes behind the second 100.
    while (at != nullptr && !(static_cast<double>(at->i_sortdepth) <= d))
        at = at->i_prev;
    if (at == nullptr) {
        instance->i_prev = nullptr;
        instance->i_next = head;
        head->i_prev = instance;
        head = instance;
        return;
    }
    instance->i_prev = at;
    instance->i_next = at->i_next;
    if (at->i_next != nullptr)
        at->i_next->i_prev = instance;
    else
        tail = instance;
    at->i_next = instance;
}

void ActiveInstanceList::Remove(CInstance* instance)
{
    // The instance must be in this list: one with null links would empty it.
    if (instance->i_prev != nullptr)
        instance->i_prev->i_next = instance->i_next;
    else
        head = instance->i_next;
    if (instance->i_next != nullptr)
        instance->i_next->i_prev = instance->i_prev;
    else
        tail = instance->i_prev;
    --count;
    ++changes;
}

void ActiveInstanceList::Append(CInstance* instance)
{
    instance->i_next = nullptr;
    instance->i_prev = tail;
    if (tail != nullptr)
        tail->i_next = instance;
    else
        head = instance;
    tail = instance;
    ++count;
    ++changes;
}

const std::vector<CInstance*>& ActiveInstanceList::Order()
{
    // The copy starts at UINT64_MAX, so the first call fills it. A changed i_boxslot alone does
    // not trigger a refill.
    if (m_orderChanges != changes) {
        m_order.clear();
        m_slots.clear();
        m_order.reserve(static_cast<size_t>(count));
        m_slots.reserve(static_cast<size_t>(count));
        for (CInstance* at = head; at != nullptr; at = at->i_next) {
            m_order.push_back(at);
            m_slots.push_back(at->i_boxslot);
        }
        m_orderChanges = changes;
    }
    return m_order;
}

void ActiveInstanceList::Delete(CInstance* instance)
{
    Remove(instance);
    delete instance;
}

bool ActiveInstanceList::Contains(const CInstance* instance) const
{
    for (const CInstance* at = head; at != nullptr; at = at->i_next)
        if (at == instance)
            return true;
    return false;
}

// Pass 5 leaves the counter at 6, so an instance created during it has serial 6 and is skipped,
// while serial 5 is visited.
bool EventPass_Visits(const CInstance* instance, uint64_t pass) { return instance->i_serial <= pass; }
