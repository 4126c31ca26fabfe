// Collision and position queries: list walks over the target's instances,
// and with the collision tree the tree searches of the rectangle, line and
// place queries (lowest depth, then lowest id, wins).
#include "world/collision_queries.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "core/console.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "world/activation.h"
#include "world/collision.h"
#include "world/collision_boxes.h"
#include "world/collision_grid.h"
#include "world/collision_tree.h"
#include "world/event_dispatch.h"
#include "world/instance.h"
#include "world/instance_commands.h"
#include "world/instance_registry.h"
#include "world/object.h"
#include "world/room.h"
#include "world/room_commands.h"
#include "world/room_state.h"

namespace {

constexpr float kPi = 3.1415927410125732f;

// Calls visit(instance) on the target's instances in list order, then on
// those activated off the lists, until it returns false; live or not
// (callers decide).
template <typename Visit>
void ForEachTarget(int32_t target, Visit visit)
{
    if (target == TARGET_ALL) {
        CRoom* room = Run_GetCurrentRoom();
        for (CInstance* at = room != nullptr ? room->active.head : nullptr; at != nullptr;) {
            CInstance* next = at->i_next;
            if (!visit(at))
                return;
            at = next;
        }
        Activation_ForEachOffLists(target, visit);
    } else if (target >= FIRST_INSTANCE_ID) {
        if (CInstance* instance = Instance_Find(target))
            visit(instance);
    } else if (target >= 0) {
        CObject* object = Object_Lookup(target);
        if (object == nullptr)
            return;
        const CInstanceList& list = object->instancesWithChildren;
        for (size_t k = 0; k < list.SlotCount(); ++k) {
            CInstance* instance = list.Slot(k);
            if (instance != nullptr && !visit(instance))
                return;
        }
        Activation_ForEachOffLists(target, visit);
    }
}

// The first live instance (not self when notme) whose test hits.
template <typename Test>
CInstance* ListWalk(CInstance* self, int32_t target, bool notme, Test test)
{
    CInstance* found = nullptr;
    ForEachTarget(target, [&](CInstance* at) {
        if (!at->IsLive() || (notme && at == self) || !test(at))
            return true;
        found = at;
        return false;
    });
    return found;
}

// Whether an instance's shape is a posed skeleton (the instance test then
// takes the skeleton's box, not the instance's). The walk asks of many
// instances of one sprite: the answer for the last sprite is kept, which holds
// while the walk runs no script.
struct SkeletonCheck {
    int32_t sprite = -1;
    bool skeleton = false;
    bool operator()(const CInstance* at)
    {
        if (at->i_skeleton != nullptr)
            return true;
        if (at->spriteIndex != sprite || sprite < 0) {
            sprite = at->spriteIndex;
            const CSprite* s = Sprite_Get(sprite);
            skeleton = s != nullptr && s->kind == SPRITE_SKELETON && s->skeleton != nullptr;
        }
        return skeleton;
    }
};

// An instance's bounding box as the packed walks compare it.
PackedBox BoxOf(const CInstance* at) { return PackedBox{at->bboxLeft, at->bboxTop, at->bboxRight, at->bboxBottom}; }

// Keeps the candidate's box among the packed boxes for the next walks, when
// it is current and the one the tests use (no skeleton).
void Remember(SkeletonCheck& hasSkeleton, CInstance* at)
{
    if (!at->bboxDirty && !hasSkeleton(at)) {
        PackedBoxes_Store(at->i_boxslot, BoxOf(at));
        at->boxPacked = true;
    }
}

// The first instance of the list, in slot order, whose packed box meets
// `reach` and whose test hits. The entries of empty slots meet nothing; an
// unknown box meets everything, so the test then decides. The test runs no
// script, so the list holds still.
template <typename Test>
CInstance* PackedWalk(const CInstanceList& list, const PackedBox& reach, Test test)
{
    const uint32_t* entries = PackedBoxes_Index(list);
    const PackedBox* boxes = g_PackedBoxes.data();
    for (size_t k = 0, count = list.SlotCount(); k < count; ++k) {
        if (!PackedBox_Meets(boxes[entries[k]], reach))
            continue;
        CInstance* at = list.Slot(k);
        if (at != nullptr && test(at))
            return at;
    }
    return nullptr;
}

// Whole pixels holding every box that a shape test over (x1, y1)-(x2, y2)
// can meet (the tests compare in single precision); false for coordinates
// beyond the range where single precision holds every whole pixel.
bool ShapeReach(float x1, float y1, float x2, float y2, PackedBox* reach)
{
    constexpr float kExact = 16777216.0f;
    for (float v : {x1, y1, x2, y2})
        if (!(v > -kExact && v < kExact))
            return false;
    reach->left = static_cast<int32_t>(std::floor(std::fmin(x1, x2))) - 1;
    reach->top = static_cast<int32_t>(std::floor(std::fmin(y1, y2))) - 1;
    reach->right = static_cast<int32_t>(std::ceil(std::fmax(x1, x2))) + 1;
    reach->bottom = static_cast<int32_t>(std::ceil(std::fmax(y1, y2))) + 1;
    return true;
}

// ListWalk for a shape test whose first step is the box test against the
// shape's box (a candidate whose box misses fails without side effects
// unless it has a skeleton): over an object's list the candidates whose
// known box misses are passed over.
template <typename Test>
CInstance* ShapeWalk(CInstance* self, int32_t target, bool notme, const float (&a)[4], Test test)
{
    PackedBox reach;
    CObject* object =
        target >= 0 && target < FIRST_INSTANCE_ID && ShapeReach(a[0], a[1], a[2], a[3], &reach) ? Object_Lookup(target) : nullptr;
    if (object == nullptr)
        return ListWalk(self, target, notme, test);
    SkeletonCheck hasSkeleton;
    CInstance* found = PackedWalk(object->instancesWithChildren, reach, [&](CInstance* at) {
        if (!at->IsLive() || (notme && at == self))
            return false;
        const bool hit = test(at);
        Remember(hasSkeleton, at);
        return hit;
    });
    if (found == nullptr)
        Activation_ForEachOffLists(target, [&](CInstance* at) {
            if (!(notme && at == self) && test(at))
                found = at;
            return found == nullptr;
        });
    return found;
}

// ---- Tree searches -------------------------------------------------------------------

struct TreeQuery {
    CInstance* self = nullptr;
    int32_t target = TARGET_ALL;
    bool notme = false;
    bool firstHit = false;      // place tests: any hit ends the search
    bool solidOnly = false;
    bool (*test)(CInstance* candidate, const TreeQuery& q) = nullptr;
    float a[4] = {0, 0, 0, 0};  // the query's own coordinates
    bool precise = false;
    CInstance* best = nullptr;
};

bool Matches(const CInstance* candidate, int32_t target)
{
    if (target == TARGET_ALL)
        return true;
    if (target < 0) {
        DebugConsole->Output("not sure if this should happen\n");
        return false;
    }
    return candidate->IsOfObject(target);
}

bool Better(const CInstance* a, const CInstance* b)
{
    return b == nullptr || a->depth < b->depth || (a->depth == b->depth && a->id < b->id);
}

bool TreeVisit(CInstance* candidate, void* context)
{
    auto& q = *static_cast<TreeQuery*>(context);
    if (!candidate->IsLive() || (q.notme && candidate == q.self))
        return true;
    if (q.solidOnly && !candidate->solid)
        return true;
    if (!Matches(candidate, q.target))
        return true;
    if (!q.test(candidate, q))
        return true;
    if (q.firstHit) {
        q.best = candidate;
        return false;
    }
    if (Better(candidate, q.best))
        q.best = candidate;
    return true;
}

int32_t TruncBox(double v) { return static_cast<int32_t>(std::trunc(std::fmax(-2147483000.0, std::fmin(2147483000.0, v)))); }

bool TreeOn(int32_t target) { return g_CollisionTreeOption && target < FIRST_INSTANCE_ID; }

RTree& TreeForQuery()
{
    Collision_UpdateMoved();
    if (Collision_Tree() == nullptr)
        Collision_Rebuild(Run_GetCurrentRoom());
    return *Collision_Tree();
}

// The list walk of the place tests. A candidate whose box does not meet the
// caller's fails the instance test without side effects unless either has a
// skeleton: those candidates are passed over before the instance test, over
// an object's list by their packed boxes.
CInstance* PlaceListWalk(CInstance* caller, int32_t target, bool solidOnly)
{
    SkeletonCheck hasSkeleton;
    const bool boxFirst = caller->IsLive() && !hasSkeleton(caller);
    if (boxFirst)
        caller->EnsureBoundingBox();
    const PackedBox mine = BoxOf(caller);
    auto test = [&](CInstance* at) {
        if (solidOnly && !at->solid)
            return false;
        if (boxFirst && !hasSkeleton(at)) {
            at->EnsureBoundingBox();
            Remember(hasSkeleton, at);
            if (!PackedBox_Meets(BoxOf(at), mine))
                return false;
        }
        return caller->CollisionInstance(at, true);
    };
    CObject* object = boxFirst && target >= 0 && target < FIRST_INSTANCE_ID ? Object_Lookup(target) : nullptr;
    if (object == nullptr)
        return ListWalk(caller, target, true, test);
    CInstance* found =
        PackedWalk(object->instancesWithChildren, mine, [&](CInstance* at) { return at->IsLive() && at != caller && test(at); });
    if (found == nullptr)
        Activation_ForEachOffLists(target, [&](CInstance* at) {
            if (at != caller && test(at))
                found = at;
            return found == nullptr;
        });
    return found;
}

// The caller at (x, y) against candidates: the tree search or the list walk.
CInstance* PlaceSearch(CInstance* caller, float x, float y, int32_t target, bool firstHit, bool solidOnly)
{
    float ox = caller->x, oy = caller->y;
    caller->SetPosition(x, y);
    CInstance* found = nullptr;
    if (TreeOn(target)) {
        caller->EnsureBoundingBox();
        TreeQuery q;
        q.self = caller;
        q.target = target;
        q.notme = true;
        q.firstHit = firstHit;
        q.solidOnly = solidOnly;
        q.test = [](CInstance* c, const TreeQuery& query) { return query.self->CollisionInstance(c, true); };
        RTreeRect box{caller->bboxLeft - 5, caller->bboxTop - 5, caller->bboxRight + 5, caller->bboxBottom + 5};
        TreeForQuery().QueryBox(box, TreeVisit, &q);
        found = q.best;
    } else {
        found = PlaceListWalk(caller, target, solidOnly);
    }
    caller->SetPosition(ox, oy);
    return found;
}

}  // namespace

