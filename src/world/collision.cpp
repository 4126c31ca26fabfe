// Collision upkeep (tree entries, moved and changed-box lists) and the
// collision phase of both mechanisms with its pair handling.
#include "world/collision.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "script/startup_registry.h"
#include "world/collision_boxes.h"
#include "world/collision_grid.h"
#include "world/collision_tree.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/object.h"
#include "world/object_event_lists.h"
#include "world/room.h"
#include "world/sprite_shape.h"

bool g_CollisionTreeOption = false;

namespace {

struct CollisionState {
    std::unique_ptr<RTree> tree;
    LinkNode moved;     // sentinel: instances whose box may have changed since the last phase
    LinkNode changed;   // sentinel: instances whose tree entry must be refreshed
    int32_t pass = 0;
    std::vector<std::pair<CInstance*, CInstance*>> pairs;
    std::vector<CInstance*> kept;  // tree phase: movers kept on the moved list
    CollisionGrid grid;  // list mechanism: boxes of the second object's instances
    // List mechanism: instances marked moved while a pair is walked.
    std::vector<CInstance*> movedDuringWalk;
};

// Whether the list mechanism's pair walk is running (moves are then noted):
// outside the state, as every move of every instance asks.
bool s_watchMoves = false;

CollisionState& State()
{
    static CollisionState state;
    return state;
}

void Unlink(LinkNode* node)
{
    if (!node->IsLinked())
        return;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->next = node->prev = node;
    node->owner = nullptr;
}

void PushFront(LinkNode* list, LinkNode* node)
{
    Unlink(node);
    node->next = list->next;
    node->prev = list;
    list->next->prev = node;
    list->next = node;
    node->owner = list;
}

RTreeRect RectOf(const int32_t box[4])
{
    return {std::min(box[0], box[2]), std::min(box[1], box[3]), std::max(box[0], box[2]), std::max(box[1], box[3])};
}

RTreeRect BoxOf(const CInstance* instance)
{
    const int32_t box[4] = {instance->bboxLeft, instance->bboxTop, instance->bboxRight, instance->bboxBottom};
    return RectOf(box);
}

bool CollisionsEnabled(const CInstance* instance)
{
    return instance->i_object == nullptr || (instance->i_object->flags & OBJECT_FLAG_COLLISIONS) != 0;
}

RTree& Tree()
{
    CollisionState& s = State();
    if (s.tree == nullptr)
        s.tree = std::make_unique<RTree>();
    return *s.tree;
}

void TreeRemove(CInstance* instance)
{
    if (!instance->i_intree)
        return;
    instance->i_intree = false;
    RTree* tree = State().tree.get();
    if (tree != nullptr && !tree->RemoveEntry(instance->i_treeentry, instance))
        tree->RemoveData(RectOf(instance->i_treerect), instance, true);
}

void TreeInsert(CInstance* instance)
{
    RTreeRect r = BoxOf(instance);
    instance->i_treeentry = Tree().Insert(r, instance);
    instance->i_intree = true;
    instance->i_treerect[0] = r.minx;
    instance->i_treerect[1] = r.miny;
    instance->i_treerect[2] = r.maxx;
    instance->i_treerect[3] = r.maxy;
}

bool HasCollisionEvent(const CInstance* a, const CInstance* b)
{
    return a->i_object != nullptr && a->i_object->HasEvent(EVENT_COLLISION, b->objectIndex) != nullptr;
}

// Pair handling: the precise test, the solid step-back, both events, and
// for solid pairs the re-applied motion. True when the pair collided (events
// ran, so anything may have changed).
bool HandlePair(CInstance* first, CInstance* second)
{
    if (!first->CollisionInstance(second, true))
        return false;
    if (g_CollisionTreeOption)
        Collision_MovedListAdd(second);
    const bool solid = first->solid || second->solid;
    auto stepBack = [](CInstance* i) {
        i->SettlePrevious();
        i->SetPosition(i->xprevious, i->yprevious);
        i->SetPathPosition(i->pathPositionPrevious);
    };
    if (solid) {
        stepBack(first);
        stepBack(second);
    }
    PerformInstanceEvent(first, second, EVENT_COLLISION, second->objectIndex);
    PerformInstanceEvent(second, first, EVENT_COLLISION, first->objectIndex);
    if (first->solid || second->solid) {
        first->AdvancePath();
        second->AdvancePath();
        for (CInstance* i : {first, second})
            i->SetPosition(static_cast<float>(static_cast<double>(i->x) + i->hspeed),
                           static_cast<float>(static_cast<double>(i->y) + i->vspeed));
        if (first->CollisionInstance(second, true)) {
            stepBack(first);
            stepBack(second);
        }
    }
    return true;
}

// The searches of one phase run no script, so whether two objects have a
// collision event between them holds for the whole search loop: the answer
// for the last pair of objects is kept.
struct PairSearch {
    CInstance* mover;
    CollisionState* state;
    // the last question asked: the objects and object indices of both
    const CObject* lastObjects[2] = {nullptr, nullptr};
    int32_t lastIndices[2] = {-1, -1};
    bool lastAnswer = false;
};

bool PairHasEvent(PairSearch* search, const CInstance* mover, const CInstance* found)
{
    if (mover->i_object != search->lastObjects[0] || found->i_object != search->lastObjects[1] ||
        mover->objectIndex != search->lastIndices[0] || found->objectIndex != search->lastIndices[1]) {
        search->lastObjects[0] = mover->i_object;
        search->lastObjects[1] = found->i_object;
        search->lastIndices[0] = mover->objectIndex;
        search->lastIndices[1] = found->objectIndex;
        search->lastAnswer = HasCollisionEvent(mover, found) || HasCollisionEvent(found, mover);
    }
    return search->lastAnswer;
}

bool PairVisitor(CInstance* found, void* context)
{
    auto* search = static_cast<PairSearch*>(context);
    CInstance* mover = search->mover;
    if (found == mover || found->i_collisionstamp == search->state->pass || !found->IsLive())
        return true;
    if (!PairHasEvent(search, mover, found))
        return true;
    search->state->pairs.emplace_back(mover, found);
    return true;
}

bool KeepForNextFrame(const CInstance* instance)
{
    if (!instance->i_precise)
        return false;
    SpriteShape shape;
    return SpriteShape_Get(instance->MaskSprite(), &shape) && shape.frames > 1;
}

void HandleTree()
{
    CollisionState& s = State();
    s.pairs.clear();
    Tree();
    Collision_UpdateMoved();
    std::vector<CInstance*>& kept = s.kept;
    kept.clear();
    PairSearch search{nullptr, &s};
    while (s.moved.next != &s.moved) {
        LinkNode* node = s.moved.next;
        CInstance* mover = node->item;
        Unlink(node);
        if (!mover->IsLive())
            continue;
        search.mover = mover;
        s.tree->QueryBox(BoxOf(mover), PairVisitor, &search);
        if (KeepForNextFrame(mover))
            kept.push_back(mover);
        mover->i_collisionstamp = s.pass;
    }
    ++s.pass;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        PushFront(&s.moved, &(*it)->i_movedlink);
    // Pairs may be handled after events destroyed or moved their instances;
    // the precise test skips marked ones.
    std::vector<std::pair<CInstance*, CInstance*>> pairs;
    pairs.swap(s.pairs);
    for (auto& pair : pairs)
        HandlePair(pair.first, pair.second);
    // The array goes back for the next phase, keeping its room.
    pairs.clear();
    if (s.pairs.capacity() < pairs.capacity())
        s.pairs.swap(pairs);
}

bool ListEligible(const CInstance* instance, uint64_t pass) { return instance->IsLive() && instance->i_serial <= pass; }

// Pair handling of a and the second list's slots from `from` on, in slot
// order, with the box test inline. Returns the slot after a collision (the
// walk goes on from there once the caller has caught up with what the events
// changed), or the slot count when the walk ended.
size_t WalkSlots(CInstance* a, const CInstanceList& lb, size_t from, uint64_t pass)
{
    for (size_t j = from; j < lb.SlotCount(); ++j) {
        CInstance* b = lb.Slot(j);
        if (b == nullptr || !ListEligible(b, pass) || !ListEligible(a, pass) || b == a)
            continue;
        a->EnsureBoundingBox();
        b->EnsureBoundingBox();
        if (Collision_BoxesOverlap(a, b) && HandlePair(a, b))
            return j + 1;
    }
    return lb.SlotCount();
}

// Second lists shorter than this are walked slot by slot.
constexpr size_t kGridLeast = 24;

// Brings the grid up to date with the instances marked moved since it was
// last asked (every change of a box marks its instance); false when a new
// build is cheaper or needed (slots moved, an instance listed twice).
bool CatchUp(CollisionGrid& grid, const CInstanceList& lb)
{
    std::vector<CInstance*>& moved = State().movedDuringWalk;
    const size_t limit = std::max<size_t>(64, grid.Entries() / 8);
    bool fresh = grid.Generation() == lb.Generation() && moved.size() <= limit;
    for (size_t k = 0; fresh && k < moved.size(); ++k) {
        uint32_t occurrences = 0;
        const size_t slot = lb.SlotOf(moved[k], &occurrences);
        if (occurrences > 1)
            fresh = false;
        else if (slot != SIZE_MAX)
            grid.Moved(slot);
    }
    moved.clear();
    return fresh && grid.MovedCount() <= limit;
}

// Every instance a of the first object's list against every instance b of
// the second's, both in list order, as the plain double walk does; the
// grid only leaves out the slots whose boxes cannot overlap a's. A
// collision runs events, which may move, make or destroy anything: the
// instances marked moved meanwhile are then met by every query, and the grid
// is built again once they are many. When collisions come so often that
// rebuilding costs more than it saves, the rest of the pair is walked slot
// by slot.
void HandleListPair(const CInstanceList& la, const CInstanceList& lb, uint64_t pass, CollisionGrid& grid)
{
    bool useGrid = lb.SlotCount() >= kGridLeast && la.SlotCount() >= 4;
    bool stale = true, changed = false;
    size_t rebuilds = 0;
    for (size_t i = 0; i < la.SlotCount(); ++i) {
        CInstance* a = la.Slot(i);
        if (a == nullptr || !ListEligible(a, pass))
            continue;
        size_t j = 0;
        while (j < lb.SlotCount() && ListEligible(a, pass)) {
            if (useGrid && changed) {
                stale = stale || !CatchUp(grid, lb);
                changed = false;
            }
            if (useGrid && stale && ++rebuilds > 8 + la.SlotCount() / 4)
                useGrid = false;
            if (!useGrid) {
                j = WalkSlots(a, lb, j, pass);
                continue;
            }
            if (stale) {
                grid.Build(lb, pass);
                State().movedDuringWalk.clear();
                stale = false;
            }
            size_t next = lb.SlotCount();
            for (uint32_t slot : grid.Query(a, static_cast<uint32_t>(j))) {
                CInstance* b = lb.Slot(slot);
                if (b == nullptr || !ListEligible(b, pass) || !ListEligible(a, pass) || b == a)
                    continue;
                a->EnsureBoundingBox();
                b->EnsureBoundingBox();
                if (Collision_BoxesOverlap(a, b) && HandlePair(a, b)) {
                    changed = true;
                    next = slot + 1;
                    break;
                }
            }
            j = next;
        }
    }
}

void HandleLists()
{
    CollisionState& s = State();
    s_watchMoves = true;
    for (const CollisionPair& pair : ObjectLists_Pairs()) {
        if (!pair.active || pair.objectA == nullptr || pair.objectB == nullptr)
            continue;
        if (pair.objectA->instances.empty())
            continue;
        uint64_t pass = EventPass_Begin();
        HandleListPair(pair.objectA->instances, pair.objectB->instances, pass, s.grid);
    }
    s_watchMoves = false;
    s.movedDuringWalk.clear();
}

void HookMarkMoved(CInstance* instance) { Collision_MarkMoved(instance); }
void HookRemove(CInstance* instance) { Collision_RemoveInstance(instance); }

}  // namespace