// ---- Shape queries ------------------------------------------------------------------------

CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t target, bool precise, bool notme)
{
    const float a[4] = {x, y, x, y};
    return ShapeWalk(self, target, notme, a, [&](CInstance* at) { return at->CollisionPoint(x, y, precise); });
}

CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                                    bool notme)
{
    const float a[4] = {x1, y1, x2, y2};
    return ShapeWalk(self, target, notme, a, [&](CInstance* at) { return at->CollisionEllipse(x1, y1, x2, y2, precise); });
}

namespace {

// The rectangle and line queries: the list walk, or with the tree the search
// that `search` runs for a query holding the coordinates and the shape test.
template <typename Search>
CInstance* ShapeQuery(CInstance* self, const float (&a)[4], int32_t target, bool precise, bool notme,
                      bool (*test)(CInstance*, const TreeQuery&), Search search)
{
    TreeQuery q;
    q.self = self;
    q.target = target;
    q.notme = notme;
    q.precise = precise;
    q.test = test;
    for (int i = 0; i < 4; ++i)
        q.a[i] = a[i];
    if (!TreeOn(target))
        return ShapeWalk(self, target, notme, a, [&](CInstance* at) { return test(at, q); });
    search(TreeForQuery(), &q);
    return q.best;
}

}  // namespace

CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                                      bool notme)
{
    const float a[4] = {x1, y1, x2, y2};
    auto test = [](CInstance* c, const TreeQuery& s) { return c->CollisionRectangle(s.a[0], s.a[1], s.a[2], s.a[3], s.precise); };
    return ShapeQuery(self, a, target, precise, notme, test, [&](RTree& tree, TreeQuery* q) {
        RTreeRect box{TruncBox(std::fmin(x1, x2) - 5.0), TruncBox(std::fmin(y1, y2) - 5.0), TruncBox(std::fmax(x1, x2) + 5.0),
                      TruncBox(std::fmax(y1, y2) + 5.0)};
        tree.QueryBox(box, TreeVisit, q);
    });
}

CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                                 bool notme)
{
    const float a[4] = {x1, y1, x2, y2};
    auto test = [](CInstance* c, const TreeQuery& s) { return c->CollisionLine(s.a[0], s.a[1], s.a[2], s.a[3], s.precise); };
    // The shape test counts a box as reaching up to right + 1 and bottom + 1;
    // the search reaches as far so that both mechanisms give one answer.
    return ShapeQuery(self, a, target, precise, notme, test, [&](RTree& tree, TreeQuery* q) {
        tree.QuerySegment(TruncBox(x1), TruncBox(y1), TruncBox(x2), TruncBox(y2), TreeVisit, q, 1);
    });
}