void Collision_SetTreeOption(bool on) { g_CollisionTreeOption = on; }

namespace {

// What a move adds while the tree is on or a list walk watches moves; out of
// line, so that the usual mark (neither) keeps to a few loads.
[[gnu::noinline]] void NoteMove(CInstance* instance)
{
    if (!g_CollisionTreeOption) {
        State().movedDuringWalk.push_back(instance);
        return;
    }
    PushFront(&State().changed, &instance->i_boxlink);
    PushFront(&State().moved, &instance->i_movedlink);
}

}  // namespace

void Collision_MarkMoved(CInstance* instance)
{
    instance->ForgetPackedBox();
    if (g_CollisionTreeOption || s_watchMoves) [[unlikely]]
        NoteMove(instance);
}

void Collision_MovedListAdd(CInstance* instance)
{
    if (g_CollisionTreeOption)
        PushFront(&State().moved, &instance->i_movedlink);
}

void Collision_UpdateMoved()
{
    if (!g_CollisionTreeOption)
        return;
    LinkNode& list = State().changed;
    while (list.next != &list) {
        LinkNode* node = list.next;
        CInstance* instance = node->item;
        if (instance->IsLive())
            instance->ComputeBoundingBox();
        Unlink(node);
    }
}

void Collision_TreeUpdate(CInstance* instance, const int32_t[4])
{
    if (!g_CollisionTreeOption || !instance->IsLive() || !CollisionsEnabled(instance))
        return;
    TreeRemove(instance);
    TreeInsert(instance);
}