CInstance* Command_InstancePosition(float x, float y, int32_t target)
{
    const float a[4] = {x, y, x, y};
    return ShapeWalk(nullptr, target, false, a, [&](CInstance* at) { return at->CollisionPoint(x, y, true); });
}

CInstance* Command_InstancePlace(CInstance* caller, float x, float y, int32_t target)
{
    if (caller == nullptr)
        return nullptr;
    return PlaceSearch(caller, x, y, target, false, false);
}

bool Command_PlaceFree(CInstance* caller, float x, float y)
{
    return caller == nullptr || PlaceSearch(caller, x, y, TARGET_ALL, true, true) == nullptr;
}

bool Command_PlaceEmpty(CInstance* caller, float x, float y)
{
    return caller == nullptr || PlaceSearch(caller, x, y, TARGET_ALL, true, false) == nullptr;
}

bool Command_PlaceTest(CInstance* caller, float x, float y, bool all)
{
    return all ? Command_PlaceEmpty(caller, x, y) : Command_PlaceFree(caller, x, y);
}

// ---- Nearest, counts, existence -----------------------------------------------------------

namespace {

CInstance* Extreme(float x, float y, int32_t target, bool nearest)
{
    if (target >= FIRST_INSTANCE_ID || (target < 0 && target != TARGET_ALL))
        return nullptr;
    CInstance* best = nullptr;
    double bestD = nearest ? FLT_MAX : -1.0;
    ForEachTarget(target, [&](CInstance* at) {
        if (!at->IsLive())
            return true;
        double dx = static_cast<double>(at->x) - x, dy = static_cast<double>(at->y) - y;
        double d = dx * dx + dy * dy;
        if (nearest ? d < bestD : d > bestD) {
            bestD = d;
            best = at;
        }
        return true;
    });
    return best;
}

}  // namespace

CInstance* Command_InstanceNearest(float x, float y, int32_t target) { return Extreme(x, y, target, true); }
CInstance* Command_InstanceFurthest(float x, float y, int32_t target) { return Extreme(x, y, target, false); }

namespace {

// Calls visit(instance) on the live instances that count as the target's
// until it returns false: for an object, its lists hold an instance whose
// object change waits for the end of the phase under the object it had, so
// such an instance is taken from the change queue by the object it has now.
// Counting, existence and finding the n-th all walk this, so they agree.
template <typename Visit>
void ForEachCounted(int32_t target, Visit visit)
{
    const bool object = target >= 0 && target < FIRST_INSTANCE_ID;
    bool going = true;
    ForEachTarget(target, [&](CInstance* at) {
        if (at->IsLive() && !(object && at->i_objectChangePending))
            going = visit(at);
        return going;
    });
    if (object)
        for (int32_t i = 0; going && i < Instance_PendingObjectChangeCount(); ++i) {
            CInstance* at = Instance_PendingObjectChange(i);
            if (at != nullptr && at->i_objectChangePending && at->IsLive() && at->IsOfObject(target))
                going = visit(at);
        }
}

}  // namespace

int32_t Command_InstanceNumber(int32_t target)
{
    if (target < 0 && target != TARGET_ALL)
        return 0;
    int32_t n = 0;
    ForEachCounted(target, [&](CInstance*) {
        ++n;
        return true;
    });
    return n;
}

bool Instance_Exists(CInstance* self, CInstance* other, int32_t target)
{
    if (Target_IsSelfOrOther(target)) {
        CInstance* who = Target_SelfOrOther(target, self, other);
        return who != nullptr && Instance_IfInstance(who) != nullptr && who->IsLive();
    }
    if (target < 0 && target != TARGET_ALL)
        return false;
    bool found = false;
    ForEachCounted(target, [&](CInstance*) {
        found = true;
        return false;
    });
    return found;
}

CInstance* Command_InstanceFind(int32_t target, int32_t n)
{
    if (n < 0)
        return nullptr;
    if (target >= FIRST_INSTANCE_ID) {
        CInstance* at = Instance_Find(target);
        return n == 0 && at != nullptr && at->IsLive() ? at : nullptr;
    }
    if (target < 0 && target != TARGET_ALL)
        return nullptr;
    CInstance* found = nullptr;
    int32_t k = 0;
    ForEachCounted(target, [&](CInstance* at) {
        if (k++ == n)
            found = at;
        return found == nullptr;
    });
    return found;
}

// ---- Distances ----------------------------------------------------------------------------

double Command_DistanceToPoint(CInstance* caller, double x, double y)
{
    caller->EnsureBoundingBox();
    double dx = x < caller->bboxLeft ? x - caller->bboxLeft : (x > caller->bboxRight ? x - caller->bboxRight : 0);
    double dy = y < caller->bboxTop ? y - caller->bboxTop : (y > caller->bboxBottom ? y - caller->bboxBottom : 0);
    return std::sqrt(dx * dx + dy * dy);
}