void Collision_RemoveInstance(CInstance* instance)
{
    TreeRemove(instance);
    Unlink(&instance->i_movedlink);
    Unlink(&instance->i_boxlink);
}

void Collision_RoomLeft(CRoom* room)
{
    if (room == nullptr)
        return;
    for (ActiveInstanceList* list : {&room->active, &room->deactivated})
        for (CInstance* at = list->head; at != nullptr; at = at->i_next)
            Collision_RemoveInstance(at);
}

void Collision_RoomEntered(CRoom* room)
{
    if (room == nullptr)
        return;
    for (CInstance* at = room->active.head; at != nullptr; at = at->i_next)
        Collision_MarkMoved(at);
}

void Collision_DropTree()
{
    State().tree.reset();
}

void Collision_Rebuild(CRoom* room)
{
    if (!g_CollisionTreeOption)
        return;
    State().tree = std::make_unique<RTree>();
    if (room == nullptr)
        return;
    for (CInstance* at = room->active.head; at != nullptr; at = at->i_next) {
        at->i_intree = false;
        if (!at->IsLive() || !CollisionsEnabled(at))
            continue;
        if (at->bboxDirty)
            at->ComputeBoundingBox();
        else
            TreeInsert(at);
    }
    for (CInstance* at = room->deactivated.head; at != nullptr; at = at->i_next)
        at->i_intree = false;
}

RTree* Collision_Tree() { return State().tree.get(); }

void Collision_Reset()
{
    CollisionState& s = State();
    s.tree.reset();
    for (LinkNode* list : {&s.moved, &s.changed})
        while (list->next != list) {
            LinkNode* node = list->next;
            if (node->item != nullptr)
                node->item->i_intree = false;
            Unlink(node);
        }
    s.pairs.clear();
    s.pass = 0;
}

void HandleCollisions(CRoom* room)
{
    if (room == nullptr)
        return;
    if (g_CollisionTreeOption)
        HandleTree();
    else
        HandleLists();
}

void Collision_InstallHooks()
{
    Hooks_Set(g_InstanceHooks, &InstanceHooks::markMoved, HookMarkMoved, "world");
    Hooks_Set(g_InstanceHooks, &InstanceHooks::removeFromCollision, HookRemove, "world");
}