float Instance_DistanceToObject(CInstance* candidate, CInstance* caller)
{
    if (candidate == nullptr || candidate == caller || !candidate->IsLive())
        return 1000000.0f;
    candidate->EnsureBoundingBox();
    caller->EnsureBoundingBox();
    double dx = 0, dy = 0;
    if (candidate->bboxRight < caller->bboxLeft)
        dx = static_cast<double>(candidate->bboxRight) - caller->bboxLeft;
    else if (caller->bboxRight < candidate->bboxLeft)
        dx = static_cast<double>(candidate->bboxLeft) - caller->bboxRight;
    if (candidate->bboxBottom < caller->bboxTop)
        dy = static_cast<double>(candidate->bboxBottom) - caller->bboxTop;
    else if (caller->bboxBottom < candidate->bboxTop)
        dy = static_cast<double>(candidate->bboxTop) - caller->bboxBottom;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

double Command_DistanceToObject(CInstance* caller, CInstance* other, int32_t target)
{
    double best = 1000000.0;
    auto take = [&](CInstance* at) {
        best = std::fmin(best, static_cast<double>(Instance_DistanceToObject(at, caller)));
        return true;
    };
    if (target == TARGET_OTHER) {
        if (other != nullptr && Instance_IfInstance(other) != nullptr)
            take(other);
    } else if (target == TARGET_ALL || target >= 0) {
        ForEachTarget(target, take);
    }
    return best;
}

// ---- Position commands --------------------------------------------------------------------

namespace {

// The live instances of the active list whose precise point test hits.
std::vector<CInstance*> HitsAt(float x, float y)
{
    std::vector<CInstance*> hit;
    ForEachTarget(TARGET_ALL, [&](CInstance* at) {
        if (at->IsLive() && at->CollisionPoint(x, y, true))
            hit.push_back(at);
        return true;
    });
    return hit;
}

}  // namespace

void Command_DestroyAtPosition(float x, float y)
{
    for (CInstance* at : HitsAt(x, y))
        Command_DestroyInstance(at);  // does nothing once the destroy event ran
}

void Command_ChangeAtPosition(float x, float y, int32_t object, bool perform)
{
    if (!Object_Exists(object)) {
        Command_ErrorWithNumber("Asking to change into non-existing object: ", object, false);
        return;
    }
    for (CInstance* at : HitsAt(x, y))
        Command_ChangeInstance(at, object, perform);
}

// ---- Moves --------------------------------------------------------------------------------

namespace {

int32_t StepCount(float maxdist)
{
    if (!(maxdist > 0))
        return 1000;
    return static_cast<int32_t>(std::nearbyint(std::fmin(maxdist, 1e9f)));
}

}  // namespace

void Command_MoveContact(CInstance* caller, float dir, float maxdist, bool all)
{
    float d = dir * kPi / 180.0f;
    float sx = std::cos(d), sy = -std::sin(d);
    int32_t steps = StepCount(maxdist);
    if (!Command_PlaceTest(caller, caller->x, caller->y, all))
        return;
    for (int32_t i = 1; i <= steps; ++i) {
        float nx = caller->x + sx, ny = caller->y + sy;
        if (!Command_PlaceTest(caller, nx, ny, all))
            return;
        caller->SetPosition(nx, ny);
    }
}

bool Command_MoveOutside(CInstance* caller, float dir, float maxdist, bool all)
{
    float d = dir * kPi / 180.0f;
    float sx = std::cos(d), sy = -std::sin(d);
    int32_t steps = StepCount(maxdist);
    bool free = Command_PlaceTest(caller, caller->x, caller->y, all);
    for (int32_t moves = 0; !free && moves < steps; ++moves) {
        caller->SetPosition(caller->x + sx, caller->y + sy);
        free = Command_PlaceTest(caller, caller->x, caller->y, all);
    }
    return free;
}

void Command_Bounce(CInstance* caller, bool advanced, bool all)
{
    bool blocked = false;
    if (!Command_PlaceTest(caller, caller->x, caller->y, all)) {
        caller->SettlePrevious();
        caller->SetPosition(caller->xprevious, caller->yprevious);
        blocked = true;
    }
    if (advanced) {
        const double base = std::nearbyint(caller->direction / 10.0) * 10.0;
        auto probe = [&](double angle) {
            double r = angle * kPi / 180.0;
            float px = static_cast<float>(caller->x + caller->speed * std::cos(r));
            float py = static_cast<float>(caller->y - caller->speed * std::sin(r));
            return Command_PlaceTest(caller, px, py, all);
        };
        double g = base, h = base;
        for (int32_t i = 1; i <= 35; ++i) {
            g = base - 10.0 * i;
            if (probe(g))
                break;
            blocked = true;
        }
        for (int32_t i = 1; i <= 35; ++i) {
            h = base + 10.0 * i;
            if (probe(h)) {
                if (!blocked)
                    return;
                break;
            }
            blocked = true;
        }
        caller->SetDirection(static_cast<float>(h + g + 180.0 - base));
        return;
    }
    bool hFree = Command_PlaceTest(caller, caller->x + caller->hspeed, caller->y, all);
    bool vFree = Command_PlaceTest(caller, caller->x, caller->y + caller->vspeed, all);
    if (!hFree) {
        caller->SetHSpeed(-caller->hspeed);
        if (!vFree)
            caller->SetVSpeed(-caller->vspeed);
    } else if (vFree) {
        if (!Command_PlaceTest(caller, caller->x + caller->hspeed, caller->y + caller->vspeed, all)) {
            caller->SetHSpeed(-caller->hspeed);
            caller->SetVSpeed(-caller->vspeed);
        }
    } else {
        caller->SetVSpeed(-caller->vspeed);
    }
}
